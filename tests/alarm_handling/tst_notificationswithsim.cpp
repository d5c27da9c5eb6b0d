// Desktop notifications end to end: relay-sim sends alarms to the whole
// main window over loopback, and a notification server of the test's own
// holds org.freedesktop.Notifications on a private session bus (the test
// runs under dbus-run-session). An unmasked alarm raises a notification
// with the site title and the alarm line while another window is active;
// a masked one raises none, and neither does an alarm while the monitor's
// window is active. The alarm text reaches the server as plain text: escaped
// where the server reads markup in bodies. Clicking the notification brings
// the window up.
//
// The watchdog's reports notify too: a gateway outage (relay-sim falls
// silent, the heartbeat timeout shortened) is critical and its return
// replaces it at normal urgency; a run of alarms is one notification of
// normal urgency, apart from the outage's; acknowledging withdraws both.

#include <QListWidget>
#include <QTest>

#include "alarm_handling/AlarmHandling.h"
#include "alarm_handling/AlarmHandlingChoices.h"
#include "common/NotificationServer.h"
#include "app/RunState.h"
#include "app/Settings.h"
#include "common/RelaySimProcess.h"
#include "main_window/MonitorMain.h"
#include "main_window/MonitorSession.h"
#include "main_window/StandaloneMonitor.h"
#include "platform/ScriptedDialogs.h"
#include "preferences/Preferences.h"
#include "relay/RelayLink.h"

namespace {

constexpr int kWaitMs = 20000;
constexpr int kWatchdogTo = 2;  // Timer3 every 20 ms: the gateway is out after 2 s

bool lineArrived(const MonitorMain &w, const QString &ending) {
  return QTest::qWaitFor(
      [&] {
        return w.AlarmsList->count() > 0 &&
               w.AlarmsList->item(w.AlarmsList->count() - 1)->text().endsWith(ending);
      },
      kWaitMs);
}

}  // namespace

class TestNotificationsWithSim : public QObject {
  Q_OBJECT

 private slots:
  void unmaskedAlarmWhileAway_data();
  void unmaskedAlarmWhileAway();
  void outageAndRunOfAlarms();
};

void TestNotificationsWithSim::unmaskedAlarmWhileAway_data() {
  QTest::addColumn<bool>("markup");  // the server reads markup in bodies
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("body");  // after the line's time stamp
  QTest::newRow("plain server") << false << QStringLiteral("#22 Span 3 <b>cleared</b> & up")
                                << QStringLiteral("#22 Span 3 <b>cleared</b> & up");
  QTest::newRow("server reading markup")
      << true << QStringLiteral("#22 Span 3 <b>cleared</b> & up")
      << QStringLiteral("#22 Span 3 &lt;b&gt;cleared&lt;/b&gt; &amp; up");
}

void TestNotificationsWithSim::unmaskedAlarmWhileAway() {
  QFETCH(bool, markup);
  QFETCH(QString, text);
  QFETCH(QString, body);
  NotificationServer server;
  if (markup) server.capabilities << QStringLiteral("body-markup");
  QVERIFY2(server.start(), "no session bus: run under dbus-run-session");
  RelaySimProcess sim;
  QVERIFY(sim.start());

  Settings settings;
  settings.RelayProtocol = 0;
  settings.RelayIp = QStringLiteral("127.0.0.1");
  settings.RelayTcpPort = static_cast<qint16>(sim.tcpPort);
  settings.WindowTitle = QStringLiteral("North Site");
  settings.ComputerName = QStringLiteral("DESK-7");
  settings.MailMask = QStringLiteral("*4*");  // type 4 is masked
  ScriptedDialogs dialogs;
  StandaloneMonitor w(settings, dialogs);
  w.EndProgram = [](int) {};
  RelayLink::Timing timing;
  timing.replyPassMs = 20;
  w.session().link().setTiming(timing);
  w.preferences().setValue(AlarmHandlingChoices::kNotify, true);
  w.Load({});
  w.show();
  QWidget other;
  other.setWindowTitle(QStringLiteral("Another program"));
  other.show();

  auto lineArrived = [&w](const QString &ending) { return ::lineArrived(w, ending); };

  // Watched: the monitor's window is active.
  w.activateWindow();
  QTRY_VERIFY_WITH_TIMEOUT(w.isActiveWindow(), kWaitMs);
  sim.command("emit A#21 Span 3 remote alarm indication");
  QVERIFY(lineArrived(QStringLiteral("---#21 Span 3 remote alarm indication")));

  // Away: another window is active. The masked alarm comes first, so a
  // notification for it would be the first the server sees.
  other.activateWindow();
  QTRY_VERIFY_WITH_TIMEOUT(other.isActiveWindow(), kWaitMs);
  QVERIFY(!w.isActiveWindow());
  sim.command("emit A#4 Gateway temperature high");
  sim.command("emit A" + text.toLatin1());
  QVERIFY(lineArrived(QStringLiteral("---") + text));
  QTRY_VERIFY_WITH_TIMEOUT(!server.shown.isEmpty(), kWaitMs);
  const NotificationServer::Shown first = server.shown.first();
  QCOMPARE(first.app, QStringLiteral("Lookout"));
  QCOMPARE(first.summary, QStringLiteral("North Site"));
  const QString line = w.AlarmsList->item(w.AlarmsList->count() - 1)->text();
  QCOMPARE(first.body, line.left(line.indexOf(QLatin1String("---")) + 3) + body);
  QVERIFY(first.actions.contains(QStringLiteral("default")));

  // Clicking it brings the monitor up.
  server.click(first.id);
  QTRY_VERIFY_WITH_TIMEOUT(w.isActiveWindow(), kWaitMs);
  QCOMPARE(server.shown.size(), 1);
}

void TestNotificationsWithSim::outageAndRunOfAlarms() {
  NotificationServer server;
  QVERIFY2(server.start(), "no session bus: run under dbus-run-session");
  RelaySimProcess sim;
  QVERIFY(sim.start({QStringLiteral("--heartbeat"), QStringLiteral("20")}));

  Settings settings;
  settings.RelayProtocol = 0;
  settings.RelayIp = QStringLiteral("127.0.0.1");
  settings.RelayTcpPort = static_cast<qint16>(sim.tcpPort);
  settings.WindowTitle = QStringLiteral("North Site");
  settings.ComputerName = QStringLiteral("DESK-7");
  settings.WatchdogTo = kWatchdogTo;
  ScriptedDialogs dialogs;
  StandaloneMonitor w(settings, dialogs);
  w.EndProgram = [](int) {};
  RelayLink::Timing timing;
  timing.replyPassMs = 20;
  w.session().link().setTiming(timing);
  w.Timer3.setInterval(kWatchdogTo * 10);
  w.Timer2.setInterval(1000);  // the start-up phase's pace, shortened
  w.preferences().setValue(AlarmHandlingChoices::kNotify, true);
  w.preferences().setValue(AlarmHandlingChoices::kAcknowledge, true);
  w.Load({});
  w.show();
  QWidget other;
  other.setWindowTitle(QStringLiteral("Another program"));
  other.show();
  other.activateWindow();
  QTRY_VERIFY_WITH_TIMEOUT(other.isActiveWindow(), kWaitMs);
  QTRY_VERIFY_WITH_TIMEOUT(w.session().state().StartupDone, kWaitMs);
  QVERIFY(!w.isActiveWindow());
  QCOMPARE(server.shown.size(), 0);

  // The gateway falls silent: the watchdog's report is a critical
  // notification.
  sim.command("silence gateway");
  QVERIFY(lineArrived(w, QStringLiteral("---#4 Gateway not responding")));
  QTRY_COMPARE_WITH_TIMEOUT(server.shown.size(), 1, kWaitMs);
  const NotificationServer::Shown out = server.shown.at(0);
  QCOMPARE(out.summary, QStringLiteral("North Site"));
  QVERIFY(out.body.endsWith(QLatin1String("---#4 Gateway not responding")));
  QCOMPARE(out.urgency(), 2);
  QCOMPARE(out.replacesId, 0u);

  // It comes back: the return takes the outage's place, at normal urgency.
  sim.command("resume");
  QVERIFY(lineArrived(w, QStringLiteral("---#4 Gateway is Back")));
  QTRY_COMPARE_WITH_TIMEOUT(server.shown.size(), 2, kWaitMs);
  QCOMPARE(server.shown.at(1).replacesId, out.id);
  QCOMPARE(server.shown.at(1).urgency(), 1);
  QCOMPARE(server.open.size(), 1);

  // A run of alarms: one notification of its own, replaced as they come.
  sim.command("emit A#21 Span 3 remote alarm indication");
  QTRY_COMPARE_WITH_TIMEOUT(server.shown.size(), 3, kWaitMs);
  const NotificationServer::Shown alarms = server.shown.at(2);
  QCOMPARE(alarms.replacesId, 0u);
  QCOMPARE(alarms.urgency(), 1);
  QVERIFY(alarms.id != out.id);
  sim.command("emit A#22 Span 3 frame slip");
  QVERIFY(lineArrived(w, QStringLiteral("---#22 Span 3 frame slip")));
  QTRY_COMPARE_WITH_TIMEOUT(server.shown.size(), 4, kWaitMs);
  QCOMPARE(server.shown.at(3).replacesId, alarms.id);
  QCOMPARE(server.shown.at(3).urgency(), 1);
  QCOMPARE(server.open.size(), 2);

  // Acknowledged: both withdrawn.
  w.session().alarmHandling().acknowledgeAll();
  QTRY_VERIFY_WITH_TIMEOUT(server.open.isEmpty(), kWaitMs);
  QCOMPARE(server.closeCalls.size(), 2);
  w.close();
}

QTEST_MAIN(TestNotificationsWithSim)
#include "tst_notificationswithsim.moc"
