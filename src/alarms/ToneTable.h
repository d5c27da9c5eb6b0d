#pragma once
// Every tone the monitor sounds. The first three occasions go through
// PlaySound and sound only while sounds are allowed; the others acknowledge
// an operator gesture or a recovery action and always sound.

#include <QtGlobal>
#include <array>
#include <optional>

#include "platform/Tone.h"  // ToneSpec

namespace tones {

// An alarm whose line the page filter does not mask.
inline constexpr std::array<ToneSpec, 6> kAlarmMelody{
    {{880, 100}, {660, 100}, {880, 100}, {660, 100}, {880, 100}, {660, 100}}};
// A broadcast message received.
inline constexpr std::array<ToneSpec, 3> kBroadcastChime{{{440, 50}, {622, 50}, {880, 50}}};
// Watchdog progress: a tick with the count n above 100, only with
// WD_PROGRESS: 9 x n Hz, at most 2500 Hz; 400 ms for odd n, 200 ms for even.
std::optional<ToneSpec> WatchdogProgress(qint32 n, bool wdProgress);

// Always sound.
inline constexpr ToneSpec kUdpProcessTerminated{620, 250};
inline constexpr ToneSpec kNoChannelMarked{100, 300};  // Busyout, Unbusy or Ping
inline constexpr ToneSpec kLabelDoubleClick{2000, 100};
inline constexpr ToneSpec kHiddenAccess{500, 200};
inline constexpr ToneSpec kHiddenItemTick{2000, 100};

}  // namespace tones
