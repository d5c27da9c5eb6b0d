// The relay link against stand-in relays on loopback: framing of commands,
// the paced RefreshInfo sequence against a relay that never answers, relays
// that refuse or close, the carry of an old connection, re-entry and UDP.

#include <QNetworkDatagram>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QtTest>
#include <memory>

#include "FakeMonitorView.h"
#include "app/Settings.h"
#include "platform/Yield.h"
#include "relay/AckIndicator.h"
#include "relay/MessageRing.h"
#include "relay/RelayLink.h"

namespace {
constexpr int kConnectPassMs = 1;
constexpr int kReplyPassMs = 2;

// A relay that accepts on a free loopback port and keeps what each
// connection sent; it never answers by itself.
class StandInRelay : public QObject {
 public:
  bool closeOnAccept = false;
  QList<QPointer<QTcpSocket>> connections;
  QByteArrayList received;  // one entry per connection

  StandInRelay() {
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket *s = server_.nextPendingConnection()) {
        const qsizetype index = received.size();
        received << QByteArray();
        connections << s;
        connect(s, &QTcpSocket::readyRead, this,
                [this, s, index] { received[index] += s->readAll(); });
        if (closeOnAccept) s->close();
      }
    });
    server_.listen(QHostAddress::LocalHost, 0);
  }
  quint16 port() const { return server_.serverPort(); }
  QByteArray all() const { return received.join(); }

 private:
  QTcpServer server_;
};

// A port nobody listens on.
quint16 closedPort() {
  QTcpServer s;
  s.listen(QHostAddress::LocalHost, 0);
  const quint16 port = s.serverPort();
  s.close();
  return port;
}

// count messages "I100000", "I100001", ... each 8 bytes with its "|".
QByteArray numberedFlood(int count) {
  QByteArray flood;
  flood.reserve(8 * count);
  for (int i = 0; i < count; ++i) flood += 'I' + QByteArray::number(100000 + i) + '|';
  return flood;
}

QByteArray numbered(int i) { return 'I' + QByteArray::number(100000 + i); }

// The read-ahead's bound: one read slice past the limit at most, here 8
// bytes a message.
constexpr qint32 kReadAheadBound = RelayLink::kReadAheadMessages + RelayLink::kTcpReadSlice / 8;

struct Rig {
  Settings settings;
  MessageRing ring;
  AckIndicator ack;
  FakeMonitorView view;
  std::unique_ptr<RelayLink> link;
  QList<int> waits;  // the interval of every wait pass, in order

  explicit Rig(quint16 relayPort, qint16 protocol = 0) {
    settings.RelayProtocol = protocol;
    settings.RelayIp = QStringLiteral("127.0.0.1");
    settings.RelayTcpPort = static_cast<qint16>(relayPort);
    settings.ComputerName = QStringLiteral("DESK-7");
    link = std::make_unique<RelayLink>(settings, ring, ack, view);
    RelayLink::Timing t;
    t.connectPassMs = kConnectPassMs;
    t.replyPassMs = kReplyPassMs;
    link->setTiming(t);
    link->setUdpBindAddress(QHostAddress::LocalHost);
    link->setWait([this](int ms) {
      waits << ms;
      Yield(ms);
    });
  }
  qsizetype replyPasses() const { return waits.count(kReplyPassMs); }
};
}  // namespace

class TestRelayLink : public QObject {
  Q_OBJECT

 private slots:
  void commandFraming();
  void refreshWaitsForEachReply_data();
  void refreshWaitsForEachReply();
  void refusedPort();
  void relayThatClosesRightAway();
  void oldCarryDoesNotPrefixNewConnection();
  void refreshEnteredAgainWhileWaiting();
  void linkDestroyedWhileWaiting();
  void udpDatagrams_data();
  void udpDatagrams();
  void readAheadIsBounded_data();
  void readAheadIsBounded();
  void closingKeepsWhatWaitsInTheSocket();
  void refreshAmidAFlood_data();
  void refreshAmidAFlood();
};

void TestRelayLink::commandFraming() {
  StandInRelay relay;
  Rig rig(relay.port());
  QSignalSpy states(rig.link.get(), &RelayLink::stateChanged);
  rig.link->ConnectRelay();
  QCOMPARE(rig.link->state(), LinkState::Connected);
  QCOMPARE(linkStateCode(rig.link->state()), 7);
  QCOMPARE(rig.view.calls, QStringList{QStringLiteral("noRouteChecked(0)")});
  QVERIFY(!states.isEmpty());

  rig.link->SendCommand("W");
  rig.link->SendCommand("E|x101,");  // would reach the relay as two commands: not sent
  rig.settings.DemoMode = true;
  rig.link->SendCommand("QQQQQ");
  rig.settings.DemoMode = false;
  rig.link->SendCommand("@hi there");
  rig.link->Refresh();
  QTRY_COMPARE(relay.all(), QByteArray("W|@hi there|DDDDD|"));
  QCOMPARE(rig.view.calls.last(), QStringLiteral("privileged(0)"));

  rig.link->CloseRelay();
  QCOMPARE(rig.link->state(), LinkState::Closed);
  rig.link->SendCommand("W");  // silently dropped
  QCOMPARE(rig.link->state(), LinkState::Closed);
}

void TestRelayLink::refreshWaitsForEachReply_data() {
  QTest::addColumn<bool>("ds0Groups");
  QTest::addColumn<QByteArray>("last");
  QTest::newRow("peer ids") << false << QByteArray("UUUUU|");
  QTest::newRow("DS0 groups") << true << QByteArray("OOOOO|");
}

void TestRelayLink::refreshWaitsForEachReply() {
  // A relay that never answers: each command waits out all 51 passes of the
  // wait before it, and nothing is sent early.
  QFETCH(bool, ds0Groups);
  QFETCH(QByteArray, last);
  StandInRelay relay;
  Rig rig(relay.port());
  rig.view.ds0Groups = ds0Groups;
  QByteArrayList seenAtPass;
  rig.link->setWait([&](int ms) {
    rig.waits << ms;
    if (ms == kReplyPassMs) seenAtPass << relay.all();
    Yield(ms);
  });
  QSignalSpy ackChanges(&rig.ack, &AckIndicator::changed);

  rig.link->RefreshInfo();

  QCOMPARE(rig.replyPasses(), 2 * 51);
  for (qsizetype i = 0; i < 51; ++i) QVERIFY(!seenAtPass[i].contains("CCCCC"));
  for (qsizetype i = 51; i < 102; ++i) QVERIFY(!seenAtPass[i].contains("UUUUU"));
  QVERIFY(seenAtPass[101].contains("CCCCC"));
  QTRY_COMPARE(relay.all(), "$DESK-7|SSSSS|CCCCC|" + last);
  QCOMPARE(relay.received.size(), 1);
  // Yellow while the refresh starts; Timer1 turns it grey again.
  QCOMPARE(ackChanges.size(), 1);
  QCOMPARE(rig.ack.background(), colours::Yellow);
  QVERIFY(rig.ack.timer1Enabled());
}

void TestRelayLink::refusedPort() {
  Rig rig(closedPort());
  rig.link->RefreshInfo();
  QCOMPARE(rig.link->state(), LinkState::Error);
  QCOMPARE(rig.replyPasses(), 2 * 51);
  // The connection wait ended on the error, long before its pass limit.
  QVERIFY(rig.waits.count(kConnectPassMs) < rig.link->timing().maxConnectPasses);
  QCOMPARE(rig.ring.pendingCount(), 0);
}

void TestRelayLink::relayThatClosesRightAway() {
  StandInRelay relay;
  relay.closeOnAccept = true;
  Rig rig(relay.port());
  rig.link->RefreshInfo();
  QTRY_COMPARE(rig.link->state(), LinkState::Closing);
  rig.link->SendCommand("W");  // silently dropped
  QCOMPARE(rig.link->state(), LinkState::Closing);
  QCOMPARE(rig.ring.pendingCount(), 0);

  // The next refresh connects again.
  relay.closeOnAccept = false;
  rig.link->RefreshInfo();
  QCOMPARE(rig.link->state(), LinkState::Connected);
  QTRY_COMPARE(relay.received.last(), QByteArray("$DESK-7|SSSSS|CCCCC|UUUUU|"));
}

void TestRelayLink::oldCarryDoesNotPrefixNewConnection() {
  StandInRelay relay;
  Rig rig(relay.port());
  rig.link->ConnectRelay();
  QTRY_COMPARE(relay.connections.size(), 1);
  relay.connections[0]->write("Iold|Ihalf");
  QTRY_COMPARE(rig.link->tcpCarry(), QByteArray("Ihalf"));

  rig.link->RefreshInfo();
  QTRY_COMPARE(relay.connections.size(), 2);
  relay.connections[1]->write("Inew|");
  QTRY_COMPARE(rig.ring.pendingCount(), 2);
  QByteArray text;
  rig.ring.take(text);
  QCOMPARE(text, QByteArray("Iold"));
  rig.ring.take(text);
  QCOMPARE(text, QByteArray("Inew"));
}

void TestRelayLink::refreshEnteredAgainWhileWaiting() {
  // The watchdog may refresh while a refresh is waiting: the inner one
  // reconnects and runs through; the outer one goes on with its own steps.
  StandInRelay relay;
  Rig rig(relay.port());
  bool nested = false;
  rig.link->setWait([&](int ms) {
    rig.waits << ms;
    if (ms == kReplyPassMs && rig.replyPasses() == 3 && !nested) {
      nested = true;
      rig.link->RefreshInfo();
    }
    Yield(ms);
  });
  rig.link->RefreshInfo();
  QCOMPARE(rig.replyPasses(), 4 * 51);
  QTRY_COMPARE(relay.received.size(), 2);
  QCOMPARE(relay.received[0], QByteArray("$DESK-7|SSSSS|"));
  QTRY_COMPARE(relay.received[1], QByteArray("$DESK-7|SSSSS|CCCCC|UUUUU|CCCCC|UUUUU|"));
}

void TestRelayLink::linkDestroyedWhileWaiting() {
  // The window may go away while a refresh waits: the refresh just ends.
  StandInRelay relay;
  Rig rig(relay.port());
  rig.link->setWait([&](int ms) {
    if (ms == kReplyPassMs)
      rig.link.reset();
    else
      Yield(ms);
  });
  rig.link->RefreshInfo();
  QVERIFY(!rig.link);
}

void TestRelayLink::udpDatagrams_data() {
  QTest::addColumn<QString>("relayHost");
  QTest::newRow("address") << QStringLiteral("127.0.0.1");
  QTest::newRow("name") << QStringLiteral("localhost");
}

void TestRelayLink::udpDatagrams() {
  QFETCH(QString, relayHost);
  QUdpSocket relay;
  QVERIFY(relay.bind(QHostAddress::LocalHost, 0));
  Rig rig(relay.localPort(), 1);
  rig.settings.RelayIp = relayHost;
  QVERIFY(rig.link->udpMode());
  rig.link->ConnectRelay();
  QCOMPARE(rig.link->state(), LinkState::Open);
  const quint16 monitorPort = rig.link->udpLocalPort();
  QVERIFY(monitorPort != 0);

  rig.link->SendCommand("W");
  rig.link->SendCommand("E|x");  // no framing over UDP: sent as it is
  QByteArrayList got;
  QTRY_VERIFY(([&] {
    while (relay.hasPendingDatagrams()) got << relay.receiveDatagram().data();
    return got.size() == 2;
  }()));
  QCOMPARE(got, (QByteArrayList{"W", "E|x"}));

  const QByteArrayList sent{"Aabc|", QByteArray(), QByteArray("I\0\xff", 3), "||"};
  for (const QByteArray &d : sent) relay.writeDatagram(d, QHostAddress::LocalHost, monitorPort);
  QTRY_COMPARE(rig.ring.pendingCount(), sent.size());
  for (const QByteArray &d : sent) {
    QByteArray text = "?";
    rig.ring.take(text);
    QCOMPARE(text, d);
  }
}

void TestRelayLink::readAheadIsBounded_data() {
  QTest::addColumn<bool>("relayCloses");  // right after writing the flood
  QTest::addColumn<int>("perPass");       // messages taken per event-loop pass
  QTest::newRow("relay stays connected") << false << 1000000;
  QTest::newRow("relay closes behind the flood") << true << 1000000;
  // Taken slowly, the socket's own buffer fills while the link waits.
  QTest::newRow("slow taker") << false << 2000;
  QTest::newRow("slow taker, relay closes") << true << 2000;
  QTest::newRow("very slow taker") << false << 50;
}

void TestRelayLink::readAheadIsBounded() {
  // A flood far beyond the read-ahead: the link stops taking bytes while
  // that many messages wait, and every message still arrives, in order,
  // once they are taken.
  QFETCH(bool, relayCloses);
  QFETCH(int, perPass);
  StandInRelay relay;
  Rig rig(relay.port());
  rig.link->ConnectRelay();
  QTRY_COMPARE(relay.connections.size(), 1);
  constexpr int kFlood = 200000;
  QByteArray flood;
  for (int i = 0; i < kFlood; ++i) flood += 'I' + QByteArray::number(100000 + i) + '|';
  relay.connections[0]->write(flood);
  if (relayCloses) relay.connections[0]->disconnectFromHost();

  // One read slice past the limit at most: here 8 bytes a message.
  const qint32 bound = RelayLink::kReadAheadMessages + RelayLink::kTcpReadSlice / 8;
  QTRY_VERIFY(rig.ring.pendingCount() >= RelayLink::kReadAheadMessages);
  for (int i = 0; i < 50; ++i) QTest::qWait(2);
  QVERIFY2(rig.ring.pendingCount() <= bound, qPrintable(QString::number(rig.ring.pendingCount())));

  int next = 0;
  QElapsedTimer guard;
  guard.start();
  while (next < kFlood && guard.elapsed() < 30000) {
    QByteArray text;
    for (int n = 0; n < perPass && rig.ring.take(text); ++n) {
      QCOMPARE(text, 'I' + QByteArray::number(100000 + next));
      ++next;
    }
    QVERIFY(rig.ring.pendingCount() <= bound);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  QCOMPARE(next, kFlood);
}

void TestRelayLink::closingKeepsWhatWaitsInTheSocket() {
  // The link closes (a refresh) while the read-ahead leaves a flood in the
  // socket's buffers: every message the relay sent before reaches the ring,
  // in order, at the read-ahead's pace.
  StandInRelay relay;
  Rig rig(relay.port());
  rig.link->ConnectRelay();
  QTRY_COMPARE(relay.connections.size(), 1);
  constexpr int kFlood = 100000;
  relay.connections[0]->write(numberedFlood(kFlood));
  relay.connections[0]->flush();
  QTRY_VERIFY(rig.ring.pendingCount() >= RelayLink::kReadAheadMessages);
  QTRY_VERIFY(relay.connections[0]->bytesToWrite() == 0);
  for (int i = 0; i < 20; ++i) QTest::qWait(2);

  rig.link->CloseRelay();
  QVERIFY2(rig.ring.pendingCount() <= kReadAheadBound,
           qPrintable(QString::number(rig.ring.pendingCount())));
  int next = 0;
  QElapsedTimer guard;
  guard.start();
  while (next < kFlood && guard.elapsed() < 30000) {
    QByteArray text;
    while (rig.ring.take(text)) {
      QCOMPARE(text, numbered(next));
      ++next;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  QCOMPARE(next, kFlood);
}

void TestRelayLink::refreshAmidAFlood_data() {
  QTest::addColumn<bool>("relayCloses");  // right after writing the flood
  QTest::addColumn<bool>("reconnect");    // RefreshInfo; otherwise CloseRelay alone

  // The relay's close is seen while the read-ahead waits: the rest of the
  // flood is in the link's own socket buffer and the socket is unconnected.
  QTest::newRow("relay closed, refresh") << true << true;
  QTest::newRow("relay closed, link closed") << true << false;
  QTest::newRow("relay connected, refresh") << false << true;
}

void TestRelayLink::refreshAmidAFlood() {
  // Nothing the relay sent is lost to a refresh, nothing of the new
  // connection comes before it, and the read-ahead stays bounded throughout.
  QFETCH(bool, relayCloses);
  QFETCH(bool, reconnect);
  StandInRelay relay;
  Rig rig(relay.port());
  rig.link->ConnectRelay();
  QTRY_COMPARE(relay.connections.size(), 1);
  constexpr int kFlood = 200000;
  relay.connections[0]->write(numberedFlood(kFlood));
  if (relayCloses) relay.connections[0]->disconnectFromHost();

  int next = 0;
  const auto takeSome = [&](int count) {
    QByteArray text;
    for (int n = 0; n < count && next < kFlood && rig.ring.take(text); ++n) {
      if (text != numbered(next)) return false;
      ++next;
    }
    return true;
  };
  QTRY_VERIFY(rig.ring.pendingCount() >= RelayLink::kReadAheadMessages);
  if (relayCloses) {
    // Taken slowly until the link sees the close.
    QElapsedTimer guard;
    guard.start();
    while (rig.link->state() != LinkState::Closing && guard.elapsed() < 20000) {
      QVERIFY(takeSome(500));
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QCOMPARE(rig.link->state(), LinkState::Closing);
    QVERIFY(rig.ring.pendingCount() >= RelayLink::kReadAheadMessages);
  } else {
    QTRY_VERIFY(relay.connections[0]->bytesToWrite() == 0);
    for (int i = 0; i < 20; ++i) QTest::qWait(2);
  }

  qint32 mostPending = 0;
  rig.link->setWait([&](int ms) {
    mostPending = qMax(mostPending, rig.ring.pendingCount());
    Yield(ms);
  });
  if (reconnect) {
    rig.link->RefreshInfo();
    QCOMPARE(rig.link->state(), LinkState::Connected);
    QTRY_COMPARE(relay.connections.size(), 2);
    relay.connections[1]->write("Inew|");
  } else {
    rig.link->CloseRelay();
  }
  mostPending = qMax(mostPending, rig.ring.pendingCount());
  QVERIFY2(mostPending <= kReadAheadBound, qPrintable(QString::number(mostPending)));

  QElapsedTimer guard;
  guard.start();
  while (next < kFlood && guard.elapsed() < 30000) {
    QVERIFY2(takeSome(2000), qPrintable(QStringLiteral("after %1").arg(next)));
    QVERIFY(rig.ring.pendingCount() <= kReadAheadBound);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  QCOMPARE(next, kFlood);
  if (reconnect) {
    QTRY_COMPARE(rig.ring.pendingCount(), 1);
    QByteArray text;
    QVERIFY(rig.ring.take(text));
    QCOMPARE(text, QByteArray("Inew"));
  }
  QTest::qWait(20);
  QCOMPARE(rig.ring.pendingCount(), 0);
}

QTEST_GUILESS_MAIN(TestRelayLink)
#include "tst_relaylink.moc"
