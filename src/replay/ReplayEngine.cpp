#include "replay/ReplayEngine.h"

#include <QMetaObject>
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/Clock.h"

namespace replay {

namespace {
// The timer looks at the clock at least this often, so that a change of
// speed or a resume is felt at once.
constexpr int kLongestSleepMs = 250;
// Records written between two flushes of an export.
constexpr qint64 kExportFlushEvery = 4096;

// Tells the seeking hook that a seek feeds, for as long as it does.
class Seeking {
 public:
  explicit Seeking(const ReplayEngine::Hooks &hooks) : hooks_(hooks) {
    if (hooks_.seeking) hooks_.seeking(true);
  }
  ~Seeking() {
    if (hooks_.seeking) hooks_.seeking(false);
  }
  Seeking(const Seeking &) = delete;
  Seeking &operator=(const Seeking &) = delete;

 private:
  const ReplayEngine::Hooks &hooks_;
};
}  // namespace

ReplayEngine::ReplayEngine(const Clock &clock, Hooks hooks, QObject *parent)
    : QObject(parent), clock_(clock), hooks_(std::move(hooks)) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &ReplayEngine::poll);
}

ReplayEngine::~ReplayEngine() { close(); }

void ReplayEngine::stopIndexing() {
  cancel_ = true;
  if (indexer_.joinable()) indexer_.join();
  cancel_ = false;
}

bool ReplayEngine::open(const QString &path) {
  close();
  if (!reader_.open(path)) return false;
  next_ = reader_.next();
  if (!next_) {
    reader_.close();
    return false;
  }
  path_ = path;
  open_ = true;
  fed_ = 0;
  positionMs_ = next_->offsetMs;
  waitMs_ = kFirstMessageMs;
  lastTick_ = clock_.tickMs();
  paused_ = false;
  endSignalled_ = false;

  indexDone_ = 0;
  indexTotal_ = reader_.size();
  const quint64 generation = ++generation_;
  indexer_ = std::thread([this, path, generation] {
    auto built = LogIndex::build(
        path,
        [this](qint64 done, qint64 total) {
          indexDone_.store(done, std::memory_order_relaxed);
          indexTotal_.store(total, std::memory_order_relaxed);
        },
        &cancel_);
    if (cancel_) return;
    // Handed over on the engine's thread; dropped with the engine.
    QMetaObject::invokeMethod(
        this,
        [this, generation, built = std::move(built)]() mutable {
          if (!open_ || generation != generation_) return;  // of a log closed since
          if (built) {
            index_ = std::move(built);
            emit indexReady();
          } else {
            emit indexFailed();
          }
          emit stateChanged();
        },
        Qt::QueuedConnection);
  });
  schedule();
  emit stateChanged();
  return true;
}

void ReplayEngine::close() {
  stopIndexing();
  timer_.stop();
  reader_.close();
  next_.reset();
  index_.reset();
  open_ = false;
  fed_ = 0;
}

void ReplayEngine::feedNext(const Feed &feed, bool paced) {
  const messagelog::Record r = std::move(*next_);
  next_ = reader_.next();
  ++fed_;
  positionMs_ = r.offsetMs;
  if (next_) {
    const int gap = pace_.nextInterval(next_->offsetMs);
    const double wait = speed_ == kAsFastAsPossible ? 0.0 : gap / speed_;
    waitMs_ = paced ? waitMs_ + wait : wait;
  }
  if (feed) feed(r.message);
}

void ReplayEngine::poll() {
  if (!open_) return;
  const qint32 now = clock_.tickMs();
  const qint32 elapsed =
      static_cast<qint32>(static_cast<quint32>(now) - static_cast<quint32>(lastTick_));
  lastTick_ = now;
  if (paused_) return;
  if (next_) {
    if (speed_ == kAsFastAsPossible) {
      for (int i = 0; i < kBatch && next_; ++i) {
        if (hooks_.backlog && hooks_.backlog() >= kBatch) break;
        feedNext(hooks_.play, true);
      }
      waitMs_ = 0;
    } else {
      waitMs_ -= elapsed;
      for (int i = 0; i < kBatch && next_ && waitMs_ <= 0; ++i) feedNext(hooks_.play, true);
    }
  }
  if (!next_) {
    if (loop_ && rewind()) {
      schedule();
      return;
    }
    timer_.stop();
    if (endSignalled_) return;
    endSignalled_ = true;
    emit stateChanged();
    emit finished();
    return;
  }
  schedule();
}

void ReplayEngine::schedule() {
  if (!open_ || paused_) {
    timer_.stop();
    return;
  }
  if (!next_) {  // the end is told by the next poll
    if (!endSignalled_) timer_.start(0);
    return;
  }
  int ms = 0;
  if (speed_ == kAsFastAsPossible) {
    ms = hooks_.backlog && hooks_.backlog() >= kBatch ? 1 : 0;
  } else {
    ms = static_cast<int>(std::clamp(std::ceil(waitMs_), 0.0, double(kLongestSleepMs)));
  }
  timer_.start(ms);
}

void ReplayEngine::pause() {
  if (!open_ || paused_) return;
  poll();  // what was due is out
  paused_ = true;
  timer_.stop();
  emit stateChanged();
}

void ReplayEngine::resume() {
  if (!open_ || !paused_) return;
  paused_ = false;
  lastTick_ = clock_.tickMs();
  schedule();
  emit stateChanged();
}

void ReplayEngine::setSpeed(double speed) {
  if (speed != kAsFastAsPossible) speed = std::clamp(speed, kMinSpeed, kMaxSpeed);
  if (speed == speed_) return;
  if (open_ && !paused_) poll();  // time so far at the old speed
  // The wait left is the rest of a gap at the old speed.
  if (speed_ != kAsFastAsPossible && speed != kAsFastAsPossible) waitMs_ = waitMs_ * speed_ / speed;
  speed_ = speed;
  schedule();
  emit stateChanged();
}

bool ReplayEngine::step() {
  if (!open_) return false;
  if (!paused_) pause();
  if (!next_) return false;
  feedNext(hooks_.play, false);
  emit stateChanged();
  return true;
}

bool ReplayEngine::rewind() {
  if (hooks_.reset) hooks_.reset();
  if (!reader_.seek(0)) return false;
  next_ = reader_.next();
  fed_ = 0;
  endSignalled_ = false;
  pace_.paced = false;
  if (!next_) return false;
  positionMs_ = next_->offsetMs;
  waitMs_ = kFirstMessageMs;
  return true;
}

bool ReplayEngine::seekTo(qint32 offsetMs) {
  if (!open_) return false;
  const Seeking seeking(hooks_);
  if (fed_ > 0 && offsetMs < positionMs_ && !rewind()) return false;
  while (next_ && next_->offsetMs <= offsetMs) feedNext(hooks_.rebuild, false);
  lastTick_ = clock_.tickMs();
  schedule();
  emit stateChanged();
  return true;
}

bool ReplayEngine::seekToRecord(qint64 n) {
  if (!open_) return false;
  const Seeking seeking(hooks_);
  if (n < fed_ && !rewind()) return false;
  while (next_ && fed_ < n) feedNext(hooks_.rebuild, false);
  lastTick_ = clock_.tickMs();
  schedule();
  emit stateChanged();
  return true;
}

bool ReplayEngine::nextAlarm() {
  if (!index_) return false;
  // The alarm fed last is record fed_ - 1.
  const auto a = index_->alarmAfter(fed_ - 1);
  return a && seekToRecord(a->record + 1);
}

bool ReplayEngine::previousAlarm() {
  if (!index_) return false;
  const auto a = index_->alarmBefore(fed_ - 1);
  return a && seekToRecord(a->record + 1);
}

QString offsetText(qint32 offsetMs) {
  const qint64 v = offsetMs;
  const qint64 a = v < 0 ? -v : v;
  return QStringLiteral("%1%2:%3:%4.%5")
      .arg(v < 0 ? QStringLiteral("-") : QString())
      .arg(a / 3600000)
      .arg(a / 60000 % 60, 2, 10, QLatin1Char('0'))
      .arg(a / 1000 % 60, 2, 10, QLatin1Char('0'))
      .arg(a % 1000, 3, 10, QLatin1Char('0'));
}

std::optional<qint32> parseOffset(const QString &text) {
  const QStringList parts = text.trimmed().split(QLatin1Char(':'));
  if (parts.size() > 3) return std::nullopt;
  double ms = 0;
  for (qsizetype i = 0; i < parts.size(); ++i) {
    const QString &p = parts[i];
    const bool last = i + 1 == parts.size();
    bool ok = !p.isEmpty();
    for (QChar c : p)
      if (!(c.isDigit() || (last && c == QLatin1Char('.')))) ok = false;
    const double v = ok ? p.toDouble(&ok) : 0;
    if (!ok || (i > 0 && v >= 60)) return std::nullopt;
    ms = ms * 60 + v;
  }
  ms = std::round(ms * 1000);
  if (ms > std::numeric_limits<qint32>::max()) return std::nullopt;
  return static_cast<qint32>(ms);
}

std::optional<qint64> exportIncident(const QString &source, const LogIndex *index, qint32 fromMs,
                                     qint32 toMs, const QString &dest, QString *error) {
  auto fail = [error](const QString &why) -> std::optional<qint64> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (toMs < fromMs) return fail(QStringLiteral("The end of the incident is before its start."));
  messagelog::Reader reader;
  if (!reader.open(source)) return fail(QStringLiteral("Cannot read ") + source);
  if (index && !index->strides().empty()) reader.seek(index->strideBeforeTime(fromMs).filePos);
  messagelog::Writer writer;
  if (!writer.openAside(dest))
    return fail(QStringLiteral("Cannot create ") + dest + QStringLiteral(": ") + writer.error());
  qint64 written = 0;
  while (const auto r = reader.next()) {
    if (r->offsetMs > toMs) break;
    if (r->offsetMs < fromMs) continue;
    writer.append(r->offsetMs, r->message);
    if (++written % kExportFlushEvery == 0 && !writer.flush()) return fail(writer.error());
  }
  if (!writer.commit()) return fail(writer.error());
  return written;
}

}  // namespace replay
