// Repeat until acknowledged, on a manual tick count: the melody comes again
// an interval after it last sounded while an alarm waits, never when none
// waits, and not while muted; a new alarm ends the mute.

#include <QTest>

#include "alarm_handling/RepeatReminder.h"

class TestRepeatReminder : public QObject {
  Q_OBJECT

 private slots:
  void due_data();
  void due();
};

// Steps, blank-separated, each at a tick in seconds:
//   sN  an alarm sounded at N      mN  muted at N
//   tN  a tick at N while an alarm waits, uN while none waits
// expected: the ticks (in seconds) at which the melody was due.
void TestRepeatReminder::due_data() {
  QTest::addColumn<QString>("steps");
  QTest::addColumn<QList<int>>("dueAt");
  QTest::newRow("nothing sounded yet") << "t60 t120" << QList<int>{};
  QTest::newRow("every interval after the alarm")
      << "s0 t59 t60 t61 t119 t120 t180" << QList<int>{60, 120, 180};
  QTest::newRow("interval from the late tick") << "s0 t75 t130 t135" << QList<int>{75, 135};
  QTest::newRow("a new alarm starts it again") << "s0 s50 t60 t110" << QList<int>{110};
  QTest::newRow("none waiting") << "s0 u60 u120 t125" << QList<int>{125};
  QTest::newRow("muted for 15 minutes") << "s0 m10 t60 t909 t910 t970" << QList<int>{910, 970};
  QTest::newRow("a new alarm breaks the mute") << "s0 m10 t60 s100 t160" << QList<int>{160};
  QTest::newRow("mute ends with nothing waiting") << "s0 m10 u950 t1000" << QList<int>{1000};
}

void TestRepeatReminder::due() {
  QFETCH(QString, steps);
  QFETCH(QList<int>, dueAt);
  RepeatReminder reminder;
  reminder.setIntervalMs(60000);
  QList<int> got;
  for (const QString &step : steps.split(QLatin1Char(' '))) {
    const int s = step.mid(1).toInt();
    // Near the tick's wrap, as a long-running workstation has it.
    const qint32 tick = static_cast<qint32>(0x7FFF0000u + static_cast<quint32>(s) * 1000u);
    switch (step.front().toLatin1()) {
      case 's':
        reminder.alarmSounded(tick);
        break;
      case 'm':
        reminder.mute(tick);
        break;
      case 't':
        if (reminder.due(tick, true)) got << s;
        break;
      case 'u':
        if (reminder.due(tick, false)) got << s;
        break;
    }
  }
  QCOMPARE(got, dueAt);
}

QTEST_APPLESS_MAIN(TestRepeatReminder)
#include "tst_repeatreminder.moc"
