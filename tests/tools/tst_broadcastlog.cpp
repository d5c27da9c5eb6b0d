// The broadcast log of one relay without a window: received texts newest
// first, cleared or forgotten; monitor lists only once start-up is done; the
// typed text sent as "@" + text, or held back with a notice when the link
// cannot carry it.

#include <QSignalSpy>
#include <QTest>

#include "app/RunState.h"
#include "relay/TypedText.h"
#include "tools/BroadcastLog.h"

using namespace Qt::StringLiterals;

namespace {

struct Fixture {
  explicit Fixture(bool tcp = true)
      : log(state, {[this](const QByteArray &c) { sent << c; },
                    [tcp](const QString &t) {
                      return typed_text::problem(u"broadcast message"_s, t, tcp);
                    }}) {}

  RunState state;
  QByteArrayList sent;
  BroadcastLog log;
};

}  // namespace

class TestBroadcastLog : public QObject {
  Q_OBJECT

 private slots:
  void receivedNewestFirst();
  void monitorListsAfterStartUpOnly();
  void forgetting();
  void broadcast_data();
  void broadcast();
};

void TestBroadcastLog::receivedNewestFirst() {
  Fixture f;
  QSignalSpy added(&f.log, &BroadcastLog::added);
  QSignalSpy cleared(&f.log, &BroadcastLog::receivedCleared);
  f.log.add(u"DESK-1: first"_s);
  f.log.add(u"DESK-2: <b>second</b>"_s);
  QCOMPARE(f.log.received(), (QStringList{u"DESK-2: <b>second</b>"_s, u"DESK-1: first"_s}));
  QCOMPARE(added.size(), 2);
  QCOMPARE(added.at(1).at(0).toString(), u"DESK-2: <b>second</b>"_s);
  f.log.clearReceived();
  QVERIFY(f.log.received().isEmpty());
  QCOMPARE(cleared.size(), 1);
  QVERIFY(f.sent.isEmpty());
}

void TestBroadcastLog::monitorListsAfterStartUpOnly() {
  Fixture f;
  QSignalSpy changed(&f.log, &BroadcastLog::monitorsChanged);
  const QString list = u"DESK-1 (tcp 127.0.0.1:4000)\r\nDESK-2 (tcp 127.0.0.1:4001)"_s;
  QVERIFY(!f.log.monitorsAllowed());
  QVERIFY(!f.log.setMonitors(list));
  QCOMPARE(f.log.monitors(), QString());
  QCOMPARE(changed.size(), 0);
  f.state.ChatAllowed = true;
  QVERIFY(f.log.setMonitors(list));
  QCOMPARE(f.log.monitors(), list);
  // A later list replaces the whole of it.
  QVERIFY(f.log.setMonitors(u"DESK-1 (tcp 127.0.0.1:4000)"_s));
  QCOMPARE(f.log.monitors(), u"DESK-1 (tcp 127.0.0.1:4000)"_s);
  QCOMPARE(changed.size(), 2);
  f.log.askMonitors();
  QCOMPARE(f.sent, QByteArrayList{"!"});
}

void TestBroadcastLog::forgetting() {
  Fixture f;
  f.state.ChatAllowed = true;
  f.log.add(u"one"_s);
  f.log.setMonitors(u"DESK-1"_s);
  f.log.forget();
  QVERIFY(f.log.received().isEmpty());
  QCOMPARE(f.log.monitors(), QString());
  f.log.add(u"two"_s);
  QCOMPARE(f.log.received(), QStringList{u"two"_s});
}

void TestBroadcastLog::broadcast_data() {
  QTest::addColumn<bool>("tcp");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QByteArrayList>("sent");
  QTest::addColumn<bool>("told");
  QTest::newRow("empty") << true << QString() << QByteArrayList{"@"} << false;
  QTest::newRow("text") << true << u"going down, 5 min"_s << QByteArrayList{"@going down, 5 min"}
                        << false;
  QTest::newRow("latin-1") << true << u"caf\u00e9"_s << QByteArrayList{"@caf\xe9"} << false;
  QTest::newRow("bar over TCP") << true << u"a|b"_s << QByteArrayList{} << true;
  QTest::newRow("bar over UDP") << false << u"a|b"_s << QByteArrayList{"@a|b"} << false;
  QTest::newRow("beyond latin-1") << true << u"\u20ac 5"_s << QByteArrayList{} << true;
}

void TestBroadcastLog::broadcast() {
  QFETCH(bool, tcp);
  QFETCH(QString, typed);
  QFETCH(QByteArrayList, sent);
  QFETCH(bool, told);
  Fixture f(tcp);
  QSignalSpy notices(&f.log, &BroadcastLog::notice);
  QCOMPARE(f.log.broadcast(typed), !told);
  QCOMPARE(f.sent, sent);
  QCOMPARE(notices.size(), told ? 1 : 0);
  if (told) {
    QCOMPARE(notices.at(0).at(0).value<BroadcastLog::Notice>(), BroadcastLog::Notice::NotSent);
    QCOMPARE(notices.at(0).at(1).toString(),
             typed_text::problem(u"broadcast message"_s, typed, tcp));
  }
}

QTEST_GUILESS_MAIN(TestBroadcastLog)
#include "tst_broadcastlog.moc"
