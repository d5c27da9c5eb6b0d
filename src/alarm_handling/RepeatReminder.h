#pragma once
// Repeat until acknowledged: while an alarm that sounded waits for
// acknowledgement, its melody comes again every interval after the last
// time it sounded. A mute holds it for a while; the next new alarm that
// sounds ends the mute. Times are readings of the 32-bit tick count.

#include <QtGlobal>

class RepeatReminder {
 public:
  static constexpr qint32 kMuteMs = 15 * 60 * 1000;

  void setIntervalMs(qint32 ms) { intervalMs_ = ms; }

  // The melody of a new alarm sounded: the interval starts again, and a
  // mute ends.
  void alarmSounded(qint32 tick);
  // "Mute for 15 minutes".
  void mute(qint32 tick);
  bool muted(qint32 tick) const;

  // One tick of the reminder's timer: true when the melody is due now
  // (waiting tells whether an alarm that sounded is still unacknowledged).
  bool due(qint32 tick, bool waiting);

 private:
  qint32 intervalMs_ = 60000;
  qint32 lastSound_ = 0;
  bool sounded_ = false;
  bool muted_ = false;
  qint32 muteStart_ = 0;
};
