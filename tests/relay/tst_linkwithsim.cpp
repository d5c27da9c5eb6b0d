// End to end against relay-sim over loopback: the RefreshInfo conversation
// over TCP and UDP with its replies dispatched while it waits, a burst of
// messages in one write, and a relay that closes the connection.

#include <QtTest>
#include <memory>

#include "FakeMonitorView.h"
#include "app/Settings.h"
#include "common/RelaySimProcess.h"
#include "platform/Clock.h"
#include "platform/Yield.h"
#include "relay/AckIndicator.h"
#include "relay/Dispatcher.h"
#include "relay/MessageRing.h"
#include "relay/RelayLink.h"

namespace {
// The wait hook recognises a reply pass by this interval alone, so the count holds only while no
// other wait of the link uses the same value.
constexpr int kReplyPassMs = 20;

class SystemClock : public Clock {
 public:
  QDateTime now() const override { return QDateTime::currentDateTime(); }
  qint32 tickMs() const override { return 0; }
};

// Wires ring, dispatcher and link together as one monitor. The parts that the dispatcher and the
// link are built on are declared before them, so they are constructed first and destroyed last.
struct Monitor {
  Settings settings;
  MessageRing ring;
  AckIndicator ack;
  FakeMonitorView view;
  SystemClock clock;
  Dispatcher dispatcher{ring, ack, view, settings, clock};
  std::unique_ptr<RelayLink> link;
  int replyPasses = 0;

  Monitor(qint16 protocol, quint16 relayPort) {
    settings.RelayProtocol = protocol;
    settings.RelayIp = QStringLiteral("127.0.0.1");
    // The setting is signed, so a port above 32767 is stored as a negative number with the same 16
    // bits: 50000 becomes -15536.
    settings.RelayTcpPort = static_cast<qint16>(relayPort);
    settings.RelayUdpPort = 0;
    settings.ComputerName = QStringLiteral("DESK-7");
    settings.WindowTitle = QStringLiteral("Site");
    link = std::make_unique<RelayLink>(settings, ring, ack, view);
    RelayLink::Timing t;
    t.replyPassMs = kReplyPassMs;
    link->setTiming(t);
    link->setUdpBindAddress(QHostAddress::LocalHost);
    // Every wait of the link goes through this hook, which counts the reply passes and then yields
    // so that replies can be dispatched before the next pass. It captures this, so the Monitor
    // must stay where it was built.
    link->setWait([this](int ms) {
      if (ms == kReplyPassMs) ++replyPasses;
      Yield(ms);
    });
  }
};

// Payloads of the "I" messages dispatched so far that start with prefix.
QStringList debugTexts(const FakeMonitorView &view, const QString &prefix) {
  QStringList out;
  for (const QString &c : view.callsOf(QStringLiteral("debugPrint(") + prefix))
    out << c.mid(11).chopped(1);
  return out;
}
}  // namespace

class TestLinkWithSim : public QObject {
  Q_OBJECT

 private slots:
  void refreshInfoConversation_data();
  void refreshInfoConversation();
  void burstInOneWrite();
  void relayClosesConnection();
};

void TestLinkWithSim::refreshInfoConversation_data() {
  QTest::addColumn<qint16>("protocol");
  QTest::newRow("tcp") << qint16(0);
  QTest::newRow("udp") << qint16(1);
}

void TestLinkWithSim::refreshInfoConversation() {
  QFETCH(qint16, protocol);
  RelaySimProcess sim;
  QVERIFY(sim.start());
  Monitor monitor(protocol, protocol == 0 ? sim.tcpPort : sim.udpPort);
  QList<QPair<QString, Colour>> ackSeen;
  // Connected before the refresh starts, otherwise the first change to yellow would be missed.
  connect(&monitor.ack, &AckIndicator::changed, this, [&](const QString &caption, Colour back) {
    ackSeen.append({caption, back});
  });

  monitor.link->RefreshInfo();

  // Both replies ended their waits: neither wait ran out its 51 passes.
  QVERIFY(monitor.replyPasses >= 1);
  // The counter runs across both waits, so a total below 51 rules out that either one reached its
  // limit.
  QVERIFY(monitor.replyPasses < 51);
  const QList<QPair<QString, Colour>> expected{{QString(), colours::Yellow},
                                               {QStringLiteral("S"), colours::Green},
                                               {QStringLiteral("C"), colours::Green}};
  // Only the first three changes are compared, so later ones do not matter; fewer than three fail
  // the comparison.
  QCOMPARE(ackSeen.mid(0, 3), expected);

  const QStringList conversation{QStringLiteral("$DESK-7"), QStringLiteral("SSSSS"),
                                 QStringLiteral("CCCCC"), QStringLiteral("UUUUU")};
  // No reply wait follows the last command, so it may still be on its way when RefreshInfo
  // returns.
  QTRY_COMPARE(sim.received(), conversation);

  // The status reply reached the window through the dispatcher.
  QVERIFY(monitor.view.calls.contains(QStringLiteral("mainCaption(Site SimRelay)")));
  QVERIFY(!monitor.view.callsOf(QStringLiteral("traceCaption(16,Span 16 ")).isEmpty());
}

void TestLinkWithSim::burstInOneWrite() {
  RelaySimProcess sim;
  QVERIFY(sim.start());
  Monitor monitor(0, sim.tcpPort);
  monitor.link->RefreshInfo();
  QCOMPARE(monitor.link->state(), LinkState::Connected);

  sim.command("burst 5000 Iburst");
  // A zero byte and a byte above 127 check that the text is neither cut short nor garbled on its
  // way to the window.
  sim.command("raw I\\x00\\xe9end|");
  QTRY_COMPARE_WITH_TIMEOUT(debugTexts(monitor.view, QStringLiteral("burst")).size(), 5000, 30000);
  QTRY_COMPARE(monitor.ring.pendingCount(), 0);

  const QStringList got = debugTexts(monitor.view, QStringLiteral("burst"));
  // The count alone would not reveal swapped or repeated messages; the number in each text proves
  // arrival order.
  for (int i = 0; i < 5000; ++i) QCOMPARE(got[i], QStringLiteral("burst%1").arg(i));
  // The expected text starts with the zero character and has byte E9 as U+00E9, one character per
  // byte.
  const QString raw = QChar(0) + QStringLiteral("\u00e9end");
  QTRY_COMPARE(debugTexts(monitor.view, raw), QStringList{raw});
  QVERIFY(!monitor.dispatcher.dataRecActive());
}

void TestLinkWithSim::relayClosesConnection() {
  RelaySimProcess sim;
  QVERIFY(sim.start());
  Monitor monitor(0, sim.tcpPort);
  monitor.link->RefreshInfo();
  QCOMPARE(monitor.link->state(), LinkState::Connected);

  sim.command("close");
  QTRY_COMPARE(monitor.link->state(), LinkState::Closing);
  monitor.link->SendCommand("W");  // nowhere to go: dropped silently

  // Only a refresh repairs the link.
  monitor.replyPasses = 0;
  monitor.link->RefreshInfo();
  QCOMPARE(monitor.link->state(), LinkState::Connected);
  QVERIFY(monitor.replyPasses < 51);
  QTRY_COMPARE(sim.received().count(QStringLiteral("CCCCC")), 2);
  // Checked only after the second CCCCC has arrived, so a W that was held back and sent ahead of
  // the new conversation would show up here.
  QVERIFY(!sim.received().contains(QStringLiteral("W")));
}

QTEST_GUILESS_MAIN(TestLinkWithSim)
#include "tst_linkwithsim.moc"
