#include "fleet_host/GatewayWorker.h"

#include <QDateTime>
#include <QThread>
#include <utility>

#include "alarm_handling/AlarmHandling.h"
#include "alarms/AlarmListRules.h"
#include "alarms/Watchdog.h"
#include "app/StartUp.h"
#include "fleet_host/FleetServices.h"
#include "fleet_host/GatewayCounts.h"
#include "platform/Clock.h"
#include "platform/Mailer.h"
#include "platform/VbText.h"
#include "platform/Yield.h"
#include "relay/RelayLink.h"
#include "session/RelaySession.h"
#include "session/SessionAlarms.h"
#include "session/SessionMetrics.h"
#include "session/SessionView.h"
#include "tools/MessageLogRecorder.h"

namespace {

bool sameState(const GatewaySnapshot &a, const GatewaySnapshot &b) {
  return a.index == b.index && a.title == b.title && a.problem == b.problem && a.link == b.link &&
         a.silentSinceMs == b.silentSinceMs && a.lastMessageMs == b.lastMessageMs &&
         a.spans == b.spans && a.callsInProgress == b.callsInProgress &&
         a.alarmLines == b.alarmLines && a.unacknowledged == b.unacknowledged &&
         a.lastAlarm == b.lastAlarm;
}

// A span's condition from its label's caption, "Span N " and the relay's
// three characters of status: "up " in service, "LOS" (no signal: none of
// its DS0s can carry a call) down, anything else an alarm. The label's red
// background is not a condition: it marks the span the relay traces.
SpanCondition conditionOf(const SpanCaption &span) {
  const QString status = span.caption.section(QLatin1Char(' '), 2).trimmed();
  if (status.isEmpty()) return SpanCondition::Unknown;
  if (status.compare(QLatin1String("up"), Qt::CaseInsensitive) == 0) return SpanCondition::Up;
  if (status.compare(QLatin1String("LOS"), Qt::CaseInsensitive) == 0) return SpanCondition::Down;
  return SpanCondition::Alarm;
}

bool linkUp(LinkState state) { return state == LinkState::Connected || state == LinkState::Open; }

}  // namespace

GatewayWorker::GatewayWorker(int index, QString title, Settings settings,
                             const FleetServices &services, Prepare prepare)
    : index_(index),
      title_(std::move(title)),
      settings_(std::move(settings)),
      services_(services),
      prepare_(std::move(prepare)) {}

GatewayWorker::~GatewayWorker() {
  // The session's parts are this thread's; they go before the transport
  // their pager holds.
  metrics_.reset();
  session_.reset();
  mailer_.reset();
}

void GatewayWorker::waitFor(int ms) {
  if (stopping_.load()) return;
  ++waitDepth_;
  Yield(ms);
  --waitDepth_;
}

void GatewayWorker::requestStop() {
  stopping_.store(true);
  QMetaObject::invokeMethod(this, &GatewayWorker::finishWhenIdle, Qt::QueuedConnection);
}

void GatewayWorker::finishWhenIdle() {
  if (finished_) return;
  // A handler of the session may wait below us (the load, a page's pauses,
  // a mail transfer): the session goes once the thread is back in its own
  // loop. Meanwhile its link is closed, so nothing more comes in.
  if (waitDepth_ > 0 || QThread::currentThread()->loopLevel() > 1) {
    if (session_ && !closed_) {
      closed_ = true;
      session_->close();
    }
    QTimer::singleShot(5, this, &GatewayWorker::finishWhenIdle);
    return;
  }
  finished_ = true;
  if (looker_) looker_->stop();
  if (session_) {
    session_->Timer2.stop();
    session_->Timer3.stop();
    session_->close();
    if (session_->messageLog().recording()) session_->messageLog().stopRecording();
  }
  mailSettings_ = nullptr;
  if (metrics_) copyCounts();
  metrics_.reset();
  session_.reset();
  mailer_.reset();
  flushLines();
  emit finished();
}

void GatewayWorker::run() {
  if (finished_) return;
  if (stopping_.load()) {
    finishWhenIdle();
    return;
  }
  mailer_ = services_.makeMailer([this] {
    SmtpConfig config;
    if (mailSettings_ != nullptr)
      config = {mailSettings_->MailSmtp, mailSettings_->MailFrom, mailSettings_->MailUser};
    return config;
  });
  session_ = std::make_unique<RelaySession>(
      settings_, services_.forSession([this](int ms) { waitFor(ms); }, mailer_.get()));
  RelaySession &s = *session_;
  mailSettings_ = &s.settings();
  if (prepare_) prepare_(s);
  wire();

  looker_ = new QTimer(this);
  looker_->setInterval(kSnapshotMs);
  connect(looker_, &QTimer::timeout, this, &GatewayWorker::look);
  looker_->start();
  look();

  // The load, as the classic window and the service load.
  const Settings &settings = s.settings();
  s.beginLoad();
  s.alarms().log().append(QStringLiteral("Alarm list started on ") +
                          vb::generalDate(services_.clock().now()));
  if (settings.DemoMode)
    s.messageLog().startPlayback();
  else
    s.connectRelay();
  if (stopping_.load()) return;
  s.endLoad();
  loaded_ = true;
  // What the classic window applies once it is shown.
  if (settings.PlaySound) s.switches().setSoundsAllowed(true);
  if (settings.PagerAtStart) s.switches().setPagerOn(true);
  if (const auto text = MaxListCountFor(settings.MaxAlarms))
    s.alarms().log().setMaximum(alarmlist::MaxListValue(*text));
  if (const auto item = GroupColorsItemFor(settings.GroupColor))
    s.switches().setGroupColorItem(*item);
  if (const auto interval = Timer3IntervalFor(settings.WatchdogTo)) s.Timer3.setInterval(*interval);
  look();
}

void GatewayWorker::wire() {
  RelaySession &s = *session_;
  if (countsMetrics_) {
    metrics_ = std::make_unique<SessionMetrics>(s, services_.clock());
    metrics_->reportsUnacknowledged = true;
  }
  AlarmLog &log = s.alarms().log();
  AlarmHandling &handling = s.alarmHandling();
  connect(&log, &AlarmLog::linesAdded, this, [this, &log](int first, int last) {
    for (int row = first; row <= last; ++row) sendLine(row, false, tellsOf(log.at(row).id));
  });
  connect(&handling, &AlarmHandling::lineChanged, this, [this, &log, &handling](int row) {
    if (row < 0 || row >= log.count()) return;
    const AlarmLog::Id id = log.at(row).id;
    const AlarmEntry *entry = handling.entry(id);
    const bool acknowledged = entry != nullptr && entry->acknowledged;
    if (acknowledged == acknowledged_.contains(id)) return;
    if (acknowledged)
      acknowledged_.insert(id);
    else
      acknowledged_.remove(id);
    sendLine(row, acknowledged);
  });
  connect(&log, &AlarmLog::linesRemoved, this, [this, &log] {
    if (log.count() == 0) acknowledged_.clear();
  });
  connect(&log, &AlarmLog::allRemoved, this, [this] { acknowledged_.clear(); });
  connect(&s, &RelaySession::notice, this,
          [this](const QString &text) { emit notice(index_, text); });
  connect(&s.messageLog(), &MessageLogRecorder::notice, this,
          [this](MessageLogRecorder::Notice, const QString &text) { emit notice(index_, text); });
}

// What the session's alarm handling told of a line it has just listed (with
// no sink, the session itself shows nothing): the fleet tells the desktop
// in its stead.
GatewayAlarmLine::Tells GatewayWorker::tellsOf(quint64 lineId) const {
  using Tells = GatewayAlarmLine::Tells;
  const AlarmEntry *entry = session_->alarmHandling().entry(lineId);
  if (entry == nullptr) return Tells::Nothing;
  switch (entry->notice) {
    case alarm_handling::Notice::None:
      return Tells::Nothing;
    case alarm_handling::Notice::Alarms:
      return Tells::Alarm;
    case alarm_handling::Notice::Outage:
      break;
  }
  const WatchdogReport *report = session_->alarms().watchdogLine();
  return report != nullptr && report->back() ? Tells::OutageOver : Tells::Outage;
}

void GatewayWorker::sendLine(int row, bool acknowledged, GatewayAlarmLine::Tells tells) {
  const AlarmLog &log = session_->alarms().log();
  GatewayAlarmLine line;
  line.gateway = index_;
  line.lineId = log.at(row).id;
  line.arrivedMs = services_.clock().epochMs();
  line.text = log.at(row).text;
  line.acknowledged = acknowledged;
  line.tells = tells;
  if (pendingLines_.isEmpty())
    QMetaObject::invokeMethod(this, &GatewayWorker::flushLines, Qt::QueuedConnection);
  pendingLines_.append(std::move(line));
}

void GatewayWorker::flushLines() {
  if (pendingLines_.isEmpty()) return;
  const QVector<GatewayAlarmLine> lines = std::exchange(pendingLines_, {});
  emit alarmLines(lines);
}

void GatewayWorker::lendTo(QThread *to) {
  if (!session_ || finished_ || stopping_.load() || lent_) return;
  // A handler waits below us (the load, a page's pauses): its stack is this
  // thread's, so the session moves once the thread is back in its own loop.
  if (waitDepth_ > 0 || QThread::currentThread()->loopLevel() > 1) {
    QTimer::singleShot(5, this, [this, to] { lendTo(to); });
    return;
  }
  lent_ = true;
  session_->moveToThread(to);
  moveToThread(to);
  emit lent();
}

bool GatewayWorker::giveBack(QThread *home) {
  if (!lent_) return true;
  if (waitDepth_ > 0) return false;
  lent_ = false;
  if (session_) session_->moveToThread(home);
  moveToThread(home);
  return true;
}

void GatewayWorker::acknowledge(quint64 lineId) {
  if (!session_ || finished_) return;
  session_->alarmHandling().acknowledge({lineId});
}

GatewaySnapshot GatewayWorker::take() {
  RelaySession &s = *session_;
  const qint64 now = services_.clock().epochMs();
  GatewaySnapshot shot;
  shot.index = index_;
  shot.title = title_;
  shot.takenMs = now;

  const quint64 stored = s.ring().storedCount();
  if (stored != lastStored_) {
    lastStored_ = stored;
    lastMessageMs_ = now;
  }
  shot.lastMessageMs = lastMessageMs_;

  // Silent: the relay missed its acknowledgement deadline, or the watchdog
  // reports an outage (its last text says not responding, until it says
  // back).
  const QString &watchdogText = s.watchdog().LastWatchdogMsg();
  const bool silent = s.state().RelayDown || watchdogText == Watchdog::notRespondingText(true) ||
                      watchdogText == Watchdog::notRespondingText(false);
  if (!silent)
    silentSinceMs_ = -1;
  else if (silentSinceMs_ < 0)
    silentSinceMs_ = now;
  shot.silentSinceMs = silentSinceMs_;
  if (s.link().state() == LinkState::Error)
    shot.link = GatewayLink::Refused;
  else if (silent)
    shot.link = GatewayLink::Silent;
  else if (s.relayUp() || (loaded_ && linkUp(s.link().state()) && lastMessageMs_ >= 0))
    // Answering its keep-alive, or, before the first one (start-up waits
    // for the channel panel to settle), through its start-up conversation
    // with the relay's answers in.
    shot.link = GatewayLink::Connected;
  else
    shot.link = GatewayLink::Starting;

  for (const auto &[span, caption] : s.view().spanCaptions())
    if (span >= 0 && !caption.hidden) shot.spans.append(conditionOf(caption));
  shot.callsInProgress = s.liveCallStats().total;
  const AlarmLog &log = s.alarms().log();
  shot.alarmLines = log.count();
  shot.unacknowledged = s.alarmHandling().book().unacknowledged();
  shot.lastAlarm = log.banner();
  return shot;
}

void GatewayWorker::copyCounts() {
  auto copy = std::make_shared<const GatewayCounts>(
      GatewayCounts{metrics_->counts(), metrics_->snapshot()});
  const QMutexLocker lock(&countsMutex_);
  counts_ = std::move(copy);
}

std::shared_ptr<const GatewayCounts> GatewayWorker::latestCounts() const {
  const QMutexLocker lock(&countsMutex_);
  return counts_;
}

void GatewayWorker::look() {
  if (!session_ || finished_) return;
  if (metrics_) copyCounts();
  GatewaySnapshot shot = take();
  // Unchanged, it still goes now and then: the wall tells a gateway whose
  // thread is stuck by the age of its last snapshot.
  if (sentAny_ && sameState(shot, last_) && shot.takenMs - last_.takenMs < kHeartbeatMs) return;
  sentAny_ = true;
  last_ = shot;
  emit snapshot(shot);
}
