#pragma once
// Plays melodies on a thread of its own, on a device that blocks while it
// sounds, so that whoever asks for a tone never waits for it. Melodies sound
// one after the other in the order they were asked, each whole, with the
// frequencies and durations asked.
//
// A storm does not queue minutes of sound: at most kMaxCopies copies of one
// melody wait behind the one sounding, and a request for that melody while
// they wait is merged into them (it does not sound again); at most
// kMaxWaiting melodies wait in all, and one asked beyond that is dropped. A
// melody that has begun plays to its end, unless the player is destroyed:
// then the tone sounding finishes and nothing more plays.
//
// The thread starts with the first melody, so a monitor that never sounds
// has none.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Tone.h"

class TonePlayer final : public Tone {
 public:
  static constexpr int kMaxCopies = 3;
  static constexpr int kMaxWaiting = 8;

  struct Counts {
    qint64 played = 0;   // melodies sounded to their end
    qint64 merged = 0;   // requests merged into copies already waiting
    qint64 dropped = 0;  // requests beyond kMaxWaiting
    int waiting = 0;     // melodies waiting now
    bool sounding = false;
  };

  // device must outlive the player (or be replaced by setDevice first).
  explicit TonePlayer(Tone &device);
  ~TonePlayer() override;
  TonePlayer(const TonePlayer &) = delete;
  TonePlayer &operator=(const TonePlayer &) = delete;

  // One tone: a melody of its own. Returns at once.
  void play(qint32 frequencyHz, qint32 durationMs) override;
  // Returns at once.
  void playMelody(std::span<const ToneSpec> melody) override;

  // The device the melodies taken from now on sound on.
  void setDevice(Tone &device);

  Counts counts() const;
  // Waits at most timeout until nothing waits or sounds; true when so.
  bool waitIdle(std::chrono::milliseconds timeout) const;

 private:
  void enqueue(std::vector<ToneSpec> melody);
  void run();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  mutable std::condition_variable idle_;
  std::deque<std::vector<ToneSpec>> waiting_;
  Tone *device_;
  bool sounding_ = false;
  bool stopping_ = false;
  qint64 played_ = 0;
  qint64 merged_ = 0;
  qint64 dropped_ = 0;
  std::thread thread_;
};
