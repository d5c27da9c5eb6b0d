/*
 * Lets one notification out per gap and counts the rest; offer() and tick() share that count and
 * the time of the last send.
 */
#include "alarm_handling/NotificationPacer.h"

#include "alarm_handling/AlarmHandlingTexts.h"
#include "alarm_handling/TickSpan.h"

namespace {
bool gapPassed(bool sentOnce, qint32 tick, qint32 lastSent) {
  if (!sentOnce) return true;
  const qint32 since = alarm_handling::ticksSince(tick, lastSent);
  // A negative span is one past half the counter's range, so the gap has long passed.
  return since < 0 || since >= NotificationPacer::kGapMs;
}
}  // namespace

std::optional<QString> NotificationPacer::offer(qint32 tick, const QString &body) {
  // While alarms are held, a new one joins them even after the gap, so the summary goes first.
  if (held_ > 0 || !gapPassed(sentOnce_, tick, lastSent_)) {
    ++held_;
    return std::nullopt;
  }
  sentOnce_ = true;
  lastSent_ = tick;
  return body;
}

std::optional<QString> NotificationPacer::tick(qint32 tick) {
  if (held_ == 0 || !gapPassed(sentOnce_, tick, lastSent_)) return std::nullopt;
  const QString summary = alarm_handling::moreAlarms(held_);
  held_ = 0;
  lastSent_ = tick;
  return summary;
}
