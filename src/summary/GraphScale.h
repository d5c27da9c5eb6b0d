#pragma once
// What one summary graph shows, apart from the drawing: its vertical scale
// from the series' maximum, the value labels of its grid, the points of its
// curve with the breaks, and the figure for the whole day with its caption.
//
// Inside a graph x runs from 0 (left) to 52 (right), row r at x = 4 + r;
// y runs from 0 (top) to S (bottom). The baseline (value 0) lies at
// B = S x 10/11 and a value v at y = B - v.

#include <QString>
#include <optional>
#include <vector>

#include "summary/SummaryData.h"

struct GraphScale {
  static constexpr double kWidth = 52;  // x of the right edge
  static constexpr double kMargin = 4;  // x of the value axis
  double M = 0;                         // the maximum, a whole number, at least 1
  int e = 0;                            // the power of ten above M
  // The bottom edge, a 32-bit float value. A maximum beyond the 32-bit whole
  // numbers gives a wide scale, kept in double precision with its baseline
  // and labels: a float no longer holds its round values (nor, near the
  // float range's end, S itself).
  double S = 0;
  bool wide = false;

  // The baseline: the highest value inside the graph, 1, 2, 3 or 5 times a
  // power of ten.
  double B() const;
  // The text of the value label j = 2..11 ("#.#" of (S / 11) x (j - 1)).
  QString ValueLabel(int j) const;
};

// Where a graph's value labels go: label j's figures (their ink, from the
// top of the digits to the baseline) centred on grid line j, kept inside the
// picture, and only every n-th label, from the top one down, where the grid
// lines are too close together for every label's figures and a gap. In pixels of a
// graph heightPx tall whose labels' figures are inkHeightPx high.
struct ValueLabelPlace {
  int j = 0;
  double inkTop = 0;
};
std::vector<ValueLabelPlace> ValueLabelPlaces(const GraphScale &scale, double heightPx,
                                              double inkHeightPx);

// The scale for a series; nothing when its maximum is not a finite number
// (the graph is not drawn then).
std::optional<GraphScale> ScaleFor(const SummaryData::Series &D);

// One point of a curve: x = 4 + i, at height y. A point drawn alone is a
// dot and starts a new piece of the curve; otherwise a line joins it to the
// previous point.
struct CurvePoint {
  int i = 0;
  double y = 0;
  bool alone = false;
  bool operator==(const CurvePoint &) const = default;
};

// The curve of a graph for i = 0..48 (r = i mod 48; i = 48 repeats row 0 at
// the right edge). With gaps, negative values are left out and break the
// curve; without (an overlaid comparison), they are drawn below the
// baseline. The curve always breaks between NowRow and the row after it.
std::vector<CurvePoint> CurvePoints(const SummaryData::Series &D, double B, int NowRow, bool gaps);

// The figure for the day: for series 0..2 the average of the values above 0
// (0 when there is none); for 3 and 4 the sum of v / 2 over all 48 rows.
float DayFigure(int k, const SummaryData::Series &D);
// "in 24 h: " + the figure ("##.#" or "##") + the unit.
QString OverallCaption(int k, float figure);
