#pragma once
// The main window wired to its relay session. The relay session holds the
// relay's state (ring, acknowledgement indicator, channel table, dispatcher,
// relay link, watchdog); this puts the channel panel, its legend and the
// group colour items into the window, makes the window's own subsystems
// (alarm list, message log, summaries, operator tools) and connects the
// menus, the indicators and the session's signals to the window.
//
// The real DataRec timer is the dispatcher's, the real Timer1 the
// acknowledgement indicator's and Timer2/Timer3 the watchdog's, all in the
// relay session; the window has no copies of them.

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "app/SessionSwitches.h"
#include "session/RelaySession.h"
#include "summary/CallStats.h"
#include "tools/HiddenSequence.h"

class CallDetailWindows;
class ChannelActions;
class AlarmSubsystem;
class AlarmHandling;
class AlarmHandlingView;
class ChannelLegend;
class ChannelPanel;
class Dialogs;
class Dispatcher;
class ExportWiring;
class Watchdog;
class GroupColorMenu;
class MainWindowView;
class MessageLogControl;
class MessageLogRecorder;
class MetricsWiring;
class BroadcastLog;
class ChatControl;
class LabelGestures;
class Launcher;
class frmAbout;
class MonitorMain;
class OperatorAidsWiring;
class RelayLink;
class ReplayWiring;
class frmLogin;
class RepaintPacer;
class SummaryCollector;
class SummaryWindows;
struct Settings;

class MonitorSession final : public QObject {
  Q_OBJECT

 public:
  // Called from the window's construction, once its controls exist.
  MonitorSession(MonitorMain &window, RelaySession &relay, Dialogs &dialogs);
  ~MonitorSession() override;

  // Load step: the relay link (RefreshInfo, which waits for the relay's
  // replies while events run), or log playback in demonstration mode.
  void StartRelayOrPlayback();

  // The window is closing: the relay socket closes and no message is taken
  // any more.
  void Unload();

  // For a window opened over a session that already ran: the window's
  // controls show the session's state as it stands (captions, span
  // captions, NoRoute, privileged mode, the acknowledgement indicator, the
  // watchdog bar).
  void ShowRunningState();

  RelaySession &relay() { return relay_; }
  RunState &state() { return relay_.state(); }
  // What the operator has switched on or off; the check marks mirror it.
  SessionSwitches &switches() { return relay_.switches(); }
  const SessionSwitches &switches() const { return relay_.switches(); }
  const Settings &settings() const { return settings_; }
  MessageRing &ring() { return relay_.ring(); }
  AckIndicator &ack() { return relay_.ack(); }
  ChannelTable &table() { return relay_.table(); }
  ChannelPanel &panel() { return *panel_; }
  GroupColorMenu &groupColorMenu() { return *groupColorMenu_; }
  MainWindowView &view() { return *view_; }
  Dispatcher &dispatcher() { return relay_.dispatcher(); }
  RelayLink &link() { return relay_.link(); }
  ChannelActions &actions() { return relay_.actions(); }
  PrivilegedCommands &privileged() { return relay_.privileged(); }
  CallDetailWindows &callDetails() { return *callDetails_; }
  // Recording and playback of the message log, and its menu items.
  MessageLogRecorder &messageLog() { return relay_.messageLog(); }
  MessageLogControl &messageLogControl() { return *messageLogControl_; }
  // Received broadcasts and the connected monitors, and their window.
  BroadcastLog &broadcasts() { return relay_.broadcasts(); }
  ChatControl &chat() { return *chat_; }
  HiddenSequence &hiddenSequence() { return hiddenSeq_; }
  frmAbout *aboutBox() const;

  // Starts the browser, the system information tool (and the editor); none
  // until start-up gives one.
  void setLauncher(Launcher *launcher) { launcher_ = launcher; }
  // Tones: PlaySound honours "&Allow Sounds"; a beep always sounds.
  std::function<void(int hz, int ms)> PlaySound;
  std::function<void(int hz, int ms)> Beep;
  RepaintPacer &pacer() { return *pacer_; }
  // Alarm list, sounds, page filter and pager.
  AlarmSubsystem &alarms() { return *alarms_; }
  Watchdog &watchdog() { return relay_.watchdog(); }
  // Acknowledgements, repeats, notifications, the tray and collapsing: the
  // logic, all off until chosen in the "Alarm handling" submenu of Options.
  AlarmHandling &alarmHandling() { return *alarmHandling_; }
  // Its submenu, the marks of the alarm lines, the captions and the tray.
  AlarmHandlingView &alarmHandlingView() { return *alarmHandlingView_; }

  // The relay is up as the watchdog sees it: the link connected (TCP) or
  // bound (UDP), and the relay answering its keep-alive. The tray and the
  // metrics follow it.
  bool relayUp() const { return relay_.relayUp(); }

  // The five activity summary windows and the live summary request.
  SummaryWindows &summaries() { return *summaries_; }

  // Asked before Command2(i) acts; false stops it. Empty: nothing is asked.
  std::function<bool(int i)> ConfirmCommand2;
  // Asked before the start-up sets the window's height to its cells (twips);
  // true when it has dealt with it (the operator aids keep a window they
  // sized from shrinking). Unset: the height is set.
  std::function<bool(int twips)> SetsWindowHeight;
  // The operator aids (status bar, stale data, confirmations), off by default.
  OperatorAidsWiring &aids() { return *aids_; }
  // The replay bar over Play Log File, off by default.
  ReplayWiring &replay() { return *replay_; }
  const Clock &clock() const { return relay_.services().clock; }

  // StatsButton: the live call statistics into the debug window, shown.
  void StatsButtonClicked();
  // The call statistics of the channel cells as they are now.
  CallStatsTable liveCallStats() const { return relay_.liveCallStats(); }

  // Data export (CSV and the alarm list's filter), off by default.
  ExportWiring &exportWiring() { return *export_; }

  // The metrics page for the room's dashboards (--metrics), made on the
  // first call; the heartbeat age is timed with `clock`, the session's own
  // when none is given. None until then: nothing is counted.
  MetricsWiring &enableMetrics(const Clock *clock = nullptr);
  MetricsWiring *metrics() const { return metrics_.get(); }

 private:
  void wireIndicators();
  void wireSessionSignals();
  void wireChannelTable();
  void wireMenus();
  void wireSwitches();
  void wireChannelActions();
  void wirePrivileged();
  void wireCallDetail();
  void wireMessageLog();
  void wireOperatorTools();
  void OpenManualClicked();
  void AboutClicked();
  void wireAlarms();
  // The watchdog's tones through the window's, and "&Reset Ferryman".
  void wireWatchdog();
  void wireAlarmHandling();
  void wireLinkLoad();
  void wireStats();
  void wireSummaries();
  // Sets one of the session's hooks to the window's; the session gets its
  // own back when the window goes.
  template <class Hook>
  void lend(Hook &hook, std::type_identity_t<Hook> windows);

  MonitorMain &w_;
  RelaySession &relay_;
  Settings &settings_;  // the relay session's
  Dialogs &dialogs_;

  ChannelPanel *panel_;             // owned by the window
  GroupColorMenu *groupColorMenu_;  // owned by the window
  RepaintPacer *pacer_;             // owned by the window
  std::unique_ptr<MainWindowView> view_;

  int noRouteAtPress_ = 0;  // NoRoute's value when the button went down
  int runningWidth_ = 0;    // the table's window width before this window
  QPointer<frmLogin> login_;
  CallDetailWindows *callDetails_ = nullptr;
  std::unique_ptr<MessageLogControl> messageLogControl_;
  std::unique_ptr<ChatControl> chat_;
  LabelGestures *gestures_ = nullptr;
  HiddenSequence hiddenSeq_;
  QPointer<frmAbout> about_;
  Launcher *launcher_ = nullptr;
  std::unique_ptr<AlarmSubsystem> alarms_;
  AlarmHandling *alarmHandling_ = nullptr;                // the relay session's
  std::unique_ptr<AlarmHandlingView> alarmHandlingView_;  // goes before what it shows
  SummaryWindows *summaries_ = nullptr;                   // owned by the window
  std::unique_ptr<ReplayWiring> replay_;
  std::unique_ptr<ExportWiring> export_;
  std::unique_ptr<OperatorAidsWiring> aids_;  // goes before the subsystems it wires
  std::unique_ptr<MetricsWiring> metrics_;    // last: goes first
  std::vector<std::function<void()>> giveBack_;  // the lent hooks' own values
};
