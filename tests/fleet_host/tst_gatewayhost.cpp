// One gateway in a thread of its own, under QCoreApplication: its session is
// made and loaded on that thread, its snapshots and alarm lines reach the
// main thread queued, an acknowledgement goes to the session and comes back,
// a refused connection shows as refused, and the session stops cleanly
// whenever it is asked to: before its load, in the waits of a start-up that
// gets no answer, and running.

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <atomic>

#include "alarm_handling/AlarmHandlingChoices.h"
#include "alarms/AlarmLog.h"
#include "app/SessionSwitches.h"
#include "common/RelaySimProcess.h"
#include "fleet_host/FleetServices.h"
#include "fleet_host/GatewayHost.h"
#include "platform/Clock.h"
#include "platform/RecordingProcessControl.h"
#include "preferences/Preferences.h"
#include "relay/RelayLink.h"
#include "session/RelaySession.h"
#include "session/SessionAlarms.h"

Q_DECLARE_METATYPE(GatewayLink)

namespace {

constexpr int kWaitMs = 15000;  // generous: the machine may be busy

struct Services {
  SystemClock clock;
  RecordingProcessControl processControl;
  Preferences preferences;
  FleetServices fleet{preferences, clock, processControl, QStringLiteral("DESK-7")};
};

Settings relaySettings(quint16 port) {
  Settings settings;
  settings.RelayProtocol = 0;
  settings.RelayIp = QStringLiteral("127.0.0.1");
  settings.RelayTcpPort = static_cast<qint16>(port);
  settings.RelayUdpPort = 0;
  settings.WindowTitle = QStringLiteral("North");
  settings.ComputerName = QStringLiteral("DESK-7");
  return settings;
}

// Where the session was made and loaded, as the host's prepare step saw it.
struct Seen {
  std::atomic<QThread *> madeOn = nullptr;
  std::atomic<bool> ownedByItsThread = false;
};

GatewayWorker::Prepare shortWaits(Seen *seen = nullptr, int replyPassMs = 20) {
  return [seen, replyPassMs](RelaySession &session) {
    if (seen) {
      seen->madeOn.store(QThread::currentThread());
      seen->ownedByItsThread.store(session.thread() == QThread::currentThread());
    }
    RelayLink::Timing timing;
    timing.replyPassMs = replyPassMs;
    session.link().setTiming(timing);
    // The start-up phase's pace, shortened; its last tick is the first
    // keep-alive's deadline, so not so short that a busy machine misses it.
    session.Timer2.setInterval(250);
  };
}

// The last snapshot the spy took.
GatewaySnapshot last(const QSignalSpy &spy) {
  return spy.isEmpty() ? GatewaySnapshot{} : spy.last().at(0).value<GatewaySnapshot>();
}

// A relay that takes the connection and never says a word.
struct SilentRelay {
  QTcpServer server;
  QList<QTcpSocket *> peers;
  SilentRelay() {
    server.listen(QHostAddress::LocalHost);
    QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
      while (QTcpSocket *s = server.nextPendingConnection()) peers << s;
    });
  }
};

}  // namespace

class TestGatewayHost : public QObject {
  Q_OBJECT

 private slots:
  void snapshotsAlarmLinesAndAcknowledgement();
  void refusedConnection();
  void silentAndBack_data();
  void silentAndBack();
  void stops_data();
  void stops();
  void settingsAppliedAtStart_data();
  void settingsAppliedAtStart();
};

void TestGatewayHost::snapshotsAlarmLinesAndAcknowledgement() {
  RelaySimProcess sim;
  QVERIFY(sim.start({QStringLiteral("--spans"), QStringLiteral("2")}));
  Services services;
  Seen seen;
  GatewayHost host(3, QStringLiteral("North"), relaySettings(sim.tcpPort), services.fleet,
                   shortWaits(&seen));
  QSignalSpy snapshots(&host, &GatewayHost::snapshot);
  QSignalSpy lines(&host, &GatewayHost::alarmLine);
  host.start();

  // Through its start-up, on a thread of its own.
  QTRY_VERIFY_WITH_TIMEOUT(last(snapshots).link == GatewayLink::Connected, kWaitMs);
  QVERIFY(seen.madeOn.load() != nullptr);
  QVERIFY(seen.madeOn.load() != QThread::currentThread());
  QVERIFY(seen.ownedByItsThread.load());
  // Each span as its channels come in (they may still be on their way).
  QTRY_COMPARE_WITH_TIMEOUT(last(snapshots).spans,
                            (QVector<SpanCondition>{SpanCondition::Up, SpanCondition::Up}),
                            kWaitMs);
  GatewaySnapshot shot = last(snapshots);
  QCOMPARE(shot.index, 3);
  QCOMPARE(shot.title, QStringLiteral("North"));
  QCOMPARE(shot.problem, QString());
  QVERIFY(shot.lastMessageMs > 0);
  QVERIFY(shot.takenMs >= shot.lastMessageMs);
  QCOMPARE(shot.silentSinceMs, -1);
  // Only changes are sent: at most one a look, not one per message.
  const qsizetype sent = snapshots.count();
  QTest::qWait(3 * GatewayWorker::kSnapshotMs);
  QVERIFY(snapshots.count() - sent <= 4);
  // The load's first line.
  QTRY_VERIFY_WITH_TIMEOUT(!lines.isEmpty(), kWaitMs);
  QVERIFY(lines.at(0).at(0).value<GatewayAlarmLine>().text.contains(
      QStringLiteral("Alarm list started")));

  // Acknowledgements tracked: switched on here, read on the session's thread.
  services.preferences.setValue(AlarmHandlingChoices::kAcknowledge, true);
  QTest::qWait(50);
  lines.clear();
  sim.command("emit A#4 Gateway temperature high");
  QTRY_COMPARE_WITH_TIMEOUT(lines.count(), 1, kWaitMs);
  const auto line = lines.at(0).at(0).value<GatewayAlarmLine>();
  QCOMPARE(line.gateway, 3);
  QVERIFY2(line.text.contains(QStringLiteral("#4 Gateway temperature high")),
           qPrintable(line.text));
  QVERIFY(!line.acknowledged);
  QVERIFY(line.arrivedMs > 0);
  QTRY_VERIFY_WITH_TIMEOUT(last(snapshots).unacknowledged == 1, kWaitMs);
  shot = last(snapshots);
  QCOMPARE(shot.alarmLines, 2);
  QVERIFY(shot.lastAlarm.contains(QStringLiteral("#4 Gateway temperature high")));

  // The console's acknowledgement reaches the session and comes back.
  host.acknowledge(line.lineId);
  QTRY_COMPARE_WITH_TIMEOUT(lines.count(), 2, kWaitMs);
  const auto back = lines.at(1).at(0).value<GatewayAlarmLine>();
  QCOMPARE(back.lineId, line.lineId);
  QVERIFY(back.acknowledged);
  QTRY_COMPARE_WITH_TIMEOUT(last(snapshots).unacknowledged, 0, kWaitMs);
  // An id the log does not hold changes nothing.
  host.acknowledge(line.lineId + 1000);
  QTest::qWait(2 * GatewayWorker::kSnapshotMs);
  QCOMPARE(lines.count(), 2);

  // A span that loses its signal.
  sim.command("span 2 down");
  QTRY_COMPARE_WITH_TIMEOUT(last(snapshots).spans,
                            (QVector<SpanCondition>{SpanCondition::Up, SpanCondition::Down}),
                            kWaitMs);

  host.stop();
  QVERIFY(!host.running());
  // Nothing comes after the stop.
  const qsizetype after = snapshots.count();
  QTest::qWait(2 * GatewayWorker::kSnapshotMs);
  QCOMPARE(snapshots.count(), after);
}

void TestGatewayHost::refusedConnection() {
  quint16 port = 0;
  {
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    port = probe.serverPort();
  }  // nobody listens there now
  Services services;
  GatewayHost host(0, QStringLiteral("Gone"), relaySettings(port), services.fleet, shortWaits());
  QSignalSpy snapshots(&host, &GatewayHost::snapshot);
  host.start();
  QTRY_COMPARE_WITH_TIMEOUT(last(snapshots).link, GatewayLink::Refused, kWaitMs);
  QCOMPARE(last(snapshots).lastMessageMs, -1);
  host.stop();
}

void TestGatewayHost::silentAndBack_data() {
  QTest::addColumn<QByteArray>("silence");
  QTest::newRow("the gateway") << QByteArray("silence gateway");
  QTest::newRow("the relay") << QByteArray("silence relay");
}

void TestGatewayHost::silentAndBack() {
  QFETCH(QByteArray, silence);
  RelaySimProcess sim;
  QVERIFY(sim.start({QStringLiteral("--spans"), QStringLiteral("1"), QStringLiteral("--heartbeat"),
                     QStringLiteral("20")}));
  Services services;
  Settings settings = relaySettings(sim.tcpPort);
  settings.WatchdogTo = 2;  // Timer3 every 20 ms; 100 ticks = 2 s
  GatewayHost host(0, QStringLiteral("North"), settings, services.fleet, shortWaits());
  QSignalSpy snapshots(&host, &GatewayHost::snapshot);
  host.start();
  QTRY_VERIFY_WITH_TIMEOUT(last(snapshots).link == GatewayLink::Connected, kWaitMs);
  // Through start-up, its keep-alive answered.
  QTest::qWait(500);
  QCOMPARE(last(snapshots).link, GatewayLink::Connected);

  sim.command(silence);
  QTRY_COMPARE_WITH_TIMEOUT(last(snapshots).link, GatewayLink::Silent, kWaitMs);
  const GatewaySnapshot silent = last(snapshots);
  QVERIFY(silent.silentSinceMs > 0);
  QVERIFY(silent.silentSinceMs <= silent.takenMs);
  sim.command("resume");
  QTRY_COMPARE_WITH_TIMEOUT(last(snapshots).link, GatewayLink::Connected, kWaitMs);
  QCOMPARE(last(snapshots).silentSinceMs, -1);
  host.stop();
}

void TestGatewayHost::stops_data() {
  QTest::addColumn<QString>("when");
  QTest::newRow("before its load ran") << QStringLiteral("at once");
  QTest::newRow("in the waits of a start-up with no answer") << QStringLiteral("silent");
  QTest::newRow("running") << QStringLiteral("running");
}

void TestGatewayHost::stops() {
  QFETCH(QString, when);
  RelaySimProcess sim;
  SilentRelay silent;
  const bool quiet = when == QLatin1String("silent");
  if (!quiet) QVERIFY(sim.start({QStringLiteral("--spans"), QStringLiteral("1")}));
  Services services;
  // The silent relay's start-up waits as long as they are by default (about
  // five seconds a reply).
  GatewayHost host(0, QStringLiteral("North"),
                   relaySettings(quiet ? silent.server.serverPort() : sim.tcpPort), services.fleet,
                   shortWaits(nullptr, quiet ? 100 : 20));
  QSignalSpy snapshots(&host, &GatewayHost::snapshot);
  host.start();
  if (quiet) {
    QTRY_VERIFY_WITH_TIMEOUT(!silent.peers.isEmpty(), kWaitMs);
    // The session's waits hold its own thread only: this one runs on.
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
    ticker.start(10);
    QTest::qWait(300);
    QVERIFY2(ticks >= 15, qPrintable(QString::number(ticks)));
    QCOMPARE(last(snapshots).link, GatewayLink::Starting);
  } else if (when == QLatin1String("running")) {
    QTRY_VERIFY_WITH_TIMEOUT(last(snapshots).link == GatewayLink::Connected, kWaitMs);
  }
  QElapsedTimer stopping;
  stopping.start();
  host.stop();
  QVERIFY(!host.running());
  // The waits end at once when the session is to go.
  QVERIFY2(stopping.elapsed() < 3000, qPrintable(QString::number(stopping.elapsed())));
}

// What the configuration switches on at start, as the classic window and the
// service apply it after the load; the relay refuses, so the load is short.
void TestGatewayHost::settingsAppliedAtStart_data() {
  QTest::addColumn<bool>("playSound");
  QTest::addColumn<bool>("pagerAtStart");
  QTest::addColumn<QString>("maxAlarms");
  QTest::addColumn<qint16>("watchdogTo");
  QTest::addColumn<double>("groupColor");
  QTest::addColumn<bool>("soundsAllowed");
  QTest::addColumn<bool>("pagerOn");
  QTest::addColumn<double>("listMaximum");
  QTest::addColumn<int>("timer3Ms");
  QTest::addColumn<int>("groupColorItem");
  // The start-up values: GROUP_COLOR 3 names no item, MAX_ALARMS none.
  const double startMaximum = AlarmLog().maximum();
  QTest::newRow("nothing named") << false << false << QString() << qint16(150) << 3.0 << false
                                 << false << startMaximum << 1500 << -1;
  QTest::newRow("PLAY_SOUND") << true << false << QString() << qint16(150) << 3.0 << true << false
                              << startMaximum << 1500 << -1;
  QTest::newRow("PAGER_AT_START") << false << true << QString() << qint16(150) << 3.0 << false
                                  << true << startMaximum << 1500 << -1;
  QTest::newRow("MAX_ALARMS") << false << false << QStringLiteral("50") << qint16(150) << 3.0
                              << false << false << 50.0 << 1500 << -1;
  QTest::newRow("MAX_ALARMS 0 keeps the default")
      << false << false << QStringLiteral("0") << qint16(150) << 3.0 << false << false
      << startMaximum << 1500 << -1;
  QTest::newRow("WATCHDOG_TO") << false << false << QString() << qint16(40) << 3.0 << false << false
                               << startMaximum << 400 << -1;
  QTest::newRow("GROUP_COLOR 1 marks Scroll a color")
      << false << false << QString() << qint16(150) << 1.0 << false << false << startMaximum << 1500
      << 1;
  QTest::newRow("GROUP_COLOR 0 marks No Color") << false << false << QString() << qint16(150) << 0.2
                                                << false << false << startMaximum << 1500 << 0;
  QTest::newRow("all of them") << true << true << QStringLiteral("20") << qint16(30) << 1.0 << true
                               << true << 20.0 << 300 << 1;
}

void TestGatewayHost::settingsAppliedAtStart() {
  QFETCH(bool, playSound);
  QFETCH(bool, pagerAtStart);
  QFETCH(QString, maxAlarms);
  QFETCH(qint16, watchdogTo);
  QFETCH(double, groupColor);
  quint16 port = 0;
  {
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    port = probe.serverPort();
  }  // nobody listens there now
  Settings settings = relaySettings(port);
  settings.PlaySound = playSound;
  settings.PagerAtStart = pagerAtStart;
  settings.MaxAlarms = maxAlarms;
  settings.WatchdogTo = watchdogTo;
  settings.GroupColor = groupColor;
  Services services;
  GatewayHost host(0, QStringLiteral("Gone"), settings, services.fleet, shortWaits());
  QSignalSpy snapshots(&host, &GatewayHost::snapshot);
  RelaySession *lent = nullptr;
  connect(&host, &GatewayHost::lent, this, [&lent](RelaySession *session) { lent = session; });
  host.start();
  QTRY_COMPARE_WITH_TIMEOUT(last(snapshots).link, GatewayLink::Refused, kWaitMs);
  // The session comes here once its load is over.
  host.lend();
  QTRY_VERIFY_WITH_TIMEOUT(lent != nullptr, kWaitMs);
  RelaySession &session = *lent;
  QTEST(session.switches().soundsAllowed(), "soundsAllowed");
  QTEST(session.switches().pagerOn(), "pagerOn");
  QTEST(session.alarms().log().maximum(), "listMaximum");
  QTEST(session.Timer3.interval(), "timer3Ms");
  QTEST(session.switches().groupColorItem(), "groupColorItem");
  // The mark only: the colour mode stays the table's own.
  QCOMPARE(session.table().GroupColorMode(), qint16(0));
  host.giveBack();
  host.stop();
}

QTEST_GUILESS_MAIN(TestGatewayHost)
#include "tst_gatewayhost.moc"
