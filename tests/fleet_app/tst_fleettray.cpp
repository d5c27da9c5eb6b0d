// The fleet's one tray icon over the wall's model (manual clock, snapshots
// fed by hand): its state is the worst of all the gateways, its tool tip
// the totals, a click asks for the wall; it exists only while the tray
// preference is on and the desktop has a tray.

#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

#include "alarm_handling/AlarmHandlingChoices.h"
#include "fleet/FleetWallModel.h"
#include "fleet_app/FleetTray.h"
#include "platform/Clock.h"
#include "preferences/Preferences.h"

namespace {

GatewaySnapshot shot(int index, GatewayLink link, qint64 takenMs, int unacknowledged = 0,
                     int calls = 0) {
  GatewaySnapshot s;
  s.index = index;
  s.title = QStringLiteral("gateway %1").arg(index + 1);
  s.link = link;
  s.takenMs = takenMs;
  s.lastMessageMs = takenMs;
  s.unacknowledged = unacknowledged;
  s.callsInProgress = calls;
  if (link == GatewayLink::Silent) s.silentSinceMs = takenMs;
  return s;
}

}  // namespace

class TestFleetTray : public QObject {
  Q_OBJECT

 private slots:
  void worstOfAll_data();
  void worstOfAll();
  void followsTheWall();
  void onlyWithThePreferenceAndATray();
};

void TestFleetTray::worstOfAll_data() {
  QTest::addColumn<QList<int>>("byState");  // count per WorstState, Ok first
  QTest::addColumn<int>("worst");
  QTest::addColumn<QString>("tip");
  QTest::newRow("none yet") << QList<int>{0, 0, 0, 0, 0, 0, 0, 0}
                            << static_cast<int>(WorstState::Starting)
                            << QStringLiteral(
                                   "Lookout: 0 gateways, worst: starting\n"
                                   "7 calls in progress, 2 unacknowledged alarms");
  QTest::newRow("all ok") << QList<int>{3, 0, 0, 0, 0, 0, 0, 0} << static_cast<int>(WorstState::Ok)
                          << QStringLiteral(
                                 "Lookout: 3 gateways, worst: ok\n3 ok\n"
                                 "7 calls in progress, 2 unacknowledged alarms");
  QTest::newRow("worst first, ok last")
      << QList<int>{2, 1, 0, 4, 0, 1, 0, 0} << static_cast<int>(WorstState::Silent)
      << QStringLiteral(
             "Lookout: 8 gateways, worst: silent\n"
             "1 silent, 4 span alarm, 1 starting, 2 ok\n"
             "7 calls in progress, 2 unacknowledged alarms");
  QTest::newRow("one unreadable") << QList<int>{0, 0, 0, 0, 0, 0, 0, 1}
                                  << static_cast<int>(WorstState::Unreadable)
                                  << QStringLiteral(
                                         "Lookout: 1 gateway, worst: unreadable\n"
                                         "1 unreadable\n"
                                         "7 calls in progress, 2 unacknowledged alarms");
}

void TestFleetTray::worstOfAll() {
  QFETCH(QList<int>, byState);
  QFETCH(int, worst);
  QFETCH(QString, tip);
  FleetWallModel::Totals t;
  for (int s = 0; s < kWorstStates; ++s) {
    t.byState[static_cast<size_t>(s)] = byState[s];
    t.gateways += byState[s];
  }
  t.calls = 7;
  t.unacknowledged = 2;
  QCOMPARE(static_cast<int>(FleetTray::worstOf(t)), worst);
  QCOMPARE(FleetTray::tipOf(t), tip);
}

void TestFleetTray::followsTheWall() {
  ManualClock clock;
  FleetWallModel model(clock);
  Preferences preferences;
  preferences.setValue(AlarmHandlingChoices::kTray, true);
  FleetTray tray(model, preferences);
  tray.trayAvailable = [] { return true; };
  const qint64 now = gatewaystate::nowMs(clock);
  model.take(shot(0, GatewayLink::Connected, now, 0, 5));
  model.take(shot(1, GatewayLink::Connected, now, 0, 3));
  tray.update();
  QVERIFY(tray.icon() != nullptr);
  QCOMPARE(tray.shownState(), WorstState::Ok);
  QCOMPARE(tray.icon()->toolTip(), FleetTray::tipOf(model.totals()));
  QVERIFY(tray.icon()->toolTip().contains(QLatin1String("8 calls in progress")));

  // One gateway silent: the icon turns, at the pace, not at once.
  model.take(shot(1, GatewayLink::Silent, now, 2));
  QCOMPARE(tray.shownState(), WorstState::Ok);
  QTRY_COMPARE(tray.shownState(), WorstState::Silent);
  QVERIFY(tray.icon()->toolTip().contains(QLatin1String("2 unacknowledged alarms")));
  // The wall's colour for it.
  const QImage image = tray.icon()->icon().pixmap(32, 32).toImage();
  const Colour fill = gatewaystate::fillOf(WorstState::Silent);
  QCOMPARE(image.pixelColor(16, 16), QColor(fill.red(), fill.green(), fill.blue()));

  // Back: the worst of all is what the other gateway's state is.
  model.take(shot(1, GatewayLink::Connected, now + 1));
  QTRY_COMPARE(tray.shownState(), WorstState::Ok);

  // A click asks for the wall; the context menu's press does not.
  QSignalSpy raise(&tray, &FleetTray::raiseWanted);
  emit tray.icon()->activated(QSystemTrayIcon::Context);
  QCOMPARE(raise.count(), 0);
  emit tray.icon()->activated(QSystemTrayIcon::Trigger);
  QCOMPARE(raise.count(), 1);
}

void TestFleetTray::onlyWithThePreferenceAndATray() {
  ManualClock clock;
  FleetWallModel model(clock);
  Preferences preferences;
  FleetTray tray(model, preferences);
  bool available = true;
  tray.trayAvailable = [&available] { return available; };
  model.take(shot(0, GatewayLink::Connected, gatewaystate::nowMs(clock)));
  // Off by default: no icon.
  tray.update();
  QVERIFY(tray.icon() == nullptr);
  // Switched on: at once.
  preferences.setValue(AlarmHandlingChoices::kTray, true);
  QVERIFY(tray.icon() != nullptr);
  QVERIFY(tray.icon()->isVisible());
  // Off again: gone.
  preferences.setValue(AlarmHandlingChoices::kTray, false);
  QVERIFY(tray.icon() == nullptr);
  // On, but the desktop has no tray.
  available = false;
  preferences.setValue(AlarmHandlingChoices::kTray, true);
  QVERIFY(tray.icon() == nullptr);
}

QTEST_MAIN(TestFleetTray)
#include "tst_fleettray.moc"
