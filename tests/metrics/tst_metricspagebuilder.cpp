// The metrics page built from the counts and snapshots of several gateways:
// one gateway without a name gives the registry's own page; with names,
// each family is written once and every sample leads with its gateway's
// label, in the order given, a gateway's absent samples (no heartbeat yet,
// acknowledgements not tracked) left out.

#include <QTest>

#include "metrics/MetricsPage.h"
#include "metrics/MetricsRegistry.h"
#include "platform/Clock.h"

namespace {

// Keeps page order, so a caller can compare the result with an ordered list. The prefix needs its
// closing blank or brace, or it would also match families with longer names.
QByteArrayList linesOf(const QByteArray &page, const QByteArray &prefix) {
  QByteArrayList out;
  for (const QByteArray &line : page.split('\n'))
    if (line.startsWith(prefix)) out << line;
  return out;
}

// Two gateways on one clock, made to differ so that each sample can be traced to its source. The
// clock is declared first because both registries are initialised from it.
struct Two {
  ManualClock clock;
  MetricsRegistry north{clock};
  MetricsRegistry south{clock};
  MetricsRegistry::Snapshot northNow;
  MetricsRegistry::Snapshot southNow;

  Two() {
    north.taken('W');
    north.taken('A');
    north.taken('t');
    north.taken('t');
    north.pageSent();
    south.taken('t');
    south.pageFailed();
    // Must follow the 'W' taken above: the north heartbeat is then 1500 ms old and reads 1.5.
    // South took no 'W', so it has no age at all.
    clock.advance(1500);
    northNow.relayUp = true;
    northNow.queueDepth = 3;
    northNow.channels.spans = 1;
    northNow.channels.ds0s = {Ds0Count{1, "idle", "green", 23}};
    northNow.channels.calls = {CallCount{7, true, 1}};
    // South's other fields keep their defaults; its relay is expected to read 0.
    southNow.unacknowledgedAlarms = 2;
  }
  QByteArray page() const {
    return MetricsPage(
        {GatewayMetrics{"north", north, northNow}, GatewayMetrics{"south", south, southNow}});
  }
};

}  // namespace

class TestMetricsPageBuilder : public QObject {
  Q_OBJECT

 private slots:
  void oneGatewayIsTheRegistrysPage();
  void gatewaysLabelled_data();
  void gatewaysLabelled();
};

void TestMetricsPageBuilder::oneGatewayIsTheRegistrysPage() {
  Two t;
  // The manual clock stands still between the two calls, so the heartbeat age cannot make the
  // pages differ.
  QCOMPARE(MetricsPage({GatewayMetrics{{}, t.north, t.northNow}}), t.north.page(t.northNow));
  // The equals sign matters: the heartbeat family has "gateway" in its own name.
  QVERIFY(!t.north.page(t.northNow).contains("gateway="));
}

// Each row lists the family's sample lines in full, so an extra, missing or reordered line fails
// as a wrong value does.
void TestMetricsPageBuilder::gatewaysLabelled_data() {
  QTest::addColumn<QByteArray>("family");
  QTest::addColumn<QByteArrayList>("samples");
  QTest::newRow("both, in order") << QByteArray("lookout_relay_up")
                                  << QByteArrayList{"lookout_relay_up{gateway=\"north\"} 1",
                                                    "lookout_relay_up{gateway=\"south\"} 0"};
  QTest::newRow("a heartbeat only where one came")
      << QByteArray("lookout_gateway_heartbeat_age_seconds")
      << QByteArrayList{"lookout_gateway_heartbeat_age_seconds{gateway=\"north\"} 1.5"};
  QTest::newRow("the gateway's label first")
      << QByteArray("lookout_ds0s")
      << QByteArrayList{
             "lookout_ds0s{gateway=\"north\",span=\"1\",state=\"idle\",colour=\"green\"} "
             "23"};
  // The true in CallCount{7, true, 1} is written as direction "in".
  QTest::newRow("calls") << QByteArray("lookout_active_calls")
                         << QByteArrayList{
                                "lookout_active_calls{gateway=\"north\",peer=\"7\","
                                "direction=\"in\"} 1"};
  QTest::newRow("tracked by one of them")
      << QByteArray("lookout_alarms_unacknowledged")
      << QByteArrayList{"lookout_alarms_unacknowledged{gateway=\"south\"} 2"};
  // North sent a page but failed none, and still shows a 0: this counter is not left out when
  // nothing was counted.
  QTest::newRow("pages") << QByteArray("lookout_pages_failed_total")
                         << QByteArrayList{"lookout_pages_failed_total{gateway=\"north\"} 0",
                                           "lookout_pages_failed_total{gateway=\"south\"} 1"};
  // Types come in character code order, not in order of arrival: north took W, A, t, t and shows
  // A, W, t.
  QTest::newRow("by type")
      << QByteArray("lookout_messages_dispatched_total")
      << QByteArrayList{"lookout_messages_dispatched_total{gateway=\"north\",type=\"A\"} 1",
                        "lookout_messages_dispatched_total{gateway=\"north\",type=\"W\"} 1",
                        "lookout_messages_dispatched_total{gateway=\"north\",type=\"t\"} 2",
                        "lookout_messages_dispatched_total{gateway=\"south\",type=\"t\"} 1"};
}

void TestMetricsPageBuilder::gatewaysLabelled() {
  QFETCH(QByteArray, family);
  QFETCH(QByteArrayList, samples);
  Two t;
  const QByteArray page = t.page();
  // A family repeated for the second gateway would give two TYPE lines here.
  QCOMPARE(linesOf(page, "# TYPE " + family + ' ').size(), 1);
  // Collects labelled and bare samples alike, so one that lost its gateway label joins the list
  // and breaks the match.
  QCOMPARE(linesOf(page, family + '{') + linesOf(page, family + ' '), samples);
}

// Runs without a GUI application, since the page is built from plain counts and snapshots.
QTEST_GUILESS_MAIN(TestMetricsPageBuilder)
#include "tst_metricspagebuilder.moc"
