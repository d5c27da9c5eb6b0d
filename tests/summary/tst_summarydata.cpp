// Collecting a live summary: the row-0 start, the sign change that marks the
// newest half hour, the five values after chained commas (wrapping round
// when commas are missing), the 48th row that completes the summary, rows out
// of range, and the relay's peer list.

#include <QTest>

using namespace Qt::StringLiterals;

#include "summary/PeerList.h"
#include "summary/SummaryData.h"

namespace {

// Sends rows from..to with their signs; returns the rows that completed.
QList<int> feed(SummaryData &d, const QList<int> &rows) {
  QList<int> completed;
  for (const int r : rows) {
    const QByteArray payload = QByteArray::number(r) + ",1,2,3,4,5";
    if (d.PrepData(payload)) completed << r;
  }
  return completed;
}

QList<int> range(int from, int to, int sign = 1) {
  QList<int> rows;
  for (int r = from; r <= to; ++r) rows << sign * r;
  return rows;
}

}  // namespace

class TestSummaryData : public QObject {
  Q_OBJECT

 private slots:
  void nowRow_data();
  void nowRow();
  void completion();
  void values_data();
  void values();
  void peerList_data();
  void peerList();
};

void TestSummaryData::nowRow_data() {
  QTest::addColumn<QList<int>>("rows");
  QTest::addColumn<qint16>("nowRow");
  QTest::addColumn<qint16>("lastRow");
  QTest::newRow("all positive: 0 then +1 differ, NowRow 0") << range(0, 47) << qint16(0)
                                                           << qint16(47);
  QTest::newRow("0..20 positive, then -21..-47") << range(0, 20) + range(21, 47, -1) << qint16(20)
                                                  << qint16(-47);
  QTest::newRow("-33 after a positive row") << QList<int>{0, 1, 2, -33} << qint16(2)
                                            << qint16(-33);
  QTest::newRow("row out of range still moves LastRow and NowRow")
      << QList<int>{0, 5, -60} << qint16(5) << qint16(-60);
  QTest::newRow("a new row 0 starts over") << QList<int>{0, 1, -2, 0, 1} << qint16(0)
                                           << qint16(1);
}

void TestSummaryData::nowRow() {
  QFETCH(QList<int>, rows);
  QFETCH(qint16, nowRow);
  QFETCH(qint16, lastRow);
  SummaryData d;
  feed(d, rows);
  QCOMPARE(d.NowRow, nowRow);
  QCOMPARE(d.LastRow, lastRow);
}

void TestSummaryData::completion() {
  SummaryData d;
  // Before the first row 0 ever, the count starts at 0: the 49th row draws.
  QCOMPARE(feed(d, range(1, 47) + QList<int>{1}), QList<int>{});
  QCOMPARE(feed(d, {5}), QList<int>{5});

  // From row 0 on, the 48th row completes; a 49th is stored but does not
  // complete again.
  d.values[0][7] = 99;
  QCOMPARE(feed(d, {0}), QList<int>{});
  QCOMPARE(d.values[0][7], 0.f);  // row 0 clears the old data
  QCOMPARE(d.RowCount, qint16(2));
  QCOMPARE(feed(d, range(1, 47)), QList<int>{47});
  QVERIFY(!d.PrepData("7,9,9,9,9,9"));
  QCOMPARE(d.values[4][7], 9.f);

  // Rows out of range and empty payloads do not count.
  QCOMPARE(feed(d, {0}), QList<int>{});
  const qint16 count = d.RowCount;
  QVERIFY(!d.PrepData("48,1,1,1,1,1"));
  QVERIFY(!d.PrepData(""));
  QCOMPARE(d.RowCount, count);
}

void TestSummaryData::values_data() {
  QTest::addColumn<QByteArray>("payload");
  QTest::addColumn<int>("row");
  QTest::addColumn<QList<float>>("stored");
  QTest::newRow("well formed") << QByteArray("5,97.5,120,850,33.2,12") << 5
                               << QList<float>{97.5f, 120, 850, 33.2f, 12};
  QTest::newRow("negative row number") << QByteArray("-33,80,90,100,110,120") << 33
                                       << QList<float>{80, 90, 100, 110, 120};
  QTest::newRow("negative values kept") << QByteArray("3,-1,-1,-1,-1,-1") << 3
                                        << QList<float>{-1, -1, -1, -1, -1};
  QTest::newRow("three commas: the search wraps round to the row number")
      << QByteArray("6,10,20,30") << 6 << QList<float>{10, 20, 30, 6, 10};
  QTest::newRow("text gives 0") << QByteArray("4,x,2e1,, 7 ,.5") << 4
                                << QList<float>{0, 20, 0, 7, .5f};
}

void TestSummaryData::values() {
  QFETCH(QByteArray, payload);
  QFETCH(int, row);
  QFETCH(QList<float>, stored);
  SummaryData d;
  d.PrepData(payload);
  for (int s = 0; s < 5; ++s) QCOMPARE(d.values[size_t(s)][size_t(row)], stored[s]);
}

void TestSummaryData::peerList_data() {
  QTest::addColumn<QByteArray>("payload");
  QTest::addColumn<QStringList>("entries");
  QTest::newRow("three fields") << QByteArray("10.1.2.3,172.16.0.9,12")
                                << QStringList{u"10.1.2.3"_s, u"172.16.0.9"_s, u"12"_s};
  QTest::newRow("ends with a comma") << QByteArray("a,b,") << QStringList{u"a"_s, u"b"_s, u""_s};
  QTest::newRow("empty payload") << QByteArray() << QStringList{u""_s};
  QTest::newRow("empty fields inside") << QByteArray(",x,,") << QStringList{u""_s, u"x"_s, u""_s, u""_s};
}

void TestSummaryData::peerList() {
  QFETCH(QByteArray, payload);
  QFETCH(QStringList, entries);
  QCOMPARE(PeerListEntries(payload), entries);
}

QTEST_APPLESS_MAIN(TestSummaryData)
#include "tst_summarydata.moc"
