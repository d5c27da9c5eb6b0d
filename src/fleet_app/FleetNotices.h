#pragma once
// The fleet's desktop notifications: the new alarm lines of every gateway
// reach the desktop through one pacer, at most one notification a second
// and a summary ("12 more alarms") of those held back, each line led by its
// gateway's title ("North: #4 Gateway temperature high"), while the
// operator has desktop notifications switched on (the one preference the
// classic window's alarm handling reads). The sessions show none of their
// own: they have no sink, and this tells what they would have told
// (GatewayAlarmLine::tells).
//
// The run of alarms is one notification of every gateway; a relay falling
// silent has one of its own per gateway, critical, which its return
// replaces at normal urgency. With acknowledgements tracked, a notification
// is withdrawn once every line it told of is acknowledged. Nothing new is
// shown while the operator looks at one of the program's windows, but a
// return still replaces its outage's critical notification.

#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <functional>

#include "alarm_handling/AlarmHandling.h"
#include "alarm_handling/NotificationPacer.h"
#include "fleet/GatewaySnapshot.h"

class Clock;
class Preferences;

class FleetNotices final : public QObject {
  Q_OBJECT

 public:
  using Sink = AlarmHandling::NotificationSink;
  // How often the summary of those held back is looked for.
  static constexpr int kTickMs = 250;
  static inline const QString kAlarmsKey = QStringLiteral("alarms");

  FleetNotices(Preferences &preferences, const Clock &clock, Sink sink, QObject *parent = nullptr);

  // The gateway's title, leading its lines.
  std::function<QString(int gateway)> titleOf;
  // The operator looks at one of the program's windows.
  std::function<bool()> looking;

  // Every alarm line of every gateway, new or acknowledged.
  void take(const GatewayAlarmLine &line);
  // The summary of those held back, once the pacer's gap has passed (the
  // timer calls it every kTickMs; tests with a manual clock).
  void tick();

  bool on() const { return on_; }
  static QString outageKey(int gateway) { return QStringLiteral("outage %1").arg(gateway); }

 private:
  void readChoice();
  void done(int gateway, quint64 lineId);
  QString lead(int gateway, const QString &text) const;

  Preferences &preferences_;
  const Clock &clock_;
  Sink sink_;
  NotificationPacer pacer_;
  QTimer ticker_;
  bool on_ = false;
  // The lines the notifications tell of that wait for acknowledgement.
  QSet<QPair<int, quint64>> toldAlarms_;
  QHash<int, QSet<quint64>> toldOutages_;  // by gateway
};
