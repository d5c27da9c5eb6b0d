// The whole monitor, recording, against relays that fail: relay-sim killed
// in the middle of a burst and started again on its port, a relay that
// takes the connection and never answers, one that closes its sending side,
// and one that sends 10 MB without a delimiter. After each fault the window
// still answers, and the log holds exactly the messages that reached the
// monitor, in order: nothing lost, nothing doubled.

#include <QTest>

#include "common/LoopbackRelay.h"
#include "common/RecordingMonitor.h"
#include "common/RelaySimProcess.h"
#include "relay/RelayLink.h"

namespace {

constexpr int kWaitMs = RecordingMonitor::kWaitMs;

}  // namespace

class TestRelayFaults : public QObject {
  Q_OBJECT

 private slots:
  void relayKilledMidStreamAndRestarted();
  void relayThatNeverAnswers();
  void relayThatHalfCloses();
  void floodWithoutDelimiter();
};

void TestRelayFaults::relayKilledMidStreamAndRestarted() {
  const QStringList options = {QStringLiteral("--heartbeat"), QStringLiteral("20")};
  auto sim = std::make_unique<RelaySimProcess>();
  QVERIFY(sim->start(options));
  const quint16 port = sim->tcpPort;
  RecordingMonitor m(port);
  m.start();
  QTRY_VERIFY_WITH_TIMEOUT(m.s().state().StartupDone, kWaitMs);
  QTRY_VERIFY_WITH_TIMEOUT(sim->received().contains(QStringLiteral("$DESK-9")), kWaitMs);

  // A long burst; the relay dies once the first of it has been taken.
  sim->command("burst 300000 Ib");
  QTRY_VERIFY_WITH_TIMEOUT(m.logged().contains("Ib0"), kWaitMs);
  sim->kill();
  QVERIFY(m.answers());
  QTRY_VERIFY_WITH_TIMEOUT(m.s().state().RelayDown, kWaitMs);
  QVERIFY(m.answers());

  // Whatever part of the burst arrived was taken whole and in order.
  const QList<QByteArray> burst = WithPrefix(m.logged(), "Ib");
  QVERIFY(!burst.isEmpty());
  QCOMPARE(burst, Numbered("Ib", static_cast<int>(burst.size())));

  // Back on its port: the watchdog reconnects, and what follows is taken.
  sim = std::make_unique<RelaySimProcess>();
  QVERIFY(sim->start(options + QStringList{QStringLiteral("--tcp-port"), QString::number(port)}));
  QTRY_VERIFY_WITH_TIMEOUT(sim->received().contains(QStringLiteral("$DESK-9")), kWaitMs);
  QTRY_VERIFY_WITH_TIMEOUT(!m.s().state().RelayDown, kWaitMs);
  for (int i = 0; i < 3; ++i) sim->command("emit Iafter" + QByteArray::number(i));
  QVERIFY(m.waitLogged(Numbered("Iafter", 3)));
  const QList<QByteArray> log = m.logged();
  QCOMPARE(WithPrefix(log, "Ib"), burst);
  QCOMPARE(WithPrefix(log, "Iafter"), Numbered("Iafter", 3));
  QVERIFY(log.indexOf("Iafter0") > log.indexOf(burst.last()));
  QVERIFY(m.answers());
}

void TestRelayFaults::relayThatNeverAnswers() {
  LoopbackRelay relay;
  relay.answerKeepAlives(false);
  QVERIFY(relay.listen());
  RecordingMonitor m(relay.port());
  m.start();
  QVERIFY(m.answers());
  // The monitor asked, got nothing, and carries on without the relay.
  QTRY_VERIFY_WITH_TIMEOUT(m.s().state().StartupDone, kWaitMs);
  QVERIFY(relay.received().contains("$DESK-9|"));
  QTRY_VERIFY_WITH_TIMEOUT(m.s().state().RelayDown, kWaitMs);
  QVERIFY(m.answers());
  QVERIFY(m.logged().isEmpty());

  // The relay wakes up: the watchdog sees it back, and every message it
  // sends is taken.
  relay.answerKeepAlives(true);
  QTRY_VERIFY_WITH_TIMEOUT(!m.s().state().RelayDown && relay.connected(), kWaitMs);
  const QList<QByteArray> late = Numbered("Ilate", 50);
  relay.send(late);
  QVERIFY(m.waitLogged(late));
  QCOMPARE(Without(m.logged()), late);
  QVERIFY(m.answers());
}

void TestRelayFaults::relayThatHalfCloses() {
  LoopbackRelay relay;
  QVERIFY(relay.listen());
  RecordingMonitor m(relay.port());
  m.start();
  QTRY_VERIFY_WITH_TIMEOUT(relay.connected(), kWaitMs);
  const int connections = relay.accepted();

  // Messages, then the end of the relay's stream while it still reads.
  const QList<QByteArray> before = Numbered("Ibefore", 200);
  relay.send(before);
  relay.halfClose();
  QVERIFY(m.waitLogged(before));
  QVERIFY(m.answers());

  // The monitor opens a new connection; what comes over it is taken.
  QTRY_VERIFY_WITH_TIMEOUT(relay.accepted() > connections && relay.connected(), kWaitMs);
  const QList<QByteArray> after = Numbered("Iafter", 200);
  relay.send(after);
  QVERIFY(m.waitLogged(after));
  QCOMPARE(Without(m.logged()), before + after);
  QVERIFY(m.answers());
}

void TestRelayFaults::floodWithoutDelimiter() {
  LoopbackRelay relay;
  QVERIFY(relay.listen());
  RecordingMonitor m(relay.port());
  m.settings.WatchdogTo = 150;  // no keep-alive is answered inside the long text
  m.start();
  QTRY_VERIFY_WITH_TIMEOUT(relay.connected(), kWaitMs);
  QTRY_VERIFY_WITH_TIMEOUT(m.s().state().StartupDone, kWaitMs);
  relay.answerKeepAlives(false);

  // 10 MB of one message, no "|", in 1 MB writes; the window answers
  // between them.
  const QByteArray chunk(1024 * 1024, 'x');
  relay.write("I");
  for (int i = 0; i < 10; ++i) {
    relay.write(chunk);
    QVERIFY(relay.flush());
    QVERIFY(m.answers());
  }
  const QList<QByteArray> after = Numbered("Iafter", 20);
  relay.write("|");
  relay.send(after);
  QVERIFY(m.waitLogged(after));

  // The long text is one message, whole, before the ones that followed.
  const QList<QByteArray> log = Without(m.logged());
  QCOMPARE(log.size(), after.size() + 1);
  QCOMPARE(log.first().size(), 1 + 10 * chunk.size());
  QVERIFY(log.first() == "I" + chunk.repeated(10));
  QCOMPARE(log.mid(1), after);
  QVERIFY(m.answers());
}

QTEST_MAIN(TestRelayFaults)
#include "tst_relayfaults.moc"
