#pragma once
// The time registry of the link load indicators: 50 slots per indicator that
// summarise the lower bars' widths since start. Each "G" report adds one
// sample to the current slot of every indicator (a running average); when the
// CRC indicator's sample fills a slot the registry moves to the next one, and
// when the last slot is full it merges pairs of slots into the first half and
// doubles the samples a slot holds, so it always covers the whole time since
// start with 25 to 50 slots.

#include <QDateTime>
#include <QString>
#include <array>
#include <optional>

class TimeRegistry {
 public:
  static constexpr int kSlots = 50;
  static constexpr int kIndicators = 3;
  static constexpr int kLines = kSlots * kIndicators;

  // Slot i of indicator d at index d * 50 + i; index 150 stays 0.
  std::array<qint16, kLines + 1> RegValues{};
  // Time of the last sample put into slot i (shared by the indicators);
  // index 50 stays empty. An empty stamp was never written.
  std::array<QDateTime, kSlots + 1> RegStamps{};
  qint32 RegSlot = 0;
  qint16 RegSamples = 0;
  qint16 RegSamplesPerSlot = 1;

  // One sample (the lower bar's width) of indicator Disp (0..2). The CRC
  // indicator's sample, the last of a report, counts the sample and moves on
  // to the next slot when this one is full.
  void UpdateTimeReg(qint16 value, qint16 Disp, const QDateTime &now);

  // Lengths of the strip lines Element(b), b = 0..149, as a double-click shows
  // them: line i of indicator d shows slot (RegSlot - i + 49) mod 50, so the
  // lowest line (49) shows the slot being filled and line 0 the one before it.
  std::array<int, kLines> Elements() const;

  // Tool tip of a strip of height boxHeight with the pointer at height y (both
  // in the same unit): the stamp of the slot the line there shows, as a
  // general date. Nothing where no slot lies (a height below the strip); an
  // empty text for a slot that never had a sample.
  std::optional<QString> StampText(double y, double boxHeight) const;

 private:
  void Compact();
};
