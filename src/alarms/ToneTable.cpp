/*
 * Derives the watchdog tone from the tick count.
 */
#include "alarms/ToneTable.h"

namespace tones {

std::optional<ToneSpec> WatchdogProgress(qint32 n, bool wdProgress) {
  if (!wdProgress || n <= 100) return std::nullopt;
  // 277 gives 2493 Hz; from 278 (2502) on the cap holds.
  const qint64 frec = std::min<qint64>(9LL * n, 2500);
  return ToneSpec{static_cast<qint32>(frec), n % 2 != 0 ? 400 : 200};
}

}  // namespace tones
