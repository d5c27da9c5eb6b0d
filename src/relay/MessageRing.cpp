#include "relay/MessageRing.h"

#include <cstring>

void MessageRing::putInRing(QByteArray &&text) {
  MsgRing[static_cast<std::size_t>(RingWriteIdx)] = std::move(text);
  RingWriteIdx = static_cast<qint16>((RingWriteIdx + 1) % kRingSlots);
}

void MessageRing::store(QByteArray text) {
  // The ring holds the oldest min(PendingCount, 1000) messages; anything
  // newer waits in the overflow list so no unread slot is ever reused.
  if (PendingCount < kRingSlots && overflow_.empty())
    putInRing(std::move(text));
  else
    overflow_.push_back(std::move(text));
  ++PendingCount;
  ++storedCount_;
  if (storeListener_) storeListener_();
}

void MessageRing::storeCopy(QByteArrayView text) {
  if (recycled_.empty()) {
    store(text.toByteArray());
    return;
  }
  QByteArray array = std::move(recycled_.back());
  recycled_.pop_back();
  // The dispatcher drops a message's type letter by moving the array's
  // start; the bytes before it are used again.
  QByteArray::DataPointer &d = array.data_ptr();
  d.setBegin(d.begin() - d.freeSpaceAtBegin());
  array.resize(text.size());
  if (!text.isEmpty()) std::memcpy(array.data(), text.data(), static_cast<size_t>(text.size()));
  store(std::move(array));
}

void MessageRing::recycle(QByteArray &&text) {
  if (recycled_.size() >= static_cast<size_t>(kRecycledArrays) || !text.isDetached() ||
      text.capacity() > kRecycledCapacity)
    return;
  text.truncate(0);
  recycled_.push_back(std::move(text));
}

bool MessageRing::take(QByteArray &text) {
  if (PendingCount < 1) return false;
  auto &slot = MsgRing[static_cast<std::size_t>(RingReadIdx)];
  text = std::move(slot);
  slot = QByteArray();
  RingReadIdx = (RingReadIdx + 1) % kRingSlots;
  --PendingCount;
  // The slot just freed is the next one to write: refill it from the overflow.
  if (!overflow_.empty()) {
    putInRing(std::move(overflow_.front()));
    overflow_.pop_front();
  }
  return true;
}

void MessageRing::clear() {
  for (auto &slot : MsgRing) slot = QByteArray();
  overflow_.clear();
  recycled_ = {};
  RingWriteIdx = 0;
  RingReadIdx = 0;
  PendingCount = 0;
}
