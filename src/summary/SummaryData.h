#pragma once
// The data of one activity summary window: five series of 48 half-hour rows
// and the counters that collect a live summary from the relay's "g" rows.
// Row r is the half hour that starts r x 30 minutes after midnight; a
// negative value means that the half hour has no data.

#include <QByteArrayView>
#include <array>

struct SummaryData {
  static constexpr int kSeries = 5;
  static constexpr int kRows = 48;
  using Series = std::array<float, kRows>;
  using RowValues = std::array<float, kSeries>;

  // Series s = 0..4: completion rate %, average duration s, answer delay ms,
  // chargeable minutes per hour, call attempts per hour.
  std::array<Series, kSeries> values{};
  // 1 + the rows received since the last row-0 message (0 before the first).
  qint16 RowCount = 0;
  // Signed row number of the previous "g" row.
  qint16 LastRow = 0;
  // The last row before the most recent change of sign of the row numbers:
  // the newest half hour.
  qint16 NowRow = 0;

  // One "g" payload: "row,v0,v1,v2,v3,v4". True when this row completes the
  // summary (the 48th row since the row-0 message): the window is then shown
  // and its graphs drawn.
  bool PrepData(QByteArrayView StrData);

  // Copies five values into row Index; false (nothing changed) for an Index
  // outside 0..47.
  bool SetValues(int Index, const RowValues &Values);
};
