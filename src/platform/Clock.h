#pragma once
// Wall-clock time and the millisecond tick count, injectable for tests.

#include <QDateTime>

class Clock {
 public:
  virtual ~Clock() = default;
  virtual QDateTime now() const = 0;
  // Milliseconds since some fixed point (monotonic), 32-bit like the system tick.
  virtual qint32 tickMs() const = 0;
  // now() as milliseconds since the epoch, for stamps that need no local
  // time (no time zone is looked at for them).
  virtual qint64 epochMs() const { return now().toMSecsSinceEpoch(); }
};

// The real clock: local time, and the monotonic millisecond count since boot
// wrapped to 32 bits (it turns negative after about 24.8 days, like the
// system tick it stands for).
class SystemClock final : public Clock {
 public:
  QDateTime now() const override;
  qint32 tickMs() const override;
  // Without the local time's conversion, which takes a lock of the whole
  // process: many threads stamping at once would wait on each other.
  qint64 epochMs() const override;
};

// Test double: time stands still until the test moves it.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(const QDateTime &start = QDateTime(QDate(2001, 3, 3), QTime(14, 5, 17)),
                       qint32 startTick = 0);

  QDateTime now() const override { return now_; }
  qint32 tickMs() const override { return tick_; }

  void setNow(const QDateTime &t) { now_ = t; }
  void setTick(qint32 tick) { tick_ = tick; }
  // Moves both the time and the tick count forward by ms (the tick wraps at
  // 32 bits as the real one does).
  void advance(qint64 ms);

 private:
  QDateTime now_;
  qint32 tick_;
};
