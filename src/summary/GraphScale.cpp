/*
 * Works out the numbers behind one summary graph without drawing anything. ScaleFor() comes first:
 * it derives S from the series' maximum, and B() gives the baseline that CurvePoints() measures
 * its heights from. ValueLabelPlaces() thins the labels to fit the height in pixels, and
 * ValueLabel() gives their texts. DayFigure() and OverallCaption() need no scale.
 */
#include "summary/GraphScale.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "platform/VbText.h"

double GraphScale::B() const {
  if (wide) return std::nearbyint(S * 10.0 / 11.0);
  return static_cast<float>(S * (1.0 - 1.0 / 11.0));
}

QString GraphScale::ValueLabel(int j) const {
  if (wide) return vb::formatOneDecimal(S / 11.0 * (j - 1));
  const float value = (static_cast<float>(S) / 11.0f) * static_cast<float>(j - 1);
  return vb::formatOneDecimal(value);
}

std::vector<ValueLabelPlace> ValueLabelPlaces(const GraphScale &scale, double heightPx,
                                              double inkHeightPx) {
  constexpr double kGapPx = 2;   // white between two labels
  constexpr double kEdgePx = 1;  // white between a label and the picture's edge
  if (scale.S <= 0 || heightPx <= 0) return {};
  // Kept at or above kEdgePx even in a very low picture, since std::clamp needs its lower bound
  // not to exceed the upper.
  const double lowest = std::max(kEdgePx, heightPx - kEdgePx - inkHeightPx);
  // Every label, else every second one, and so on, until they keep apart
  // (the top one, pushed inside the picture, comes nearer the next).
  std::vector<ValueLabelPlace> places;
  // With a height of 110 and ink 8 high, label 11 sits at 1 and label 10 at 6, nearer than the 11
  // required, so every second label is tried: 11, 9, 7, 5, 3. At a step of 10 only label 11 is
  // left, so the search ends with a valid set.
  for (int every = 1; every <= 10; ++every) {
    places.clear();
    bool apart = true;
    for (int j = 11; j >= 2; j -= every) {
      const double line = heightPx * (1 - j / 11.0);
      const double top = std::clamp(line - inkHeightPx / 2, kEdgePx, lowest);
      if (!places.empty() && top < places.back().inkTop + inkHeightPx + kGapPx) apart = false;
      places.push_back({j, top});
    }
    if (apart) break;
  }
  return places;
}

std::optional<GraphScale> ScaleFor(const SummaryData::Series &D) {
  // 1. Maximum: values of 0 or below never raise it. Rounded in double
  // precision, which holds every float whole.
  double M = 0;
  for (const float v : D) {
    if (v > M) M = std::nearbyint(static_cast<double>(v));  // halves to even
  }
  if (!std::isfinite(M)) return std::nullopt;
  // Keeps the logarithm below defined for a series with nothing above 0; S is then 2.2 and the
  // baseline 2.
  if (M == 0) M = 1;

  // 2. Vertical scale, in double precision.
  GraphScale scale;
  scale.M = M;
  scale.e = static_cast<int>(std::floor(std::log(M) / std::log(10.0))) + 1;
  double S = std::nearbyint(1.1 * std::pow(10.0, scale.e));
  // A maximum of 73 gives S = 110 and keeps it, with baseline 100. 40 takes 55 (baseline 50), 25
  // takes 33 (30) and 15 takes 22 (20).
  if (0.5 * S <= M) {
  } else if (0.3 * S <= M) {
    S = 0.5 * S;
  } else if (0.2 * S <= M) {
    S = 0.3 * S;
  } else {
    S = 0.2 * S;
  }
  scale.wide = M > std::numeric_limits<qint32>::max();
  scale.S = scale.wide ? S : static_cast<float>(S);
  return scale;
}

std::vector<CurvePoint> CurvePoints(const SummaryData::Series &D, double B, int NowRow, bool gaps) {
  std::vector<CurvePoint> points;
  bool previous = true;
  for (int i = 0; i <= SummaryData::kRows; ++i) {
    const double v = D[static_cast<size_t>(i % SummaryData::kRows)];
    if (gaps && v < 0) {
      previous = false;
      continue;
    }
    // After a gap the next point has no neighbour to be joined to, so it starts a new piece, as
    // does the row after NowRow.
    points.push_back({i, B - v, i == NowRow + 1 || !previous});
    previous = true;
  }
  return points;
}

float DayFigure(int k, const SummaryData::Series &D) {
  float figure = 0;
  float n = 0;
  for (const float v : D) {
    if (k >= 3) {
      figure += v / 2.0f;
    } else if (v > 0) {
      // Running average: 4 then 6 gives 4, then (4 x 1 + 6) / 2 = 5.
      figure = (figure * n + v) / (n + 1.0f);
      n += 1.0f;
    }
  }
  return figure;
}

QString OverallCaption(int k, float figure) {
  static const std::array<const char16_t *, 5> units = {u"%", u" s", u" ms", u" mins",
                                                        u" Attempts"};
  if (k < 0 || k >= 5) return {};
  const bool oneDecimal = k == 0 || k == 3;
  return QStringLiteral("in 24 h: ") +
         (oneDecimal ? vb::formatOneDecimal(figure) : vb::formatWhole(figure)) +
         QString::fromUtf16(units[static_cast<size_t>(k)]);
}
