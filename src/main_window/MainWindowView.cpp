#include "main_window/MainWindowView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <limits>

#include "alarms/AlarmList.h"
#include "alarms/Watchdog.h"
#include "app/RunState.h"
#include "app/Settings.h"
#include "gateway_view/ChannelPanel.h"
#include "gateway_view/ChannelTable.h"
#include "gateway_view/GroupColorMenu.h"
#include "main_window/FittingLabel.h"
#include "main_window/MonitorMain.h"
#include "main_window/MonitorWidgets.h"
#include "platform/Caption.h"
#include "relay/Fields.h"
#include "summary/SummaryWindows.h"
#include "tools/ChatControl.h"
#include "tools/DebugInfo.h"
#include "tools/MessageLogRecorder.h"

namespace {

// A check box caption shows "&" as the access key mark; doubled it stands
// for itself.
QString literalAmpersands(QString text) {
  return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

Colour buttonFace() {
  return Colour::fromRgb(QApplication::palette().color(QPalette::Button).rgb());
}

}  // namespace

MainWindowView::MainWindowView(MonitorMain &window, ChannelTable &table, ChannelPanel &panel,
                               GroupColorMenu &groupColors, RunState &state,
                               const Settings &settings, Dialogs &dialogs)
    : w_(window),
      table_(table),
      panel_(panel),
      groupColors_(groupColors),
      state_(state),
      settings_(settings),
      dialogs_(dialogs) {
  pendingPass_.setSingleShot(true);
  pendingPass_.setInterval(0);
  QObject::connect(&pendingPass_, &QTimer::timeout, &pendingPass_,
                   [this] { showPendingCaption(); });
}

MainWindowView::~MainWindowView() = default;

// --- Debug window ------------------------------------------------------------

void MainWindowView::setDebugStamp(std::function<QString()> stamp) {
  debugStamp_ = std::move(stamp);
  if (debug_) debug_->Stamp = debugStamp_;
}

DebugInfo &MainWindowView::debugInfo() {
  if (!debug_) {
    debug_ = new DebugInfo(&w_, settings_.WindowTitle, dialogs_);
    debug_->Stamp = debugStamp_;
    QObject::connect(debug_, &DebugInfo::hiddenByOperator, &w_,
                     [w = &w_] { w->ShowDebug->setChecked(false); });
  }
  return *debug_;
}

DebugInfo *MainWindowView::debugWindow() const { return debug_; }

void MainWindowView::DebugPrint(const QString &Msg) { debugInfo().DebugPrint(Msg); }

void MainWindowView::ShowDebugClicked() {
  if (w_.ShowDebug->isChecked()) {
    DebugInfo &window = debugInfo();
    window.show();
    window.raise();
    window.activateWindow();
  } else if (debug_) {
    debug_->hide();
  }
}

// --- State the handlers read ---------------------------------------------------

bool MainWindowView::logMsgsChecked() const { return w_.LogMsgs->isChecked(); }
qint32 MainWindowView::recordStartTick() const { return state_.RecordStartTick; }
bool MainWindowView::startupDone() const { return state_.StartupDone; }
qint32 MainWindowView::watchdogCount() const { return state_.WatchdogCount; }
bool MainWindowView::ds0GroupsChecked() const { return groupColors_.Ds0Groups()->isChecked(); }
QString MainWindowView::interfaceBwCaption() const { return w_.InterfaceBW->text(); }

QList<int> MainWindowView::traceSpans() const {
  QList<int> spans;
  for (const auto &[span, label] : table_.spanLabels())
    if (panel_.Trace(span) != nullptr) spans << span;
  return spans;
}

QCheckBox *MainWindowView::trace(int span) const {
  if (span < std::numeric_limits<qint16>::min() || span > std::numeric_limits<qint16>::max())
    return nullptr;
  return panel_.Trace(static_cast<qint16>(span));
}

void MainWindowView::recordMessage(qint32 offsetMs, const QByteArray &text) {
  if (messageLog_) messageLog_->record(offsetMs, text);
}

// --- Captions and indicators -----------------------------------------------------

void MainWindowView::setPendingCount(qint32 count) {
  pendingCount_ = count;
  if (!pendingPass_.isActive()) pendingPass_.start();
}

void MainWindowView::showPendingCaption() {
  const QString caption = QString::number(pendingCount_);
  if (w_.PendingLbl->text() != caption) w_.PendingLbl->setText(caption);
}

void MainWindowView::setMainCaption(const QString &text) {
  // Every status carries the caption: a title written again makes the
  // window manager redraw the frame.
  const QString caption = literalCaption(text);
  if (mainCaptionSink_) {
    mainCaptionSink_(caption);
  } else if (w_.windowTitle() != caption) {
    w_.setWindowTitle(caption);
  }
}

void MainWindowView::setRelayV(const QString &text) { w_.RelayV->setText(text); }
void MainWindowView::setInterfaceName(const QString &text) { w_.InterfaceName->setText(text); }
void MainWindowView::setInterfaceBwCaption(const QString &text) { w_.InterfaceBW->setText(text); }

void MainWindowView::setTraceCaption(int span, const QString &text) {
  if (QCheckBox *box = trace(span)) {
    const QString caption = literalAmpersands(text);
    if (box->text() != caption) box->setText(caption);
  }
}

void MainWindowView::setTraceBackground(int span, TraceBack back) {
  if (QCheckBox *box = trace(span))
    SetBackColour(box, back == TraceBack::Red ? colours::Red : buttonFace());
}

void MainWindowView::hideTraceAll() {
  for (const int span : traceSpans())
    if (QCheckBox *box = trace(span)) box->hide();
}

void MainWindowView::setNoRoute(Colour background, const QString &caption) {
  SetBackColour(w_.NoRoute, background);
  w_.NoRoute->setText(literalAmpersands(caption));
}

void MainWindowView::setNoRouteChecked(bool checked) {
  w_.NoRoute->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void MainWindowView::setPrivileged(bool on) {
  w_.Privileged->setChecked(on);
  for (QWidget *control :
       {static_cast<QWidget *>(w_.Command2[0]), static_cast<QWidget *>(w_.Command2[1]),
        static_cast<QWidget *>(w_.Command2[5]), static_cast<QWidget *>(w_.PhNumber)})
    control->setEnabled(on);
}

void MainWindowView::disableActionsMenu() {
  w_.Actions->setEnabled(false);
  w_.Actions->menuAction()->setEnabled(false);
}

void MainWindowView::hideBusyControls() {
  w_.Command2[0]->hide();
  w_.Command2[1]->hide();
  w_.Truncate->hide();
}

void MainWindowView::setBoxClock(const QString &text) {
  w_.BoxClock->setText(text);
  w_.BoxClock->show();
}

// --- Watchdog ----------------------------------------------------------------------

void MainWindowView::keepAliveAcked() {
  if (watchdog_ != nullptr) {
    watchdog_->keepAliveAcked();
    return;
  }
  state_.RelayDown = false;
  state_.WdAckSeen = true;
}

void MainWindowView::watchdogReset() {
  // The count, and the bar back to grey and empty.
  if (watchdog_ != nullptr) {
    watchdog_->heartbeat();
    return;
  }
  state_.WatchdogCount = 0;
}

// --- Message types handled elsewhere ------------------------------------------------

void MainWindowView::debugPrint(const QString &text) { DebugPrint(text); }

void MainWindowView::channelStatus(const QByteArray &payload) { table_.channelStatus(payload); }

void MainWindowView::callInfo(const QByteArray &payload) { table_.callInformation(payload); }

void MainWindowView::alarm(const QByteArray &payload) {
  if (alarmList_ != nullptr) alarmList_->AlarmMessage(payload);
}

void MainWindowView::monitorsList(const QByteArray &payload) {
  if (chat_) chat_->monitorsReceived(fields::shown(payload));
}

void MainWindowView::broadcast(const QByteArray &payload) {
  if (chat_) chat_->broadcastReceived(fields::shown(payload));
}

// --- Link load ---------------------------------------------------------------------

void MainWindowView::linkLoad(const QByteArray &payload) {
  QString bandwidth = w_.InterfaceBW->text();
  const std::optional<QString> upTime =
      linkLoad_.linkLoadMessage(payload, bandwidth, QDateTime::currentDateTime());
  if (upTime && *upTime != w_.UpTime->text()) w_.UpTime->setText(*upTime);
  if (bandwidth != w_.InterfaceBW->text()) w_.InterfaceBW->setText(bandwidth);
  // Moving a bar's edge only schedules its repaint.
  for (size_t d = 0; d < 3; ++d) {
    if (w_.Avg_Tot[d]->widthTwips() != linkLoad_.Avg_Tot[d])
      w_.Avg_Tot[d]->setWidthTwips(linkLoad_.Avg_Tot[d]);
    if (w_.Avg_5min[d]->widthTwips() != linkLoad_.Avg_5min[d])
      w_.Avg_5min[d]->setWidthTwips(linkLoad_.Avg_5min[d]);
  }
}

// --- Summaries ---------------------------------------------------------------------

void MainWindowView::setSummaries(SummaryWindows *summaries) { summaries_ = summaries; }

void MainWindowView::peerList(const QByteArray &payload) {
  if (summaries_) summaries_->peerList(payload);
}

void MainWindowView::summaryRow(const QByteArray &payload) {
  if (summaries_) summaries_->summaryRow(payload);
}
