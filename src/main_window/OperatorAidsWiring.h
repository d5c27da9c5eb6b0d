#pragma once
// The operator aids on the running monitor, one unit per aid (main_window/
// aids/): the View menu's items and the settings dialog, the status bar,
// the freshness of the relay's data, the colour legend, the questions
// before traffic-changing actions, unique access keys and times to the
// second, the state-first palette, and windows that fit their screen.
//
// The aids read their choices from the window's preferences when wired and
// again on every change. While they are off nothing of theirs is shown, no
// question is asked and no timer runs: the classic console is untouched.

#include <QObject>
#include <QTimer>
#include <memory>

#include "main_window/aids/AidsMenuItems.h"
#include "main_window/aids/ConfirmationsAid.h"
#include "main_window/aids/FreshnessAid.h"
#include "main_window/aids/LegendAid.h"
#include "main_window/aids/StatusBarAid.h"
#include "operator_aids/AidsChoices.h"

class AccessKeysAid;
class CallDetailFit;
class ChildWindowPlaces;
class Clock;
class Dialogs;
class MainWindowFit;
class MonitorMain;
class MonitorSession;
class SecondStampsAid;
class StateFirstAid;

class OperatorAidsWiring : public QObject {
  Q_OBJECT

 public:
  OperatorAidsWiring(MonitorMain &window, MonitorSession &session, Dialogs &dialogs);
  ~OperatorAidsWiring() override;

  // The freshness count's clock (tests give a manual one); the system's
  // clock by default. Starts the count again.
  void setClock(const Clock &clock);

  // Once a second while the freshness or the legend aid is on.
  void onTick();
  QTimer &tickTimer() { return tick_; }

  // The choices as last read, and what each aid holds.
  const AidsChoices &choices() const { return choices_; }
  Freshness &freshness() { return freshness_->freshness(); }
  QAction *menuItem() const { return menu_->onItem(); }
  QAction *preferencesItem() const { return menu_->settingsItem(); }
  AidsPreferencesDialog *preferencesDialog() const { return menu_->dialog(); }
  AidsStatusBar *statusBar() const { return statusBar_->bar(); }
  StaleCurtain *curtain() const { return freshness_->curtain(); }
  LegendWindow *legendWindow() const { return legend_->window(); }
  void showLegend() { legend_->show(); }
  QString questionFor(int command2) const { return confirmations_->questionFor(command2); }

 private:
  void apply();

  MonitorMain &w_;
  AidsChoices choices_;  // read by every aid: goes before them
  QTimer tick_;
  std::unique_ptr<AidsMenuItems> menu_;
  std::unique_ptr<StatusBarAid> statusBar_;
  std::unique_ptr<FreshnessAid> freshness_;
  std::unique_ptr<ConfirmationsAid> confirmations_;
  std::unique_ptr<ChildWindowPlaces> places_;
  std::unique_ptr<CallDetailFit> callDetails_;
  std::unique_ptr<MainWindowFit> mainWindow_;
  std::unique_ptr<AccessKeysAid> accessKeys_;
  std::unique_ptr<SecondStampsAid> stamps_;
  std::unique_ptr<LegendAid> legend_;
  std::unique_ptr<StateFirstAid> stateFirst_;
};
