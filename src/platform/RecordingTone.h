#pragma once
// Test double of the Tone service: records every tone and returns at once.

#include <QList>

#include "platform/Tone.h"

class RecordingTone final : public Tone {
 public:
  struct Played {
    qint32 frequencyHz;
    qint32 durationMs;
    bool operator==(const Played &) const = default;
  };

  void play(qint32 frequencyHz, qint32 durationMs) override {
    played_.append({frequencyHz, durationMs});
  }
  const QList<Played> &played() const { return played_; }
  void clear() { played_.clear(); }

 private:
  QList<Played> played_;
};
