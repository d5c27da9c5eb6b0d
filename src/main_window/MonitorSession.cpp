#include "main_window/MonitorSession.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/Settings.h"
#include "gateway_view/CallDetailWindows.h"
#include "gateway_view/ChannelActions.h"
#include "gateway_view/ChannelPanel.h"
#include "gateway_view/GroupColorMenu.h"
#include "main_window/MainWindowView.h"
#include "main_window/MonitorMain.h"
#include "main_window/MonitorWidgets.h"
#include "relay/Commands.h"
#include "relay/Dispatcher.h"
#include "relay/RelayLink.h"
#include "platform/Dialogs.h"
#include "relay/TypedText.h"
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
  wireChannelActions();
  wirePrivileged();
  wireCallDetail();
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
  // Demonstration mode plays the message log instead; playback is not
  // available yet, so the monitor then simply stays unconnected.
  if (settings_.DemoMode) return;
  link_->RefreshInfo();
}

void MonitorSession::Unload() {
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
  actions_->setSend([this](const QByteArray &command) { link_->SendCommand(command); });
  // Until the tone service plays the 100 Hz tone, the desktop's bell stands in.
  actions_->setBeep([](int, int) { QApplication::beep(); });
  actions_->setTruncateQuery([this] { return checkValue(w_.Truncate); });
  actions_->setPhoneNumberQuery([this] { return w_.PhNumber->text(); });
  actions_->setTypedTextCheck([this](const QString &what, const QString &text) {
    return typed_text::problem(what, text, !link_->udpMode());
  });
  actions_->setTell([this](const QString &text) { dialogs_.message(text); });

  for (const int i : {ChannelActions::kBusyout, ChannelActions::kUnbusy, ChannelActions::kUnmarkAll,
                      ChannelActions::kPing, ChannelActions::kStart})
    connect(w_.Command2[static_cast<size_t>(i)], &QPushButton::clicked, this,
            [this, i] { actions_->Command2Click(i); });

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
    const int v = ChannelActions::noRouteValueAtRelease(noRouteAtPress_, now != noRouteAtPress_,
                                                        state_.NoRouteWanted);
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
