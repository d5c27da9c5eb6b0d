#pragma once
// Wall-clock time and the millisecond tick count, injectable for tests.

#include <QDateTime>

class Clock {
 public:
  virtual ~Clock() = default;
  virtual QDateTime now() const = 0;
  // Milliseconds since some fixed point (monotonic), 32-bit like the system tick.
  virtual qint32 tickMs() const = 0;
};
