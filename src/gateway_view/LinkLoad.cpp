#include "gateway_view/LinkLoad.h"

#include "platform/VbText.h"
#include "relay/Fields.h"

namespace {

// A bar's width for a figure, in twips. A count or rate below zero comes
// from a counter that started again (a gateway restart): its bar shows
// empty, and so does its registry sample.
std::optional<int> barWidth(double twips) {
  if (twips < 0) return 0;
  return vb::toInt16(twips);
}

}  // namespace

std::optional<QString> LinkLoad::linkLoadMessage(QByteArrayView payload, QString &InterfaceBW,
                                                 const QDateTime &now) {
  // Fields F1..F8 are found by chained comma searches.
  std::array<qsizetype, 8> comma{};  // comma[k] ends field k (1-based), comma[0] = 0
  for (size_t k = 1; k < comma.size(); ++k) comma[k] = fields::commaAfter(payload, comma[k - 1]);
  auto field = [&](size_t k) { return fields::numberAt(payload, comma[k - 1] + 1); };

  // 1. Uptime text.
  std::optional<QString> upTime;
  if (comma[1] > 0) upTime = fields::shown(payload.first(comma[1] - 1));

  // 2. Report interval; 0 or less keeps the previous one.
  if (const auto n = vb::toInt32(field(3)); n && *n > 0) LoadIntervalSecs = *n;

  // 3. Incoming and outgoing.
  if (const auto rate = vb::toInt32(field(5))) UpdateDisplay(field(4), *rate, 0, InterfaceBW, now);
  if (const auto rate = vb::toInt32(field(7))) UpdateDisplay(field(6), *rate, 1, InterfaceBW, now);

  // 4. CRC errors: the rate since the previous report (skipped while the
  // interval is unknown).
  const double count = field(8);
  if (const auto rate = vb::toInt32((count - PrevLoadCount) / LoadIntervalSecs))
    UpdateDisplay(count, *rate, 2, InterfaceBW, now);
  PrevLoadCount = count;
  return upTime;
}

void LinkLoad::UpdateDisplay(double NewBitCntValue, qint32 NewBitRateValue, qint16 Disp,
                             QString &InterfaceBW, const QDateTime &now) {
  if (Disp < 0 || Disp > 2) return;
  const auto d = static_cast<size_t>(Disp);
  const double B = kBackWidth;

  if (Disp < 2) {
    // 1., 2. Upper bar against what the interval can carry.
    const double cap = LoadIntervalSecs * vb::val(InterfaceBW) * 1000.0;
    if (cap > 0) {
      if (const auto w = barWidth(B * NewBitCntValue / cap)) Avg_Tot[d] = *w;
    } else {
      Avg_Tot[d] = 0;
    }
    // 3. A rate above the bandwidth grows the bandwidth.
    double limit = vb::val(InterfaceBW) * 1000.0;
    if (NewBitRateValue > limit) {
      InterfaceBW = vb::numberText(NewBitRateValue / 1000.0);
      limit = vb::val(InterfaceBW) * 1000.0;
    }
    // 4. Lower bar.
    if (const auto w = barWidth(B * NewBitRateValue / limit)) Avg_5min[d] = *w;
  } else {
    // 1. Upper bar. Its scale is raised to twice the count whenever a count
    // would draw the bar beyond its background, so the CRC counter's bar
    // shows between half and full width after each raise.
    if (NewBitCntValue > CrcCountMax) CrcCountMax = 2.0 * NewBitCntValue;
    if (CrcCountMax > 0) {
      if (const auto w = barWidth(B * NewBitCntValue / CrcCountMax)) Avg_Tot[d] = *w;
    } else {
      Avg_Tot[d] = 0;
    }
    // 2., 3. Lower bar against the largest rate seen.
    if (NewBitRateValue > CrcRateMax) CrcRateMax = NewBitRateValue;
    if (CrcRateMax > 0) {
      if (const auto w = barWidth(B * NewBitRateValue / CrcRateMax)) Avg_5min[d] = *w;
    } else {
      Avg_5min[d] = 0;
    }
  }

  if (const auto sample = vb::toInt16(Avg_5min[d])) registry.UpdateTimeReg(*sample, Disp, now);
}
