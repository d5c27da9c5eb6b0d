#pragma once
// PlaySound and the tones that always sound. PlaySound is silent unless the
// Options menu's AllowSounds is checked; a tone blocks the caller for its
// duration.

#include <functional>
#include <span>

#include "alarms/ToneTable.h"

class Tone;

class Sound {
 public:
  // allowSounds reads the check mark of AllowSounds.
  Sound(Tone &tone, std::function<bool()> allowSounds);

  void PlaySound(qint32 Frec, qint32 Duration);
  // The tones one after the other, each through PlaySound.
  void PlaySounds(std::span<const ToneSpec> tones);
  // A tone that sounds whether or not sounds are allowed.
  void PlayAlways(ToneSpec tone);

  // The device the tones go to (tests put a recording one in).
  void setTone(Tone &tone) { tone_ = &tone; }

 private:
  Tone *tone_;
  std::function<bool()> allowSounds_;
};
