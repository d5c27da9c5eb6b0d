// The metrics tap of a relay session with no window, under QCoreApplication:
// it counts what the dispatcher takes (all, or what the host counts), a
// scrape's snapshot reads the session, and once the tap goes the dispatcher
// and the pager's mail transport are as they were.

#include <QTest>

#include "alarms/Pager.h"
#include "metrics/MetricsRegistry.h"
#include "platform/Clock.h"
#include "platform/RecordingMailer.h"
#include "platform/RecordingProcessControl.h"
#include "platform/Yield.h"
#include "preferences/Preferences.h"
#include "relay/Dispatcher.h"
#include "relay/MessageRing.h"
#include "session/RelaySession.h"
#include "session/SessionAlarms.h"
#include "session/SessionMetrics.h"

namespace {

struct Services {
  ManualClock clock;
  RecordingProcessControl processControl;
  Preferences preferences;
  RecordingMailer mailer;
  SessionServices services{
      clock, [](int) {}, processControl, preferences, QStringLiteral("DESK-7"), nullptr, &mailer};
};

void feed(RelaySession &session, const QByteArrayList &messages) {
  for (const QByteArray &m : messages) session.ring().store(m);
  while (session.ring().pendingCount() > 0) session.dispatcher().tick();
}

}  // namespace

class TestSessionMetrics : public QObject {
  Q_OBJECT

 private slots:
  void counts_data();
  void counts();
  void snapshotReadsTheSession();
  void goneLeavesTheSessionAsItWas();
};

void TestSessionMetrics::counts_data() {
  QTest::addColumn<bool>("hostCounts");  // what `counting` answers; unset when true
  QTest::addColumn<quint64>("statuses");
  QTest::addColumn<quint64>("heartbeats");
  QTest::newRow("every message") << true << quint64(2) << quint64(1);
  QTest::newRow("what the host leaves out") << false << quint64(0) << quint64(0);
}

void TestSessionMetrics::counts() {
  QFETCH(bool, hostCounts);
  QFETCH(quint64, statuses);
  QFETCH(quint64, heartbeats);
  Services s;
  RelaySession session(Settings{}, s.services);
  SessionMetrics tap(session, s.clock);
  if (!hostCounts) tap.counting = [] { return false; };
  feed(session, {"t101,12,10,0,0", "t102,4,2,0,0", "W"});
  QCOMPARE(tap.counts().dispatched('t'), statuses);
  QCOMPARE(tap.counts().dispatched('W'), heartbeats);
  QCOMPARE(tap.counts().heartbeatAgeSeconds().has_value(), heartbeats > 0);
}

void TestSessionMetrics::snapshotReadsTheSession() {
  Services s;
  RelaySession session(Settings{}, s.services);
  SessionMetrics tap(session, s.clock);
  session.ring().store("W");
  session.ring().store("W");
  MetricsRegistry::Snapshot now = tap.snapshot();
  QCOMPARE(now.queueDepth, 2);
  QVERIFY(!now.relayUp);
  QVERIFY(!now.unacknowledgedAlarms);
  // Asked to, while acknowledgements are not tracked: still left out.
  tap.reportsUnacknowledged = true;
  QVERIFY(!tap.snapshot().unacknowledgedAlarms);
  QCOMPARE(tap.page(), tap.counts().page(tap.snapshot()));
  QCOMPARE(tap.gatewayMetrics("north").gateway, QByteArray("north"));
}

void TestSessionMetrics::goneLeavesTheSessionAsItWas() {
  Services s;
  RelaySession session(Settings{}, s.services);
  Pager &pager = session.alarms().pager();
  Mailer *before = &pager.mailer();
  {
    SessionMetrics tap(session, s.clock);
    QVERIFY(&pager.mailer() != before);
  }
  QCOMPARE(&pager.mailer(), before);
  feed(session, {"W"});  // no tap left to call
}

QTEST_GUILESS_MAIN(TestSessionMetrics)
#include "tst_sessionmetrics.moc"
