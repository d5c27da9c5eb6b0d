/*
 * Keeps what the relay says about captions, indicators and counts, and announces it by signals. A
 * setter stores its value before it emits, so a slot that reads the view sees the new state; the
 * pending count is announced later, from a zero-interval timer. Payloads are passed on to the
 * channel table, the link load, the session's own alarm intake and message log, or a receiver of
 * the host. Own parts go before receivers, and with neither the message is dropped.
 */
#include "session/SessionView.h"

#include <limits>

#include "alarms/AlarmIntake.h"
#include "alarms/Watchdog.h"
#include "app/RunState.h"
#include "gateway_view/ChannelTable.h"
#include "platform/Caption.h"
#include "platform/Clock.h"
#include "tools/MessageLogRecorder.h"

SessionView::SessionView(ChannelTable &table, RunState &state, Watchdog &watchdog,
                         const Clock &clock, QObject *parent)
    : QObject(parent), table_(table), state_(state), watchdog_(watchdog), clock_(clock) {
  pendingPass_.setParent(this);  // moves with the view to another thread
  pendingPass_.setSingleShot(true);
  pendingPass_.setInterval(0);
  connect(&pendingPass_, &QTimer::timeout, this, [this] { emit pendingCountShown(pendingCount_); });
}

SessionView::~SessionView() = default;

// --- State the handlers read ---------------------------------------------------

bool SessionView::logMsgsChecked() const {
  if (messageLog_ != nullptr) return messageLog_->recording();
  // With no message log and no receiver the answer is false.
  return receivers_.recording && receivers_.recording();
}
qint32 SessionView::recordStartTick() const { return state_.RecordStartTick; }
bool SessionView::startupDone() const { return state_.StartupDone; }
qint32 SessionView::watchdogCount() const { return state_.WatchdogCount; }
bool SessionView::ds0GroupsChecked() const {
  return receivers_.ds0Groups && receivers_.ds0Groups();
}

bool SessionView::hasSpanLabel(int span) const {
  // Checked before the cast, which would wrap: 65537 would become 1 and pass for span 1.
  if (span < std::numeric_limits<qint16>::min() || span > std::numeric_limits<qint16>::max())
    return false;
  return table_.spanLabel(static_cast<qint16>(span)) != nullptr;
}

QList<int> SessionView::traceSpans() const {
  QList<int> spans;
  for (const auto &[span, label] : table_.spanLabels()) spans << span;
  return spans;
}

void SessionView::recordMessage(qint32 offsetMs, const QByteArray &text) {
  if (messageLog_ != nullptr)
    messageLog_->record(offsetMs, text);
  else if (receivers_.record)
    receivers_.record(offsetMs, text);
}

// --- Captions and indicators -----------------------------------------------------

void SessionView::setPendingCount(qint32 count) {
  pendingCount_ = count;
  // A pass already started is left to run and picks up the latest value: counts 3, 7 and 5 set
  // within one pass give a single signal with 5.
  if (!pendingPass_.isActive()) pendingPass_.start();
}

void SessionView::setMainCaption(const QString &text) {
  mainCaption_ = literalCaption(text);
  emit mainCaptionChanged(mainCaption_);
}

void SessionView::setRelayV(const QString &text) {
  relayV_ = text;
  emit relayVersionChanged(text);
}

void SessionView::setInterfaceName(const QString &text) {
  interfaceName_ = text;
  emit interfaceNameChanged(text);
}

void SessionView::setInterfaceBwCaption(const QString &text) {
  interfaceBw_ = text;
  emit interfaceBwChanged(text);
}

void SessionView::setTraceCaption(int span, const QString &text) {
  // A span without a label is dropped whole: no entry in spans_ and no signal.
  if (!hasSpanLabel(span)) return;
  // Creates the entry on first use with the defaults of SpanCaption, so a caption that comes
  // before any background leaves that at ButtonFace.
  spans_[span].caption = text;
  emit spanCaptionChanged(span, text);
}

void SessionView::setTraceBackground(int span, TraceBack back) {
  if (!hasSpanLabel(span)) return;
  spans_[span].back = back;
  emit spanBackgroundChanged(span, back);
}

void SessionView::hideTraceAll() {
  // Later captions and backgrounds set their own field and leave hidden as it is. A span that
  // gains its label after this call is not marked by it.
  for (const int span : traceSpans()) spans_[span].hidden = true;
  emit spanLabelsHidden();
}

void SessionView::setNoRoute(Colour background, const QString &caption) {
  noRouteBack_ = background;
  noRouteCaption_ = caption;
  emit noRouteChanged(background, caption);
}

void SessionView::setNoRouteBackground(Colour background) {
  noRouteBack_ = background;
  emit noRouteBackgroundChanged(background);
}

void SessionView::setNoRouteChecked(bool checked) {
  // Either answer replaces Grayed, which ends the wait for the relay.
  setNoRouteCheck(checked ? NoRouteCheck::Checked : NoRouteCheck::Unchecked);
}

void SessionView::setNoRouteCheck(NoRouteCheck check) {
  noRouteCheck_ = check;
  emit noRouteCheckChanged(check);
}

void SessionView::setPrivileged(bool on) {
  privileged_ = on;
  emit privilegedChanged(on);
}

void SessionView::disableActionsMenu() {
  // One way: no member clears the flag, so it holds for the life of the view.
  actionsDisabled_ = true;
  emit actionsMenuWasDisabled();
}

void SessionView::hideBusyControls() {
  busyHidden_ = true;
  emit busyControlsWereHidden();
}

void SessionView::setBoxClock(const QString &text) {
  boxClock_ = text;
  emit boxClockChanged(text);
}

// --- Watchdog ----------------------------------------------------------------------

void SessionView::keepAliveAcked() { watchdog_.keepAliveAcked(); }

// The count, and the bar back to grey and empty.
void SessionView::watchdogReset() { watchdog_.heartbeat(); }

// --- Messages for the channel table and for the other parts -------------------------

void SessionView::debugPrint(const QString &text) { emit debugText(text); }

void SessionView::channelStatus(const QByteArray &payload) { table_.channelStatus(payload); }

void SessionView::callInfo(const QByteArray &payload) { table_.callInformation(payload); }

void SessionView::alarm(const QByteArray &payload) {
  if (intake_ != nullptr)
    intake_->AlarmMessage(payload);
  else if (receivers_.alarm)
    receivers_.alarm(payload);
}

void SessionView::peerList(const QByteArray &payload) {
  // Calling an empty std::function throws std::bad_function_call, so this test is what allows a
  // receiver to be left out.
  if (receivers_.peerList) receivers_.peerList(payload);
}

void SessionView::summaryRow(const QByteArray &payload) {
  if (receivers_.summaryRow) receivers_.summaryRow(payload);
}

void SessionView::monitorsList(const QByteArray &payload) {
  if (receivers_.monitorsList) receivers_.monitorsList(payload);
}

void SessionView::broadcast(const QByteArray &payload) {
  if (receivers_.broadcast) receivers_.broadcast(payload);
}

void SessionView::linkLoad(const QByteArray &payload) {
  const std::optional<QString> upTime =
      linkLoad_.linkLoadMessage(payload, interfaceBw_, clock_.now());
  // A message without an up time leaves the last one standing, yet the signal still goes out, with
  // false and an empty text.
  if (upTime) upTime_ = *upTime;
  emit linkLoadChanged(upTime.has_value(), upTime.value_or(QString()));
}
