#include "replay/ReplayedMessages.h"

#include "relay/MessageRing.h"

namespace replay {

quint64 ReplayedMessages::takenCount() const {
  return ring_.storedCount() - static_cast<quint64>(ring_.pendingCount());
}

void ReplayedMessages::forgetBefore(quint64 sequence) {
  while (!stored_.empty() && stored_.front().first < sequence) stored_.pop_front();
}

void ReplayedMessages::storing(qint32 offsetMs) {
  forgetBefore(takenCount());
  stored_.emplace_back(ring_.storedCount(), offsetMs);
}

std::optional<qint32> ReplayedMessages::taken() {
  const quint64 taken = takenCount();
  if (taken == 0) return std::nullopt;
  const quint64 last = taken - 1;
  forgetBefore(last);
  if (stored_.empty() || stored_.front().first != last) return std::nullopt;
  return stored_.front().second;
}

}  // namespace replay
