/*
 * Turns the channel cells of one moment into report lines in two steps. CountCalls folds the cells
 * into a table, and CallStatsTexts formats that table without changing it. No state is kept
 * between calls, so each count starts from zero.
 */
#include "summary/CallStats.h"

#include <algorithm>
#include <limits>

#include "platform/VbText.h"

namespace {

constexpr Colour kActiveCall = Colour::fromRgb(0x00FF00);

// Skips the "-" and the one character after it, so "A- P 12" gives "P 12"; without a "-" only the
// first character is dropped.
QString keyOf(const QString &toolTip) {
  const qsizetype dash = toolTip.indexOf(QLatin1Char('-'));
  return dash < 0 ? toolTip.mid(1) : toolTip.mid(dash + 2);
}

}  // namespace

CallStatsTable CountCalls(const std::vector<CellLook> &cells) {
  CallStatsTable table;
  for (const CellLook &cell : cells) {
    if (cell.toolTip.isEmpty() || !(cell.back == kActiveCall)) continue;
    if (table.total < std::numeric_limits<qint16>::max()) ++table.total;
    const QString key = keyOf(cell.toolTip);
    auto it = std::find_if(table.entries.begin(), table.entries.end(),
                           [&key](const CallStatsTable::Entry &e) { return e.key == key; });
    if (it != table.entries.end()) {
      // Both counters stop at 32767 instead of wrapping to negative.
      if (it->count < std::numeric_limits<qint16>::max()) ++it->count;
    } else if (table.entries.size() < CallStatsTable::kMaxEntries) {
      table.entries.push_back({key, 1});
    }
  }
  return table;
}

QStringList CallStatsTexts(const CallStatsTable &table, const QDateTime &now) {
  QStringList texts;
  texts << QStringLiteral("Total calls in the Gateway = ") + vb::numberText(qint64{table.total}) +
               QStringLiteral("\r\n");
  for (auto it = table.entries.rbegin(); it != table.entries.rend(); ++it)
    texts << it->key + QStringLiteral(" = ") + vb::numberText(qint64{it->count});
  texts << QStringLiteral("Active call count on ") + now.toString(QStringLiteral("MM-dd-yyyy")) +
               QStringLiteral(" at ") + now.toString(QStringLiteral("HH:mm:ss")) +
               QStringLiteral(":");
  return texts;
}
