/*
 * Plays a message log by reading one record ahead into next_ and handing it to a hook when it is
 * due or when a seek wants it. The timer drives poll(), which counts waitMs_ down by the clock;
 * readNext() sets the wait again for each record it finds, and schedule() arms the timer for it.
 * Seeks feed records through the rebuild hook instead, either in one go or as a Run cut into
 * slices, and go back through rewind() or a state in kept_. While run_ is set, playback stands
 * still until endRun() starts it again. The index is built on a worker thread and handed over
 * through the event loop, so index_ is touched on the engine's thread alone.
 */
#include "replay/ReplayEngine.h"

#include <QElapsedTimer>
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
// For callers that need the next record before they go on, however long the damaged stretch in
// front of it.
constexpr qint64 kNoLimit = std::numeric_limits<qint64>::max();

// Tells the seeking hook that a seek feeds, for as long as it does.
class Seeking {
 public:
  explicit Seeking(const ReplayEngine::Hooks &hooks) : hooks_(hooks) {
    if (hooks_.seeking) hooks_.seeking(true);
  }
  ~Seeking() {
    if (hooks_.seeking) hooks_.seeking(false);
  }
  // A copy would tell the hook false a second time when it goes.
  Seeking(const Seeking &) = delete;
  Seeking &operator=(const Seeking &) = delete;

 private:
  const ReplayEngine::Hooks &hooks_;
};
}  // namespace

ReplayEngine::ReplayEngine(const Clock &clock, Hooks hooks, QObject *parent)
    : QObject(parent), clock_(clock), hooks_(std::move(hooks)) {
  // Neither timer repeats: schedule() and runSlice() start them again as long as there is work.
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &ReplayEngine::poll);
  slice_.setSingleShot(true);
  slice_.setInterval(0);
  connect(&slice_, &QTimer::timeout, this, &ReplayEngine::runSlice);
}

ReplayEngine::~ReplayEngine() {
  // What the hooks reach may be going too: a seek running is dropped.
  run_.reset();
  // With run_ empty, close() skips endRun(), so the seeking hook and seekEnded() are not called.
  // It still joins the worker, which uses members of this object.
  close();
}

// The flag goes back to false only after the join; cleared earlier, the worker could miss it and
// the join would last for the whole build.
void ReplayEngine::stopIndexing() {
  cancel_ = true;
  if (indexer_.joinable()) indexer_.join();
  cancel_ = false;
  indexing_ = false;
}

void ReplayEngine::cancelIndexing() {
  if (!indexing_) return;
  stopIndexing();
  emit stateChanged();
}

// The log open before is closed first, so it is gone even when this returns false. Speed and loop
// carry over to the new log.
bool ReplayEngine::open(const QString &path) {
  close();
  if (!reader_.open(path)) return false;
  readNext(kSearchBytes, false);  // the first record, or the search goes on in poll()
  // Neither a record nor a search going on means that the reader came to the end of the file
  // without finding one.
  if (!next_ && !searching_) {
    reader_.close();
    return false;
  }
  path_ = path;
  open_ = true;
  lastTick_ = clock_.tickMs();
  paused_ = false;
  endSignalled_ = false;

  indexDone_ = 0;
  indexTotal_ = reader_.size();
  indexing_ = true;
  // A result still queued from an earlier log carries the older number and is dropped, although
  // indexing_ is true again for the new one.
  const quint64 generation = ++generation_;
  indexer_ = std::thread([this, path, generation] {
    auto built = LogIndex::build(
        path,
        [this](qint64 done, qint64 total) {
          indexDone_.store(done, std::memory_order_relaxed);
          indexTotal_.store(total, std::memory_order_relaxed);
        },
        &cancel_);
    // stopIndexing() holds cancel_ true until the join, so a cancelled build ends here and posts
    // nothing.
    if (cancel_) return;
    // Handed over on the engine's thread; dropped with the engine.
    QMetaObject::invokeMethod(
        this,
        [this, generation, built = std::move(built)]() mutable {
          // Of a log closed since, or an index given up on.
          if (!open_ || generation != generation_ || !indexing_) return;
          indexing_ = false;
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
  if (run_) endRun(false);
  stopIndexing();
  // Must come after endRun(), whose schedule() can have started the timer while the log was still
  // open.
  timer_.stop();
  reader_.close();
  next_.reset();
  searching_ = false;
  firstPos_ = -1;
  index_.reset();
  kept_.clear();
  landedAlarm_ = -1;
  open_ = false;
  fed_ = 0;
  positionMs_ = 0;
}

// Leaves one of three states: next_ set, searching_ true because the limit was met first, or
// neither at the end of the log. When a record is found its wait is set too; the first record's
// wait is not divided by the speed.
void ReplayEngine::readNext(qint64 readLimit, bool paced) {
  next_ = reader_.next(readLimit);
  searching_ = !next_ && !reader_.atEnd();
  if (!next_) return;
  nextPos_ = reader_.recordStart();
  if (fed_ == 0) {
    if (firstPos_ < 0) firstPos_ = nextPos_;
    positionMs_ = next_->offsetMs;
    waitMs_ = kFirstMessageMs;
    return;
  }
  const int gap = pace_.nextInterval(next_->offsetMs);
  const double wait = speed_ == kAsFastAsPossible ? 0.0 : gap / speed_;
  // A paced wait adds to what is left, which is negative when the last record went out late, so
  // lateness does not pile up. At 2x, 3 ms late and with a gap of 500 ms, the wait is -3 + 250 =
  // 247 ms.
  waitMs_ = paced ? waitMs_ + wait : wait;
}

void ReplayEngine::finishSearch() {
  if (searching_) readNext(kNoLimit, true);
}

// Needs next_ to be set. The record is moved out because readNext() overwrites next_, and the hook
// is called last, when fed_, positionMs_ and next_ already stand past this record.
void ReplayEngine::feedNext(const Feed &feed, bool paced, qint64 readLimit) {
  const messagelog::Record r = std::move(*next_);
  ++fed_;
  positionMs_ = r.offsetMs;
  // Starts over with the first record, so nothing of an earlier pass stays in. After offsets 1000,
  // 5000 and 2000 it is 5000 while positionMs_ is 2000; seeks by time judge the states kept by it.
  highestFedMs_ = fed_ == 1 ? r.offsetMs : std::max(highestFedMs_, r.offsetMs);
  readNext(readLimit, paced);
  if (feed) feed(r.message);
}

void ReplayEngine::keepState() {
  if (!hooks_.keep || !hooks_.putBack || !next_) return;
  // Counted from the last state kept, or from the start when there is none, so the first one is
  // due at kKeepEvery records.
  if (fed_ < (kept_.empty() ? 0 : kept_.back().record) + kKeepEvery) return;
  if (hooks_.backlog && hooks_.backlog() > 0) return;  // the monitor is not there yet
  kept_.push_back({fed_, nextPos_, positionMs_, highestFedMs_, hooks_.keep()});
  if (kept_.size() <= kMaxKept) return;
  // One goes: the one whose neighbours stand closest together for how far
  // back they are, so that the states kept thin out with the distance.
  std::size_t drop = 0;
  double closest = std::numeric_limits<double>::infinity();
  // The newest state is never a candidate. With states at 1 to 17 times kKeepEvery and fed_ at the
  // last, the first scores 2/17 and the second 2/16, so the first is dropped. The divisor stays
  // above zero because each state before the newest lies behind fed_.
  for (std::size_t i = 0; i + 1 < kept_.size(); ++i) {
    const auto before = static_cast<double>(i > 0 ? kept_[i - 1].record : 0);
    const double gap = static_cast<double>(kept_[i + 1].record) - before;
    const double closeness = gap / (static_cast<double>(fed_) - before);
    if (closeness < closest) {
      closest = closeness;
      drop = i;
    }
  }
  kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(drop));
}

void ReplayEngine::poll() {
  if (!open_ || run_) return;
  const qint32 now = clock_.tickMs();
  // Subtracted unsigned, so a tick count that wraps from 2147483647 to -2147483648 gives 1 and not
  // an overflow.
  const qint32 elapsed =
      static_cast<qint32>(static_cast<quint32>(now) - static_cast<quint32>(lastTick_));
  lastTick_ = now;
  if (paused_) return;
  keepState();
  if (searching_) readNext(kSearchBytes, true);
  if (next_) {
    if (speed_ == kAsFastAsPossible) {
      for (int i = 0; i < kBatch && next_; ++i) {
        if (hooks_.backlog && hooks_.backlog() >= kBatch) break;
        feedNext(hooks_.play, true, kSearchBytes);
      }
      // Nothing is left over for a later change to a fixed speed: the next record is then due at
      // once.
      waitMs_ = 0;
    } else {
      waitMs_ -= elapsed;
      // Several overdue records go out in one poll. Past kBatch the wait is still not positive, so
      // schedule() starts the timer with 0 and the rest follow after the event loop has run.
      for (int i = 0; i < kBatch && next_ && waitMs_ <= 0; ++i)
        feedNext(hooks_.play, true, kSearchBytes);
    }
  }
  if (!next_ && !searching_) {
    // At the end; a log with no record at all is not played again.
    if (loop_ && fed_ > 0 && rewind(kSearchBytes)) {
      schedule();
      return;
    }
    timer_.stop();
    // The end is told once; open(), rewind() and goBack() clear the flag so that it can be told
    // again.
    if (endSignalled_) return;
    endSignalled_ = true;
    emit stateChanged();
    emit finished();
    return;
  }
  schedule();
}

void ReplayEngine::schedule() {
  if (!open_ || paused_ || run_) {
    timer_.stop();
    return;
  }
  if (!next_) {  // the search goes on, or the end is told, in the next poll
    if (searching_ || !endSignalled_) timer_.start(0);
    return;
  }
  int ms = 0;
  if (speed_ == kAsFastAsPossible) {
    // With the backlog full it looks again after 1 ms instead of spinning at 0.
    ms = hooks_.backlog && hooks_.backlog() >= kBatch ? 1 : 0;
  } else {
    // Rounded up so that the timer does not fire before the record is due: 0.4 ms becomes 1, an
    // overdue wait becomes 0 and 5000 ms becomes kLongestSleepMs.
    ms = static_cast<int>(std::clamp(std::ceil(waitMs_), 0.0, double(kLongestSleepMs)));
  }
  timer_.start(ms);
}

void ReplayEngine::pause() {
  if (!open_ || paused_) return;
  poll();  // what was due is out
  paused_ = true;
  // The poll() above has usually started the timer again.
  timer_.stop();
  emit stateChanged();
}

void ReplayEngine::resume() {
  if (!open_ || !paused_) return;
  paused_ = false;
  // Without this the whole pause would count as playing time in the next poll().
  lastTick_ = clock_.tickMs();
  schedule();
  emit stateChanged();
}

// A wait left is scaled between two fixed speeds: 400 ms at 2x stand for 800 ms of the log and
// become 400 * 2 / 4 = 200 ms at 4x. This needs the old speed, so speed_ changes only afterwards.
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
  if (run_) endRun(false);
  if (!paused_) pause();
  finishSearch();
  if (!next_) return false;
  // Unpaced, so the wait becomes the full gap after this record, and resume() lets that gap pass
  // before the next one.
  feedNext(hooks_.play, false, kNoLimit);
  emit stateChanged();
  return true;
}

bool ReplayEngine::rewind(qint64 readLimit) {
  if (hooks_.reset) hooks_.reset();
  kept_.clear();
  landedAlarm_ = -1;
  // Whatever comes before the first record is not read again.
  if (!reader_.seek(firstPos_ >= 0 ? firstPos_ : 0)) return false;
  // Must be zero before readNext(), which takes the record it finds as the first one only then.
  fed_ = 0;
  endSignalled_ = false;
  pace_.paced = false;
  readNext(readLimit, false);
  return next_.has_value() || searching_;
}

bool ReplayEngine::goBack(const std::function<bool(const Kept &)> &fits) {
  const auto it = std::find_if(kept_.rbegin(), kept_.rend(), fits);
  if (it == kept_.rend()) return rewind(kNoLimit);
  // The search runs from the newest state back, and base() points just past the match, so the
  // match becomes the last one kept. With states at 10, 20 and 30 and n = 25, the one at 30 goes
  // and 20 is put back.
  kept_.erase(it.base(), kept_.end());
  const Kept &k = kept_.back();
  if (!reader_.seek(k.filePos)) return rewind(kNoLimit);
  hooks_.putBack(k.state);
  fed_ = k.record;
  positionMs_ = k.positionMs;
  highestFedMs_ = k.highestMs;
  endSignalled_ = false;
  // Set before readNext(), so that the wait for the next record is the gap from the last record
  // this state contains.
  pace_.paced = true;
  pace_.PrevLogOffset = k.positionMs;
  readNext(kNoLimit, false);
  return next_.has_value();
}

bool ReplayEngine::seekTo(qint32 offsetMs) {
  if (!open_) return false;
  if (run_) endRun(false);
  const Seeking seeking(hooks_);
  landedAlarm_ = -1;
  finishSearch();
  // A state kept fits when no record before it is recorded after offsetMs.
  if (fed_ > 0 && offsetMs < positionMs_ &&
      !goBack([offsetMs](const Kept &k) { return k.highestMs <= offsetMs; }))
    return false;
  // Stops before the first record later than offsetMs, or at the end of the log, which still
  // counts as success.
  while (next_ && next_->offsetMs <= offsetMs) {
    feedNext(hooks_.rebuild, false, kNoLimit);
    keepState();
  }
  lastTick_ = clock_.tickMs();
  schedule();
  emit stateChanged();
  return true;
}

// Callers check open_ first. An n beyond the log feeds everything there is and returns true.
bool ReplayEngine::feedTo(qint64 n) {
  if (run_) endRun(false);
  const Seeking seeking(hooks_);
  finishSearch();
  if (n < fed_ && !goBack([n](const Kept &k) { return k.record <= n; })) return false;
  while (next_ && fed_ < n) {
    feedNext(hooks_.rebuild, false, kNoLimit);
    keepState();
  }
  lastTick_ = clock_.tickMs();
  schedule();
  emit stateChanged();
  return true;
}

bool ReplayEngine::seekToRecord(qint64 n) {
  if (!open_) return false;
  landedAlarm_ = -1;
  return feedTo(n);
}

bool ReplayEngine::nextAlarm() {
  if (!open_ || !index_) return false;
  // The alarm fed last is record fed_ - 1.
  const auto a = index_->alarmAfter(fed_ - 1);
  if (!a || !feedTo(a->record + 1)) return false;
  // Set after feedTo(), because a rewind on the way clears it.
  landedAlarm_ = a->record;
  return true;
}

bool ReplayEngine::previousAlarm() {
  if (!open_ || !index_) return false;
  // The alarm just passed, unless it is the one handled last or the one
  // the last jump landed on: then the one before it.
  auto a = index_->alarmBefore(fed_);
  // With alarms at records 5 and 12, a jump to 12 and playback gone on to fed_ = 20, the alarm
  // before 20 is 12, the one landed on, so 5 is taken.
  if (a && (a->record == fed_ - 1 || a->record == landedAlarm_)) a = index_->alarmBefore(a->record);
  if (!a || !feedTo(a->record + 1)) return false;
  landedAlarm_ = a->record;
  return true;
}

void ReplayEngine::beginRun(Run run, const std::function<bool(const Kept &)> &fits, bool goesBack) {
  if (!open_) return;
  // A seek that takes over from a running one does not tell the hook again; it hears true once and
  // false once, from endRun().
  if (!run_) {
    if (hooks_.seeking) hooks_.seeking(true);
    timer_.stop();
  }
  slice_.stop();
  landedAlarm_ = -1;
  finishSearch();
  if (goesBack && !goBack(fits)) {
    run_ = Run{};  // ended at once, the target out of reach
    endRun(false);
    return;
  }
  // Taken after going back, so that seekProgress() measures only the stretch fed from here.
  run.fromRecord = fed_;
  run.fromMs = positionMs_;
  run_ = run;
  emit stateChanged();
  runSlice();
}

void ReplayEngine::beginSeekTo(qint32 offsetMs) {
  // As seekTo() does it: a state kept fits when no record before it is
  // recorded after offsetMs.
  Run run;
  run.byTime = true;
  run.toMs = offsetMs;
  beginRun(
      run, [offsetMs](const Kept &k) { return k.highestMs <= offsetMs; },
      fed_ > 0 && offsetMs < positionMs_);
}

void ReplayEngine::beginSeekToRecord(qint64 n) {
  Run run;
  run.toRecord = n;
  beginRun(
      run, [n](const Kept &k) { return k.record <= n; }, n < fed_);
}

bool ReplayEngine::beginNextAlarm() {
  if (!open_ || !index_) return false;
  // Ended before the alarm is looked for, and it stays ended when there is none to go to.
  if (run_) cancelSeek();
  const auto a = index_->alarmAfter(fed_ - 1);
  if (!a) return false;
  beginRunToAlarm(a->record);
  return true;
}

bool ReplayEngine::beginPreviousAlarm() {
  if (!open_ || !index_) return false;
  if (run_) cancelSeek();
  auto a = index_->alarmBefore(fed_);
  if (a && (a->record == fed_ - 1 || a->record == landedAlarm_)) a = index_->alarmBefore(a->record);
  if (!a) return false;
  beginRunToAlarm(a->record);
  return true;
}

// Alarm record 15 needs records 0 to 15 fed, so toRecord is 16. landing becomes landedAlarm_ only
// if the run reaches its target.
void ReplayEngine::beginRunToAlarm(qint64 record) {
  Run run;
  run.toRecord = record + 1;
  run.landing = record;
  const qint64 n = run.toRecord;
  beginRun(
      run, [n](const Kept &k) { return k.record <= n; }, n < fed_);
}

bool ReplayEngine::runWants() const {
  if (!next_) return false;
  return run_->byTime ? next_->offsetMs <= run_->toMs : fed_ < run_->toRecord;
}

bool ReplayEngine::runSlice() {
  if (!run_) return false;
  QElapsedTimer took;
  took.start();
  // The clock is first read at i = 31, after 31 records, and then every 32, to keep its cost low.
  // runWants() is asked before the limits, so a run that has just met its target ends in this
  // slice; the end of the log counts as reached too.
  for (qint64 i = 0; runWants(); ++i) {
    if (i >= sliceRecords_ ||
        (i % kSliceCheckEvery == kSliceCheckEvery - 1 && took.elapsed() >= kSliceMs)) {
      slice_.start();
      return true;
    }
    feedNext(hooks_.rebuild, false, kNoLimit);
    keepState();
  }
  endRun(true);
  return false;
}

void ReplayEngine::endRun(bool reached) {
  if (!run_) return;
  const qint64 landing = run_->landing;
  // Cleared before schedule(), which keeps the timer stopped while a run is set, and before the
  // signals, so that a slot sees the seek as over.
  run_.reset();
  slice_.stop();
  if (reached && landing >= 0) landedAlarm_ = landing;
  if (hooks_.seeking) hooks_.seeking(false);
  // The time the seek took is not counted as playing time.
  lastTick_ = clock_.tickMs();
  schedule();
  emit stateChanged();
  emit seekEnded(reached);
}

void ReplayEngine::cancelSeek() { endRun(false); }

// By time, a run from 10000 to 50000 ms that stands at 20000 gives 10000 / 40000 = 0.25. Clamped
// because offsets can go back; a run with no distance to cover gives 0.
double ReplayEngine::seekProgress() const {
  if (!run_) return 0;
  double done = 0;
  double all = 0;
  if (run_->byTime) {
    done = double(positionMs_) - run_->fromMs;
    all = double(run_->toMs) - run_->fromMs;
  } else {
    done = double(fed_ - run_->fromRecord);
    all = double(run_->toRecord - run_->fromRecord);
  }
  return all > 0 ? std::clamp(done / all, 0.0, 1.0) : 0.0;
}

QString offsetText(qint32 offsetMs) {
  const qint64 v = offsetMs;
  // Widened to 64 bits first, as the lowest qint32 has no positive counterpart. -3725042 gives
  // "-1:02:05.042".
  const qint64 a = v < 0 ? -v : v;
  return QStringLiteral("%1%2:%3:%4.%5")
      .arg(v < 0 ? QStringLiteral("-") : QString())
      .arg(a / 3600000)
      .arg(a / 60000 % 60, 2, 10, QLatin1Char('0'))
      .arg(a / 1000 % 60, 2, 10, QLatin1Char('0'))
      .arg(a % 1000, 3, 10, QLatin1Char('0'));
}

// Each part multiplies the sum so far by 60: "1:02:03.5" goes 1, 62, 3723.5 seconds and ends as
// 3723500 ms. Only parts after the first must be below 60, so "90:00" is an hour and a half. A
// minus sign, an empty part or a point before the last part gives nothing.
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
  // Checked while still a double, before the cast could go out of range.
  if (ms > std::numeric_limits<qint32>::max()) return std::nullopt;
  return static_cast<qint32>(ms);
}

// No record within the times is not a failure: an empty log is written and 0 returned.
std::optional<qint64> exportIncident(const QString &source, const LogIndex *index, qint32 fromMs,
                                     qint32 toMs, const QString &dest, QString *error,
                                     const LogIndex::Progress &progress,
                                     const std::atomic_bool *cancel) {
  auto fail = [error](const QString &why) -> std::optional<qint64> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (toMs < fromMs) return fail(QStringLiteral("The end of the incident is before its start."));
  messagelog::Reader reader;
  if (!reader.open(source)) return fail(QStringLiteral("Cannot read ") + source);
  // Every record is looked at, wherever the offsets go back, but those
  // before the first point the index shows the times can start and after
  // the point from which every record is later.
  qint64 stopAt = -1;
  qint64 startAt = 0;
  if (index && !index->strides().empty()) {
    startAt = index->strideBeforeTime(fromMs).filePos;
    reader.seek(startAt);
    if (const auto end = index->strideAfterTime(toMs)) stopAt = end->filePos;
  }
  const qint64 toRead = (stopAt >= 0 ? stopAt : reader.size()) - startAt;
  if (progress) progress(0, toRead);
  messagelog::Writer writer;
  if (!writer.openAside(dest))
    return fail(QStringLiteral("Cannot create ") + dest + QStringLiteral(": ") + writer.error());
  qint64 written = 0;
  qint64 looked = 0;
  while (const auto r = reader.next()) {
    if (stopAt >= 0 && reader.recordStart() >= stopAt) break;
    // Counts records looked at, not written, so that cancel and progress also work through a long
    // stretch outside the times.
    if (++looked % kExportFlushEvery == 0) {
      // The writer closes unfinished with the function: dest as it was.
      if (cancel && cancel->load(std::memory_order_relaxed))
        return fail(QStringLiteral("The export was cancelled."));
      if (progress) progress(reader.position() - startAt, toRead);
    }
    if (r->offsetMs < fromMs || r->offsetMs > toMs) continue;
    writer.append(r->offsetMs, r->message);
    if (++written % kExportFlushEvery == 0 && !writer.flush()) return fail(writer.error());
  }
  // Catches a cancel since the last check in the loop, the last moment before commit() puts the
  // file in place.
  if (cancel && cancel->load(std::memory_order_relaxed))
    return fail(QStringLiteral("The export was cancelled."));
  if (!writer.commit()) return fail(writer.error());
  if (progress) progress(toRead, toRead);
  return written;
}

}  // namespace replay
