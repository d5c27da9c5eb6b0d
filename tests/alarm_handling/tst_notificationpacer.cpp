// Notification pacing: at most one a second; those offered within the
// second are held back and summarised once at the next tick after it.

#include <QTest>

#include "alarm_handling/NotificationPacer.h"

using namespace Qt::StringLiterals;

class TestNotificationPacer : public QObject {
  Q_OBJECT

 private slots:
  void pacing_data();
  void pacing();
};

// Steps, blank-separated, at a tick in milliseconds: oN offers "alarm N"
// (its body), tN is a tick of the timer. shown: what went out, "@ms text".
void TestNotificationPacer::pacing_data() {
  QTest::addColumn<QString>("steps");
  QTest::addColumn<QStringList>("shown");
  QTest::newRow("first at once") << "o0" << QStringList{u"@0 alarm 0"_s};
  QTest::newRow("one a second") << "o0 o1000 o2500"
                                << QStringList{u"@0 alarm 0"_s, u"@1000 alarm 1000"_s,
                                               u"@2500 alarm 2500"_s};
  QTest::newRow("held back and summarised")
      << "o0 o10 o20 o30 t500 t1000 t2000"
      << QStringList{u"@0 alarm 0"_s, u"@1000 3 more alarms"_s};
  QTest::newRow("one held back") << "o0 o999 t1000"
                                 << QStringList{u"@0 alarm 0"_s, u"@1000 1 more alarm"_s};
  QTest::newRow("an offer while some are held joins them")
      << "o0 o10 o1500 t1600" << QStringList{u"@0 alarm 0"_s, u"@1600 2 more alarms"_s};
  QTest::newRow("after a summary the gap counts again")
      << "o0 o10 t1000 o1500 t1999 t2000 o3100"
      << QStringList{u"@0 alarm 0"_s, u"@1000 1 more alarm"_s, u"@2000 1 more alarm"_s,
                     u"@3100 alarm 3100"_s};
  QTest::newRow("ticks without offers") << "t0 t1000 o1001" << QStringList{u"@1001 alarm 1001"_s};
}

void TestNotificationPacer::pacing() {
  QFETCH(QString, steps);
  QFETCH(QStringList, shown);
  NotificationPacer pacer;
  QStringList got;
  for (const QString &step : steps.split(QLatin1Char(' '))) {
    const qint32 ms = step.mid(1).toInt();
    const auto out = step.front() == QLatin1Char('o')
                         ? pacer.offer(ms, QStringLiteral("alarm %1").arg(ms))
                         : pacer.tick(ms);
    if (out) got << QStringLiteral("@%1 %2").arg(ms).arg(*out);
  }
  QCOMPARE(got, shown);
  QCOMPARE(pacer.heldBack(), 0);
}

QTEST_APPLESS_MAIN(TestNotificationPacer)
#include "tst_notificationpacer.moc"
