#pragma once
// Tone on an ALSA PCM device: a generated sine wave, 16-bit mono. The device
// is opened non-blocking for every tone, so a busy or missing device cannot
// hang the caller; whatever fails, the call lasts the tone's duration.

#include <QByteArray>

#include "platform/Tone.h"

class AlsaTone final : public Tone {
 public:
  // device: an ALSA PCM name ("default", or "file:FILE=x.wav,FORMAT=wav").
  explicit AlsaTone(QByteArray device = "default");
  void play(qint32 frequencyHz, qint32 durationMs) override;

 private:
  // Plays into the device; false when the device could not be used.
  bool playOnDevice(qint32 frequencyHz, qint32 durationMs) const;

  QByteArray device_;
};
