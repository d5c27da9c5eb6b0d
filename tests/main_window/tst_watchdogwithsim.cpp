// The watchdog end to end against relay-sim with a short WATCHDOG_TO (2, so
// the timeout is 2 s): the gateway falls silent and comes back, the whole
// relay falls silent and comes back, and the relay process is killed and
// started again on its port; the tray follows the relay's state as the
// watchdog sees it. The alarm lines and pages are recorded at the
// watchdog's host. A relay that does not answer the load's requests keeps
// the load waiting while Timer2 ticks; start-up waits for the load.

#include <QAction>
#include <QLabel>
#include <QTemporaryFile>
#include <QTest>

#include "alarm_handling/AlarmHandling.h"
#include "alarms/Watchdog.h"
#include "app/RunState.h"
#include "app/Settings.h"
#include "common/RelaySimProcess.h"
#include "main_window/MonitorMain.h"
#include "main_window/MonitorSession.h"
#include "main_window/StandaloneMonitor.h"
#include "platform/ScriptedDialogs.h"
#include "relay/AckIndicator.h"
#include "relay/RelayLink.h"

namespace {

using alarm_handling::TrayState;

constexpr int kWatchdogTo = 2;  // Timer3 every 20 ms; 100 ticks = 2 s
constexpr int kWaitMs = 15000;  // generous: the machine may be busy
const QStringList kHeartbeat = {QStringLiteral("--heartbeat"), QStringLiteral("20")};

// A monitor on the simulator's TCP port.
Settings relaySettings(quint16 port) {
  Settings settings;
  settings.RelayProtocol = 0;
  settings.RelayIp = QStringLiteral("127.0.0.1");
  settings.RelayTcpPort = static_cast<qint16>(port);
  settings.ComputerName = QStringLiteral("DESK-7");
  return settings;
}

}  // namespace

class TestWatchdogWithSim : public QObject {
  Q_OBJECT

 private slots:
  void outagesAndReturns();
  void startUpWaitsForTheLoad();
};

void TestWatchdogWithSim::outagesAndReturns() {
  auto sim = std::make_unique<RelaySimProcess>();
  QVERIFY(sim->start(kHeartbeat));
  const quint16 port = sim->tcpPort;

  Settings settings = relaySettings(port);
  settings.WatchdogTo = kWatchdogTo;
  ScriptedDialogs dialogs;

  StandaloneMonitor w(settings, dialogs);
  w.EndProgram = [](int) {};
  MonitorSession &s = w.session();
  RelayLink::Timing timing;
  timing.replyPassMs = 20;
  s.link().setTiming(timing);
  w.Timer3.setInterval(kWatchdogTo * 10);
  w.Timer2.setInterval(1000);  // the start-up phase's pace, shortened

  QStringList alarms;
  QStringList pages;
  WatchdogHost &host = s.watchdog().host();
  host.appendAlarm = [&](const QString &text) { alarms << text; };
  // Waits until text is listed after everything listed before it was
  // waited for; each text waited for is paged.
  qsizetype seen = 0;
  QStringList expectedPages;
  const auto listed = [&](const QString &text) {
    if (!QTest::qWaitFor([&] { return alarms.indexOf(text, seen) >= 0; }, kWaitMs)) return false;
    const qsizetype at = alarms.indexOf(text, seen);
    seen = at + 1;
    expectedPages << text;
    return true;
  };
  // The relay may answer the monitor's keep-alive before the gateway's first
  // heartbeat reaches it; a tick between the two lists the gateway as still
  // out (not paged: the outage was paged already), and the return listed is
  // then the gateway's. Either order is a return of the relay.
  const auto relayReturned = [&] {
    const auto returnListed = [&] {
      return alarms.indexOf(QStringLiteral("#14 Gateway Relay is Back"), seen) >= 0 ||
             alarms.indexOf(QStringLiteral("#4 Gateway is Back"), seen) >= 0;
    };
    if (!QTest::qWaitFor(returnListed, kWaitMs)) return false;
    const QStringList after = alarms.mid(seen);
    seen = alarms.size();
    if (after == QStringList{QStringLiteral("#14 Gateway Relay is Back")}) {
      expectedPages << after;
      return true;
    }
    if (after == QStringList{QStringLiteral("#4 Gateway not responding"),
                             QStringLiteral("#4 Gateway is Back")}) {
      expectedPages << after.last();
      return true;
    }
    qWarning() << "listed after the relay's return:" << after;
    return false;
  };
  host.pagerEnabled = [] { return true; };
  host.sendPage = [&](const QString &text) { pages << text; };

  // Every change of the acknowledgement indicator.
  QList<QPair<QString, quint32>> ackShown;
  connect(&s.ack(), &AckIndicator::changed, &w, [&](const QString &caption, Colour back) {
    ackShown.append({caption, back.rgb});
  });

  w.Load({});
  w.show();
  QTRY_VERIFY_WITH_TIMEOUT(s.state().StartupDone, kWaitMs);
  QTRY_VERIFY_WITH_TIMEOUT(s.watchdog().RelayAckDeadline().has_value(), kWaitMs);
  // A healthy relay over TCP acknowledges the first keep-alive.
  QVERIFY(!s.state().RelayDown);
  QVERIFY(!ackShown.contains(qMakePair(QStringLiteral("W"), colours::Red.rgb)));

  // Reset Ferryman: No sends nothing, Yes sends "QQQQQ".
  dialogs.answerYesNo(false);
  w.ResetFerryman->trigger();
  dialogs.answerYesNo(true);
  w.ResetFerryman->trigger();
  QTRY_COMPARE(sim->received().count(QStringLiteral("QQQQQ")), 1);

  // The gateway falls silent, the relay still answers.
  sim->command("silence gateway");
  QVERIFY(listed(QStringLiteral("#4 Gateway not responding")));
  QCOMPARE(alarms.first(), QStringLiteral("#4 Gateway not responding"));
  QVERIFY(!s.state().RelayDown);
  sim->command("resume");
  QVERIFY(listed(QStringLiteral("#4 Gateway is Back")));
  QTRY_VERIFY_WITH_TIMEOUT(pages.size() >= 2, kWaitMs);
  QCOMPARE(pages.mid(0, 2), expectedPages);

  // The relay falls silent: marked down at its deadline, before the gateway
  // times out.
  sim->command("silence relay");
  ackShown.clear();
  QTRY_VERIFY_WITH_TIMEOUT(s.state().RelayDown, kWaitMs);
  QVERIFY(ackShown.contains(qMakePair(QStringLiteral("W"), colours::Red.rgb)));
  QVERIFY(listed(QStringLiteral("#14 Gateway relay not responding")));
  // The link is still connected, but the tray follows the watchdog.
  QCOMPARE(s.link().state(), LinkState::Connected);
  QCOMPARE(s.alarmHandling().trayState(), TrayState::RelayDown);
  sim->command("resume");
  QVERIFY(relayReturned());
  QTRY_VERIFY_WITH_TIMEOUT(!s.state().RelayDown, kWaitMs);
  QTRY_COMPARE_WITH_TIMEOUT(s.alarmHandling().trayState(), TrayState::Quiet, kWaitMs);

  // The relay process dies: the monitor marks it down, and reconnects by
  // itself once it is back on its port.
  sim->kill();
  QTRY_VERIFY_WITH_TIMEOUT(s.state().RelayDown, kWaitMs);
  QVERIFY(listed(QStringLiteral("#14 Gateway relay not responding")));
  sim = std::make_unique<RelaySimProcess>();
  QVERIFY(
      sim->start(kHeartbeat + QStringList{QStringLiteral("--tcp-port"), QString::number(port)}));
  QTRY_VERIFY_WITH_TIMEOUT(sim->received().contains(QStringLiteral("$DESK-7")), kWaitMs);
  QTRY_VERIFY_WITH_TIMEOUT(!s.state().RelayDown, kWaitMs);
  QVERIFY(relayReturned());
  // Every outage paged once, every return paged after it.
  QTRY_COMPARE_WITH_TIMEOUT(pages.size(), expectedPages.size(), kWaitMs);
  QCOMPARE(pages, expectedPages);

  w.close();
}

void TestWatchdogWithSim::startUpWaitsForTheLoad() {
  // The relay takes the monitor's requests and answers none of them, so
  // each reply wait of the load runs to its end.
  QTemporaryFile script;
  QVERIFY(script.open());
  script.write("#silence relay\n");
  script.close();
  RelaySimProcess sim;
  QVERIFY(sim.start({QStringLiteral("--script"), script.fileName()}));

  Settings settings = relaySettings(sim.tcpPort);
  ScriptedDialogs dialogs;
  StandaloneMonitor w(settings, dialogs);
  w.EndProgram = [](int) {};
  MonitorSession &s = w.session();
  RelayLink::Timing timing;
  timing.replyPasses = 10;
  timing.replyPassMs = 20;
  s.link().setTiming(timing);
  w.Timer2.setInterval(20);  // many start-up ticks inside the load's waits
  int ticks = 0;
  connect(&w.Timer2, &QTimer::timeout, &w, [&ticks] { ++ticks; });

  int ticksInLoad = 0;
  bool doneInLoad = true;
  bool shownInLoad = true;
  w.Load([&] {
    ticksInLoad = ticks;
    doneInLoad = s.state().StartupDone;
    shownInLoad = w.isVisible();
  });
  QVERIFY2(ticksInLoad >= 2, qPrintable(QString::number(ticksInLoad)));
  QVERIFY(!doneInLoad);
  QVERIFY(!shownInLoad);
  QTRY_VERIFY_WITH_TIMEOUT(sim.received().contains(QStringLiteral("SSSSS")), kWaitMs);

  // Once the load has returned, start-up completes on the ticks after it.
  QTRY_VERIFY_WITH_TIMEOUT(s.state().StartupDone, kWaitMs);
  QVERIFY(w.isVisible());
  w.close();
}

QTEST_MAIN(TestWatchdogWithSim)
#include "tst_watchdogwithsim.moc"
