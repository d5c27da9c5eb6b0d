// The whole monitor against relay-sim's traffic model at its busy hour, over
// TCP and over UDP: the panel ends up showing what the gateway holds, channel
// by channel, once the gateway stands still; and a relay that restarts on its
// port is noticed and talked to again by the watchdog.

#include <QLabel>
#include <QTcpSocket>
#include <QTest>

#include "app/RunState.h"
#include "app/Settings.h"
#include "common/RelaySimProcess.h"
#include "gateway_view/ChannelTable.h"
#include "main_window/MonitorMain.h"
#include "main_window/MonitorSession.h"
#include "main_window/StandaloneMonitor.h"
#include "platform/ScriptedDialogs.h"
#include "relay/RelayLink.h"

namespace {

constexpr int kWaitMs = 15000;  // generous: the machine may be busy
constexpr int kSpans = 4;
constexpr int kChannels = kSpans * 31;

// The tool tip a cell shows for one "t" payload, with dial peer ids.
QString expectedToolTip(const QList<QByteArray> &f) {
  const int ch = f[0].toInt();
  const int state = f[2].toInt();
  const int low = state & 7;
  const QString number = QLatin1Char(' ') + QString::number(ch);
  if (low == 0 || low == 1 || low == 4) return number + QStringLiteral(" Idle");
  const bool in = (state & 8) != 0;
  return number + (in ? QStringLiteral(" - R VoIP ID  ") : QStringLiteral(" - O Pots ID  ")) +
         QString::fromLatin1(f[1]);
}

// Every channel's status from a monitor of its own: "UUUUU" over TCP,
// answered even while the gateway stands still.
QMap<int, QString> askRelay(quint16 port) {
  QMap<int, QString> out;
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, port);
  if (!socket.waitForConnected(kWaitMs)) return out;
  socket.write("UUUUU|");
  QByteArray wire;
  QDeadlineTimer deadline(kWaitMs);
  while (!wire.startsWith("p") && !wire.contains("|p") && !deadline.hasExpired()) {
    socket.waitForReadyRead(100);
    wire += socket.readAll();
  }
  for (const QByteArray &m : wire.split('|')) {
    if (!m.startsWith('t')) continue;
    const QList<QByteArray> f = m.mid(1).split(',');
    if (f.size() == 5) out.insert(f[0].toInt(), expectedToolTip(f));
  }
  return out;
}

struct Monitor {
  explicit Monitor(const RelaySimProcess &sim, qint16 protocol) {
    settings.RelayProtocol = protocol;
    settings.RelayIp = QStringLiteral("127.0.0.1");
    settings.RelayTcpPort = static_cast<qint16>(protocol == 0 ? sim.tcpPort : sim.udpPort);
    settings.RelayUdpPort = 0;
    settings.ComputerName = QStringLiteral("DESK-7");
    settings.WatchdogTo = 2;  // 2 s without a heartbeat is an outage
    w = std::make_unique<StandaloneMonitor>(settings, dialogs);
    w->EndProgram = [](int) {};
    RelayLink::Timing timing;
    timing.replyPassMs = 20;
    w->session().link().setTiming(timing);
    w->session().link().setUdpBindAddress(QHostAddress::LocalHost);
    w->Timer3.setInterval(20);
    w->Timer2.setInterval(1000);
  }
  Settings settings;
  ScriptedDialogs dialogs;
  std::unique_ptr<MonitorMain> w;
};

}  // namespace

class TestBusyHourWithSim : public QObject {
  Q_OBJECT

 private slots:
  void busyHourReachesThePanel_data();
  void busyHourReachesThePanel();
  void relayRestartsOnItsPort_data() { busyHourReachesThePanel_data(); }
  void relayRestartsOnItsPort();
};

void TestBusyHourWithSim::busyHourReachesThePanel_data() {
  QTest::addColumn<qint16>("protocol");
  QTest::newRow("tcp") << qint16(0);
  QTest::newRow("udp") << qint16(1);
}

void TestBusyHourWithSim::busyHourReachesThePanel() {
  QFETCH(qint16, protocol);
  RelaySimProcess sim;
  // Ten simulated seconds a second, at 10:40 of a business day.
  QVERIFY(sim.start({QStringLiteral("--spans"), QString::number(kSpans),
                     QStringLiteral("--traffic"), QStringLiteral("--seed"), QStringLiteral("21"),
                     QStringLiteral("--speed"), QStringLiteral("10"),
                     QStringLiteral("--traffic-interval"), QStringLiteral("50")}));
  Monitor m(sim, protocol);
  MonitorSession &s = m.w->session();
  m.w->Load({});
  m.w->show();
  QTRY_VERIFY_WITH_TIMEOUT(s.table().cells().size() == kChannels, kWaitMs);

  // Calls come and go for a while; the monitor follows them.
  QTest::qWait(2000);

  sim.command("silence gateway");
  QTest::qWait(300);  // whatever was under way when it stopped arrives
  const QMap<int, QString> relay = askRelay(sim.tcpPort);
  QCOMPARE(relay.size(), kChannels);
  auto panel = [&s] {
    QMap<int, QString> out;
    for (const auto &[ch, cell] : s.table().cells()) out.insert(ch, cell.Sh_State.toolTip());
    return out;
  };
  QTRY_COMPARE_WITH_TIMEOUT(panel(), relay, kWaitMs);

  // A believable busy hour: neither an idle gateway nor a full one.
  int busy = 0;
  for (const QString &tip : relay) busy += tip.endsWith(QStringLiteral(" Idle")) ? 0 : 1;
  QVERIFY2(busy > kChannels / 4 && busy < kChannels * 9 / 10, qPrintable(QString::number(busy)));
  m.w->close();
}

void TestBusyHourWithSim::relayRestartsOnItsPort() {
  QFETCH(qint16, protocol);
  RelaySimProcess sim;
  QVERIFY(sim.start({QStringLiteral("--spans"), QStringLiteral("1"), QStringLiteral("--heartbeat"),
                     QStringLiteral("20")}));
  Monitor m(sim, protocol);
  MonitorSession &s = m.w->session();
  m.w->Load({});
  m.w->show();
  QTRY_VERIFY_WITH_TIMEOUT(s.state().StartupDone, kWaitMs);
  QTRY_VERIFY_WITH_TIMEOUT(!s.state().RelayDown && s.state().WdAckSeen, kWaitMs);

  // The relay process goes away for three seconds and comes back on its
  // ports, knowing no monitor: the watchdog marks it down, refreshes the
  // link, and the relay hears the monitor register again.
  sim.command("restart 3000");
  QTRY_VERIFY_WITH_TIMEOUT(s.state().RelayDown, kWaitMs);
  QTRY_VERIFY_WITH_TIMEOUT(sim.received().count(QStringLiteral("$DESK-7")) >= 2, kWaitMs);
  QTRY_VERIFY_WITH_TIMEOUT(!s.state().RelayDown, kWaitMs);
  m.w->close();
}

QTEST_MAIN(TestBusyHourWithSim)
#include "tst_busyhourwithsim.moc"
