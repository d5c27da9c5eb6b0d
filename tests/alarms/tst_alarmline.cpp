// The lines of the alarm list: the time stamp on the 12-hour clock with 12
// for the first hour, "---" and the text; the start and clear lines; the
// e-mail error lines without a time part.

#include <QTest>

#include "alarms/AlarmLine.h"

using alarmline::MailStep;

// Compares the strings built by the alarmline functions with literal texts, at fixed QDateTime
// values, so the real time never enters. A function ending in _data fills the rows, and QTest runs
// the function of the same name once per row. The stateless AlarmLine is first pinned to literals
// and then serves as the reference for the AlarmLines object, which is called repeatedly.
class TestAlarmLine : public QObject {
  Q_OBJECT

 private slots:
  void alarmLine_data();
  void alarmLine();
  void linesOfOneSourceFollowTheClock_data();
  void linesOfOneSourceFollowTheClock();
  void startAndClearLines();
  void emailErrorLine_data();
  void emailErrorLine();
};

void TestAlarmLine::alarmLine_data() {
  QTest::addColumn<QDateTime>("now");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("line");
  // The seconds are dropped, not rounded: 14:05:59 stays in minute 05, and hour 14 becomes 02,
  // padded to two digits.
  QTest::newRow("14:05") << QDateTime(QDate(2001, 3, 3), QTime(14, 5, 59))
                         << "#4 Gateway not responding"
                         << "03/03/01 02:05 PM ---#4 Gateway not responding";
  QTest::newRow("00:07") << QDateTime(QDate(2001, 1, 1), QTime(0, 7))
                         << "#14 Gateway relay not responding"
                         << "01/01/01 12:07 AM ---#14 Gateway relay not responding";
  // Hour 12 must stay 12 and turn to PM; subtracting 12 from it would give 00.
  QTest::newRow("12:30 is PM") << QDateTime(QDate(2026, 12, 15), QTime(12, 30)) << "x"
                               << "12/15/26 12:30 PM ---x";
  QTest::newRow("empty text") << QDateTime(QDate(2001, 3, 3), QTime(9, 1)) << ""
                              << "03/03/01 09:01 AM ---";
}

void TestAlarmLine::alarmLine() {
  QFETCH(QDateTime, now);
  QFETCH(QString, text);
  QFETCH(QString, line);
  QCOMPARE(alarmline::AlarmLine(now, text), line);
}

// Each row is a sequence of times for one AlarmLines object, chosen so that a stamp carried over
// from the previous call would be wrong.
void TestAlarmLine::linesOfOneSourceFollowTheClock_data() {
  QTest::addColumn<QList<QDateTime>>("times");
  const QDate day(2026, 12, 15);
  QTest::newRow("same minute, then the next")
      << QList<QDateTime>{{day, QTime(9, 1, 0)}, {day, QTime(9, 1, 59)}, {day, QTime(9, 2, 0)}};
  QTest::newRow("noon and midnight") << QList<QDateTime>{{day, QTime(11, 59, 59)},
                                                         {day, QTime(12, 0)},
                                                         {day, QTime(23, 59, 30)},
                                                         {day.addDays(1), QTime(0, 0, 1)}};
  // Hour and minute are equal throughout this row, so only the date tells the lines apart.
  QTest::newRow("same minute of another day") << QList<QDateTime>{
      {day, QTime(14, 5)}, {day.addDays(1), QTime(14, 5)}, {day.addYears(-1), QTime(14, 5)}};
  QTest::newRow("clock set back") << QList<QDateTime>{{day, QTime(14, 6)}, {day, QTime(14, 5)}};
}

void TestAlarmLine::linesOfOneSourceFollowTheClock() {
  QFETCH(QList<QDateTime>, times);
  // One object serves the whole row; a fresh one per time could not show a stale stamp.
  alarmline::AlarmLines lines;
  for (const QDateTime &now : times)
    QCOMPARE(lines.line(now, QStringLiteral("#5 text")),
             alarmline::AlarmLine(now, QStringLiteral("#5 text")));
}

// Unlike the alarm lines, these have no leading zeros, a four-digit year and seconds: 3/3/2001
// 2:05:17 PM.
void TestAlarmLine::startAndClearLines() {
  const QDateTime t(QDate(2001, 3, 3), QTime(14, 5, 17));
  QCOMPARE(alarmline::StartLine(t), QStringLiteral("Alarm list started on 3/3/2001 2:05:17 PM"));
  QCOMPARE(alarmline::ClearLine(t), QStringLiteral("Alarm list cleared on 3/3/2001 2:05:17 PM"));
}

void TestAlarmLine::emailErrorLine_data() {
  QTest::addColumn<int>("step");
  QTest::addColumn<int>("number");
  QTest::addColumn<QString>("line");
  QTest::newRow("logon 32003") << int(MailStep::Logon) << 32003
                               << "03/03/01 E-mail Logon error  32003 occurred, refused";
  // The place before the number is a blank or the minus sign, so 7 follows two blanks and -1
  // follows one.
  QTest::newRow("send 7") << int(MailStep::Send) << 7
                          << "03/03/01 E-mail send error  7 occurred, refused";
  QTest::newRow("send negative") << int(MailStep::Send) << -1
                                 << "03/03/01 E-mail send error -1 occurred, refused";
}

void TestAlarmLine::emailErrorLine() {
  QFETCH(int, step);
  QFETCH(int, number);
  QFETCH(QString, line);
  QCOMPARE(
      alarmline::EmailErrorLine(QDateTime(QDate(2001, 3, 3), QTime(14, 5)),
                                static_cast<MailStep>(step), number, QStringLiteral("refused")),
      line);
}

QTEST_APPLESS_MAIN(TestAlarmLine)
#include "tst_alarmline.moc"
