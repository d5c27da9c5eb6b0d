// How long the alarm list may grow: one line trimmed per alarm at most, with
// the maximum read as the leading number of the text; and the oldest lines
// selected when the maximum is set below the count.

#include <QTest>

#include "alarms/AlarmListRules.h"

// The two rules read the same maximum differently: trimming takes whatever leading number it
// finds, while selecting insists that the whole text is a number.
class TestAlarmListRules : public QObject {
  Q_OBJECT

 private slots:
  void linesToTrim_data();
  void linesToTrim();
  void oldestLinesToSelect_data();
  void oldestLinesToSelect();
};

void TestAlarmListRules::linesToTrim_data() {
  QTest::addColumn<int>("count");
  QTest::addColumn<QString>("max");
  QTest::addColumn<int>("trim");
  QTest::newRow("200 of 200: grows to 201") << 200 << "200" << 0;
  QTest::newRow("201 of 200: stays at 201") << 201 << "200" << 1;
  // A list far too long is not cut back at once; with one line removed and one added per alarm it
  // keeps its length.
  QTest::newRow("5000 of 200: still one") << 5000 << "200" << 1;
  QTest::newRow("maximum 0") << 5 << "0" << 1;
  // Text without a number counts as 0, so any list that is not empty loses a line.
  QTest::newRow("not a number") << 5 << "many" << 1;
  QTest::newRow("empty") << 1 << "" << 1;
  QTest::newRow("empty list, maximum 0") << 0 << "0" << 0;
  // The inner blank is dropped, giving 250, and 250 lines are not above it. Read as 2, the result
  // would be 1.
  QTest::newRow("blanks removed: 2 50") << 250 << "2 50" << 0;
  QTest::newRow("leading number: 250 lines") << 251 << "250 lines" << 1;
  QTest::newRow("fraction") << 3 << "2.5" << 1;
}

void TestAlarmListRules::linesToTrim() {
  QFETCH(int, count);
  QFETCH(QString, max);
  QFETCH(int, trim);
  QCOMPARE(alarmlist::LinesToTrim(count, max), trim);
}

void TestAlarmListRules::oldestLinesToSelect_data() {
  QTest::addColumn<int>("count");
  QTest::addColumn<QString>("max");
  QTest::addColumn<int>("selected");
  // The result is count minus maximum, 10 - 3 = 7.
  QTest::newRow("3 of 10") << 10 << "3" << 7;
  QTest::newRow("10 of 10") << 10 << "10" << 0;
  QTest::newRow("200 of 10") << 10 << "200" << 0;
  QTest::newRow("blanks around") << 10 << " 3 " << 7;
  // 2.5 rounds to the even 2, so 10 - 2 = 8 lines; rounding up would give 7.
  QTest::newRow("rounded half to even") << 10 << "2.5" << 8;
  QTest::newRow("zero") << 10 << "0" << 10;
  // A negative maximum selects the 10 lines there are, not 10 + 5 = 15.
  QTest::newRow("negative") << 10 << "-5" << 10;
  QTest::newRow("letters") << 10 << "abc" << 0;
  QTest::newRow("empty") << 10 << "" << 0;
  // Where trimming would read 3, selecting refuses the text and picks nothing, so a typing mistake
  // marks no lines.
  QTest::newRow("leading number only") << 10 << "3 lines" << 0;
  QTest::newRow("inner blank") << 10 << "2 50" << 0;
  // Too large for a 32-bit integer: selects nothing.
  QTest::newRow("beyond 32 bits") << 10 << "1e12" << 0;
}

void TestAlarmListRules::oldestLinesToSelect() {
  QFETCH(int, count);
  QFETCH(QString, max);
  QFETCH(int, selected);
  QCOMPARE(alarmlist::OldestLinesToSelect(count, max), selected);
}

QTEST_APPLESS_MAIN(TestAlarmListRules)
#include "tst_alarmlistrules.moc"
