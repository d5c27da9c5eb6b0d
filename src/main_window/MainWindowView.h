#pragma once
// The main window following its relay session: the captions and indicators
// the session's view announces go into MonitorMain's controls and the
// panel's span check boxes; the session's debug texts go into the debug
// information window.
//
// Everything that comes from the relay is shown as plain text: check box
// captions keep a "&" literal instead of taking it as an access key, and a
// window caption keeps a "[*]" literal instead of taking it as the
// modified-document mark.

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

#include "gateway_view/LinkLoad.h"
#include "relay/MonitorView.h"

class AlarmList;
class ChannelPanel;
class DebugInfo;
class Dialogs;
class MonitorMain;
class QCheckBox;
class RelaySession;
class SessionView;
struct Settings;

class MainWindowView final : public QObject {
 public:
  MainWindowView(MonitorMain &window, RelaySession &session, ChannelPanel &panel, Dialogs &dialogs);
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

  // The alarm list that takes the "A" messages; until it is set they are
  // taken and dropped.
  void SetAlarmList(AlarmList *list) { alarmList_ = list; }
  // "A" as the dispatcher hands it over.
  void alarm(const QByteArray &payload);
  // Where the main caption goes (the alarm handling, which may put a count
  // before it); until it is set, the window's title, written only when it
  // changes.
  void setMainCaptionSink(std::function<void(const QString &)> sink) {
    mainCaptionSink_ = std::move(sink);
  }

  // The session's spans that have a check box, and whether the group
  // colours follow the DS0 groups, as the dispatcher reads them.
  QList<int> traceSpans() const;
  bool ds0GroupsChecked() const;

  // The link load bars, their scales and the time registry ("G").
  const LinkLoad &linkLoadModel() const;

  // Shows what the session's view holds now, as its signals would have
  // shown it: for a window opened over a session that already ran.
  void showSessionState();
  // What the debug window puts before each text (see DebugInfo::Stamp);
  // nothing by default.
  void setDebugStamp(std::function<QString()> stamp);

 private:
  void followCaptions();
  void followSpans();
  void followControls();
  void followLinkLoad();
  void showMainCaption(const QString &caption);
  void showPendingCount(qint32 count);
  void showBoxClock(const QString &text);
  void showSpanCaption(int span, const QString &text);
  void showSpanBackground(int span, TraceBack back);
  void hideSpanLabels();
  void showPrivileged(bool on);
  void disableActionsMenu();
  void hideBusyControls();
  void showLinkLoad(bool hasUpTime, const QString &upTime);
  // The span label of a span when it exists (a 16-bit span number only).
  QCheckBox *trace(int span) const;
  DebugInfo &debugInfo();

  std::function<QString()> debugStamp_;
  MonitorMain &w_;
  RelaySession &session_;
  SessionView &view_;
  ChannelPanel &panel_;
  const Settings &settings_;
  Dialogs &dialogs_;
  QPointer<DebugInfo> debug_;
  AlarmList *alarmList_ = nullptr;
  std::function<void(const QString &)> mainCaptionSink_;
};
