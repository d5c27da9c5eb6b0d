#pragma once
// The live call statistics report of the Stats button: the channel cells
// that carry a call at this moment (state box exactly pure green and a tool
// tip), counted in total and per key, the tool tip's text after its "- "
// (direction letter, kind of id and the id), in order of first appearance.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/Colour.h"

// What the report reads of one channel cell's state box.
struct CellLook {
  Colour back;
  QString toolTip;
};

struct CallStatsTable {
  static constexpr int kMaxEntries = 21;
  struct Entry {
    QString key;
    qint16 count = 0;
  };

  qint16 total = 0;
  std::vector<Entry> entries;
};

// Counts the cells in the order given. A 22nd distinct key gets no entry of
// its own; its cells are still counted in the total.
CallStatsTable CountCalls(const std::vector<CellLook> &cells);

// The texts handed to DebugPrint, in order: the total (ending in CR LF), the
// entries from the last to the first, and the heading with the date and time.
// DebugPrint puts each text on top, so the window then reads heading,
// entries in order of first appearance, total.
QStringList CallStatsTexts(const CallStatsTable &table, const QDateTime &now);
