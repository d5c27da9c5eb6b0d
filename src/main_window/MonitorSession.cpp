#include "main_window/MonitorSession.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QLabel>
#include <QPushButton>

#include "app/Settings.h"
#include "gateway_view/ChannelPanel.h"
#include "gateway_view/GroupColorMenu.h"
#include "main_window/MainWindowView.h"
#include "main_window/MonitorMain.h"
#include "main_window/MonitorWidgets.h"
#include "main_window/TimeRegistryStrips.h"
#include "relay/Commands.h"
#include "relay/Dispatcher.h"
#include "relay/RelayLink.h"
#include "summary/CallStats.h"
#include "summary/SummaryWindows.h"
#include "tools/DebugInfo.h"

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
  wireLinkLoad();
  wireStats();
  wireSummaries();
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

void MonitorSession::wireLinkLoad() {
  // Owned by the window; watches its background and registry strips.
  new TimeRegistryStrips(w_, view_->linkLoadModel().registry);
}

void MonitorSession::wireStats() {
  connect(w_.StatsButton, &QPushButton::clicked, this, &MonitorSession::StatsButtonClicked);
}

void MonitorSession::StatsButtonClicked() {
  std::vector<CellLook> cells;
  cells.reserve(table_.cells().size());
  for (const auto &[ch, cell] : table_.cells())
    cells.push_back({cell.Sh_State.back, cell.Sh_State.toolTip});
  const CallStatsTable stats = CountCalls(cells);
  for (const QString &text : CallStatsTexts(stats, QDateTime::currentDateTime()))
    view_->DebugPrint(text);
  // Shown as the View menu shows it, so that its check mark stays true.
  w_.ShowDebug->setChecked(true);
  view_->ShowDebugClicked();
}

void MonitorSession::wireSummaries() {
  summaries_ = new SummaryWindows(&w_, dialogs_,
                                  [this](const QByteArray &command) { link_->SendCommand(command); });
  view_->setSummaries(summaries_);
  connect(w_.Summary24, &QAction::triggered, summaries_, &SummaryWindows::Summary24Clicked);
  connect(w_.FileSumm, &QAction::triggered, summaries_, &SummaryWindows::FileSummClicked);
}
