#pragma once
// The main window: the top strip of indicators, the tab control SSTab1 with
// the channel view and the alarm list, the menus and the timers. Controls,
// menu items and timers are public members under their given names so that
// the subsystems can be wired to them. The window shows one relay session,
// made before it and outliving it, and owns one MonitorSession, which holds
// the window's subsystems and wires them to these controls and to the
// relay session.

#include <QMainWindow>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>

#include "main_window/MainLayout.h"

class FilledBox;
class FittingLabel;
class Dialogs;
class DesktopServices;
class RelaySession;
class MainClient;
class MonitorSession;
class Preferences;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class TabControl;
class TimeRegBox;
struct Settings;

class MonitorMain : public QMainWindow {
  Q_OBJECT

  // Given to the window; the members below refer to the session's timers.
  RelaySession &relay_;
  DesktopServices &services_;

 public:
  static constexpr int kDesignWidth = 12090;   // twips
  static constexpr int kDesignHeight = 8865;   // twips
  static constexpr int kStatusTab = 0;         // "Channel Status"
  static constexpr int kAlarmsTab = 1;         // "Alarms"
  static constexpr int kTimeRegHeight = 2000;  // the registry strips', twips

  // The window over a relay session, with the process's services; dialogs
  // answers the windows' message boxes, prompts and file dialogs. The
  // session and the services outlive the window.
  MonitorMain(RelaySession &relay, DesktopServices &services, Dialogs &dialogs,
              QWidget *parent = nullptr);
  ~MonitorMain() override;

  // The subsystems wired to this window.
  MonitorSession &session() { return *session_; }
  const MonitorSession &session() const { return *session_; }
  // The relay this window shows.
  RelaySession &relay() { return relay_; }
  // The process-wide services.
  DesktopServices &desktop() { return services_; }

  // The operator's choices for features beyond the classic console, one
  // for the process. Kept in memory (all off) until start-up points them at
  // lookout.conf.
  Preferences &preferences();

  // The window's load: state, version label, first alarm line, span panel,
  // relay link or playback, end of the splash, time-registry strips; Timer2
  // and Timer3 tick from its start.
  // unloadSplash closes the splash window; it may be empty.
  void Load(const std::function<void()> &unloadSplash);
  // Instead of Load, for a window over a session that is already past its
  // load (connected or playing back, cells in its table, lines in its alarm
  // log, switches set): shows the session's state as it stands, at once,
  // without loading the session again. Closing such a window closes the
  // window only: the session runs on and the program goes on; the window's
  // owner deletes it, and the session is as the window found it, less what
  // the operator did through it.
  void ShowRunningSession();

  // Puts the channel panel (or the legend) in the place of its placeholder;
  // the window owns it from then on and keeps laying it out. The session
  // puts the painted panel and its legend there when the window is made.
  void SetChannelPanel(QWidget *panel);
  void SetLegend(QWidget *legend);

  // The window's size in twips: menu bar and client area (the frame drawn by
  // the window manager is not counted).
  int WidthTwips() const;
  int HeightTwips() const;
  void SetWidthTwips(int twips);
  void SetHeightTwips(int twips);
  // Height of SSTab1's tab strip in twips.
  int TabStripHeightTwips() const;
  // The geometry the resize rules last produced, in twips.
  const MainLayoutItems &Layout() const { return layout_; }

  // Asked before the window closes; false keeps it open. Empty: it closes.
  std::function<bool()> CloseAllowed;

  // Ends the program at once with the given status. Replaced by tests.
  std::function<void(int)> EndProgram;

  // --- Top strip ---
  QLabel *AckLbl = nullptr;
  QLabel *PendingLbl = nullptr;
  FilledBox *WD_Back = nullptr;
  FilledBox *WD_Progress = nullptr;
  std::array<FilledBox *, 3> Avg_Back{};
  std::array<FilledBox *, 3> Avg_Tot{};
  std::array<FilledBox *, 3> Avg_5min{};
  std::array<TimeRegBox *, 3> TimeReg{};
  QLabel *Label3 = nullptr;
  QLabel *Label9 = nullptr;
  QLabel *InterfaceName = nullptr;
  FittingLabel *InterfaceBW = nullptr;
  QLabel *Label6 = nullptr;
  QLabel *UpTime = nullptr;
  QLabel *Recording = nullptr;
  QLabel *Label1 = nullptr;
  QLabel *lblPlatform = nullptr;
  QLabel *lblVersion = nullptr;
  QLabel *Label8 = nullptr;
  QLabel *RelayV = nullptr;
  QLabel *Label5 = nullptr;

  // --- Tab control ---
  TabControl *SSTab1 = nullptr;

  // Tab "Channel Status"
  QWidget *Picture1 = nullptr;              // the channel panel (a placeholder until set)
  std::array<QPushButton *, 6> Command2{};  // index 4 does not exist
  QCheckBox *Truncate = nullptr;
  QLineEdit *PhNumber = nullptr;
  QCheckBox *NoRoute = nullptr;
  QPushButton *StatsButton = nullptr;
  FittingLabel *BoxClock = nullptr;
  QWidget *Legend = nullptr;  // the legend (a placeholder until set)
  QLabel *Label2 = nullptr;   // "Trace"
  QLabel *Label7 = nullptr;
  QLabel *TestCallLabel = nullptr;
  QLabel *CallText = nullptr;
  QLabel *LastAlarm = nullptr;

  // Tab "Alarms"
  QListWidget *AlarmsList = nullptr;
  QPushButton *Command1 = nullptr;  // "Clear"
  QLineEdit *MaxListCount = nullptr;
  QLabel *MaxCountLable = nullptr;

  // --- Menus ---
  // A checkable item's check mark flips before its triggered() signal.
  QMenu *Actions = nullptr;
  QAction *ResetFerryman = nullptr;
  QMenu *Options = nullptr;
  QAction *Privileged = nullptr;
  QMenu *LogFile = nullptr;
  QAction *PlayLog = nullptr;
  QAction *LogMsgs = nullptr;
  QMenu *EmailPageAdmin = nullptr;
  QAction *EnablePager = nullptr;
  QAction *PromptAddresses = nullptr;
  QAction *TestPage = nullptr;
  QMenu *AlarmMask = nullptr;
  QAction *PageNumberMask = nullptr;
  QAction *PageStringMask = nullptr;
  QAction *PageStrAllow = nullptr;
  QAction *AllowSounds = nullptr;
  QAction *DisableChat = nullptr;
  // The "&Group Colors" items belong to the session's group colour menu.
  QMenu *GroupColorOption = nullptr;
  QMenu *GroupColorFor = nullptr;  // "&For"
  QAction *PeerID = nullptr;
  QAction *Ds0Groups = nullptr;
  std::array<QAction *, 2> GroupColors{};
  QAction *MakeIniFile = nullptr;
  QAction *ResetConfig = nullptr;
  QMenu *View = nullptr;
  QAction *RefreshInfo = nullptr;
  QAction *Refresh = nullptr;
  QAction *CallDet = nullptr;
  QAction *ShowDebug = nullptr;
  QMenu *Summaries = nullptr;
  QAction *Summary24 = nullptr;
  QAction *FileSumm = nullptr;
  QAction *MegBst = nullptr;
  QMenu *Help = nullptr;
  QAction *OpenManual = nullptr;
  QAction *About = nullptr;

  // --- Timers (intervals in ms as the window is created) ---
  // DataRec is the dispatcher's and Timer1 the acknowledgement indicator's;
  // Timer2 and Timer3 are the relay session's watchdog timers, LogPlayTimer
  // its message log's.
  QTimer &Timer2;     // 5000, on from the load
  QTimer &Timer3;     // 1500, on from the load
  QTimer StatsTimer;  // 60000, off
  QTimer BlinkTimer;  // 500, off

  // --- Public state ---
  // The hovered channel gblidx and the spans with cells GblBrdMin and
  // GblBrdMax are kept by the session's channel table.
  qint16 gblCallDetCnt = 0;

 signals:
  // The operator closed the window: the relay socket and open files close
  // here; the program ends right after.
  void Unloading();

 protected:
  void closeEvent(QCloseEvent *event) override;

 private:
  void BuildTopStrip();
  void BuildTabs();
  void BuildTimers();
  void Relayout();

  // Closing the window ends the run (Load) or only the window
  // (ShowRunningSession).
  bool closeEndsRun_ = true;
  MainClient *client_ = nullptr;
  MainLayoutItems layout_;
  std::unique_ptr<MonitorSession> session_;
};
