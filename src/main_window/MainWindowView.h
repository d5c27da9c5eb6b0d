#pragma once
// The main window as the relay link and the dispatcher see it: MonitorView
// carried out on MonitorMain's controls, the channel table and panel, the
// group colour menu and the debug information window.
//
// Everything that comes from the relay is shown as plain text: check box
// captions keep a "&" literal instead of taking it as an access key, and a
// window caption keeps a "[*]" literal instead of taking it as the
// modified-document mark.

#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>

#include "gateway_view/LinkLoad.h"
#include "relay/MonitorView.h"

class AlarmList;
class ChannelPanel;
class ChannelTable;
class DebugInfo;
class Dialogs;
class GroupColorMenu;
class ChatControl;
class MessageLogRecorder;
class MonitorMain;
class QCheckBox;
class Watchdog;
class SummaryWindows;
struct RunState;
struct Settings;

class MainWindowView final : public MonitorView {
 public:
  MainWindowView(MonitorMain &window, ChannelTable &table, ChannelPanel &panel,
                 GroupColorMenu &groupColors, RunState &state, const Settings &settings,
                 Dialogs &dialogs);
  ~MainWindowView() override;

  MainWindowView(const MainWindowView &) = delete;
  MainWindowView &operator=(const MainWindowView &) = delete;

  // The only way text enters the debug window. Creates the window, hidden,
  // on first use; never shows it.
  void DebugPrint(const QString &Msg);
  // The debug window; nullptr until its first use.
  DebugInfo *debugWindow() const;
  // The View menu's ShowDebug was clicked (its check mark already flipped):
  // shows the debug window while checked, hides it otherwise.
  void ShowDebugClicked();
  // The watchdog that takes the heartbeat and acknowledgement resets.
  void setWatchdog(Watchdog *watchdog) { watchdog_ = watchdog; }

  // Where recorded messages go (the message log); none until it is set.
  void setMessageLog(MessageLogRecorder *log) { messageLog_ = log; }
  // Where broadcast texts and monitor lists go; none until it is set.
  void setChatControl(ChatControl *chat) { chat_ = chat; }
  // The alarm list that takes the "A" messages; until it is set they are
  // taken and dropped.
  void SetAlarmList(AlarmList *list) { alarmList_ = list; }
  // Where the main caption goes (the alarm handling, which may put a count
  // before it); until it is set, the window's title, written only when it
  // changes.
  void setMainCaptionSink(std::function<void(const QString &)> sink) {
    mainCaptionSink_ = std::move(sink);
  }

  // MonitorView
  bool logMsgsChecked() const override;
  qint32 recordStartTick() const override;
  bool startupDone() const override;
  qint32 watchdogCount() const override;
  bool ds0GroupsChecked() const override;
  QString interfaceBwCaption() const override;
  QList<int> traceSpans() const override;

  void recordMessage(qint32 offsetMs, const QByteArray &text) override;

  void setPendingCount(qint32 count) override;
  void setMainCaption(const QString &text) override;
  void setRelayV(const QString &text) override;
  void setInterfaceName(const QString &text) override;
  void setInterfaceBwCaption(const QString &text) override;
  void setTraceCaption(int span, const QString &text) override;
  void setTraceBackground(int span, TraceBack back) override;
  void hideTraceAll() override;
  void setNoRoute(Colour background, const QString &caption) override;
  void setNoRouteChecked(bool checked) override;
  void setPrivileged(bool on) override;
  void disableActionsMenu() override;
  void hideBusyControls() override;
  void setBoxClock(const QString &text) override;

  void keepAliveAcked() override;
  void watchdogReset() override;

  void alarm(const QByteArray &payload) override;
  void debugPrint(const QString &text) override;
  void channelStatus(const QByteArray &payload) override;
  void peerList(const QByteArray &payload) override;
  void summaryRow(const QByteArray &payload) override;
  void linkLoad(const QByteArray &payload) override;
  void callInfo(const QByteArray &payload) override;
  void monitorsList(const QByteArray &payload) override;
  void broadcast(const QByteArray &payload) override;

  // The link load bars, their scales and the time registry ("G").
  const LinkLoad &linkLoadModel() const { return linkLoad_; }
  // The summary windows that take "g" and "p"; set by the session.
  void setSummaries(SummaryWindows *summaries);
  // What the debug window puts before each text (see DebugInfo::Stamp);
  // nothing by default.
  void setDebugStamp(std::function<QString()> stamp);

 private:
  // The span label of a span when it exists (a 16-bit span number only).
  QCheckBox *trace(int span) const;
  DebugInfo &debugInfo();
  void showPendingCaption();

  std::function<QString()> debugStamp_;
  MonitorMain &w_;
  ChannelTable &table_;
  ChannelPanel &panel_;
  GroupColorMenu &groupColors_;
  RunState &state_;
  const Settings &settings_;
  Dialogs &dialogs_;
  QPointer<DebugInfo> debug_;
  MessageLogRecorder *messageLog_ = nullptr;
  ChatControl *chat_ = nullptr;
  // PendingLbl changes with every message taken; it shows the latest count
  // once per event-loop pass.
  qint32 pendingCount_ = 0;  // shown as text once per pass
  QTimer pendingPass_;
  AlarmList *alarmList_ = nullptr;
  std::function<void(const QString &)> mainCaptionSink_;
  Watchdog *watchdog_ = nullptr;
  LinkLoad linkLoad_;
  QPointer<SummaryWindows> summaries_;
};
