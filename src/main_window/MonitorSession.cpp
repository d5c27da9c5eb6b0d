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
#include <type_traits>
#include <utility>

#include "alarm_handling/AlarmHandling.h"
#include "alarm_handling/AlarmHandlingView.h"
#include "alarms/AlarmSubsystem.h"
#include "alarms/Sound.h"
#include "alarms/Watchdog.h"
#include "app/Settings.h"
#include "gateway_view/CallDetailWindows.h"
#include "gateway_view/ChannelActions.h"
#include "gateway_view/ChannelPanel.h"
#include "gateway_view/GroupColorMenu.h"
#include "main_window/CallTextLine.h"
#include "main_window/DesktopServices.h"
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
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Launcher.h"
#include "platform/Twips.h"
#include "relay/Commands.h"
#include "relay/Dispatcher.h"
#include "relay/Fields.h"
#include "relay/RelayLink.h"
#include "relay/TypedText.h"
#include "session/SessionView.h"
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

MonitorSession::MonitorSession(MonitorMain &window, RelaySession &relay, Dialogs &dialogs)
    : w_(window),
      relay_(relay),
      settings_(relay.settings()),
      dialogs_(dialogs),
      panel_(new ChannelPanel(relay.table())),
      groupColorMenu_(new GroupColorMenu(relay.table(), &window)) {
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

  view_ = std::make_unique<MainWindowView>(w_, relay_, *panel_, dialogs_);

  wireIndicators();
  wireSessionSignals();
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

MonitorSession::~MonitorSession() {
  // The session outlives the window and goes on without it.
  for (auto it = giveBack_.rbegin(); it != giveBack_.rend(); ++it) (*it)();
}

template <class Hook>
void MonitorSession::lend(Hook &hook, std::type_identity_t<Hook> windows) {
  giveBack_.push_back(
      [&hook, own = std::exchange(hook, std::move(windows))]() mutable { hook = std::move(own); });
}

void MonitorSession::ShowRunningState() {
  view_->showSessionState();
  // The pager's addresses are offered while it is on, as the start or a
  // click on Enable Pager leaves them.
  w_.PromptAddresses->setEnabled(switches().pagerOn());
  w_.AckLbl->setText(ack().caption());
  SetBackColour(w_.AckLbl, ack().background());
  w_.WD_Progress->setWidthTwips(relay_.watchdogBarWidth());
  w_.WD_Progress->setColour(relay_.watchdogBarColour());
  if (runningWidth_ > w_.WidthTwips()) w_.SetWidthTwips(runningWidth_);
}

MetricsWiring &MonitorSession::enableMetrics(const Clock *clock) {
  if (!metrics_) metrics_ = std::make_unique<MetricsWiring>(*this, clock ? *clock : this->clock());
  return *metrics_;
}

void MonitorSession::wireIndicators() {
  connect(&ack(), &AckIndicator::changed, this, [this](const QString &caption, Colour back) {
    w_.AckLbl->setText(caption);
    SetBackColour(w_.AckLbl, back);
  });
}

void MonitorSession::wireSessionSignals() {
  connect(&relay_, &RelaySession::notice, this,
          [this](const QString &text) { dialogs_.message(text); });
  // The watchdog's hold on the window.
  connect(&relay_, &RelaySession::showWanted, this, [this] { w_.show(); });
  connect(&relay_, &RelaySession::bringUpWanted, this, [this] {
    if (w_.isMinimized()) w_.setWindowState(w_.windowState() & ~Qt::WindowMinimized);
    w_.show();
    w_.raise();
    w_.activateWindow();
  });
  lend(relay_.setsWindowHeight, [this](int twips) {
    // A minimised, maximised or full-screen window keeps its size.
    if (w_.isMinimized() || w_.isMaximized() || w_.isFullScreen()) return true;
    return SetsWindowHeight && SetsWindowHeight(twips);
  });
  connect(&relay_, &RelaySession::windowHeightWanted, this,
          [this](int twips) { w_.SetHeightTwips(twips); });
  // Through the button, as the operator would press it.
  lend(relay_.unmarkAll, [this] { w_.Command2[2]->click(); });
  connect(&relay_, &RelaySession::watchdogBarWidthChanged, this, [this](int twips) {
    if (w_.WD_Progress->widthTwips() != twips) w_.WD_Progress->setWidthTwips(twips);
  });
  connect(&relay_, &RelaySession::watchdogBarColourChanged, this,
          [this](Colour colour) { w_.WD_Progress->setColour(colour); });
  // The messages of the parts the session does not hold.
  SessionView::Receivers &r = relay_.view().receivers();
  lend(r.ds0Groups, [this] { return groupColorMenu_->Ds0Groups()->isChecked(); });
  lend(r.monitorsList, [this](const QByteArray &payload) {
    if (chat_) chat_->monitorsReceived(fields::shown(payload));
  });
  lend(r.broadcast, [this](const QByteArray &payload) {
    if (chat_) chat_->broadcastReceived(fields::shown(payload));
  });
  lend(r.peerList, [this](const QByteArray &payload) {
    if (summaries_) summaries_->peerList(payload);
  });
  lend(r.summaryRow, [this](const QByteArray &payload) {
    if (summaries_) summaries_->summaryRow(payload);
  });
}

void MonitorSession::wireChannelTable() {
  // A session that ran without this window may have asked for more width.
  runningWidth_ = table().windowWidth();
  table().setWindowWidthQuery([this] { return w_.WidthTwips(); });
  giveBack_.push_back([this] { table().setWindowWidthQuery({}); });
  connect(&table(), &ChannelTable::widenWindow, this,
          [this](int twips) { w_.SetWidthTwips(w_.WidthTwips() + twips); });
  // The call information line takes the table's latest text and colours
  // once per event-loop pass; what the table kept before the line existed
  // was never the line's.
  auto *callText = new CallTextLine(*w_.CallText, this);
  table().takeCallText();
  callText->setSource([this, callText] {
    const ChannelTable::CallTextNews news = table().takeCallText();
    if (news.colours) callText->setColours(*news.colours);
    if (news.text) callText->setText(*news.text);
  });
  connect(&table(), &ChannelTable::callTextPending, callText, &CallTextLine::pending);
}

void MonitorSession::wireMenus() {
  connect(w_.RefreshInfo, &QAction::triggered, this, [this] { link().RefreshInfo(); });
  connect(w_.Refresh, &QAction::triggered, this, [this] { link().Refresh(); });
  connect(w_.ResetConfig, &QAction::triggered, this, [this] {
    if (const auto command = commands::ResetConfig(dialogs_)) link().SendCommand(*command);
  });
  connect(w_.ShowDebug, &QAction::triggered, this, [this] { view_->ShowDebugClicked(); });
  connect(groupColorMenu_, &GroupColorMenu::sendCommand, this,
          [this](const QString &command) { link().SendCommand(command.toLatin1()); });
  connect(&w_, &MonitorMain::Unloading, this, &MonitorSession::Unload);
}

void MonitorSession::wireSwitches() {
  // The check marks show the switches; a click (Qt's toggling, or the relay's
  // answer for privileged mode) sets them.
  const auto mirror = [this](QAction *item, bool (SessionSwitches::*now)() const,
                             void (SessionSwitches::*changed)(bool),
                             void (SessionSwitches::*set)(bool)) {
    item->setChecked((switches().*now)());
    connect(item, &QAction::toggled, &switches(), set);
    connect(&switches(), changed, item, &QAction::setChecked);
  };
  mirror(w_.AllowSounds, &SessionSwitches::soundsAllowed, &SessionSwitches::soundsAllowedChanged,
         &SessionSwitches::setSoundsAllowed);
  mirror(w_.EnablePager, &SessionSwitches::pagerOn, &SessionSwitches::pagerOnChanged,
         &SessionSwitches::setPagerOn);
  mirror(w_.Privileged, &SessionSwitches::privileged, &SessionSwitches::privilegedChanged,
         &SessionSwitches::setPrivileged);

  // The colour mode items: at most one has a check mark.
  for (int i = 0; i < static_cast<int>(w_.GroupColors.size()); ++i) {
    QAction *item = w_.GroupColors[static_cast<std::size_t>(i)];
    item->setChecked(switches().groupColorItem() == i);
    connect(item, &QAction::toggled, &switches(), [this, i](bool on) {
      if (on)
        switches().setGroupColorItem(i);
      else if (switches().groupColorItem() == i)
        switches().setGroupColorItem(-1);
    });
    connect(&switches(), &SessionSwitches::groupColorItemChanged, item,
            [item, i](int checked) { item->setChecked(checked == i); });
  }
}

void MonitorSession::StartRelayOrPlayback() {
  // Demonstration mode plays the message log instead of connecting.
  if (settings_.DemoMode)
    messageLogControl_->PlayLogClicked();
  else
    relay_.connectRelay();
}

void MonitorSession::Unload() { relay_.close(); }

// --- Channel selection and maintenance actions ---------------------------------

namespace {
// Translates by name, so Qt's numbers for the states need not agree with those of ChannelActions.
// The default branch takes the partially checked state.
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
  lend(relay_.commandSent, [this](const QByteArray &command) {
    if (alarmHandling_) alarmHandling_->commandSent(command);
  });
  actions().setBeep([this](int hz, int ms) {
    if (Beep) Beep(hz, ms);
  });
  actions().setTruncateQuery([this] { return checkValue(w_.Truncate); });
  actions().setPhoneNumberQuery([this] { return w_.PhNumber->text(); });
  giveBack_.push_back([this] {
    actions().setBeep({});
    actions().setTruncateQuery({});
    actions().setPhoneNumberQuery({});
  });

  for (const int i : {ChannelActions::kBusyout, ChannelActions::kUnbusy, ChannelActions::kUnmarkAll,
                      ChannelActions::kPing, ChannelActions::kStart})
    connect(w_.Command2[static_cast<size_t>(i)], &QPushButton::clicked, this, [this, i] {
      if (ConfirmCommand2 && !ConfirmCommand2(i)) return;
      actions().Command2Click(i);
    });

  connect(panel_, &ChannelPanel::stateBoxClicked, this, [this](qint16 ch, Qt::MouseButton b) {
    if (b == Qt::LeftButton) table().toggleMark(ch);
    if (b == Qt::RightButton) actions().PingChannel(ch);
  });

  // NoRoute: the value at the release decides; the box then waits grayed
  // for the relay's answer.
  connect(w_.NoRoute, &QCheckBox::pressed, this,
          [this] { noRouteAtPress_ = checkValue(w_.NoRoute); });
  connect(w_.NoRoute, &QCheckBox::released, this, [this] {
    const int now = checkValue(w_.NoRoute);
    const int v = ChannelActions::noRouteValueAtRelease(noRouteAtPress_, now != noRouteAtPress_);
    actions().NoRouteRelease(v);
    relay_.view().setNoRouteCheck(NoRouteCheck::Grayed);
  });
}

// --- Privileged mode -------------------------------------------------------------

void MonitorSession::wirePrivileged() {
  privileged().setPasswordPrompt([this]() -> std::optional<QString> {
    if (!login_) login_ = new frmLogin(&w_);
    return login_->Ask();
  });
  giveBack_.push_back([this] { privileged().setPasswordPrompt({}); });
  connect(w_.Privileged, &QAction::triggered, this, [this](bool checkedNow) {
    // The check mark shows what the relay confirmed; only its answer moves it.
    const bool confirmed = !checkedNow;
    w_.Privileged->setChecked(confirmed);
    privileged().PrivilegedClick(confirmed);
  });
}

// --- Call detail windows -----------------------------------------------------------

void MonitorSession::wireCallDetail() {
  callDetails_ = new CallDetailWindows(table(), settings_.WindowTitle, &w_, w_.gblCallDetCnt, this);
  connect(w_.CallDet, &QAction::triggered, this, [this] { callDetails_->Open(); });
}
void MonitorSession::wireMessageLog() {
  messageLogControl_ = std::make_unique<MessageLogControl>(
      MessageLogControl::Controls{w_.LogMsgs, w_.PlayLog, w_.Recording, &w_.BlinkTimer},
      messageLog(), dialogs_);
}

void MonitorSession::wireOperatorTools() {
  auto playSound = [this](int hz, int ms) {
    if (PlaySound) PlaySound(hz, ms);
  };
  chat_ = std::make_unique<ChatControl>(&w_, w_.DisableChat, settings_, relay_.broadcasts(),
                                        dialogs_, playSound);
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

// One box is made and reused. It receives launcher_ as it stands at that moment, so setLauncher
// has to come before the first opening. A box already open behind other windows needs raise and
// activateWindow, as show alone leaves it there.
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

// Null before the first use of the About item, and null again if the box has been deleted, since
// about_ is a QPointer.
frmAbout *MonitorSession::aboutBox() const { return about_; }

void MonitorSession::wireAlarms() {
  AlarmSubsystem::Controls controls;
  controls.list = {w_.AlarmsList, w_.LastAlarm, w_.MaxListCount, w_.Command1};
  controls.menus = {w_.EnablePager,  w_.PromptAddresses, w_.PageNumberMask, w_.PageStringMask,
                    w_.PageStrAllow, w_.AllowSounds,     w_.TestPage};
  AlarmSubsystem::Hooks hooks;
  hooks.testPage = [this] { link().SendCommand(commands::testPage()); };
  alarms_ = std::make_unique<AlarmSubsystem>(controls, relay_.alarms(), w_.desktop().tonePlayer(),
                                             settings_, dialogs_, hooks);
  view_->SetAlarmList(&alarms_->list());
  // Every tone of the monitor goes to the alarm subsystem's device.
  PlaySound = [this](int hz, int ms) { alarms_->PlaySound(hz, ms); };
  Beep = [this](int hz, int ms) { alarms_->sound().PlayAlways({hz, ms}); };
}

void MonitorSession::wireAlarmHandling() {
  lend(relay_.windowActive, [this] { return w_.isActiveWindow(); });
  alarmHandling_ = &relay_.alarmHandling();
  AlarmHandlingView::Parts parts;
  parts.list = &alarms_->list();
  parts.AlarmsList = w_.AlarmsList;
  parts.window = &w_;
  parts.tabs = w_.SSTab1->tabBar();
  parts.alarmsTab = MonitorMain::kAlarmsTab;
  AlarmHandlingView::Hooks viewHooks;
  viewHooks.raiseWindow = [this] {
    w_.showNormal();
    w_.raise();
    w_.activateWindow();
  };
  viewHooks.debugPrint = [this](const QString &text) { view_->DebugPrint(text); };
  alarmHandlingView_ = std::make_unique<AlarmHandlingView>(*alarmHandling_, parts, viewHooks);
  w_.Options->insertMenu(w_.DisableChat, alarmHandlingView_->menu());
  view_->setMainCaptionSink([this](const QString &caption) { alarmHandling_->setTitle(caption); });
}

void MonitorSession::wireWatchdog() {
  // The tones go the window's way (tests listen there); the lines and pages
  // are the relay session's.
  WatchdogHost &h = watchdog().host();
  lend(h.playSound, [this](int hz, int ms) { PlaySound(hz, ms); });
  lend(h.beep, [this](int hz, int ms) { Beep(hz, ms); });

  connect(w_.ResetFerryman, &QAction::triggered, this,
          [this] { watchdog().ResetFerryman(dialogs_); });
}

void MonitorSession::wireLinkLoad() {
  // Owned by the window; watches its background and registry strips.
  new TimeRegistryStrips(w_, view_->linkLoadModel().registry);
}

void MonitorSession::wireStats() {
  connect(w_.StatsButton, &QPushButton::clicked, this, &MonitorSession::StatsButtonClicked);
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
  summaries_ = new SummaryWindows(&w_, dialogs_, relay_.summaries());
  connect(w_.Summary24, &QAction::triggered, summaries_, &SummaryWindows::Summary24Clicked);
  connect(w_.FileSumm, &QAction::triggered, summaries_, &SummaryWindows::FileSummClicked);
}
