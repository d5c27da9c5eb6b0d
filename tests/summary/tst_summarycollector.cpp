// The activity summaries of one relay without a window: a request captions
// and moves to the next slot before its rows come, the rows of a request
// gather in its slot (and in the new one once another request is made),
// rows that name no half hour are left out, graph files are read into the
// next slot or into one slot, and what cannot be read or written is told
// as a notice.

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "platform/Clock.h"
#include "summary/GraphFile.h"
#include "summary/SummaryCollector.h"

using namespace Qt::StringLiterals;

namespace {

// Forty-eight lines numbered 0..47 in order, except that the first line is
// numbered firstRow and the line firstRow, when there is one, 0. Line r holds
// call count r (the first line 99).
QByteArray fileWithRows(int firstRow) {
  QByteArray text;
  for (int r = 0; r < 48; ++r) {
    const int number = r == 0 ? firstRow : r == firstRow ? 0 : r;
    text += QByteArray::number(number) + " 1 2 3 4 " + QByteArray::number(r == 0 ? 99 : r) + "\r\n";
  }
  return text;
}

QByteArray liveRow(int row, int calls) {
  return QByteArray::number(row) + ",90,120,800,30," + QByteArray::number(calls);
}

struct Fixture {
  ManualClock clock{QDateTime(QDate(2027, 1, 3), QTime(9, 30))};
  QByteArrayList sent;
  SummaryCollector c{clock, [this](const QByteArray &command) { sent << command; }};
  QSignalSpy taken{&c, &SummaryCollector::slotTaken};
  QSignalSpy notices{&c, &SummaryCollector::notice};
};

}  // namespace

class TestSummaryCollector : public QObject {
  Q_OBJECT

 private slots:
  void request_data();
  void request();
  void rowsGatherInTheRequestsSlot();
  void newRequestWhileOneRuns();
  void rowsNamingNoHalfHourAreLeftOut_data();
  void rowsNamingNoHalfHourAreLeftOut();
  void peersSorted();
  void graphFileIntoTheNextSlot_data();
  void graphFileIntoTheNextSlot();
  void graphFilesOfOneSlot();
  void comparisonRowsRunOut();
  void failedSave();

 private:
  QTemporaryDir dir_;
};

void TestSummaryCollector::request_data() {
  QTest::addColumn<QString>("peer");
  QTest::addColumn<QByteArrayList>("sent");
  QTest::addColumn<int>("slot");
  QTest::addColumn<QString>("caption");
  QTest::newRow("cancelled") << QString() << QByteArrayList{} << 0 << u"Activity Summary"_s;
  QTest::newRow("peer") << u" 10.1.2.3 "_s << QByteArrayList{"g10.1.2.3"} << 1
                        << u"Activity Summary for Peer  10.1.2.3  on 01-03-2027"_s;
  QTest::newRow("DS0 group") << u"12"_s << QByteArrayList{"g12"} << 1
                             << u"Activity Summary for Peer 12 on 01-03-2027"_s;
}

void TestSummaryCollector::request() {
  QFETCH(QString, peer);
  QFETCH(QByteArrayList, sent);
  QFETCH(int, slot);
  QFETCH(QString, caption);
  Fixture f;
  // The slot is taken before it is captioned, so that a window made for it
  // then follows the caption.
  QString captionWhenTaken;
  connect(&f.c, &SummaryCollector::slotTaken, this,
          [&](int index) { captionWhenTaken = f.c.slot(index).caption(); });
  f.c.ActivitySummaryPeer = peer;
  QCOMPARE(f.c.request(), !sent.isEmpty());
  QCOMPARE(f.sent, sent);
  QCOMPARE(f.c.SummaryWinIdx, qint16(slot));
  QCOMPARE(f.taken.size(), sent.size());
  if (!sent.isEmpty()) QCOMPARE(captionWhenTaken, u"Activity Summary"_s);
  QCOMPARE(f.c.slot(slot).caption(), caption);
}

void TestSummaryCollector::rowsGatherInTheRequestsSlot() {
  Fixture f;
  f.c.ActivitySummaryPeer = u"p"_s;
  f.c.request();
  SummarySlot &s = f.c.slot(1);
  QSignalSpy complete(&s, &SummarySlot::complete);
  QSignalSpy others(&f.c.slot(0), &SummarySlot::complete);
  for (int r = 0; r <= 20; ++r) f.c.row(liveRow(r, 10));
  for (int r = 21; r < 47; ++r) f.c.row(liveRow(-r, -1));
  QCOMPARE(complete.size(), 0);
  f.c.row(liveRow(-47, -1));
  QCOMPARE(complete.size(), 1);
  QCOMPARE(s.data.NowRow, qint16(20));
  QCOMPARE(s.data.values[4][20], 10.f);
  QCOMPARE(s.data.values[4][47], -1.f);
  // A 49th row completes nothing again.
  f.c.row(liveRow(-1, -1));
  QCOMPARE(complete.size(), 1);
  QCOMPARE(others.size(), 0);
  QCOMPARE(f.c.slot(0).data.values[4][20], 0.f);
}

void TestSummaryCollector::newRequestWhileOneRuns() {
  Fixture f;
  f.c.ActivitySummaryPeer = u"a"_s;
  f.c.request();
  for (int r = 0; r < 20; ++r) f.c.row(liveRow(r, 1));
  f.c.ActivitySummaryPeer = u"b"_s;
  f.c.request();
  QCOMPARE(f.sent, (QByteArrayList{"ga", "gb"}));
  SummarySlot &a = f.c.slot(1);
  SummarySlot &b = f.c.slot(2);
  QSignalSpy aComplete(&a, &SummarySlot::complete);
  QSignalSpy bComplete(&b, &SummarySlot::complete);
  // A late row of the first request lands in the new slot; the new
  // request's row 0 starts its summary afresh.
  f.c.row(liveRow(20, 1));
  QCOMPARE(b.data.values[4][20], 1.f);
  for (int r = 0; r < 48; ++r) f.c.row(liveRow(r, 2));
  QCOMPARE(bComplete.size(), 1);
  QCOMPARE(b.data.values[4][20], 2.f);
  // The first slot keeps its twenty rows and never completes.
  QCOMPARE(aComplete.size(), 0);
  QCOMPARE(a.data.RowCount, qint16(21));  // 1 + the rows since row 0
  QCOMPARE(a.data.values[4][19], 1.f);
  QCOMPARE(a.data.values[4][20], 0.f);
  QCOMPARE(a.caption(), u"Activity Summary for Peer a on 01-03-2027"_s);
}

void TestSummaryCollector::rowsNamingNoHalfHourAreLeftOut_data() {
  QTest::addColumn<QByteArray>("bad");
  QTest::newRow("empty") << QByteArray();
  QTest::newRow("row 48") << liveRow(48, 7);
  QTest::newRow("row -48") << liveRow(-48, 7);
  QTest::newRow("beyond 16 bits") << liveRow(40000, 7);
}

void TestSummaryCollector::rowsNamingNoHalfHourAreLeftOut() {
  QFETCH(QByteArray, bad);
  Fixture f;
  SummarySlot &s = f.c.currentSlot();
  QSignalSpy complete(&s, &SummarySlot::complete);
  for (int r = 0; r < 47; ++r) f.c.row(liveRow(r, 3));
  f.c.row(bad);
  // Stored nowhere, and not counted: the 48th good row completes.
  QCOMPARE(complete.size(), 0);
  for (const auto &series : s.data.values)
    for (const float v : series) QVERIFY(v != 7.f);
  f.c.row(liveRow(47, 3));
  QCOMPARE(complete.size(), 1);
}

void TestSummaryCollector::peersSorted() {
  Fixture f;
  QSignalSpy changed(&f.c, &SummaryCollector::peersChanged);
  // Without regard to case, and in arrival order where only case differs.
  f.c.peerList("b,A,,c,a");
  const QStringList sorted{u""_s, u"A"_s, u"a"_s, u"b"_s, u"c"_s};
  QCOMPARE(f.c.peers(), sorted);
  QCOMPARE(changed.size(), 1);
  QCOMPARE(changed.at(0).at(0).toStringList(), sorted);
  // A new list replaces the old one whole.
  f.c.peerList("z");
  QCOMPARE(f.c.peers(), QStringList{u"z"_s});
}

void TestSummaryCollector::graphFileIntoTheNextSlot_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<bool>("read");
  QTest::newRow("rows by their numbers") << fileWithRows(5) << true;
  QTest::newRow("row 48") << fileWithRows(48) << false;
  QTest::newRow("row -1") << fileWithRows(-1) << false;
  QTest::newRow("47 groups") << fileWithRows(1).left(fileWithRows(1).lastIndexOf("47 ")) << false;
  QTest::newRow("no file") << QByteArray() << false;
}

void TestSummaryCollector::graphFileIntoTheNextSlot() {
  QFETCH(QByteArray, text);
  QFETCH(bool, read);
  Fixture f;
  const QString path = dir_.filePath(QString::fromLatin1(QTest::currentDataTag()) + u".gph"_s);
  QFile::remove(path);
  if (!text.isEmpty()) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  SummarySlot &next = f.c.slot(1);
  next.data.values[4][7] = -5;
  QCOMPARE(f.c.openInNextSlot(path), read);
  if (read) {
    QCOMPARE(f.c.SummaryWinIdx, qint16(1));
    QCOMPARE(f.taken.size(), 1);
    QCOMPARE(next.caption(), u"Activity Summary "_s + path);
    QCOMPARE(next.data.values[4][5], 99.f);
    QCOMPARE(next.data.values[4][0], 5.f);
    QCOMPARE(next.data.values[4][7], 7.f);
    QCOMPARE(f.notices.size(), 0);
  } else {
    QCOMPARE(f.c.SummaryWinIdx, qint16(0));
    QCOMPARE(f.taken.size(), 0);
    QCOMPARE(next.data.values[4][7], -5.f);
    QCOMPARE(next.caption(), u"Activity Summary"_s);
    QCOMPARE(f.notices.size(), 1);
    QCOMPARE(f.notices.at(0).at(0).value<SummaryCollector::Notice>(),
             SummaryCollector::Notice::CannotOpen);
    QCOMPARE(f.notices.at(0).at(1).toString(), u"Error opening file"_s);
  }
}

void TestSummaryCollector::graphFilesOfOneSlot() {
  SummarySlot s;
  QSignalSpy notices(&s, &SummarySlot::notice);
  const QString five = dir_.filePath(u"five-in-line-order.gph"_s);
  {
    QFile f(five);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(fileWithRows(5));
  }
  // Opened in this slot: line order, the row numbers ignored.
  QVERIFY(s.openFile(five));
  QCOMPARE(s.caption(), u"Activity Summary for "_s + five);
  QCOMPARE(s.data.values[4][0], 99.f);
  QCOMPARE(s.data.values[4][5], 5.f);

  // Saved and read back as a comparison: the same data, the caption kept.
  const QString saved = dir_.filePath(u"saved.gph"_s);
  QVERIFY(s.save(saved));
  s.data.values = {};
  QVERIFY(s.readComparison(saved));
  QCOMPARE(s.data.values[4][0], 99.f);
  QCOMPARE(s.data.values[0][3], 1.f);
  QCOMPARE(s.caption(), u"Activity Summary for "_s + five);

  // A file that cannot be read changes neither data nor caption.
  for (const bool compare : {false, true}) {
    const QString none = dir_.filePath(u"none.gph"_s);
    QVERIFY(!(compare ? s.readComparison(none) : s.openFile(none)));
    QCOMPARE(s.data.values[4][0], 99.f);
    QCOMPARE(s.caption(), u"Activity Summary for "_s + five);
  }
  QCOMPARE(notices.size(), 2);
  for (const auto &n : notices) {
    QCOMPARE(n.at(0).value<SummarySlot::Notice>(), SummarySlot::Notice::CannotOpen);
    QCOMPARE(n.at(1).toString(), u"Error opening File"_s);
  }
}

void TestSummaryCollector::comparisonRowsRunOut() {
  SummarySlot s;
  QSignalSpy notices(&s, &SummarySlot::notice);
  for (int c = 0; c < SummarySlot::kCompareRows; ++c) QCOMPARE(s.takeComparisonRow(), c);
  QCOMPARE(notices.size(), 0);
  QCOMPARE(s.takeComparisonRow(), std::nullopt);
  QCOMPARE(s.CompareCount, qint16(SummarySlot::kCompareRows));
  QCOMPARE(notices.size(), 1);
  QCOMPARE(notices.at(0).at(0).value<SummarySlot::Notice>(), SummarySlot::Notice::NoComparisonRow);
  QCOMPARE(notices.at(0).at(1).toString(), u"Error opening File"_s);
}

void TestSummaryCollector::failedSave() {
  SummarySlot s;
  QSignalSpy notices(&s, &SummarySlot::notice);
  // An existing file stays as it was when the save fails: here the folder
  // it should go into is a file.
  const QString blocker = dir_.filePath(u"blocker"_s);
  {
    QFile f(blocker);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("kept");
  }
  const QString path = blocker + u"/graph.gph"_s;
  QVERIFY(!s.save(path));
  QCOMPARE(notices.size(), 1);
  QCOMPARE(notices.at(0).at(0).value<SummarySlot::Notice>(), SummarySlot::Notice::CannotSave);
  QVERIFY(notices.at(0).at(1).toString().startsWith(u"The graph could not be saved to "_s + path +
                                                    u": "_s));
  QFile kept(blocker);
  QVERIFY(kept.open(QIODevice::ReadOnly));
  QCOMPARE(kept.readAll(), QByteArray("kept"));
}

QTEST_GUILESS_MAIN(TestSummaryCollector)
#include "tst_summarycollector.moc"
