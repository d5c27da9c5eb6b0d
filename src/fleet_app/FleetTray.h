#pragma once
// The fleet's one tray icon: the worst state of all the gateways in the
// wall's colour for it, the totals in its tool tip, a click that raises the
// wall. Shown while the operator has the tray icon switched on (the one
// preference the classic window's alarm handling reads) and the desktop has
// a system tray; without one it is said once on standard error. It follows
// the wall's totals at most every kPaceMs, not once a snapshot.

#include <QIcon>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

#include "fleet/FleetWallModel.h"
#include "fleet/GatewayState.h"

class Preferences;
class QSystemTrayIcon;

class FleetTray final : public QObject {
  Q_OBJECT

 public:
  static constexpr int kPaceMs = 250;

  FleetTray(FleetWallModel &model, Preferences &preferences, QObject *parent = nullptr);
  ~FleetTray() override;

  // Whether the desktop has a system tray (tests say so of theirs); read
  // when the icon is to be shown.
  std::function<bool()> trayAvailable;

  // The icon while it is shown; none while it is off or without a tray.
  QSystemTrayIcon *icon() const { return tray_; }
  WorstState shownState() const { return shown_; }
  // Follows the choice and the totals now (the pace's timer does it later).
  void update();

  // The worst state of any gateway (starting while none is known).
  static WorstState worstOf(const FleetWallModel::Totals &totals);
  // "Lookout: 24 gateways, worst: silent" and the gateways in each state
  // not ok, worst first, then the calls and unacknowledged alarms.
  static QString tipOf(const FleetWallModel::Totals &totals);
  // A square in the wall's fill colour of the state.
  static QIcon iconOf(WorstState state);

 signals:
  // The operator clicked the icon: the wall is to come up.
  void raiseWanted();

 private:
  void follow();

  FleetWallModel &model_;
  Preferences &preferences_;
  QTimer pace_;
  QSystemTrayIcon *tray_ = nullptr;
  WorstState shown_ = WorstState::Starting;
  bool on_ = false;
  bool saidNoTray_ = false;
};
