/*
 * Passes tones on to a Tone, asking the allowSounds callback afresh at each gated call.
 */
#include "alarms/Sound.h"

#include "platform/Tone.h"

// An empty allowSounds counts as sounds not allowed.
Sound::Sound(Tone &tone, std::function<bool()> allowSounds)
    : tone_(&tone), allowSounds_(std::move(allowSounds)) {}

void Sound::PlaySound(qint32 Frec, qint32 Duration) {
  if (allowed()) tone_->play(Frec, Duration);
}

void Sound::PlaySounds(std::span<const ToneSpec> tones) {
  if (allowed()) tone_->playMelody(tones);
}

void Sound::PlayAlways(ToneSpec tone) { tone_->play(tone.Frec, tone.Duration); }
