#include "summary/SummaryData.h"

#include <cmath>
#include <limits>

#include "platform/VbText.h"
#include "relay/Fields.h"

namespace {

int sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

bool SummaryData::PrepData(QByteArrayView StrData) {
  if (StrData.isEmpty()) return false;

  // 1. The signed row number.
  const auto r = vb::toInt16(fields::numberAt(StrData, 1));
  if (!r) return false;

  // 2. Row 0 starts a summary.
  if (StrData.front() == '0') {
    LastRow = 0;
    NowRow = 0;
    RowCount = 1;
    values = {};
  }

  // 3., 4. A change of sign marks the newest half hour.
  if (sign(LastRow) != sign(*r)) NowRow = LastRow;
  LastRow = *r;
  const int row = std::abs(int{*r});
  if (row >= kRows) return false;

  // 5. Five values after chained commas; a missing comma wraps round to the
  // start of the payload.
  qsizetype p = 1;
  for (auto &series : values) {
    p = fields::commaAfter(StrData, p - 1) + 1;
    // A value beyond the 32-bit float range is not stored.
    const double v = fields::numberAt(StrData, p);
    if (std::isfinite(static_cast<float>(v))) series[static_cast<size_t>(row)] = static_cast<float>(v);
  }

  // 6., 7.
  const bool complete = RowCount == kRows;
  if (RowCount < std::numeric_limits<qint16>::max()) ++RowCount;
  return complete;
}

bool SummaryData::SetValues(int Index, const RowValues &Values) {
  if (Index < 0 || Index >= kRows) return false;
  for (size_t s = 0; s < kSeries; ++s) values[s][static_cast<size_t>(Index)] = Values[s];
  return true;
}
