#pragma once
// A speaker tone of a given frequency and duration. The call blocks the
// caller until the tone has sounded; without a working sound device it still
// lasts the duration. The program uses AlsaTone; tests use RecordingTone.

#include <QtGlobal>

class Tone {
 public:
  virtual ~Tone() = default;
  virtual void play(qint32 frequencyHz, qint32 durationMs) = 0;
};
