#include "main_window/MonitorSession.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <limits>
#include <optional>

#include "alarm_handling/AlarmHandling.h"
#include "alarms/AlarmLine.h"
#include "alarms/AlarmSubsystem.h"
#include "alarms/Sound.h"
#include "alarms/Watchdog.h"
#include "app/Settings.h"
#include "gateway_view/CallDetailWindows.h"
#include "gateway_view/ChannelActions.h"
#include "gateway_view/ChannelPanel.h"
#include "gateway_view/GroupColorMenu.h"
#include "main_window/CallTextLine.h"
#include "main_window/ExportWiring.h"
#include "main_window/LabelGestures.h"
#include "main_window/MainWindowView.h"
#include "main_window/MetricsWiring.h"
#include "main_window/MonitorMain.h"
#include "main_window/MonitorWidgets.h"
#include "main_window/OperatorAidsWiring.h"
#include "main_window/RepaintPacer.h"
#include "main_window/ReplayWiring.h"
#include "main_window/TimeRegistryStrips.h"
#include "platform/Dialogs.h"
#include "platform/Launcher.h"
#include "platform/Twips.h"
#include "platform/X11ProcessControl.h"
#include "platform/Yield.h"
#include "relay/Commands.h"
#include "relay/Dispatcher.h"
#include "relay/RelayLink.h"
#include "relay/TypedText.h"
#include "summary/CallStats.h"
#include "summary/SummaryCollector.h"
#include "summary/SummaryWindows.h"
#include "tools/BroadcastLog.h"
#include "tools/ChatControl.h"
#include "tools/DebugInfo.h"
#include "tools/MessageLogControl.h"
#include "tools/MessageLogRecorder.h"
#include "tools/frmAbout.h"
#include "tools/frmLogin.h"

MonitorSession::MonitorSession(MonitorMain &window, Settings &settings, Dialogs &dialogs)
    : w_(window),
      settings_(settings),
      dialogs_(dialogs),
      table_(settings.GroupColor),
      panel_(new ChannelPanel(table_)),
      groupColorMenu_(new GroupColorMenu(table_, &window)) {
  // The painted panel and its legend take the places of the placeholders.
  w_.SetChannelPanel(panel_);
  w_.SetLegend(new ChannelLegend);
  // The window repaints at the display's pace, not once per message.
  pacer_ = new RepaintPacer(w_);

  // The "&Group Colors" items are the group colour menu's.
  w_.GroupColorFor = groupColorMenu_->addTo(w_.GroupColorOption);
  w_.PeerID = groupColorMenu_->PeerID();
  w_.Ds0Groups = groupColorMenu_->Ds0Groups();
  w_.GroupColors = {groupColorMenu_->GroupColors(0), groupColorMenu_->GroupColors(1)};

  view_ = std::make_unique<MainWindowView>(w_, table_, *panel_, *groupColorMenu_, state_, settings_,
                                           dialogs_);
  dispatcher_ = std::make_unique<Dispatcher>(ring_, ack_, *view_, settings_, clock_);
  link_ = std::make_unique<RelayLink>(settings_, ring_, ack_, *view_);

  wireIndicators();
  wireChannelTable();
  wireMenus();
  wireSwitches();
  wireChannelActions();
  wirePrivileged();
  wireCallDetail();
  wireMessageLog();
  wireOperatorTools();
  wireAlarms();
  wireWatchdog();
  wireAlarmHandling();
  wireLinkLoad();
  wireStats();
  wireSummaries();
  replay_ = std::make_unique<ReplayWiring>(w_, *this, dialogs_);
  export_ = std::make_unique<ExportWiring>(w_, *this, dialogs_);
  aids_ = std::make_unique<OperatorAidsWiring>(w_, *this, dialogs_);
}

MonitorSession::~MonitorSession() = default;

MetricsWiring &MonitorSession::enableMetrics(const Clock *clock) {
  if (!metrics_) metrics_ = std::make_unique<MetricsWiring>(*this, clock ? *clock : clock_);
  return *metrics_;
}

void MonitorSession::wireIndicators() {
  connect(&ack_, &AckIndicator::changed, this, [this](const QString &caption, Colour back) {
    w_.AckLbl->setText(caption);
    SetBackColour(w_.AckLbl, back);
  });
  connect(&ack_, &AckIndicator::rested, this, [this] { SetBackColour(w_.NoRoute, colours::Grey); });
}

void MonitorSession::wireChannelTable() {
  table_.setWindowWidthQuery([this] { return w_.WidthTwips(); });
  connect(&table_, &ChannelTable::widenWindow, this,
          [this](int twips) { w_.SetWidthTwips(w_.WidthTwips() + twips); });
  // The call information line shows the latest text and colours once per
  // event-loop pass.
  auto *callText = new CallTextLine(*w_.CallText, this);
  connect(&table_, &ChannelTable::callTextColoured, callText, &CallTextLine::setColours);
  connect(&table_, &ChannelTable::callTextChanged, callText, &CallTextLine::setText);
  connect(&table_, &ChannelTable::debugPrint, this,
          [this](const QString &text) { view_->DebugPrint(text); });
}

void MonitorSession::wireMenus() {
  connect(w_.RefreshInfo, &QAction::triggered, this, [this] { link_->RefreshInfo(); });
  connect(w_.Refresh, &QAction::triggered, this, [this] { link_->Refresh(); });
  connect(w_.ResetConfig, &QAction::triggered, this, [this] {
    if (const auto command = commands::ResetConfig(dialogs_)) link_->SendCommand(*command);
  });
  connect(w_.ShowDebug, &QAction::triggered, this, [this] { view_->ShowDebugClicked(); });
  connect(groupColorMenu_, &GroupColorMenu::sendCommand, this,
          [this](const QString &command) { link_->SendCommand(command.toLatin1()); });
  connect(&w_, &MonitorMain::Unloading, this, &MonitorSession::Unload);
}

void MonitorSession::wireSwitches() {
  // The check marks show the switches; a click (Qt's toggling, or the relay's
  // answer for privileged mode) sets them.
  const auto mirror = [this](QAction *item, void (SessionSwitches::*changed)(bool),
                             void (SessionSwitches::*set)(bool)) {
    (switches_.*set)(item->isChecked());
    connect(item, &QAction::toggled, &switches_, set);
    connect(&switches_, changed, item, &QAction::setChecked);
  };
  mirror(w_.AllowSounds, &SessionSwitches::soundsAllowedChanged,
         &SessionSwitches::setSoundsAllowed);
  mirror(w_.EnablePager, &SessionSwitches::pagerOnChanged, &SessionSwitches::setPagerOn);
  mirror(w_.Privileged, &SessionSwitches::privilegedChanged, &SessionSwitches::setPrivileged);
}

void MonitorSession::StartRelayOrPlayback() {
  // Demonstration mode plays the message log instead of connecting.
  if (settings_.DemoMode)
    messageLogControl_->PlayLogClicked();
  else
    link_->RefreshInfo();
}

void MonitorSession::Unload() {
  messageLog_->LogPlayTimer.stop();
  messageLog_->flush();
  link_->CloseRelay();
  dispatcher_->stop();
  ack_.stopTimer1();
}

// --- Channel selection and maintenance actions ---------------------------------

namespace {
int checkValue(const QCheckBox *box) {
  switch (box->checkState()) {
    case Qt::Unchecked:
      return ChannelActions::kUnchecked;
    case Qt::Checked:
      return ChannelActions::kChecked;
    default:
      return ChannelActions::kGrayed;
  }
}
}  // namespace

void MonitorSession::wireChannelActions() {
  actions_ = std::make_unique<ChannelActions>(table_, state_.NoRouteWanted);
  actions_->setSend([this](const QByteArray &command) {
    link_->SendCommand(command);
    if (alarmHandling_) alarmHandling_->commandSent(command);
  });
  actions_->setBeep([this](int hz, int ms) {
    if (Beep) Beep(hz, ms);
  });
  actions_->setTruncateQuery([this] { return checkValue(w_.Truncate); });
  actions_->setPhoneNumberQuery([this] { return w_.PhNumber->text(); });
  actions_->setTypedTextCheck([this](const QString &what, const QString &text) {
    return typed_text::problem(what, text, !link_->udpMode());
  });
  actions_->setTell([this](const QString &text) { dialogs_.message(text); });

  for (const int i : {ChannelActions::kBusyout, ChannelActions::kUnbusy, ChannelActions::kUnmarkAll,
                      ChannelActions::kPing, ChannelActions::kStart})
    connect(w_.Command2[static_cast<size_t>(i)], &QPushButton::clicked, this, [this, i] {
      if (ConfirmCommand2 && !ConfirmCommand2(i)) return;
      actions_->Command2Click(i);
    });

  connect(panel_, &ChannelPanel::stateBoxClicked, this, [this](qint16 ch, Qt::MouseButton b) {
    if (b == Qt::LeftButton) table_.toggleMark(ch);
    if (b == Qt::RightButton) actions_->PingChannel(ch);
  });

  // NoRoute: the value at the release decides; the box then waits grayed
  // for the relay's answer.
  connect(w_.NoRoute, &QCheckBox::pressed, this,
          [this] { noRouteAtPress_ = checkValue(w_.NoRoute); });
  connect(w_.NoRoute, &QCheckBox::released, this, [this] {
    const int now = checkValue(w_.NoRoute);
    const int v = ChannelActions::noRouteValueAtRelease(noRouteAtPress_, now != noRouteAtPress_);
    actions_->NoRouteRelease(v);
    w_.NoRoute->setCheckState(Qt::PartiallyChecked);
  });
}

// --- Privileged mode -------------------------------------------------------------

void MonitorSession::wirePrivileged() {
  privileged_.setSend([this](const QByteArray &command) { link_->SendCommand(command); });
  privileged_.setTypedTextCheck([this](const QString &what, const QString &text) {
    return typed_text::problem(what, text, !link_->udpMode());
  });
  privileged_.setTell([this](const QString &text) { dialogs_.message(text); });
  privileged_.setPasswordPrompt([this]() -> std::optional<QString> {
    if (!login_) login_ = new frmLogin(&w_);
    return login_->Ask();
  });
  connect(w_.Privileged, &QAction::triggered, this, [this](bool checkedNow) {
    // The check mark shows what the relay confirmed; only its answer moves it.
    const bool confirmed = !checkedNow;
    w_.Privileged->setChecked(confirmed);
    privileged_.PrivilegedClick(confirmed);
  });
}

// --- Call detail windows -----------------------------------------------------------

void MonitorSession::wireCallDetail() {
  callDetails_ = new CallDetailWindows(table_, settings_.WindowTitle, &w_, w_.gblCallDetCnt, this);
  connect(w_.CallDet, &QAction::triggered, this, [this] { callDetails_->Open(); });
}
void MonitorSession::wireMessageLog() {
  messageLog_ = std::make_unique<MessageLogRecorder>(
      settings_, state_, ring_, clock_,
      MessageLogRecorder::Link{[this] { link_->CloseRelay(); }, [this] { link_->ConnectRelay(); }});
  messageLogControl_ = std::make_unique<MessageLogControl>(
      MessageLogControl::Controls{w_.LogMsgs, w_.PlayLog, w_.Recording, &w_.BlinkTimer},
      *messageLog_, dialogs_);
  connect(messageLog_.get(), &MessageLogRecorder::recordingChanged, &switches_,
          &SessionSwitches::setRecording);
  connect(messageLog_.get(), &MessageLogRecorder::playingChanged, &switches_,
          &SessionSwitches::setPlaying);
  view_->setMessageLog(messageLog_.get());
}

void MonitorSession::wireOperatorTools() {
  auto send = [this](const QByteArray &command) { link_->SendCommand(command); };
  auto playSound = [this](int hz, int ms) {
    if (PlaySound) PlaySound(hz, ms);
  };
  broadcasts_ = std::make_unique<BroadcastLog>(
      state_, BroadcastLog::Link{send, [this](const QString &t) {
                                   return typed_text::problem(QStringLiteral("broadcast message"),
                                                              t, !link_->udpMode());
                                 }});
  chat_ = std::make_unique<ChatControl>(&w_, w_.DisableChat, settings_, *broadcasts_, dialogs_,
                                        playSound);
  view_->setChatControl(chat_.get());
  connect(w_.MegBst, &QAction::triggered, this, [this] { chat_->MegBstClicked(); });
  connect(w_.About, &QAction::triggered, this, &MonitorSession::AboutClicked);
  connect(w_.OpenManual, &QAction::triggered, this, &MonitorSession::OpenManualClicked);

  auto beep = [this](int hz, int ms) {
    if (Beep) Beep(hz, ms);
  };
  gestures_ = new LabelGestures(this);
  // The relay version label widens so that a long version can be read.
  gestures_->onDoubleClick(w_.RelayV, [this] {
    constexpr int kNarrow = 735;
    constexpr int kWide = 2000;
    // Compared in pixels: a width converted back to twips is off by up to
    // half a pixel's worth, so at most DPIs the narrow label would read as
    // wider than it is.
    QRect r = w_.RelayV->geometry();
    r.setWidth(Twips::toPx(r.width() <= Twips::toPx(kNarrow) ? kWide : kNarrow));
    w_.RelayV->setGeometry(r);
  });
  // The hidden sequence that shows "Reset Confi&guration" for 30 seconds.
  auto hideResetConfig = [this] {
    hiddenSeq_.reset();
    w_.ResetConfig->setVisible(false);
    w_.StatsTimer.stop();
  };
  gestures_->onDoubleClick(w_.Label2, [this, beep, hideResetConfig] {
    beep(2000, 100);
    if (hiddenSeq_.traceDoubleClicked(w_.ResetConfig->isVisible())) hideResetConfig();
  });
  gestures_->onDoubleClick(w_.Label7, [this, beep] {
    beep(2000, 100);
    hiddenSeq_.label7DoubleClicked();
  });
  gestures_->onDoubleClick(w_.TestCallLabel, [this, beep] {
    beep(2000, 100);
    hiddenSeq_.testCallDoubleClicked();
  });
  gestures_->onClick(w_.Label3, [this, beep] {
    if (!hiddenSeq_.label3Clicked()) return;
    beep(500, 200);
    w_.ResetConfig->setVisible(true);
    w_.StatsTimer.start(30000);
  });
  connect(&w_.StatsTimer, &QTimer::timeout, this, [this, beep, hideResetConfig] {
    beep(2000, 100);
    if (w_.ResetConfig->isVisible()) hideResetConfig();
  });
}

void MonitorSession::AboutClicked() {
  if (!about_) about_ = new frmAbout(&w_, launcher_, dialogs_);
  about_->show();
  about_->raise();
  about_->activateWindow();
}

void MonitorSession::OpenManualClicked() {
  const QString &url = settings_.ManualUrl;
  if (url.isEmpty()) {
    dialogs_.message(QStringLiteral("No address is set for the web manual (MANUAL_URL)."));
    return;
  }
  // The desktop's default browser, then the system's browser alternative.
  if (launcher_ &&
      (launcher_->open(url) || launcher_->start(QStringLiteral("x-www-browser"), QStringList{url})))
    return;
  dialogs_.message(QStringLiteral("No Browser installed"));
}

frmAbout *MonitorSession::aboutBox() const { return about_; }

void MonitorSession::wireAlarms() {
  AlarmSubsystem::Controls controls;
  controls.list = {w_.AlarmsList, w_.LastAlarm, w_.MaxListCount, w_.Command1};
  controls.menus = {w_.EnablePager,  w_.PromptAddresses, w_.PageNumberMask, w_.PageStringMask,
                    w_.PageStrAllow, w_.AllowSounds,     w_.TestPage};
  AlarmSubsystem::Hooks hooks;
  hooks.showWindow = [this] { w_.show(); };
  hooks.testPage = [this] { link_->SendCommand(commands::testPage()); };
  hooks.debugPrint = [this](const QString &text) { view_->DebugPrint(text); };
  alarms_ = std::make_unique<AlarmSubsystem>(controls, settings_, dialogs_, clock_, hooks);
  view_->SetAlarmList(&alarms_->list());
  // Every tone of the monitor goes to the alarm subsystem's device.
  PlaySound = [this](int hz, int ms) { alarms_->PlaySound(hz, ms); };
  Beep = [this](int hz, int ms) { alarms_->sound().PlayAlways({hz, ms}); };
}

void MonitorSession::wireAlarmHandling() {
  AlarmHandling::Parts parts;
  parts.list = &alarms_->list();
  parts.AlarmsList = w_.AlarmsList;
  parts.window = &w_;
  parts.tabs = w_.SSTab1->tabBar();
  parts.alarmsTab = MonitorMain::kAlarmsTab;
  AlarmHandling::Hooks hooks;
  hooks.playMelody = [this] { alarms_->sound().PlaySounds(tones::kAlarmMelody); };
  hooks.siteTitle = [this] { return settings_.WindowTitle; };
  hooks.windowActive = [this] { return w_.isActiveWindow(); };
  hooks.raiseWindow = [this] {
    w_.showNormal();
    w_.raise();
    w_.activateWindow();
  };
  hooks.debugPrint = [this](const QString &text) { view_->DebugPrint(text); };
  alarmHandling_ = std::make_unique<AlarmHandling>(parts, w_.preferences(), clock_,
                                                   settings_.ComputerName, hooks);
  w_.Options->insertMenu(w_.DisableChat, alarmHandling_->menu());
  view_->setMainCaptionSink([this](const QString &caption) { alarmHandling_->setTitle(caption); });
  connect(link_.get(), &RelayLink::stateChanged, this,
          [this] { alarmHandling_->setRelayUp(relayUp()); });
}

bool MonitorSession::relayUp() const {
  const LinkState link = link_->state();
  return (link == LinkState::Connected || link == LinkState::Open) && watchdog_ &&
         watchdog_->relayAnswering();
}

void MonitorSession::wireWatchdog() {
  processControl_ = std::make_unique<X11ProcessControl>();
  WatchdogHost h;

  // Alarm list, pager and tones.
  h.appendAlarm = [this](const QString &text) {
    alarms_->list().AddLine(alarmline::AlarmLine(clock_.now(), text, alarms_->list().seconds()));
  };
  h.setLastAlarm = [this](const QString &text) {
    alarms_->list().setLastAlarm(
        alarmline::AlarmLine(clock_.now(), text, alarms_->list().seconds()));
  };
  h.sendPage = [this](const QString &text) { alarms_->SendPage(text); };
  h.playSound = [this](int hz, int ms) { PlaySound(hz, ms); };
  h.beep = [this](int hz, int ms) { Beep(hz, ms); };
  h.pagerEnabled = [this] { return switches_.pagerOn(); };

  // Relay link.
  h.sendCommand = [this](const QByteArray &command) { link_->SendCommand(command); };
  h.refreshInfo = [this] { link_->RefreshInfo(); };

  // Channel panel.
  h.lastChannelLoaded = [this] { return table_.LastChannelLoaded(); };
  h.highestSquareBottom = [this]() -> std::optional<int> {
    const qint32 ch = table_.HighestChannelLoaded();
    if (ch < 0 || ch > std::numeric_limits<qint16>::max()) return std::nullopt;
    const ChannelCell *cell = table_.cell(static_cast<qint16>(ch));
    if (cell == nullptr) return std::nullopt;
    return cell->Sh_Group.box.top() + cell->Sh_Group.box.height();
  };

  // Main window.
  h.showMainWindow = [this] { w_.show(); };
  h.bringUpMainWindow = [this] {
    if (w_.isMinimized()) w_.setWindowState(w_.windowState() & ~Qt::WindowMinimized);
    w_.show();
    w_.raise();
    w_.activateWindow();
  };
  h.setWindowHeight = [this](int twips) {
    // A minimised, maximised or full-screen window keeps its size.
    if (w_.isMinimized() || w_.isMaximized() || w_.isFullScreen()) return;
    if (SetsWindowHeight && SetsWindowHeight(twips)) return;
    w_.SetHeightTwips(twips);
  };
  h.unmarkAll = [this] { w_.Command2[2]->click(); };
  h.noRouteChecked = [this] { return w_.NoRoute->checkState() == Qt::Checked; };
  h.setBarWidth = [this](int twips) {
    if (w_.WD_Progress->widthTwips() != twips) w_.WD_Progress->setWidthTwips(twips);
  };
  h.setBarColour = [this](Colour colour) { w_.WD_Progress->setColour(colour); };
  h.timer3IntervalMs = [this] { return w_.Timer3.interval(); };
  h.setTimer2IntervalMs = [this](int ms) { w_.Timer2.setInterval(ms); };

  // Indicators.
  h.relayAnsweringChanged = [this](bool) {
    if (alarmHandling_) alarmHandling_->setRelayUp(relayUp());
  };

  // Platform.
  h.wait = [](int ms) { Yield(ms); };
  h.terminateByTitle = [this](const QString &title) {
    return processControl_->terminateByWindowTitle(title);
  };

  watchdog_ = std::make_unique<Watchdog>(state_, ack_, settings_, clock_, std::move(h));
  view_->setWatchdog(watchdog_.get());
  connect(&w_.Timer2, &QTimer::timeout, this, [this] { watchdog_->onTimer2(); });
  connect(&w_.Timer3, &QTimer::timeout, this, [this] { watchdog_->onTimer3(); });
  connect(w_.ResetFerryman, &QAction::triggered, this,
          [this] { watchdog_->ResetFerryman(dialogs_); });
}

void MonitorSession::wireLinkLoad() {
  // Owned by the window; watches its background and registry strips.
  new TimeRegistryStrips(w_, view_->linkLoadModel().registry);
}

void MonitorSession::wireStats() {
  connect(w_.StatsButton, &QPushButton::clicked, this, &MonitorSession::StatsButtonClicked);
}

CallStatsTable MonitorSession::liveCallStats() const {
  std::vector<CellLook> cells;
  cells.reserve(table_.cells().size());
  for (const auto &[ch, cell] : table_.cells())
    cells.push_back({cell.Sh_State.back, cell.Sh_State.toolTip()});
  return CountCalls(cells);
}

void MonitorSession::StatsButtonClicked() {
  const CallStatsTable stats = liveCallStats();
  for (const QString &text : CallStatsTexts(stats, QDateTime::currentDateTime()))
    view_->DebugPrint(text);
  // Shown as the View menu shows it, so that its check mark stays true.
  w_.ShowDebug->setChecked(true);
  view_->ShowDebugClicked();
}

void MonitorSession::wireSummaries() {
  summaryCollector_ = std::make_unique<SummaryCollector>(
      clock_, [this](const QByteArray &command) { link_->SendCommand(command); });
  summaries_ = new SummaryWindows(&w_, dialogs_, *summaryCollector_);
  view_->setSummaries(summaries_);
  connect(w_.Summary24, &QAction::triggered, summaries_, &SummaryWindows::Summary24Clicked);
  connect(w_.FileSumm, &QAction::triggered, summaries_, &SummaryWindows::FileSummClicked);
}
