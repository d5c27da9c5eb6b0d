// The fleet wall's model over a manual clock: the worst state of a gateway,
// a snapshot that grows old turns its entry stale (and a fresh one brings it
// back), the totals, and the worst-first order, stable among equals and
// following changes.

#include <QSignalSpy>
#include <QTest>

#include "fleet/FleetWallModel.h"
#include "platform/Clock.h"

namespace {

// Builds a healthy gateway: both spans are up and the last message is as old as the snapshot
// itself, so a test changes only the field it is about. The title carries the index, GW3 for index
// 3, which lets an order of rows be checked by titles alone.
GatewaySnapshot snap(int index, GatewayLink link, qint64 takenMs) {
  GatewaySnapshot s;
  s.index = index;
  s.title = QStringLiteral("GW%1").arg(index);
  s.link = link;
  s.takenMs = takenMs;
  s.lastMessageMs = takenMs;
  s.spans = {SpanCondition::Up, SpanCondition::Up};
  return s;
}

// Reads the titles through entryAt() in row order, so the result shows the order the model
// currently presents, not the order of arrival.
QStringList titlesOf(const FleetWallModel &m) {
  QStringList out;
  for (int r = 0; r < m.rowCount(); ++r) out << m.entryAt(r).snapshot.title;
  return out;
}

// Splits at every single space, so a doubled space in the argument would add an empty name and
// fail the comparison.
QStringList names(const char *spaced) {
  return QString::fromLatin1(spaced).split(QLatin1Char(' '));
}

}  // namespace

// Each test builds its own clock and model, so no state passes between them. The clock is declared
// before the model that reads it and therefore outlives it. A slot ending in _data fills the rows
// for the test of the same name, which Qt Test then runs once per row.
class TestFleetWallModel : public QObject {
  Q_OBJECT

 private slots:
  void worstState_data();
  void worstState();
  void staleAfterTheThreshold_data();
  void staleAfterTheThreshold();
  void totals();
  void worstFirstIsStableAndFollowsChanges();
  void strayAndOldSnapshotsAreDropped();
};

void TestFleetWallModel::worstState_data() {
  QTest::addColumn<int>("link");
  QTest::addColumn<int>("spanAlarms");
  QTest::addColumn<int>("spansDown");
  QTest::addColumn<int>("unacknowledged");
  QTest::addColumn<int>("ageMs");  // of the snapshot at the model's clock
  QTest::addColumn<int>("worst");
  QTest::addColumn<bool>("stale");

  using L = GatewayLink;
  using W = WorstState;
  // The values must be streamed in the order of the columns above. The enums travel as int and are
  // cast back in worstState().
  const auto row = [](const char *name, L link, int alarms, int down, int unack, int age, W w,
                      bool stale) {
    QTest::newRow(name) << int(link) << alarms << down << unack << age << int(w) << stale;
  };
  row("connected, all well", L::Connected, 0, 0, 0, 0, W::Ok, false);
  row("starting", L::Starting, 0, 0, 0, 0, W::Starting, false);
  row("unacknowledged lines", L::Connected, 0, 0, 2, 0, W::Unacknowledged, false);
  row("starting with unacknowledged", L::Starting, 0, 0, 1, 0, W::Unacknowledged, false);
  row("span in alarm", L::Connected, 1, 0, 0, 0, W::SpanTrouble, false);
  row("span down", L::Connected, 0, 1, 0, 0, W::SpanTrouble, false);
  row("span alarm beats unacknowledged", L::Connected, 1, 0, 5, 0, W::SpanTrouble, false);
  // The limit itself is still live: an age of 10000 ms stays Ok in the next row, while 10001 ms is
  // stale and outranks the span alarm and the five unacknowledged lines.
  row("stale beats span alarm", L::Connected, 1, 0, 5, 10001, W::Stale, true);
  row("at the threshold still live", L::Connected, 0, 0, 0, 10000, W::Ok, false);
  row("silent", L::Silent, 0, 0, 0, 0, W::Silent, false);
  row("silent beats span trouble", L::Silent, 1, 1, 3, 0, W::Silent, false);
  // Worst state and stale flag are separate results. At 60 s old the flag is set, yet the worst
  // state stays Silent, because Stale does not replace a more serious state.
  row("silent and stale stays silent", L::Silent, 0, 0, 0, 60000, W::Silent, true);
  row("refused", L::Refused, 0, 0, 0, 0, W::Refused, false);
  row("refused and stale", L::Refused, 0, 0, 0, 60000, W::Refused, true);
  row("unreadable never stale", L::Unreadable, 0, 0, 0, 600000, W::Unreadable, false);
}

void TestFleetWallModel::worstState() {
  QFETCH(int, link);
  QFETCH(int, spanAlarms);
  QFETCH(int, spansDown);
  QFETCH(int, unacknowledged);
  QFETCH(int, ageMs);
  QFETCH(int, worst);
  QFETCH(bool, stale);

  ManualClock clock;
  FleetWallModel m(clock);
  const qint64 now = gatewaystate::nowMs(clock);
  GatewaySnapshot s = snap(0, GatewayLink(link), now - ageMs);
  // Four spans leave room for two alarms at 0 and 1 and two down at 2 and 3. A row with one of
  // each sets spans 0 and 2. A third alarm would be overwritten by the first span down, and a
  // third down would index past the end.
  s.spans = QVector<SpanCondition>(4, SpanCondition::Up);
  for (int i = 0; i < spanAlarms; ++i) s.spans[i] = SpanCondition::Alarm;
  for (int i = 0; i < spansDown; ++i) s.spans[2 + i] = SpanCondition::Down;
  s.unacknowledged = unacknowledged;
  // The age is judged on arrival against the model's clock, so the stale rows need no refresh()
  // before the checks.
  m.take(s);

  QCOMPARE(m.rowCount(), 1);
  QCOMPARE(int(m.entryAt(0).worst), worst);
  QCOMPARE(m.entryAt(0).stale, stale);
  QCOMPARE(m.index(0).data(FleetWallModel::WorstStateRole).toInt(), worst);
  QCOMPARE(m.index(0).data(FleetWallModel::StaleRole).toBool(), stale);
  const QString words = m.index(0).data(Qt::AccessibleDescriptionRole).toString();
  QVERIFY2(words.startsWith(gatewaystate::nameOf(WorstState(worst))), qPrintable(words));
  // A silent gateway that is also stale has to say both: its description begins with the silent
  // state and mentions stale further on.
  QCOMPARE(words.contains(QStringLiteral("stale")), stale || worst == int(WorstState::Stale));
}

void TestFleetWallModel::staleAfterTheThreshold_data() {
  QTest::addColumn<qint64>("threshold");
  QTest::addColumn<qint64>("advance");
  QTest::addColumn<bool>("stale");
  QTest::newRow("default, just before")
      << FleetWallModel::kDefaultStaleAfterMs << qint64(10000) << false;
  QTest::newRow("default, just after")
      << FleetWallModel::kDefaultStaleAfterMs << qint64(10001) << true;
  QTest::newRow("3 s, after 4 s") << qint64(3000) << qint64(4000) << true;
  QTest::newRow("60 s, after 59 s") << qint64(60000) << qint64(59000) << false;
}

void TestFleetWallModel::staleAfterTheThreshold() {
  QFETCH(qint64, threshold);
  QFETCH(qint64, advance);
  QFETCH(bool, stale);

  ManualClock clock;
  FleetWallModel m(clock);
  m.setStaleAfterMs(threshold);
  m.take(snap(0, GatewayLink::Connected, gatewaystate::nowMs(clock)));
  QCOMPARE(m.entryAt(0).worst, WorstState::Ok);

  // The spies start after the first take(), so the signals of the row's insertion are not counted.
  QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
  QSignalSpy totals(&m, &FleetWallModel::totalsChanged);
  clock.advance(advance);
  // Nothing changes until the model reads the clock again.
  QCOMPARE(m.entryAt(0).stale, false);
  m.refresh();
  QCOMPARE(m.entryAt(0).stale, stale);
  QCOMPARE(m.entryAt(0).worst, stale ? WorstState::Stale : WorstState::Ok);
  QVERIFY(!changed.isEmpty());  // the age in its words moved at least
  // Totals are announced only when they change. Growing older without crossing the threshold
  // alters the description but no total, so no signal is expected then.
  QCOMPARE(totals.size(), stale ? 1 : 0);
  QCOMPARE(m.totals().stale, stale ? 1 : 0);

  // A fresh snapshot brings it back to life.
  m.take(snap(0, GatewayLink::Connected, gatewaystate::nowMs(clock)));
  QCOMPARE(m.entryAt(0).stale, false);
  QCOMPARE(m.entryAt(0).worst, WorstState::Ok);
}

void TestFleetWallModel::totals() {
  ManualClock clock;
  FleetWallModel m(clock);
  const qint64 now = gatewaystate::nowMs(clock);
  GatewaySnapshot a = snap(0, GatewayLink::Connected, now);
  a.callsInProgress = 40;
  a.unacknowledged = 3;
  GatewaySnapshot b = snap(1, GatewayLink::Connected, now);
  b.callsInProgress = 2;
  b.spans[1] = SpanCondition::Alarm;
  GatewaySnapshot c = snap(2, GatewayLink::Silent, now);
  c.callsInProgress = 7;  // the last it knew
  c.unacknowledged = 1;
  GatewaySnapshot d = snap(3, GatewayLink::Connected, now - 20000);  // stale at once
  GatewaySnapshot e = snap(4, GatewayLink::Unreadable, 0);
  e.spans.clear();
  GatewaySnapshot f = snap(5, GatewayLink::Connected, now);
  f.callsInProgress = -5;  // nonsense from a broken host counts as none
  for (const auto &s : {a, b, c, d, e, f}) m.take(s);

  const FleetWallModel::Totals t = m.totals();
  // Each gateway counts under its worst state only: a unacknowledged, b span trouble, c silent, d
  // stale, e unreadable and f ok, six in all.
  QCOMPARE(t.gateways, 6);
  QCOMPARE(t.count(WorstState::Unacknowledged), 1);
  QCOMPARE(t.count(WorstState::SpanTrouble), 1);
  QCOMPARE(t.count(WorstState::Silent), 1);
  QCOMPARE(t.count(WorstState::Stale), 1);
  QCOMPARE(t.count(WorstState::Unreadable), 1);
  QCOMPARE(t.count(WorstState::Ok), 1);
  QCOMPARE(t.count(WorstState::Starting), 0);
  QCOMPARE(t.stale, 1);
  // 40 + 2 + 7 = 49: the silent gateway's last known calls still count, and the -5 adds nothing.
  // Were it summed as it is, the result would be 44.
  QCOMPARE(t.calls, 49);
  QCOMPARE(t.unacknowledged, 4);
}

void TestFleetWallModel::worstFirstIsStableAndFollowsChanges() {
  ManualClock clock;
  FleetWallModel m(clock);
  const qint64 now = gatewaystate::nowMs(clock);
  // Snapshots arrive out of the file's order; rows follow the file.
  const GatewayLink links[] = {GatewayLink::Connected, GatewayLink::Silent, GatewayLink::Connected,
                               GatewayLink::Refused,   GatewayLink::Silent, GatewayLink::Connected};
  for (const int i : {5, 2, 0, 3, 1, 4}) m.take(snap(i, links[i], now));
  QCOMPARE(titlesOf(m), names("GW0 GW1 GW2 GW3 GW4 GW5"));

  // Taken before the reordering, so that it shows whether the model moves persistent indexes along
  // with their rows.
  const QPersistentModelIndex gw2 = m.index(2);
  m.setOrder(FleetWallModel::Order::WorstFirst);
  // Refused GW3 comes first, then silent GW1 and GW4, then the healthy GW0, GW2 and GW5. Equals
  // keep the file's order.
  QCOMPARE(titlesOf(m), names("GW3 GW1 GW4 GW0 GW2 GW5"));
  QCOMPARE(m.rowOf(2), 4);
  QCOMPARE(gw2.row(), 4);  // a selection follows its gateway

  // GW5 gets a span alarm: it moves up, ahead of the healthy ones only.
  GatewaySnapshot s5 = snap(5, GatewayLink::Connected, now);
  s5.spans[0] = SpanCondition::Down;
  // Created after setOrder(), so it counts only the layout changes that snapshots cause.
  QSignalSpy layout(&m, &QAbstractItemModel::layoutChanged);
  m.take(s5);
  QCOMPARE(layout.size(), 1);
  QCOMPARE(titlesOf(m), names("GW3 GW1 GW4 GW5 GW0 GW2"));

  // A change that keeps the order leaves the layout alone.
  GatewaySnapshot s0 = snap(0, GatewayLink::Connected, now);
  s0.callsInProgress = 9;
  m.take(s0);
  QCOMPARE(layout.size(), 1);

  // GW0 goes stale: among the stale it keeps the file's order.
  clock.advance(FleetWallModel::kDefaultStaleAfterMs + 1);
  for (const int i : {2, 5}) {
    GatewaySnapshot s = snap(i, GatewayLink::Connected, gatewaystate::nowMs(clock));
    // A snapshot replaces the whole state, so the span must be set down again, or GW5 would return
    // as healthy and sort behind GW2.
    if (i == 5) s.spans[0] = SpanCondition::Down;
    m.take(s);
  }
  // Ages the gateways that got no new snapshot. GW0 turns stale and passes GW5, whose span trouble
  // ranks lower, while the fresh and healthy GW2 stays last.
  m.refresh();
  // GW1, GW3, GW4 are silent/refused and stale too: their own state stays.
  QCOMPARE(titlesOf(m), names("GW3 GW1 GW4 GW0 GW5 GW2"));

  m.setOrder(FleetWallModel::Order::File);
  QCOMPARE(titlesOf(m), names("GW0 GW1 GW2 GW3 GW4 GW5"));
}

void TestFleetWallModel::strayAndOldSnapshotsAreDropped() {
  ManualClock clock;
  FleetWallModel m(clock);
  const qint64 now = gatewaystate::nowMs(clock);
  m.take(snap(-1, GatewayLink::Connected, now));
  QCOMPARE(m.rowCount(), 0);

  GatewaySnapshot fresh = snap(0, GatewayLink::Connected, now);
  fresh.callsInProgress = 10;
  m.take(fresh);
  // One millisecond older than the snapshot held is enough to be dropped. Link and calls are both
  // checked below, so that no part of the late one slips in.
  GatewaySnapshot older = snap(0, GatewayLink::Silent, now - 1);
  m.take(older);
  QCOMPARE(m.entryAt(0).snapshot.link, GatewayLink::Connected);
  QCOMPARE(m.entryAt(0).snapshot.callsInProgress, 10);
  // A huge index makes one entry, not a table of that size.
  m.take(snap(2000000000, GatewayLink::Connected, now));
  QCOMPARE(m.rowCount(), 2);
  // rowOf() takes a gateway's index and gives its row, here 1 for the second entry, or -1 when
  // that gateway has never reported.
  QCOMPARE(m.rowOf(2000000000), 1);
  QCOMPARE(m.rowOf(7), -1);
}

// Runs without an application object and so without an event loop: the signals counted above have
// to be emitted directly inside take() and refresh().
QTEST_APPLESS_MAIN(TestFleetWallModel)
#include "tst_fleetwallmodel.moc"
