#pragma once
// Which messages in the inbound ring a replay put there, and the recorded
// time of each. A replay stores its messages in the ring beside whatever
// else arrives; the dispatcher takes them in order, and whoever handles a
// message asks here whether it is a replayed one and when it was recorded.
//
// Messages are told apart by their place in the ring's order of stores, so
// nothing travels with the text. What the dispatcher has taken is forgotten
// as soon as a newer message is stored or taken, so the memory held follows
// the messages pending, not the length of the log.

#include <QtGlobal>
#include <deque>
#include <optional>
#include <utility>

class MessageRing;

namespace replay {

class ReplayedMessages {
 public:
  explicit ReplayedMessages(const MessageRing &ring) : ring_(ring) {}

  // Called just before the replay stores a message recorded at offsetMs.
  void storing(qint32 offsetMs);
  // The recorded offset of the message the dispatcher took last, when a
  // replay stored it; nothing for any other message, or before the first.
  std::optional<qint32> taken();
  // Messages pending that a replay stored.
  qsizetype pending() const { return static_cast<qsizetype>(stored_.size()); }

 private:
  // Number of messages taken from the ring so far (cleared ones count as
  // taken: they will never be handled).
  quint64 takenCount() const;
  void forgetBefore(quint64 sequence);

  const MessageRing &ring_;
  // The ring's store count at each replayed message, and its offset.
  std::deque<std::pair<quint64, qint32>> stored_;
};

}  // namespace replay
