/*
 * Decides on each timer tick whether the melody sounds again, from the last sound, the interval
 * and a mute that ends by time or by a new alarm.
 */
#include "alarm_handling/RepeatReminder.h"

#include "alarm_handling/TickSpan.h"

using alarm_handling::ticksSince;

void RepeatReminder::alarmSounded(qint32 tick) {
  lastSound_ = tick;
  sounded_ = true;
  muted_ = false;
}

void RepeatReminder::mute(qint32 tick) {
  muted_ = true;
  muteStart_ = tick;
}

bool RepeatReminder::muted(qint32 tick) const {
  if (!muted_) return false;
  const qint32 since = ticksSince(tick, muteStart_);
  // A negative span, past half the counter's range, ends the mute.
  return since >= 0 && since < kMuteMs;
}

bool RepeatReminder::due(qint32 tick, bool waiting) {
  if (!waiting || !sounded_) return false;
  // Must come before the flag test below, which takes a flag still set to mean an expired mute.
  if (muted(tick)) return false;
  if (muted_) {
    // The mute ran out: the melody comes now, then at the interval.
    muted_ = false;
    lastSound_ = tick;
    return true;
  }
  const qint32 since = ticksSince(tick, lastSound_);
  if (since >= 0 && since < intervalMs_) return false;
  lastSound_ = tick;
  return true;
}
