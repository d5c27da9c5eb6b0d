#pragma once
// The relay and gateway watchdog: the tick handlers of Timer2 (finishing the
// window's start-up, then the keep-alive "W" to the relay and its
// acknowledgement deadline) and Timer3 (ticks since the gateway's last
// heartbeat, the outage and recovery reports), the heartbeat and
// acknowledgement resets the dispatcher hands over, and "&Reset Ferryman".
//
// A plain class: the window's timers call onTimer2() and onTimer3(), and a
// test calls them just the same. Everything it does to the rest of the
// monitor goes through WatchdogHost.
//
// The handlers may run nested: the pages, Refresh Info and the wait after a
// termination attempt let events run, Timer3's ticks and messages among
// them. Each state change is made before the step that may wait, so that a
// nested tick sees it, and a page is never sent from inside another page.

#include <QDateTime>
#include <QString>
#include <optional>

#include "alarms/WatchdogHost.h"

class AckIndicator;
class Clock;
class Dialogs;
struct RunState;
struct Settings;

class Watchdog {
 public:
  // Timer3 ticks without a heartbeat before the gateway is out.
  static constexpr qint32 kTimeoutTicks = 100;
  // Space below the channel panel's last square when start-up sizes the
  // window, in twips.
  static constexpr int kStartupHeightMargin = 3000;
  // Full scale of the bar WD_Back, in twips.
  static constexpr int kBarFullScale = 825;
  static constexpr int kStartupTimer2Ms = 5000;
  static constexpr int kTerminationRetrySecs = 60;
  static constexpr int kTerminationBeepHz = 620;
  static constexpr int kTerminationBeepMs = 250;
  static constexpr int kAfterTerminationWaitMs = 1000;
  static constexpr int kMaxToneHz = 2500;
  static constexpr int kOddToneMs = 400;
  static constexpr int kEvenToneMs = 200;

  Watchdog(RunState &state, AckIndicator &ack, const Settings &settings, const Clock &clock,
           WatchdogHost host);

  Watchdog(const Watchdog &) = delete;
  Watchdog &operator=(const Watchdog &) = delete;

  // Tick of Timer2: the start-up phase until the channel panel is stable,
  // then the keep-alive phase.
  void onTimer2();
  // The main window's load is running. Timer2 ticks from its start, and the
  // load waits for the relay's replies while events run: start-up ticks do
  // nothing until the load has returned.
  void setLoading(bool loading) { loading_ = loading; }
  // Tick of Timer3.
  void onTimer3();

  // A gateway heartbeat "W" (or a clock "T" once the count is above 50):
  // count 0, bar grey and empty.
  void heartbeat();
  // The relay acknowledged the keep-alive ("+W").
  void keepAliveAcked();

  // The relay answers: it acknowledged a keep-alive and has not missed an
  // acknowledgement deadline since. False until its first acknowledgement,
  // whatever the socket's state (a bound UDP socket says nothing of the
  // relay).
  bool relayAnswering() const;

  // Actions menu "&Reset Ferryman": asks, and sends "QQQQQ" on Yes.
  void ResetFerryman(Dialogs &dialogs);

  // Texts of the alarm list.
  static QString notRespondingText(bool relayDown);
  static QString backText(const QString &lastWatchdogMsg);
  static WatchdogReport::Kind backKind(const QString &lastWatchdogMsg);

  // What the watchdog acts on; an operation may be replaced at any time.
  WatchdogHost &host() { return host_; }

  const QString &LastWatchdogMsg() const { return LastWatchdogMsg_; }
  bool WatchdogPaged() const { return WatchdogPaged_; }
  // Nothing stands for the earliest date-time: every moment is later.
  const std::optional<QDateTime> &RelayAckDeadline() const { return RelayAckDeadline_; }
  qint32 LastChannelSeen() const { return LastChannelSeen_; }

 private:
  void startupTick();
  void keepAliveTick();
  void terminateRelayUdpProcess();
  void page(const WatchdogReport &report);
  void list(WatchdogReport::Kind kind, const QString &text);
  void send(const QByteArray &command);
  void refreshInfo();

  RunState &state_;
  AckIndicator &ack_;
  const Settings &settings_;
  const Clock &clock_;
  WatchdogHost host_;

  QString LastWatchdogMsg_;
  bool WatchdogPaged_ = false;
  std::optional<QDateTime> RelayAckDeadline_;
  qint32 LastChannelSeen_ = 0;

  bool inTimer2_ = false;       // a Timer2 tick is running (it may wait)
  bool loading_ = false;        // the main window's load has not returned yet
  bool paging_ = false;         // a page is being sent (it may wait)
  bool relayAnswered_ = false;  // a keep-alive was acknowledged once

  void toldRelayAnswering(bool was);
};
