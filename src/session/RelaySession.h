#pragma once
// Everything of one relay: its settings, the run state, the inbound ring, the
// acknowledgement indicator, the relay link and the dispatcher, the channel
// table with its actions and the privileged commands, the link load, and the
// watchdog with its timers Timer2 and Timer3, the switches, the alarms (log,
// intake, sounds, page filter, pager) and the message log's recording and
// playback with LogPlayTimer, and the debug texts. It touches no widget and nothing of another
// session; windows follow its signals and its view's.
//
// The parts the session does not hold yet (summaries and broadcasts) reach
// it through the receivers of view(), which the host fills in.

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "alarms/WatchdogReport.h"
#include "app/RunState.h"
#include "app/SessionSwitches.h"
#include "app/Settings.h"
#include "gateway_view/ChannelTable.h"
#include "platform/Colour.h"
#include "relay/AckIndicator.h"
#include "relay/MessageRing.h"
#include "session/SessionServices.h"
#include "summary/CallStats.h"
#include "tools/DebugTexts.h"
#include "tools/PrivilegedCommands.h"

class AlarmHandling;
class BroadcastLog;
class ChannelActions;
class SummaryCollector;
class Dispatcher;
class MessageLogRecorder;
class RelayLink;
class SessionAlarms;
class SessionView;
class Watchdog;

class RelaySession final : public QObject {
  Q_OBJECT

 public:
  RelaySession(Settings settings, const SessionServices &services, QObject *parent = nullptr);
  ~RelaySession() override;

  RelaySession(const RelaySession &) = delete;
  RelaySession &operator=(const RelaySession &) = delete;

  // The session's own copy; the window and the configuration writer read and
  // edit this one.
  Settings &settings() { return settings_; }
  const Settings &settings() const { return settings_; }
  const SessionServices &services() const { return services_; }
  RunState &state() { return state_; }
  MessageRing &ring() { return ring_; }
  AckIndicator &ack() { return ack_; }
  ChannelTable &table() { return table_; }
  const ChannelTable &table() const { return table_; }
  SessionView &view() { return *view_; }
  const SessionView &view() const { return *view_; }
  Dispatcher &dispatcher() { return *dispatcher_; }
  RelayLink &link() { return *link_; }
  ChannelActions &actions() { return *actions_; }
  PrivilegedCommands &privileged() { return privileged_; }
  Watchdog &watchdog() { return *watchdog_; }
  // What the operator has switched on or off; check marks mirror it.
  SessionSwitches &switches() { return switches_; }
  const SessionSwitches &switches() const { return switches_; }
  SessionAlarms &alarms() { return *alarms_; }
  // Acknowledgements, repeats, notifications and collapsing beyond the
  // classic console (all off until chosen in the preferences); made on the
  // first call, so that a window's views of the alarm list follow the list
  // before it does.
  AlarmHandling &alarmHandling();
  // Whether the operator looks at this relay's window; none: nobody does.
  std::function<bool()> windowActive;
  // The activity summaries' slots, the live request and the peers.
  SummaryCollector &summaries() { return *summaries_; }
  // Received broadcasts and the connected monitors.
  BroadcastLog &broadcasts() { return *broadcasts_; }
  // Recording and playback of the message log.
  MessageLogRecorder &messageLog() { return *messageLog_; }

  // The watchdog's timers: Timer2 (5000 ms: start-up, then the keep-alive)
  // and Timer3 (1500 ms, or WATCHDOG_TO * 10 ms: the heartbeat count).
  QTimer Timer2;
  QTimer Timer3;

  // The load: Timer2 and Timer3 tick from its beginning, through the waits
  // of the relay link; start-up may finish on Timer2's first tick after it
  // ended.
  void beginLoad();
  // Connects to the relay and asks for its state (waits for the replies
  // while messages are dispatched).
  void connectRelay();
  void endLoad();
  // The relay socket closes and no message is taken any more.
  void close();

  // The relay is up as the watchdog sees it: the link connected (TCP) or
  // bound (UDP), and the relay answering its keep-alive.
  bool relayUp() const;

  // The call statistics of the channel cells as they are now.
  CallStatsTable liveCallStats() const;

  // A text for the debug information (the session's own, "I", and the
  // host's): into debugTexts(), then out as debugText.
  void debugPrint(const QString &text);
  // The debug information, with its limit, separator, stamp and file; a
  // debug window is a view over it.
  DebugTexts &debugTexts() { return debugTexts_; }
  const DebugTexts &debugTexts() const { return debugTexts_; }

  // Called after each command of the channel actions went to the relay.
  std::function<void(const QByteArray &command)> commandSent;

  // "Unmark All" as the watchdog asks for it when an outage begins; by
  // default the channel actions' own. A window may route it through its
  // button instead.
  std::function<void()> unmarkAll;
  // Asked before the watchdog sets the window height at the end of start-up
  // (twips); true when the host dealt with it. Unset: windowHeightWanted.
  std::function<bool(int twips)> setsWindowHeight;
  // The watchdog bar WD_Progress as the watchdog last set it.
  int watchdogBarWidth() const { return barWidth_; }
  Colour watchdogBarColour() const { return barColour_; }

 signals:
  void debugText(const QString &text);
  // Something the operator is to be told (a window shows it in a box).
  void notice(const QString &text);
  // The end of start-up: the window shows itself.
  void showWanted();
  // An outage begins: the window comes up (shown, restored, on top).
  void bringUpWanted();
  // The end of start-up sizes the window to the channel panel (twips).
  void windowHeightWanted(int twips);
  void watchdogBarWidthChanged(int twips);
  void watchdogBarColourChanged(Colour colour);
  // The relay began or stopped answering the keep-alive.
  void relayUpChanged(bool up);
  // The watchdog lists (or, with paged set, pages) one of its reports: just
  // before its line reaches the alarm log (or its page the pager).
  void watchdogReported(const WatchdogReport &report);

 private:
  void wireChannelActions();
  void wirePrivileged();
  void wireWatchdog();
  void wireAlarms();
  void wireMessageLog();

  Settings settings_;
  SessionServices services_;
  RunState state_;
  MessageRing ring_;
  AckIndicator ack_;
  ChannelTable table_;
  std::unique_ptr<Watchdog> watchdog_;
  std::unique_ptr<SessionView> view_;
  std::unique_ptr<Dispatcher> dispatcher_;
  std::unique_ptr<RelayLink> link_;
  std::unique_ptr<ChannelActions> actions_;
  PrivilegedCommands privileged_;
  SessionSwitches switches_;
  DebugTexts debugTexts_;
  std::unique_ptr<SessionAlarms> alarms_;
  std::unique_ptr<MessageLogRecorder> messageLog_;
  std::unique_ptr<AlarmHandling> alarmHandling_;
  std::unique_ptr<SummaryCollector> summaries_;
  std::unique_ptr<BroadcastLog> broadcasts_;
  std::optional<WatchdogReport> nextLine_;
  std::optional<WatchdogReport> nextPage_;
  int barWidth_ = 0;
  Colour barColour_ = colours::Grey;
};
