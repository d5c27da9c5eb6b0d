#pragma once
// The inbound message queue. Receive handlers and log playback store texts;
// the dispatcher takes them one per tick, in arrival order.
//
// The ring keeps its 1000 slots and its indices wrapping at 1000, but it
// never overwrites an unread message: while 1000 messages are pending,
// further arrivals wait in an overflow list and move into the ring as slots
// are freed. Storing never blocks and never fails.

#include <QByteArray>
#include <QByteArrayView>
#include <array>
#include <deque>
#include <functional>
#include <vector>

class MessageRing {
 public:
  static constexpr int kRingSlots = 1000;  // slots 0..999 used; slot 1000 never is
  // Arrays kept for storeCopy(): enough for what the relay link reads ahead
  // of the dispatcher and one read slice more.
  static constexpr qsizetype kRecycledArrays = 32768;
  // The largest array kept; longer messages are rare.
  static constexpr qsizetype kRecycledCapacity = 256;

  MessageRing() = default;
  MessageRing(const MessageRing &) = delete;
  MessageRing &operator=(const MessageRing &) = delete;

  // Stores one message after every message stored before it.
  void store(QByteArray text);
  // The same for a message that lies in someone else's buffer: its bytes
  // are copied into an array taken back from the dispatcher (recycle()), so
  // a flood of messages takes no memory from the allocator per message.
  void storeCopy(QByteArrayView text);
  // Takes back the array of a message that was handled, for a later
  // storeCopy(). Arrays still shared with someone who kept the message, or
  // grown beyond kRecycledCapacity, are let go instead.
  void recycle(QByteArray &&text);

  // Takes the oldest pending message; false (text untouched) when none is pending.
  bool take(QByteArray &text);

  // Drops every pending message and the kept arrays and starts again at slot 0.
  void clear();

  // Called after every store (the dispatcher wakes up on it). Empty to remove.
  void setStoreListener(std::function<void()> listener) { storeListener_ = std::move(listener); }

  qint32 pendingCount() const { return PendingCount; }
  qint16 ringWriteIdx() const { return RingWriteIdx; }
  qint32 ringReadIdx() const { return RingReadIdx; }
  // Messages waiting beyond the ring's 1000 slots.
  qsizetype overflowCount() const { return static_cast<qsizetype>(overflow_.size()); }
  // Messages stored since the ring was made (clear() keeps counting).
  quint64 storedCount() const { return storedCount_; }

 private:
  void putInRing(QByteArray &&text);

  std::array<QByteArray, kRingSlots + 1> MsgRing;
  qint16 RingWriteIdx = 0;
  qint32 RingReadIdx = 0;
  qint32 PendingCount = 0;
  std::deque<QByteArray> overflow_;   // newer than everything in the ring, oldest first
  std::vector<QByteArray> recycled_;  // unshared, empty, at most kRecycledCapacity
  std::function<void()> storeListener_;
  quint64 storedCount_ = 0;
};
