#include "platform/Clock.h"

#include <QElapsedTimer>

namespace {
qint32 wrap32(qint64 ms) { return static_cast<qint32>(static_cast<quint32>(ms & 0xFFFFFFFF)); }
}  // namespace

QDateTime SystemClock::now() const { return QDateTime::currentDateTime(); }

qint64 SystemClock::epochMs() const { return QDateTime::currentMSecsSinceEpoch(); }

qint32 SystemClock::tickMs() const {
  // QElapsedTimer's reference is the monotonic clock's start (boot on Linux).
  QElapsedTimer t;
  t.start();
  return wrap32(t.msecsSinceReference());
}

ManualClock::ManualClock(const QDateTime &start, qint32 startTick)
    : now_(start), tick_(startTick) {}

void ManualClock::advance(qint64 ms) {
  now_ = now_.addMSecs(ms);
  // Summed in 64 bits, as 2147483647 + 1 would overflow before it could wrap to -2147483648.
  tick_ = wrap32(static_cast<qint64>(tick_) + ms);
}
