/*
 * Averages samples into the current slot and, once the last slot is full, halves the resolution to
 * make room. The indicators share RegSlot, RegSamples and the stamps, so a report must deliver its
 * samples with the CRC one last.
 */
#include "gateway_view/TimeRegistry.h"

#include <limits>

#include "platform/VbText.h"

void TimeRegistry::UpdateTimeReg(qint16 value, qint16 Disp, const QDateTime &now) {
  if (Disp < 0 || Disp >= kIndicators || RegSlot < 0 || RegSlot >= kSlots) return;

  // 1. Running average of the samples of this slot, computed wide.
  const auto k = static_cast<size_t>(Disp * kSlots + RegSlot);
  // RegSamples is the number of earlier reports in this slot: an average of 100 over 3 samples and
  // a new 200 give (300 + 200) / 4 = 125.
  const double sum = double(RegValues[k]) * RegSamples + value;
  if (const auto average = vb::toInt16(sum / (double(RegSamples) + 1.0))) RegValues[k] = *average;

  // 2. The slot's stamp.
  RegStamps[static_cast<size_t>(RegSlot)] = now;

  // 3., 4. The CRC sample closes a report's samples.
  if (Disp != 2) return;
  if (RegSamples + 1 == RegSamplesPerSlot) {
    if (RegSlot == kSlots - 1) {
      Compact();
    } else {
      ++RegSlot;
    }
    RegSamples = 0;
  } else {
    ++RegSamples;
  }
}

void TimeRegistry::Compact() {
  for (int d = 0; d < kIndicators; ++d) {
    const auto base = static_cast<size_t>(d * kSlots);
    for (size_t i = 0; i < kSlots / 2; ++i) {
      // Merging in place works because slot i is written after its sources 2i and 2i + 1 were
      // read, and later pairs lie further up: slots 48 and 49 end in slot 24.
      const double pair = (double(RegValues[base + 2 * i]) + RegValues[base + 2 * i + 1]) / 2.0;
      if (const auto v = vb::toInt16(pair)) RegValues[base + i] = *v;
      if (d == 0) RegStamps[i] = RegStamps[2 * i + 1];
    }
    for (size_t i = kSlots / 2; i < kSlots; ++i) {
      RegValues[base + i] = 0;
      if (d == 0) RegStamps[i] = RegStamps[0];
    }
  }
  // A slot holds at most the largest 16-bit power of two samples; beyond
  // that the registry keeps compacting at that pace.
  if (RegSamplesPerSlot <= std::numeric_limits<qint16>::max() / 2)
    RegSamplesPerSlot = static_cast<qint16>(RegSamplesPerSlot * 2);
  RegSlot = kSlots / 2;
}

std::array<int, TimeRegistry::kLines> TimeRegistry::Elements() const {
  std::array<int, kLines> lines{};
  for (int i = 0; i < kSlots; ++i) {
    const int j = ((RegSlot - i + 49) % kSlots + kSlots) % kSlots;
    for (int d = 0; d < kIndicators; ++d)
      lines[static_cast<size_t>(i + d * kSlots)] = RegValues[static_cast<size_t>(j + d * kSlots)];
  }
  return lines;
}

std::optional<QString> TimeRegistry::StampText(double y, double boxHeight) const {
  if (!(boxHeight > 0)) return std::nullopt;
  const auto a = vb::toInt32(RegSlot - y * kSlots / boxHeight + 49);
  if (!a) return std::nullopt;
  // The remainder keeps the sign of a negative number, which the next check relies on. With
  // RegSlot 10, the top of the strip gives 59 and so slot 9.
  const int slot = *a % kSlots;
  if (slot < 0) return std::nullopt;
  const QDateTime &stamp = RegStamps[static_cast<size_t>(slot)];
  return stamp.isValid() ? vb::generalDate(stamp) : QString();
}
