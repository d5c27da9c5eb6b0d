/*
 * Hands melodies from calling threads to one worker through a queue, with a single mutex guarding
 * the queue, flags, counters and device pointer. enqueue filters and appends a melody, then wakes
 * run, which releases the mutex while a tone sounds so that callers are not held up by the device.
 */
#include "platform/TonePlayer.h"

#include <algorithm>
#include <system_error>

TonePlayer::TonePlayer(Tone &device) : device_(&device) {}

TonePlayer::~TonePlayer() {
  {
    const std::lock_guard lock(mutex_);
    // Set under the mutex, so run cannot miss it between testing its condition and going to sleep.
    stopping_ = true;
    waiting_.clear();
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void TonePlayer::play(qint32 frequencyHz, qint32 durationMs) {
  enqueue({ToneSpec{frequencyHz, durationMs}});
}

void TonePlayer::playMelody(std::span<const ToneSpec> melody) {
  enqueue(std::vector<ToneSpec>(melody.begin(), melody.end()));
}

void TonePlayer::setDevice(Tone &device) {
  const std::lock_guard lock(mutex_);
  // A melody already begun keeps the old device, which must live until that melody ends.
  device_ = &device;
}

void TonePlayer::enqueue(std::vector<ToneSpec> melody) {
  if (melody.empty()) return;
  {
    const std::lock_guard lock(mutex_);
    if (stopping_) return;
    // The sounding melody has left the queue: with one sounding and three equal ones waiting, a
    // fifth request is merged, even when the queue is full.
    if (std::count(waiting_.begin(), waiting_.end(), melody) >= kMaxCopies) {
      ++merged_;
      return;
    }
    if (waiting_.size() >= static_cast<std::size_t>(kMaxWaiting)) {
      ++dropped_;
      return;
    }
    if (!thread_.joinable()) {
      try {
        // Started before the melody is queued, so a failure leaves nothing waiting that would keep
        // waitIdle from succeeding.
        thread_ = std::thread(&TonePlayer::run, this);
      } catch (const std::system_error &) {
        // No thread to be had: silence rather than a caller kept waiting.
        ++dropped_;
        return;
      }
    }
    waiting_.push_back(std::move(melody));
  }
  wake_.notify_one();
}

TonePlayer::Counts TonePlayer::counts() const {
  const std::lock_guard lock(mutex_);
  return {played_, merged_, dropped_, static_cast<int>(waiting_.size()), sounding_};
}

bool TonePlayer::waitIdle(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return idle_.wait_for(lock, timeout, [this] { return waiting_.empty() && !sounding_; });
}

void TonePlayer::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
    if (stopping_) break;
    const std::vector<ToneSpec> melody = std::move(waiting_.front());
    waiting_.pop_front();
    Tone *device = device_;
    sounding_ = true;
    bool whole = true;
    for (const ToneSpec &t : melody) {
      // Tested with the mutex held before each tone; a melody cut short is not counted as played.
      if (stopping_) {
        whole = false;
        break;
      }
      lock.unlock();
      device->play(t.Frec, t.Duration);
      lock.lock();
    }
    sounding_ = false;
    if (whole) ++played_;
    if (waiting_.empty()) idle_.notify_all();
  }
  sounding_ = false;
  idle_.notify_all();
}
