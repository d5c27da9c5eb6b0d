#pragma once
// The subsystems of the running monitor and their wiring to the main window.
// The window owns one session for the whole run; the session owns the inbound
// ring, the acknowledgement indicator, the channel table, the dispatcher and
// the relay link, puts the channel panel, its legend and the group colour
// items into the window, and connects the menus and indicators.
//
// The real DataRec timer is the dispatcher's and the real Timer1 is the
// acknowledgement indicator's; the window has no copies of them.

#include <QObject>
#include <memory>

#include "app/RunState.h"
#include "gateway_view/ChannelTable.h"
#include "platform/Clock.h"
#include "relay/AckIndicator.h"
#include "relay/MessageRing.h"

class ChannelLegend;
class ChannelPanel;
class Dialogs;
class Dispatcher;
class GroupColorMenu;
class MainWindowView;
class MonitorMain;
class RelayLink;
class SummaryWindows;
struct Settings;

class MonitorSession final : public QObject {
  Q_OBJECT

 public:
  // Called from the window's construction, once its controls exist.
  MonitorSession(MonitorMain &window, Settings &settings, Dialogs &dialogs);
  ~MonitorSession() override;

  // Load step: the relay link (RefreshInfo, which waits for the relay's
  // replies while events run), or log playback in demonstration mode.
  void StartRelayOrPlayback();

  // The window is closing: the relay socket closes and no message is taken
  // any more.
  void Unload();

  RunState &state() { return state_; }
  MessageRing &ring() { return ring_; }
  AckIndicator &ack() { return ack_; }
  ChannelTable &table() { return table_; }
  ChannelPanel &panel() { return *panel_; }
  GroupColorMenu &groupColorMenu() { return *groupColorMenu_; }
  MainWindowView &view() { return *view_; }
  Dispatcher &dispatcher() { return *dispatcher_; }
  RelayLink &link() { return *link_; }

  // The five activity summary windows and the live summary request.
  SummaryWindows &summaries() { return *summaries_; }

  // StatsButton: the live call statistics into the debug window, shown.
  void StatsButtonClicked();

 private:
  void wireIndicators();
  void wireChannelTable();
  void wireMenus();
  void wireLinkLoad();
  void wireStats();
  void wireSummaries();

  MonitorMain &w_;
  Settings &settings_;
  Dialogs &dialogs_;

  RunState state_;
  SystemClock clock_;
  MessageRing ring_;
  AckIndicator ack_;
  ChannelTable table_;
  ChannelPanel *panel_;             // owned by the window
  GroupColorMenu *groupColorMenu_;  // owned by the window
  std::unique_ptr<MainWindowView> view_;
  std::unique_ptr<Dispatcher> dispatcher_;
  std::unique_ptr<RelayLink> link_;
  SummaryWindows *summaries_ = nullptr;  // owned by the window
};
