#include "main_window/MonitorSession.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>

#include "app/Settings.h"
#include "gateway_view/ChannelPanel.h"
#include "gateway_view/GroupColorMenu.h"
#include "main_window/MainWindowView.h"
#include "main_window/MonitorMain.h"
#include "main_window/MonitorWidgets.h"
#include "relay/Commands.h"
#include "relay/Dispatcher.h"
#include "relay/RelayLink.h"
#include "tools/ChatControl.h"
#include "tools/MessageLogControl.h"
#include "tools/frmAbout.h"
#include "main_window/LabelGestures.h"
#include "platform/Dialogs.h"
#include "platform/Launcher.h"
#include "platform/Twips.h"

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
  wireMessageLog();
  wireOperatorTools();
}

MonitorSession::~MonitorSession() = default;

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
  connect(&table_, &ChannelTable::callTextColoured, this, [this](TextColours colours) {
    SetBackColour(w_.CallText, colours.back);
    SetForeColour(w_.CallText, colours.text);
  });
  connect(&table_, &ChannelTable::callTextChanged, w_.CallText, &QLabel::setText);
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

void MonitorSession::StartRelayOrPlayback() {
  // Demonstration mode plays the message log instead of connecting.
  if (settings_.DemoMode)
    messageLog_->PlayLogClicked();
  else
    link_->RefreshInfo();
}

void MonitorSession::Unload() {
  messageLog_->flush();
  link_->CloseRelay();
  dispatcher_->stop();
  ack_.stopTimer1();
}

void MonitorSession::wireMessageLog() {
  messageLog_ = std::make_unique<MessageLogControl>(
      MessageLogControl::Controls{w_.LogMsgs, w_.PlayLog, w_.Recording, &w_.BlinkTimer,
                                  &w_.LogPlayTimer},
      settings_, state_, ring_, dialogs_, clock_,
      MessageLogControl::Link{[this] { link_->CloseRelay(); }, [this] { link_->ConnectRelay(); }});
  view_->setMessageLog(messageLog_.get());
}

void MonitorSession::wireOperatorTools() {
  auto send = [this](const QByteArray &command) { link_->SendCommand(command); };
  auto playSound = [this](int hz, int ms) {
    if (PlaySound) PlaySound(hz, ms);
  };
  chat_ = std::make_unique<ChatControl>(&w_, w_.DisableChat, settings_, state_, dialogs_,
                                        ChatControl::Hooks{send, playSound});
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
    QRect r = w_.RelayV->geometry();
    r.setWidth(Twips::toPx(Twips::fromPx(r.width()) <= kNarrow ? kWide : kNarrow));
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
  if (launcher_ && (launcher_->open(url) ||
                    launcher_->start(QStringLiteral("x-www-browser"), QStringList{url})))
    return;
  dialogs_.message(QStringLiteral("No Browser installed"));
}

frmAbout *MonitorSession::aboutBox() const { return about_; }
