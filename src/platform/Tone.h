#pragma once
// Something that sounds tones of a given frequency and duration. A device
// (AlsaTone) blocks its caller while a tone sounds and, without a working
// sound device, still lasts the duration. TonePlayer hands the tones to a
// thread of its own and returns at once; the program sounds every tone
// through one. Tests record the tones with RecordingTone.

#include <QtGlobal>
#include <span>

struct ToneSpec {
  qint32 Frec;      // Hz
  qint32 Duration;  // ms
  bool operator==(const ToneSpec &) const = default;
};

class Tone {
 public:
  virtual ~Tone() = default;
  virtual void play(qint32 frequencyHz, qint32 durationMs) = 0;
  // A melody: its tones one after the other, nothing sounding between them.
  virtual void playMelody(std::span<const ToneSpec> melody) {
    for (const ToneSpec &t : melody) play(t.Frec, t.Duration);
  }
};
