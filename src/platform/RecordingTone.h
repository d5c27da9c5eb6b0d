#pragma once
// Test double of the Tone service: records every tone and returns at once.
// A TonePlayer may play into it from its own thread while a test reads it.

#include <QList>
#include <mutex>

#include "platform/Tone.h"

class RecordingTone final : public Tone {
 public:
  struct Played {
    qint32 frequencyHz;
    qint32 durationMs;
    bool operator==(const Played &) const = default;
  };

  void play(qint32 frequencyHz, qint32 durationMs) override {
    const std::lock_guard lock(mutex_);
    played_.append({frequencyHz, durationMs});
  }
  // A copy of its own (not one sharing the list the player appends to).
  QList<Played> played() const {
    const std::lock_guard lock(mutex_);
    return QList<Played>(played_.cbegin(), played_.cend());
  }
  void clear() {
    const std::lock_guard lock(mutex_);
    played_.clear();
  }

 private:
  mutable std::mutex mutex_;
  QList<Played> played_;
};
