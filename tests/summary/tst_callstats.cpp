// The Stats button's report: which cells count as active calls, the keys
// taken from their tool tips in order of first appearance, the 21-entry
// table, and the texts handed to the debug window in their order.

#include <QTest>

#include "summary/CallStats.h"

namespace {

// Only the exact 0x00FF00 counts as an active call; 0x00CC00, just a darker green, must not.
constexpr Colour kGreen = Colour::fromRgb(0x00FF00);
constexpr Colour kDarkGreen = Colour::fromRgb(0x00CC00);
const QDateTime kNow(QDate(2026, 12, 15), QTime(14, 5, 9));

using Cells = std::vector<CellLook>;
using Counts = QList<QPair<QString, qint16>>;

// QCOMPARE can compare these pairs, and they stay in table order, so a wrong order of keys fails
// as well as a wrong count.
Counts countsOf(const CallStatsTable &t) {
  Counts c;
  for (const auto &e : t.entries) c.append({e.key, e.count});
  return c;
}

}  // namespace

// Lets a vector of cells be a test column. The macro has to stand at global scope and before the
// first addColumn or QFETCH that uses Cells.
Q_DECLARE_METATYPE(Cells)

class TestCallStats : public QObject {
  Q_OBJECT

 private slots:
  void counting_data();
  void counting();
  void tableHoldsTwentyOneKeys();
  void reportTexts();
};

void TestCallStats::counting_data() {
  QTest::addColumn<Cells>("cells");
  QTest::addColumn<qint16>("total");
  QTest::addColumn<Counts>("entries");

  const QString r7 = QStringLiteral(" 3 - R VoIP ID  7");
  QTest::newRow("no green cell") << Cells{{kDarkGreen, r7}, {colours::Red, r7}} << qint16(0)
                                 << Counts{};
  QTest::newRow("green cell with an empty tool tip is not counted")
      << Cells{{kGreen, QString()}} << qint16(0) << Counts{};
  // The key is the text after the first dash and the blank behind it, so channels 3 and 9 fall
  // together; the double blank before the 7 is part of the key.
  QTest::newRow("two cells, one key")
      << Cells{{kGreen, r7}, {kGreen, QStringLiteral(" 9 - R VoIP ID  7")}} << qint16(2)
      << Counts{{QStringLiteral("R VoIP ID  7"), 2}};
  QTest::newRow("order of first appearance, R and O apart")
      << Cells{{kGreen, QStringLiteral(" 101 - O Pots ID  4")},
               {kGreen, r7},
               {kGreen, QStringLiteral(" 102 - O Pots ID  4")},
               {kGreen, QStringLiteral(" 103 - R Pots ID  4")}}
      << qint16(4)
      << Counts{{QStringLiteral("O Pots ID  4"), 2},
                {QStringLiteral("R VoIP ID  7"), 1},
                {QStringLiteral("R Pots ID  4"), 1}};
  QTest::newRow("no dash: the tool tip from its second character")
      << Cells{{kGreen, QStringLiteral(" 417 Idle")}} << qint16(1)
      << Counts{{QStringLiteral("417 Idle"), 1}};
  // The id brings a second dash. Splitting at the last one would lose the name and the sign.
  QTest::newRow("negative id: the key starts after the first dash")
      << Cells{{kGreen, QStringLiteral(" 5 - R Ds0 group -3")}} << qint16(1)
      << Counts{{QStringLiteral("R Ds0 group -3"), 1}};
}

void TestCallStats::counting() {
  QFETCH(Cells, cells);
  QFETCH(qint16, total);
  QFETCH(Counts, entries);
  const CallStatsTable t = CountCalls(cells);
  QCOMPARE(t.total, total);
  QCOMPARE(countsOf(t), entries);
}

void TestCallStats::tableHoldsTwentyOneKeys() {
  Cells cells;
  for (int id = 1; id <= 23; ++id)
    cells.push_back({kGreen, QStringLiteral(" 1 - R VoIP ID ") + QString::number(id)});
  // The table is full by now: ids 22 and 23 get no entry but still count in the total, 23 + 1 =
  // 24. This repeat of id 1 finds its entry and raises it to 2.
  cells.push_back({kGreen, QStringLiteral(" 1 - R VoIP ID 1")});
  const CallStatsTable t = CountCalls(cells);
  QCOMPARE(t.total, qint16(24));
  QCOMPARE(int(t.entries.size()), 21);
  QCOMPARE(t.entries.front().count, qint16(2));
  QCOMPARE(t.entries.back().key, QStringLiteral("R VoIP ID 21"));
}

void TestCallStats::reportTexts() {
  CallStatsTable t;
  QCOMPARE(CallStatsTexts(t, kNow),
           (QStringList{QStringLiteral("Total calls in the Gateway =  0\r\n"),
                        QStringLiteral("Active call count on 12-15-2026 at 14:05:09:")}));
  // Three calls share one key and one has its own, so the counts are 3 and 1 and the total 4.
  t = CountCalls({{kGreen, QStringLiteral(" 1 - R VoIP ID  12")},
                  {kGreen, QStringLiteral(" 2 - R VoIP ID  12")},
                  {kGreen, QStringLiteral(" 3 - R VoIP ID  12")},
                  {kGreen, QStringLiteral(" 4 - O Pots ID  4")}});
  // Each text goes on top of the window, so the entries come last first.
  QCOMPARE(CallStatsTexts(t, kNow),
           (QStringList{QStringLiteral("Total calls in the Gateway =  4\r\n"),
                        QStringLiteral("O Pots ID  4 =  1"), QStringLiteral("R VoIP ID  12 =  3"),
                        QStringLiteral("Active call count on 12-15-2026 at 14:05:09:")}));
}

// Runs without an application object, which is enough here, as the tests handle only values and
// strings.
QTEST_APPLESS_MAIN(TestCallStats)
#include "tst_callstats.moc"
