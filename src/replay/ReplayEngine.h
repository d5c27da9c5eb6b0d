#pragma once
// Plays a message log under the operator's control: pause and resume, speed
// 0.25x to 64x or as fast as the monitor takes the messages, one message at a
// time, seeks by time, jumps between alarms and looping.
//
// Messages go out through the play hook at the recorded pace: the first one
// 10 ms after the start, then the recorded gaps (the first gap of a run and a
// backwards step count as one second, gaps of a minute or more are cut to
// their remainder below one minute), each divided by the speed. The pace is
// measured with the clock handed in, so a test moves time by hand and calls
// poll(); a timer calls it in the program.
//
// A seek rebuilds the monitor's state: every message up to the target goes
// through the rebuild hook, which handles it at once; the screen follows
// afterwards. Going back starts from the log's first record after the reset
// hook, or from a point kept on the way: every kKeepEvery records, while
// the monitor has handled every message fed, the keep hook gives the
// monitor's state and the engine keeps it with the place in the file (at
// most kMaxKept of them, closer together near the position). Going back
// puts the latest fitting one back through the put-back hook and feeds on
// from there.
//
// Lines that are no record are read past kSearchBytes at a time per poll
// while playing, so a damaged stretch of the file (before the first record
// too) never holds the caller for long; a seek reads past them at once.
// The place of the first record is remembered, so going back to the start
// does not read a damaged start again.
//
// An index of the log (LogIndex) is built on a worker thread when the log is
// opened; playback and seeks by time do not wait for it, the alarm jumps and
// the record count do. The index can be given up on (cancelIndexing()).
//
// A seek begun with beginSeekTo() and its kin reaches the same state as the
// one-shot seekTo() and its kin, but feeds its records in slices of about
// kSliceMs from a zero timer, so that the event loop runs in between: the
// window answers, and cancelSeek() stops where the seek had reached, every
// record fed till then handled. The first slice runs at once, so a short
// seek is over when the call returns. Playback waits while a seek runs; a
// seek begun while another runs goes on from where that one had reached.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <any>
#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "replay/LogIndex.h"
#include "tools/MessageLog.h"

class Clock;

namespace replay {

class ReplayEngine : public QObject {
  Q_OBJECT

 public:
  using Feed = std::function<void(const QByteArray &)>;
  struct Hooks {
    Feed play;                           // a message at its time (into the inbound ring)
    Feed rebuild;                        // a message of a seek: handled before it returns
    std::function<void()> reset;         // before a seek goes back to the first record
    std::function<qsizetype()> backlog;  // messages played and not yet handled
    std::function<void(bool)> seeking;   // true before a seek feeds, false after it
    // The monitor's state now, every message fed handled; and that state
    // given back (messages played and not yet handled are handled first).
    // Without them going back always starts from the first record.
    std::function<std::any()> keep;
    std::function<void(const std::any &)> putBack;
  };

  static constexpr double kMinSpeed = 0.25;
  static constexpr double kMaxSpeed = 64;
  // speed() of "as fast as possible".
  static constexpr double kAsFastAsPossible = 0;
  // Messages one poll feeds at most, and the backlog "as fast as possible"
  // keeps the monitor at.
  static constexpr int kBatch = 1000;
  static constexpr int kFirstMessageMs = 10;
  // Records between two states kept, and how many are kept at most.
  static constexpr qint64 kKeepEvery = LogIndex::kStride;
  static constexpr std::size_t kMaxKept = 16;
  // Bytes read at most per poll while looking for the next record.
  static constexpr qint64 kSearchBytes = 4 * 1024 * 1024;
  // A slice of a seek feeds records for about this long, the clock looked
  // at every kSliceCheckEvery records.
  static constexpr int kSliceMs = 8;
  static constexpr int kSliceCheckEvery = 32;

  ReplayEngine(const Clock &clock, Hooks hooks, QObject *parent = nullptr);
  ~ReplayEngine() override;

  // Starts playing the log at path, and its index; false when it cannot be
  // opened or holds no record.
  bool open(const QString &path);
  void close();
  bool isOpen() const { return open_; }
  const QString &path() const { return path_; }

  // Feeds what is due by the clock (the timer's work).
  void poll();
  QTimer &timer() { return timer_; }

  void pause();
  void resume();
  bool paused() const { return paused_; }
  // kMinSpeed..kMaxSpeed, or kAsFastAsPossible.
  void setSpeed(double speed);
  double speed() const { return speed_; }
  void setLoop(bool on) { loop_ = on; }
  bool loop() const { return loop_; }
  // Feeds the next message now and pauses; false at the end of the log.
  bool step();

  // Afterwards every record recorded up to offsetMs, and none after it, has
  // been fed.
  bool seekTo(qint32 offsetMs);
  // Afterwards records 0..n-1 have been fed.
  bool seekToRecord(qint64 n);
  // The state right after the next / previous alarm record was handled.
  // The previous one is the last alarm before the one handled last, or
  // before the one the last alarm jump landed on when the playback has
  // passed no other alarm since: pressed again and again while playing, it
  // goes further back each time.
  bool nextAlarm();
  bool previousAlarm();

  // The same seeks in slices (see above). The alarm jumps are false, and
  // nothing begins, when there is no alarm to go to.
  void beginSeekTo(qint32 offsetMs);
  void beginSeekToRecord(qint64 n);
  bool beginNextAlarm();
  bool beginPreviousAlarm();
  bool seekRunning() const { return run_.has_value(); }
  // How far the running seek has come, 0 to 1.
  double seekProgress() const;
  // Stops the running seek where it has reached.
  void cancelSeek();
  // Feeds one slice of the running seek now (the zero timer's work); false
  // when no seek runs after it.
  bool runSlice();
  // Records a slice feeds at most, whatever the time (unbounded unless set).
  void setSliceRecords(qint64 n) { sliceRecords_ = n; }

  // Records fed so far; the next one fed is record fed().
  qint64 fed() const { return fed_; }
  // Offset of the record fed last (the first record's before any; 0 while
  // the first record is still being looked for).
  qint32 positionMs() const { return positionMs_; }
  bool atEnd() const { return !next_.has_value() && !searching_; }
  // The next record is still being looked for past lines that are no
  // record.
  bool searching() const { return searching_; }
  // The states kept to go back to.
  std::size_t keptCount() const { return kept_.size(); }

  const LogIndex *index() const { return index_ ? &*index_ : nullptr; }
  // The index is being built (not yet ready, failed or given up on).
  bool indexing() const { return indexing_; }
  // Stops building the index; the log plays on without it.
  void cancelIndexing();
  // Bytes indexed and the file's size while the index builds.
  qint64 indexDone() const { return indexDone_.load(std::memory_order_relaxed); }
  qint64 indexTotal() const { return indexTotal_.load(std::memory_order_relaxed); }

 signals:
  void indexReady();
  void indexFailed();
  // The end of the log was played (not looping); emitted last.
  void finished();
  // Paused, resumed, speed, a seek or the end: what the controls show.
  void stateChanged();
  // A seek begun in slices is over: it reached its target, or not
  // (cancelled, or another seek or a step took over).
  void seekEnded(bool reached);

 private:
  // A state kept: records 0..record-1 fed and handled.
  struct Kept {
    qint64 record = 0;
    qint64 filePos = 0;     // of record `record`
    qint32 positionMs = 0;  // of record record-1
    qint32 highestMs = 0;   // the highest offset of records 0..record-1
    std::any state;
  };

  // Feeds next_ through feed and reads the record after it (reading no
  // more than readLimit bytes); paced adds its gap to the wait, otherwise
  // the wait becomes that gap.
  void feedNext(const Feed &feed, bool paced, qint64 readLimit);
  // Reads next_; searching_ tells when it was not found within readLimit.
  void readNext(qint64 readLimit, bool paced);
  // Reads on to the next record, however far it is.
  void finishSearch();
  // Back to the first record, reading no more than readLimit bytes.
  bool rewind(qint64 readLimit);
  // Back to the latest state kept that fits, or to the first record; the
  // states kept after it are dropped.
  bool goBack(const std::function<bool(const Kept &)> &fits);
  void keepState();
  // Feeds records up to n through the rebuild hook.
  bool feedTo(qint64 n);
  void schedule();
  void stopIndexing();
  // A sliced seek: what it feeds up to, and where it began.
  struct Run {
    bool byTime = false;
    qint32 toMs = 0;
    qint64 toRecord = 0;
    qint64 landing = -1;  // the alarm record an alarm jump lands on
    qint64 fromRecord = 0;
    qint32 fromMs = 0;
  };
  // Ends a sliced seek running now (the seeking hook told), with or without
  // having reached its target.
  void endRun(bool reached);
  void beginRun(Run run, const std::function<bool(const Kept &)> &fits, bool goesBack);
  // A run that lands on the alarm of this record.
  void beginRunToAlarm(qint64 record);
  bool runWants() const;

  const Clock &clock_;
  Hooks hooks_;
  QTimer timer_;
  messagelog::Reader reader_;
  messagelog::PlaybackPace pace_;
  QString path_;
  bool open_ = false;
  std::optional<messagelog::Record> next_;
  qint64 nextPos_ = 0;    // where next_ begins in the file
  qint64 firstPos_ = -1;  // where the first record begins, once found
  bool searching_ = false;
  qint64 fed_ = 0;
  qint32 positionMs_ = 0;
  qint32 highestFedMs_ = 0;  // the highest offset fed since the start
  qint64 landedAlarm_ = -1;  // the alarm record the last alarm jump landed on
  std::vector<Kept> kept_;
  double waitMs_ = 0;  // until next_ is due
  qint32 lastTick_ = 0;
  bool paused_ = false;
  double speed_ = 1;
  bool loop_ = false;
  bool endSignalled_ = false;

  std::optional<Run> run_;
  QTimer slice_;
  qint64 sliceRecords_ = std::numeric_limits<qint64>::max();

  std::optional<LogIndex> index_;
  bool indexing_ = false;
  std::thread indexer_;
  quint64 generation_ = 0;  // of the log opened last
  std::atomic_bool cancel_{false};
  std::atomic<qint64> indexDone_{0};
  std::atomic<qint64> indexTotal_{0};
};

// An offset as the bar shows it: "h:mm:ss.zzz" (a minus sign before a
// negative one).
QString offsetText(qint32 offsetMs);
// What the operator typed: "h:mm:ss", "mm:ss" or seconds, each with an
// optional fraction of a second; nothing when it is none of these.
std::optional<qint32> parseOffset(const QString &text);

// Writes the records of source recorded from fromMs to toMs (both included),
// with their offsets, in the order of the file, as a new log at dest: every
// one of them, wherever the file's offsets go back (recordings joined in
// one file). The index, when given, lets the reading start near fromMs and
// end where no later record falls within the times. The number of records
// written, or nothing with the reason in error.
// progress is told the bytes read and the bytes to read now and then; when
// cancel turns true on the way nothing is written and dest stays as it was.
std::optional<qint64> exportIncident(const QString &source, const LogIndex *index, qint32 fromMs,
                                     qint32 toMs, const QString &dest, QString *error = nullptr,
                                     const LogIndex::Progress &progress = {},
                                     const std::atomic_bool *cancel = nullptr);

}  // namespace replay
