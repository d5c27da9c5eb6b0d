// The fleet's desktop notifications end to end: two relay-sim gateways
// sending alarms, the fleet's sessions on their threads, the test's own
// notification service on the session bus (run under dbus-run-session).
// Every notification comes through the fleet's one pacer, led by its
// gateway's title, at most one a second with a summary of those held back;
// no session tells the desktop on its own, nor a gateway's classic window
// while it is open over its session. Off, nothing reaches the bus.

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "alarm_handling/AlarmHandlingChoices.h"
#include "common/FleetConfigFiles.h"
#include "common/NotificationServer.h"
#include "common/RelaySimProcess.h"
#include "fleet/FleetWall.h"
#include "fleet_app/ClassicGatewayWindow.h"
#include "fleet_app/FleetMonitor.h"
#include "fleet_app/FleetNotices.h"
#include "fleet_host/RelaysFile.h"
#include "platform/ProcessLauncher.h"
#include "platform/ScriptedDialogs.h"
#include "platform/Twips.h"
#include "preferences/Preferences.h"
#include "relay/RelayLink.h"
#include "session/RelaySession.h"

namespace {

using fleetfiles::ini;
using fleetfiles::writeFile;

constexpr int kWaitMs = 20000;  // generous: the machine may be busy

GatewayWorker::Prepare shortWaits() {
  return [](RelaySession &session) {
    RelayLink::Timing timing;
    timing.replyPassMs = 20;
    session.link().setTiming(timing);
    session.Timer2.setInterval(50);
  };
}

}  // namespace

class TestFleetNotifications : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { Twips::setDpi(96); }
  void everyGatewayThroughOnePacer_data();
  void everyGatewayThroughOnePacer();
};

void TestFleetNotifications::everyGatewayThroughOnePacer_data() {
  QTest::addColumn<bool>("on");
  QTest::addColumn<bool>("windowOpen");  // a gateway's classic window over its session
  QTest::newRow("notifications on") << true << false;
  QTest::newRow("notifications off") << false << false;
  QTest::newRow("a gateway's window open") << true << true;
}

void TestFleetNotifications::everyGatewayThroughOnePacer() {
  QFETCH(bool, on);
  QFETCH(bool, windowOpen);
  NotificationServer server;
  QVERIFY2(server.start(), "no session bus: run under dbus-run-session");
  RelaySimProcess north, south;
  const QStringList options{QStringLiteral("--spans"),          QStringLiteral("2"),
                            QStringLiteral("--heartbeat"),      QStringLiteral("200"),
                            QStringLiteral("--alarm-interval"), QStringLiteral("150")};
  QVERIFY(north.start(options));
  QVERIFY(south.start(options));
  QTemporaryDir dir;
  writeFile(dir.filePath(QStringLiteral("north.ini")), ini("North", north.tcpPort));
  writeFile(dir.filePath(QStringLiteral("south.ini")), ini("South", south.tcpPort));
  writeFile(dir.filePath(QStringLiteral("relays.txt")), "north.ini\nsouth.ini\n");
  QString error;
  auto file = RelaysFile::read(dir.filePath(QStringLiteral("relays.txt")), dir.path(),
                               QStringLiteral("DESK-7"), &error);
  QVERIFY2(file, qPrintable(error));

  Preferences preferences;
  preferences.setValue(AlarmHandlingChoices::kNotify, on);
  FleetMonitor monitor(std::move(*file), preferences, QStringLiteral("DESK-7"), shortWaits());
  // The operator looks elsewhere.
  monitor.notices().looking = [] { return false; };
  int lines = 0;
  connect(&monitor.runtime(), &FleetRuntime::alarmLine, this,
          [&lines](const GatewayAlarmLine &l) { lines += l.acknowledged ? 0 : 1; });
  ScriptedDialogs dialogs;
  ProcessLauncher launcher;
  monitor.setWindowFactory(ClassicGatewayWindow(monitor.desktop(), dialogs, launcher));
  monitor.start();
  QWidget elsewhere;  // what the operator looks at
  if (windowOpen) {
    emit monitor.wall().openGateway(0);
    QTRY_VERIFY_WITH_TIMEOUT(monitor.gatewayWindows().window(0) != nullptr, kWaitMs);
    elsewhere.show();
    elsewhere.activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(elsewhere.isActiveWindow(), kWaitMs);
  }

  if (!on) {
    // Both gateways list alarms, and the desktop hears of none of them.
    QTRY_VERIFY_WITH_TIMEOUT(lines >= 12, kWaitMs);
    QTest::qWait(300);
    QCOMPARE(server.shown.size(), 0);
    monitor.stop();
    return;
  }

  const QRegularExpression held(QStringLiteral("^\\d+ more alarms?$"));
  auto led = [](const QString &body) {
    return body.startsWith(QLatin1String("North: ")) || body.startsWith(QLatin1String("South: "));
  };
  auto summed = [&] {
    for (const NotificationServer::Shown &s : server.shown)
      if (held.match(s.body).hasMatch()) return true;
    return false;
  };
  // Both gateways list an alarm every 150 ms: the first line is told, the
  // rest are summed up once a second, by one pacer for the two of them.
  QElapsedTimer running;
  running.start();
  QTRY_VERIFY_WITH_TIMEOUT(summed(), kWaitMs);
  QTRY_VERIFY_WITH_TIMEOUT(lines >= 20, kWaitMs);
  monitor.stop();
  const qint64 seconds = running.elapsed() / 1000;
  QVERIFY(!server.shown.isEmpty());
  QVERIFY2(led(server.shown.first().body), qPrintable(server.shown.first().body));
  // Every one led by its gateway's title or the pacer's summary, from the
  // fleet (a session of its own would have said its line bare, under its
  // title as the summary).
  for (const NotificationServer::Shown &s : server.shown) {
    QVERIFY2(led(s.body) || held.match(s.body).hasMatch(), qPrintable(s.body));
    QCOMPARE(s.summary, QStringLiteral("Lookout"));
  }
  // One a second at most for the whole fleet (a pacer per gateway would
  // give two), and the first at once.
  QVERIFY2(server.shown.size() <= seconds + 2,
           qPrintable(QStringLiteral("%1 in %2 s").arg(server.shown.size()).arg(seconds)));
}

QTEST_MAIN(TestFleetNotifications)
#include "tst_fleetnotifications.moc"
