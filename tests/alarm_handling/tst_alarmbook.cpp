// The book beside the alarm list: the count of unacknowledged alarms through
// appends, the trim, Delete of some rows, Clear, acknowledgements and
// repeats; which lines are alarms; and the collapse window inside, at and
// after its length.

#include <QTest>
#include <limits>

#include "alarm_handling/AlarmBook.h"

namespace {

// A fixed moment, so the acknowledgement times compared below do not depend on when the test runs.
const QDateTime kNoon(QDate(2026, 12, 15), QTime(12, 0));

// Leaves the tracked flag at its default, which the counts below rely on: an alarm made here waits
// until it is acknowledged, while step U has to clear the flag itself.
AlarmEntry alarmAt(qint32 tick,
                   const QString &text = QStringLiteral("#4 Gateway temperature high")) {
  AlarmEntry e;
  e.alarm = true;
  e.text = text;
  e.windowStartTick = tick;
  return e;
}

// Runs a script of blank-separated steps on a book:
//   A  append an alarm          L  append a line that is no alarm
//   M  append a maintenance alarm
//   S  append an alarm whose melody played
//   U  append an alarm listed while acknowledgements were not tracked
//   T  trim (remove row 0)      Dn / Dn-m  delete row n / rows n..m
//   C  clear                    Kn  acknowledge row n    KA  acknowledge all
//   Rn repeat on row n
void run(AlarmBook &book, const QString &script) {
  // Skipping empty parts lets the empty script of "nothing listed" run no step at all; otherwise
  // front() would be called on an empty string.
  for (const QString &step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const QChar op = step.front();
    const QString arg = step.mid(1);
    if (op == QLatin1Char('A')) {
      book.insert(book.size(), alarmAt(0));
    } else if (op == QLatin1Char('M')) {
      AlarmEntry e = alarmAt(0);
      e.maintenance = true;
      book.insert(book.size(), e);
    } else if (op == QLatin1Char('S')) {
      AlarmEntry e = alarmAt(0);
      e.sounded = true;
      book.insert(book.size(), e);
    } else if (op == QLatin1Char('U')) {
      AlarmEntry e = alarmAt(0);
      e.tracked = false;
      book.insert(book.size(), e);
    } else if (op == QLatin1Char('L')) {
      book.insert(book.size(), AlarmEntry{});
    } else if (op == QLatin1Char('T')) {
      book.remove(0, 1);
    } else if (op == QLatin1Char('D')) {
      const QStringList ends = arg.split(QLatin1Char('-'));
      const int first = ends.front().toInt();
      // Both ends are included: D1-3 removes 3 - 1 + 1 = 3 rows from row 1. Without a dash front
      // and back are the same part, so D5 asks for one row. The range is passed on unchecked,
      // which leaves the cutting of D1-9 to the book.
      book.remove(first, ends.back().toInt() - first + 1);
    } else if (op == QLatin1Char('C')) {
      book.clear();
    } else if (op == QLatin1Char('K')) {
      if (arg == QLatin1String("A"))
        book.acknowledgeAll(kNoon, QStringLiteral("DESK-7"));
      else
        book.acknowledge(arg.toInt(), kNoon, QStringLiteral("DESK-7"));
    } else if (op == QLatin1Char('R')) {
      book.repeat(arg.toInt(), kNoon);
    }
  }
}

// Counts the waiting alarms afresh from the rows, as a second opinion on the number the book
// reports. A line must pass all four conditions, so plain, untracked, acknowledged and maintenance
// lines drop out.
int countWaiting(const AlarmBook &book) {
  int n = 0;
  for (int row = 0; row < book.size(); ++row)
    if (const AlarmEntry &e = book.at(row);
        e.alarm && e.tracked && !e.acknowledged && !e.maintenance)
      ++n;
  return n;
}

}  // namespace

// Qt Test runs a slot once for each row that its _data partner adds. A test that needs a book
// makes its own, so nothing carries over from one row to the next.
class TestAlarmBook : public QObject {
  Q_OBJECT

 private slots:
  void counts_data();
  void counts();
  void acknowledgementRecordsWhoAndWhen();
  void alarmLines_data();
  void alarmLines();
  void audible_data();
  void audible();
  void collapseWindow_data();
  void collapseWindow();
  void collapseKeepsMaintenanceApart_data();
  void collapseKeepsMaintenanceApart();
  void heldBackPerText();
};

// Row numbers in a script refer to the book as it stands at that step, so a T or D shifts the
// numbers used by later steps.
void TestAlarmBook::counts_data() {
  QTest::addColumn<QString>("script");
  QTest::addColumn<int>("lines");
  QTest::addColumn<int>("unacknowledged");
  QTest::newRow("start line and alarms") << "L A A A" << 4 << 3;
  QTest::newRow("acknowledged one") << "L A A A K2" << 4 << 2;
  QTest::newRow("acknowledging twice counts once") << "L A A K1 K1" << 3 << 1;
  QTest::newRow("acknowledging a plain line") << "L A K0" << 2 << 1;
  QTest::newRow("acknowledge all") << "L A A A KA A" << 5 << 1;
  QTest::newRow("trim takes a waiting alarm") << "A A A T" << 2 << 2;
  QTest::newRow("trim takes an acknowledged alarm") << "A A A K0 T" << 2 << 2;
  QTest::newRow("trim takes the start line") << "L A A T" << 2 << 2;
  // Rows 1 to 3 go, two waiting alarms and the acknowledged row 2 between them. The start line and
  // the last alarm stay, so the count must fall from 3 to 1, not to 0.
  QTest::newRow("deleted lines leave the count") << "L A A A A K2 D1-3" << 2 << 1;
  QTest::newRow("delete past the end is cut") << "A A A D1-9" << 1 << 1;
  QTest::newRow("delete out of range") << "A A D5" << 2 << 2;
  QTest::newRow("clear") << "L A A K1 C" << 0 << 0;
  QTest::newRow("clear line after clear") << "A A C L A" << 2 << 1;
  QTest::newRow("repeat keeps an acknowledged alarm so") << "A A K0 R0" << 2 << 1;
  QTest::newRow("repeat of a waiting alarm") << "A R0 R0" << 1 << 1;
  // After D0 the two alarms left are rows 0 and 1, so K0 and K1 reach both. An acknowledgement
  // that stayed with its old row number would miss one.
  QTest::newRow("rows move up after a delete") << "A A A D0 K0 K1" << 2 << 0;
  QTest::newRow("maintenance alarms wait for nobody") << "A M M A K1 KA" << 4 << 0;
  // The trim takes the first M and D1 the last one. Neither was counted, so the alarm between them
  // must still count as 1.
  QTest::newRow("maintenance alarms trimmed and deleted") << "M A M T D1" << 1 << 1;
  QTest::newRow("lines listed before tracking wait for nobody") << "U U A U" << 4 << 1;
  // K0 meets an untracked line and KA acknowledges the only tracked alarm. D0 then removes an
  // untracked line, which must not push the count below 0.
  QTest::newRow("acknowledging them changes nothing") << "U A K0 KA U D0" << 2 << 0;
}

void TestAlarmBook::counts() {
  QFETCH(QString, script);
  QFETCH(int, lines);
  QFETCH(int, unacknowledged);
  AlarmBook book;
  run(book, script);
  QCOMPARE(book.size(), lines);
  QCOMPARE(book.unacknowledged(), unacknowledged);
  // Checks the expected number against the rows too, so a wrong figure in the table cannot agree
  // with a wrong count in the book.
  QCOMPARE(countWaiting(book), unacknowledged);
}

void TestAlarmBook::acknowledgementRecordsWhoAndWhen() {
  AlarmBook book;
  run(book, QStringLiteral("A A R1"));
  // The count includes the first arrival, so one repeat makes it 2.
  QCOMPARE(book.at(1).count, 2);
  QVERIFY(book.at(1).acknowledgedBy.isEmpty());
  QVERIFY(book.acknowledge(1, kNoon.addSecs(5), QStringLiteral("DESK-9")));
  QCOMPARE(book.at(1).acknowledgedAt, kNoon.addSecs(5));
  QCOMPARE(book.at(1).acknowledgedBy, QStringLiteral("DESK-9"));
  // The first acknowledgement stands: a second one returns false and leaves the recorded name
  // alone.
  QVERIFY(!book.acknowledge(1, kNoon, QStringLiteral("DESK-7")));
  QCOMPARE(book.at(1).acknowledgedBy, QStringLiteral("DESK-9"));
}

void TestAlarmBook::alarmLines_data() {
  QTest::addColumn<QString>("line");
  QTest::addColumn<bool>("alarm");
  QTest::newRow("alarm") << "01/01/01 12:07 AM ---#14 Gateway relay not responding" << true;
  QTest::newRow("empty payload") << "12/15/26 10:42 PM ---" << true;
  QTest::newRow("start line") << "Alarm list started on 12/15/2026 10:42:07 AM" << false;
  QTest::newRow("clear line") << "Alarm list cleared on 12/15/2026 10:42:07 AM" << false;
  QTest::newRow("e-mail error") << "12/15/26 E-mail send error  7 occurred, refused" << false;
  // A stamp and dashes are not enough; they have to open the line.
  QTest::newRow("stamp later in the line") << "x 12/15/26 10:42 PM ---" << false;
}

void TestAlarmBook::alarmLines() {
  QFETCH(QString, line);
  QFETCH(bool, alarm);
  QCOMPARE(AlarmBook::isAlarmLine(line), alarm);
}

// Whether an unacknowledged alarm whose melody played waits: what the
// repeated melody asks.
void TestAlarmBook::audible_data() {
  QTest::addColumn<QString>("script");
  QTest::addColumn<bool>("audible");
  QTest::newRow("nothing listed") << "" << false;
  QTest::newRow("a sounded alarm waits") << "S" << true;
  QTest::newRow("acknowledged") << "S K0" << false;
  // The alarm added last does wait, but its melody never played, so there is nothing to repeat.
  QTest::newRow("a line that never sounded after it") << "S K0 A" << false;
  QTest::newRow("a sounded one behind a silent one") << "S A K1" << true;
  QTest::newRow("the sounded one acknowledged, the silent one waits") << "A S K1" << false;
  QTest::newRow("maintenance") << "M" << false;
}

void TestAlarmBook::audible() {
  QFETCH(QString, script);
  QFETCH(bool, audible);
  AlarmBook book;
  run(book, script);
  QCOMPARE(book.audibleUnacknowledged(), audible);
}

void TestAlarmBook::collapseWindow_data() {
  QTest::addColumn<qint32>("start");
  QTest::addColumn<qint32>("now");
  QTest::addColumn<bool>("open");
  QTest::newRow("same moment") << 1000 << 1000 << true;
  // 60999 - 1000 = 59999 ms, the last millisecond inside a window of 60000; the next row, at
  // exactly 60000, is already closed.
  QTest::newRow("inside") << 1000 << 60999 << true;
  QTest::newRow("at the length") << 1000 << 61000 << false;
  QTest::newRow("after") << 1000 << 90000 << false;
  // The tick runs over from the largest qint32 to the smallest, and the true distance is 500 + 1 +
  // 500 = 1001 ms. A plain signed subtraction would overflow here.
  QTest::newRow("across the tick's wrap") << std::numeric_limits<qint32>::max() - 500
                                          << std::numeric_limits<qint32>::min() + 500 << true;
  // A negative distance, here -1000 ms, counts as closed although it is less than the length.
  QTest::newRow("clock behind the line") << 5000 << 4000 << false;
}

void TestAlarmBook::collapseWindow() {
  QFETCH(qint32, start);
  QFETCH(qint32, now);
  QFETCH(bool, open);
  const QString text = QStringLiteral("Fan tray 2 speed low");
  AlarmBook book;
  book.insert(0, alarmAt(start, text));
  book.insert(1, AlarmEntry{});  // an e-mail error line between
  book.insert(2, alarmAt(start, QStringLiteral("#4 Other")));
  // The search has to pass the plain line and the alarm with another text to reach row 0.
  QCOMPARE(book.openWindow(text, false, now, 60000), open ? std::optional<int>(0) : std::nullopt);
  // Only the whole text matches; the beginning of a listed text opens no window.
  QCOMPARE(book.openWindow(QStringLiteral("Fan tray 2"), false, now, 60000), std::nullopt);
}

// Lines of one text listed inside the window ("L" live, "M" maintenance),
// then the same text arriving, under maintenance or not: the row it joins.
void TestAlarmBook::collapseKeepsMaintenanceApart_data() {
  QTest::addColumn<QString>("listed");
  QTest::addColumn<bool>("maintenance");
  // The row number expected from openWindow, with -1 standing for no row.
  QTest::addColumn<int>("joins");
  QTest::newRow("live after live") << "L" << false << 0;
  QTest::newRow("maintenance after maintenance") << "M" << true << 0;
  QTest::newRow("back in service") << "M" << false << -1;
  QTest::newRow("busied out") << "L" << true << -1;
  // Row 0 is live and still inside the window, but the newer maintenance line of the same text
  // ends the search, so the arriving alarm gets a line of its own.
  QTest::newRow("the newest line decides") << "L M" << false << -1;
  QTest::newRow("busied out and back") << "L M L" << false << 2;
}

void TestAlarmBook::collapseKeepsMaintenanceApart() {
  QFETCH(QString, listed);
  QFETCH(bool, maintenance);
  QFETCH(int, joins);
  const QString text = QStringLiteral("#31 Channel 102 frame slip");
  AlarmBook book;
  for (const QString &kind : listed.split(QLatin1Char(' '))) {
    AlarmEntry e = alarmAt(1000, text);
    e.maintenance = kind == QLatin1String("M");
    book.insert(book.size(), e);
  }
  // Only 1000 of the 60000 ms have passed, so the maintenance flags decide the outcome, not the
  // age of the lines.
  QCOMPARE(book.openWindow(text, maintenance, 2000, 60000),
           joins < 0 ? std::nullopt : std::optional<int>(joins));
}

void TestAlarmBook::heldBackPerText() {
  AlarmBook book;
  book.holdBack(QStringLiteral("a"));
  book.holdBack(QStringLiteral("a"));
  book.holdBack(QStringLiteral("b"));
  QCOMPARE(book.takeHeldBack(QStringLiteral("a")), 2);
  // Taking the number also resets it, so the same repeats are not reported twice; the count for
  // "b" is untouched.
  QCOMPARE(book.takeHeldBack(QStringLiteral("a")), 0);
  QCOMPARE(book.takeHeldBack(QStringLiteral("b")), 1);
}

// Runs without an application object, as these tests need neither widgets nor an event loop.
QTEST_APPLESS_MAIN(TestAlarmBook)
#include "tst_alarmbook.moc"
