#pragma once
// The dispatcher's and the relay link's door into a relay session: MonitorView
// carried out on the session's own state. Every caption and indicator the
// relay sets is kept here and announced by a signal; a window follows the
// signals, and a host without a window reads the state when it wants it.
//
// "A" goes to the session's alarm intake and each record to its message log
// once they are set; messages of the parts the session does not hold itself
// (summaries, broadcasts) go to the receivers the host fills in; a receiver
// left empty drops its messages.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <map>

#include "gateway_view/LinkLoad.h"
#include "platform/Colour.h"
#include "relay/MonitorView.h"
#include "session/SpanCaption.h"

class AlarmIntake;
class ChannelTable;
class MessageLogRecorder;
class Clock;
class Watchdog;
struct RunState;

// NoRoute's check box: what the relay confirmed, or grayed while the
// operator's change waits for the relay's answer.
enum class NoRouteCheck { Unchecked, Checked, Grayed };

class SessionView final : public QObject, public MonitorView {
  Q_OBJECT

 public:
  struct Receivers {
    std::function<void(const QByteArray &payload)> alarm;         // "A"
    std::function<void(const QByteArray &payload)> peerList;      // "p"
    std::function<void(const QByteArray &payload)> summaryRow;    // "g"
    std::function<void(const QByteArray &payload)> monitorsList;  // "!"
    std::function<void(const QByteArray &payload)> broadcast;     // "@"
    // The message log: whether it records, and one record.
    std::function<bool()> recording;
    std::function<void(qint32 offsetMs, const QByteArray &text)> record;
    // Whether the group colours follow the DS0 groups.
    std::function<bool()> ds0Groups;
  };

  SessionView(ChannelTable &table, RunState &state, Watchdog &watchdog, const Clock &clock,
              QObject *parent = nullptr);
  ~SessionView() override;

  Receivers &receivers() { return receivers_; }
  // The session's own alarm intake and message log; they take the place of
  // the receivers for "A" and for recording. They must outlive the view.
  void setOwnParts(AlarmIntake *intake, MessageLogRecorder *messageLog) {
    intake_ = intake;
    messageLog_ = messageLog;
  }

  // --- The state as the relay left it ---
  qint32 pendingCount() const { return pendingCount_; }
  const QString &mainCaption() const { return mainCaption_; }
  const QString &relayVersion() const { return relayV_; }
  const QString &interfaceName() const { return interfaceName_; }
  // The bandwidth caption; "G" keeps its running maximum in it.
  const QString &interfaceBw() const { return interfaceBw_; }
  const QString &upTime() const { return upTime_; }
  const std::map<int, SpanCaption> &spanCaptions() const { return spans_; }
  Colour noRouteBackground() const { return noRouteBack_; }
  const QString &noRouteCaption() const { return noRouteCaption_; }
  NoRouteCheck noRouteCheck() const { return noRouteCheck_; }
  bool privileged() const { return privileged_; }
  bool actionsMenuDisabled() const { return actionsDisabled_; }
  bool busyControlsHidden() const { return busyHidden_; }
  // Empty until the relay sends its clock.
  const QString &boxClock() const { return boxClock_; }
  // The link load bars, their scales and the time registry ("G").
  const LinkLoad &linkLoad() const { return linkLoad_; }

  // The operator changed NoRoute: it waits grayed for the relay's answer.
  void setNoRouteCheck(NoRouteCheck check);
  // NoRoute's background as the acknowledgement indicator rests it; its
  // caption stays.
  void setNoRouteBackground(Colour background);

  // MonitorView
  bool logMsgsChecked() const override;
  qint32 recordStartTick() const override;
  bool startupDone() const override;
  qint32 watchdogCount() const override;
  bool ds0GroupsChecked() const override;
  QString interfaceBwCaption() const override { return interfaceBw_; }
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

 signals:
  // The latest pending count, once per event-loop pass however many
  // messages changed it.
  void pendingCountShown(qint32 count);
  // Sent with every status, changed or not; the text is shown as it is.
  void mainCaptionChanged(const QString &caption);
  void relayVersionChanged(const QString &text);
  void interfaceNameChanged(const QString &text);
  void interfaceBwChanged(const QString &text);
  void spanCaptionChanged(int span, const QString &caption);
  void spanBackgroundChanged(int span, TraceBack back);
  void spanLabelsHidden();
  void noRouteChanged(Colour background, const QString &caption);
  // The caption stays as it is.
  void noRouteBackgroundChanged(Colour background);
  void noRouteCheckChanged(NoRouteCheck check);
  void privilegedChanged(bool on);
  void actionsMenuWasDisabled();
  void busyControlsWereHidden();
  void boxClockChanged(const QString &text);
  // A "G" was taken: the bars and scales moved; upTime is set when the
  // message carried one.
  void linkLoadChanged(bool hasUpTime, const QString &upTime);
  void debugText(const QString &text);

 private:
  // A span with a label in the channel table (a 16-bit span number only).
  bool hasSpanLabel(int span) const;

  ChannelTable &table_;
  RunState &state_;
  Watchdog &watchdog_;
  const Clock &clock_;
  Receivers receivers_;
  AlarmIntake *intake_ = nullptr;
  MessageLogRecorder *messageLog_ = nullptr;

  qint32 pendingCount_ = 0;
  QTimer pendingPass_;
  QString mainCaption_;
  QString relayV_;
  QString interfaceName_;
  QString interfaceBw_ = QStringLiteral("10");
  QString upTime_;
  std::map<int, SpanCaption> spans_;
  Colour noRouteBack_ = colours::Grey;
  QString noRouteCaption_;
  NoRouteCheck noRouteCheck_ = NoRouteCheck::Unchecked;
  bool privileged_ = false;
  bool actionsDisabled_ = false;
  bool busyHidden_ = false;
  QString boxClock_;
  LinkLoad linkLoad_;
};
