// The fleet's one notification pacer over the alarm lines of every
// gateway, with a manual clock and a recording sink: a script of steps (a
// line of a gateway, an acknowledgement, time passing, the operator looking)
// and the notifications it must give, in order.

#include <QTest>

#include "alarm_handling/AlarmHandlingChoices.h"
#include "fleet_app/FleetNotices.h"
#include "platform/Clock.h"
#include "preferences/Preferences.h"

namespace {

using Tells = GatewayAlarmLine::Tells;

// One step: 'A' alarm, 'O' outage, 'B' back, 'N' a line that tells nothing,
// 'K' acknowledgement of that line; 'T' ms pass (then a tick); 'L' / 'U'
// the operator looks / looks away.
struct Step {
  char what;
  int gateway = 0;
  quint64 id = 0;
  int ms = 0;
};

Step line(char what, int gateway, quint64 id) { return {what, gateway, id, 0}; }
Step pass(int ms) { return {'T', 0, 0, ms}; }
Step look(bool on) { return {on ? 'L' : 'U', 0, 0, 0}; }

}  // namespace

Q_DECLARE_METATYPE(QList<Step>)

class TestFleetNotices : public QObject {
  Q_OBJECT

 private slots:
  void script_data();
  void script();
  void switchedOffAndOn();
};

void TestFleetNotices::script_data() {
  QTest::addColumn<QList<Step>>("steps");
  // "show KEY URGENCY BODY" or "withdraw KEY".
  QTest::addColumn<QByteArrayList>("said");

  QTest::newRow("each led by its title")
      << QList<Step>{line('A', 0, 1), pass(1000), line('A', 1, 1)}
      << QByteArrayList{"show alarms 1 North: alarm 1", "show alarms 1 South: alarm 1"};
  QTest::newRow("one pacer for every gateway")
      << QList<Step>{line('A', 0, 1), line('A', 1, 1), line('A', 2, 1),
                     pass(400),       pass(700),       line('A', 1, 2)}
      << QByteArrayList{"show alarms 1 North: alarm 1", "show alarms 1 2 more alarms"};
  QTest::newRow("lines that tell nothing") << QList<Step>{line('N', 0, 1), line('A', 1, 2)}
                                           << QByteArrayList{"show alarms 1 South: alarm 2"};
  QTest::newRow("outage at once, its return replaces it")
      << QList<Step>{line('A', 0, 1), line('O', 1, 2), pass(100), line('B', 1, 3)}
      << QByteArrayList{"show alarms 1 North: alarm 1", "show outage 1 2 South: alarm 2",
                        "show outage 1 1 South: alarm 3"};
  QTest::newRow("the operator looking: no news, but the return")
      << QList<Step>{line('O', 1, 1), look(true),  line('A', 0, 2), line('O', 0, 3),
                     line('B', 1, 4), look(false), line('A', 0, 5)}
      << QByteArrayList{"show outage 1 2 South: alarm 1", "show outage 1 1 South: alarm 4",
                        "show alarms 1 North: alarm 5"};
  QTest::newRow("withdrawn once all told are acknowledged")
      << QList<Step>{line('A', 0, 1), line('A', 1, 1), line('K', 0, 1),
                     line('K', 0, 9), line('K', 1, 1), pass(1500)}
      << QByteArrayList{"show alarms 1 North: alarm 1", "withdraw alarms"};
  QTest::newRow("an outage withdrawn per gateway")
      << QList<Step>{line('O', 0, 1), line('O', 1, 1), line('K', 1, 1), line('K', 0, 1)}
      << QByteArrayList{"show outage 0 2 North: alarm 1", "show outage 1 2 South: alarm 1",
                        "withdraw outage 1", "withdraw outage 0"};
}

void TestFleetNotices::script() {
  QFETCH(QList<Step>, steps);
  QFETCH(QByteArrayList, said);
  Preferences preferences;
  preferences.setValue(AlarmHandlingChoices::kNotify, true);
  ManualClock clock;
  QByteArrayList got;
  FleetNotices::Sink sink;
  sink.show = [&got](const QString &key, const QString &, const QString &body,
                     alarm_handling::Urgency urgency) {
    got << QStringLiteral("show %1 %2 %3")
               .arg(key)
               .arg(static_cast<int>(urgency))
               .arg(body)
               .toUtf8();
  };
  sink.withdraw = [&got](const QString &key) { got << "withdraw " + key.toUtf8(); };
  FleetNotices notices(preferences, clock, sink);
  notices.titleOf = [](int gateway) {
    return QStringList{QStringLiteral("North"), QStringLiteral("South"), QStringLiteral("East")}
        .value(gateway);
  };
  bool looking = false;
  notices.looking = [&looking] { return looking; };
  for (const Step &s : steps) {
    GatewayAlarmLine l;
    l.gateway = s.gateway;
    l.lineId = s.id;
    l.text = QStringLiteral("alarm %1").arg(s.id);
    switch (s.what) {
      case 'T':
        clock.advance(s.ms);
        notices.tick();
        continue;
      case 'L':
      case 'U':
        looking = s.what == 'L';
        continue;
      case 'K':
        l.acknowledged = true;
        break;
      case 'A':
        l.tells = Tells::Alarm;
        break;
      case 'O':
        l.tells = Tells::Outage;
        break;
      case 'B':
        l.tells = Tells::OutageOver;
        break;
      default:
        break;
    }
    notices.take(l);
  }
  QCOMPARE(got, said);
}

void TestFleetNotices::switchedOffAndOn() {
  Preferences preferences;
  ManualClock clock;
  int shown = 0;
  FleetNotices::Sink sink;
  sink.show = [&shown](const QString &, const QString &, const QString &, alarm_handling::Urgency) {
    ++shown;
  };
  FleetNotices notices(preferences, clock, sink);
  GatewayAlarmLine l;
  l.tells = Tells::Alarm;
  // Off by default: nothing reaches the desktop.
  l.lineId = 1;
  notices.take(l);
  QCOMPARE(shown, 0);
  QVERIFY(!notices.on());
  // The operator switches them on: from the next line on.
  preferences.setValue(AlarmHandlingChoices::kNotify, true);
  QVERIFY(notices.on());
  l.lineId = 2;
  notices.take(l);
  QCOMPARE(shown, 1);
  // Off again: those held back are not summed up later.
  l.lineId = 3;
  notices.take(l);
  preferences.setValue(AlarmHandlingChoices::kNotify, false);
  clock.advance(2000);
  notices.tick();
  preferences.setValue(AlarmHandlingChoices::kNotify, true);
  clock.advance(2000);
  notices.tick();
  QCOMPARE(shown, 1);
}

QTEST_GUILESS_MAIN(TestFleetNotices)
#include "tst_fleetnotices.moc"
