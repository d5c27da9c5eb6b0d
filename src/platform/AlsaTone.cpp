#include "platform/AlsaTone.h"

#include <QThread>
#include <chrono>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/AlsaLibrary.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr unsigned kRate = 48000;
constexpr int kChunkFrames = 1024;
constexpr double kAmplitude = 0.5 * 32767.0;
constexpr double kRampSeconds = 0.005;  // fade in and out, no clicks
// How much longer than the tone a stalled device may keep the caller.
constexpr auto kGrace = std::chrono::milliseconds(300);

struct PcmCloser {
  const AlsaLibrary *alsa;
  void operator()(snd_pcm_t *pcm) const { alsa->pcm_close(pcm); }
};

void sleepUntil(SteadyClock::time_point until) {
  for (auto now = SteadyClock::now(); now < until; now = SteadyClock::now()) {
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(until - now);
    QThread::usleep(static_cast<unsigned long>(left.count()) + 1);
  }
}

}  // namespace

AlsaTone::AlsaTone(QByteArray device) : device_(std::move(device)) {}

void AlsaTone::play(qint32 frequencyHz, qint32 durationMs) {
  if (durationMs <= 0) return;
  const auto end = SteadyClock::now() + std::chrono::milliseconds(durationMs);
  playOnDevice(frequencyHz, durationMs);
  // The call lasts the tone's duration whatever the device did.
  sleepUntil(end);
}

bool AlsaTone::playOnDevice(qint32 frequencyHz, qint32 durationMs) const {
  // The library is loaded by the first tone; without it every tone is
  // silence of its length, as on a missing device.
  const AlsaLibrary *alsa = AlsaLibrary::get();
  if (alsa == nullptr) return false;
  snd_pcm_t *raw = nullptr;
  if (alsa->pcm_open(&raw, device_.constData(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
    return false;
  const std::unique_ptr<snd_pcm_t, PcmCloser> pcm(raw, PcmCloser{alsa});
  if (alsa->pcm_set_params(raw, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kRate, 1,
                           50000) < 0)
    return false;

  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(durationMs) + kGrace;
  const auto total = static_cast<qint64>(kRate) * durationMs / 1000;
  // Frequencies the device cannot carry (zero, negative, above half the
  // rate) sound as silence of the same length.
  const bool audible = frequencyHz > 0 && frequencyHz < static_cast<qint32>(kRate / 2);
  const double step = 2.0 * std::numbers::pi * frequencyHz / kRate;
  const double ramp = kRampSeconds * kRate;
  std::vector<qint16> chunk(kChunkFrames);

  qint64 written = 0;
  while (written < total) {
    if (SteadyClock::now() > deadline) return false;
    const auto n = static_cast<int>(std::min<qint64>(kChunkFrames, total - written));
    for (int i = 0; i < n; ++i) {
      const auto k = static_cast<double>(written + i);
      const auto left = static_cast<double>(total) - k;
      double gain = 1.0;
      if (k < ramp) gain = k / ramp;
      if (left < ramp) gain = std::min(gain, left / ramp);
      chunk[i] = audible ? static_cast<qint16>(std::lround(kAmplitude * gain * std::sin(step * k)))
                         : qint16(0);
    }
    const snd_pcm_sframes_t r =
        alsa->pcm_writei(raw, chunk.data(), static_cast<snd_pcm_uframes_t>(n));
    if (r == -EAGAIN) {
      alsa->pcm_wait(raw, 20);
    } else if (r < 0) {
      if (alsa->pcm_recover(raw, static_cast<int>(r), 1) < 0) return false;
    } else {
      written += r;
    }
  }
  // Let the device play what it holds before it is closed.
  snd_pcm_sframes_t delay = 0;
  while (SteadyClock::now() < deadline && alsa->pcm_delay(raw, &delay) == 0 && delay > 0)
    QThread::msleep(5);
  return true;
}
