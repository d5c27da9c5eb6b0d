#pragma once
// PlaySound and the tones that always sound. PlaySound is silent unless the
// Options menu's AllowSounds is checked. The tones go to a Tone: in the
// running monitor the TonePlayer, so that the caller goes on at once while
// they sound on the player's thread; a melody asked as a whole stays whole
// there.

#include <functional>
#include <span>

#include "alarms/ToneTable.h"

class Tone;

class Sound {
 public:
  // allowSounds reads the check mark of AllowSounds.
  Sound(Tone &tone, std::function<bool()> allowSounds);

  void PlaySound(qint32 Frec, qint32 Duration);
  // The tones one after the other, as one melody, when sounds are allowed.
  void PlaySounds(std::span<const ToneSpec> tones);
  // A tone that sounds whether or not sounds are allowed.
  void PlayAlways(ToneSpec tone);

  // Where the tones go (tests put a recording one in).
  void setTone(Tone &tone) { tone_ = &tone; }

 private:
  bool allowed() const { return allowSounds_ && allowSounds_(); }

  Tone *tone_;
  std::function<bool()> allowSounds_;
};
