#pragma once
// Desktop notifications at most one a second: an alarm offered within a
// second of the last notification is held back, and the next tick after
// the second has passed sends one summary ("12 more alarms") for all held
// back. Times are readings of the 32-bit tick count.

#include <QString>
#include <optional>

class NotificationPacer {
 public:
  static constexpr qint32 kGapMs = 1000;

  // The body to show now, or nothing when it is held back.
  std::optional<QString> offer(qint32 tick, const QString &body);
  // The summary of those held back, once the gap has passed.
  std::optional<QString> tick(qint32 tick);
  int heldBack() const { return held_; }
  // Those held back were dealt with (acknowledged): no summary tells of them.
  void forgetHeldBack() { held_ = 0; }

 private:
  bool sentOnce_ = false;
  qint32 lastSent_ = 0;
  int held_ = 0;
};
