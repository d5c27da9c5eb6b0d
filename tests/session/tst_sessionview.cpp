// The session's door for the dispatcher without a relay: captions for spans
// the channel table does not have are dropped, the acknowledgement
// indicator's rest changes NoRoute's background and keeps its caption, the
// pending count is announced once per event-loop pass, and "G" keeps the
// running maximum of the bandwidth in the session's caption.

#include <QSignalSpy>
#include <QTest>

#include "alarms/Watchdog.h"
#include "app/RunState.h"
#include "app/Settings.h"
#include "gateway_view/ChannelTable.h"
#include "platform/Clock.h"
#include "platform/VbText.h"
#include "relay/AckIndicator.h"
#include "session/SessionView.h"

namespace {

struct Door {
  Settings settings;
  RunState state;
  AckIndicator ack;
  ManualClock clock;
  ChannelTable table{settings.GroupColor};
  Watchdog watchdog{state, ack, settings, clock, WatchdogHost{}};
  SessionView view{table, state, watchdog, clock};
};

}  // namespace

class TestSessionView : public QObject {
  Q_OBJECT

 private slots:
  void spanCaptions_data();
  void spanCaptions();
  void restKeepsTheNoRouteCaption();
  void pendingCountOncePerPass();
  void bandwidthMaximumKept();
};

void TestSessionView::spanCaptions_data() {
  QTest::addColumn<int>("span");
  QTest::addColumn<bool>("kept");
  // The table starts with the label of span 1 only.
  QTest::newRow("span with a label") << 1 << true;
  QTest::newRow("span without a label") << 2 << false;
  QTest::newRow("beyond 16 bits") << 65537 << false;
  QTest::newRow("negative") << -1 << false;
}

void TestSessionView::spanCaptions() {
  QFETCH(int, span);
  QFETCH(bool, kept);
  Door d;
  QSignalSpy captions(&d.view, &SessionView::spanCaptionChanged);
  QSignalSpy backs(&d.view, &SessionView::spanBackgroundChanged);
  d.view.setTraceCaption(span, QStringLiteral("Span & up"));
  d.view.setTraceBackground(span, TraceBack::Red);
  QCOMPARE(captions.count(), kept ? 1 : 0);
  QCOMPARE(backs.count(), kept ? 1 : 0);
  QCOMPARE(d.view.spanCaptions().count(span), kept ? 1U : 0U);
  if (kept) {
    QCOMPARE(d.view.spanCaptions().at(span).caption, QStringLiteral("Span & up"));
    QCOMPARE(d.view.spanCaptions().at(span).back, TraceBack::Red);
  }
}

void TestSessionView::restKeepsTheNoRouteCaption() {
  Door d;
  QSignalSpy changed(&d.view, &SessionView::noRouteChanged);
  QSignalSpy background(&d.view, &SessionView::noRouteBackgroundChanged);
  d.view.setNoRoute(colours::Red, QStringLiteral("No Route 3"));
  d.view.setNoRouteBackground(colours::Grey);
  QCOMPARE(changed.count(), 1);
  QCOMPARE(background.count(), 1);
  QCOMPARE(d.view.noRouteCaption(), QStringLiteral("No Route 3"));
  QCOMPARE(d.view.noRouteBackground(), colours::Grey);
}

void TestSessionView::pendingCountOncePerPass() {
  Door d;
  QSignalSpy shown(&d.view, &SessionView::pendingCountShown);
  for (qint32 n = 500; n >= 0; --n) d.view.setPendingCount(n);
  QCOMPARE(d.view.pendingCount(), 0);
  QCOMPARE(shown.count(), 0);  // not inside the pass that set it
  QTRY_COMPARE(shown.count(), 1);
  QCOMPARE(shown.at(0).at(0).toInt(), 0);
}

void TestSessionView::bandwidthMaximumKept() {
  Door d;
  QSignalSpy load(&d.view, &SessionView::linkLoadChanged);
  // Up time, a field, the interval, then count and rate in, count and rate
  // out, and the CRC count. A rate above the bandwidth grows it; a lower
  // one later leaves the maximum.
  QCOMPARE(d.view.interfaceBw(), QStringLiteral("10"));
  d.view.linkLoad("01/02/3/04:05,0,10,1000,20000000,1000,100,0,");
  const QString afterHigh = d.view.interfaceBw();
  QVERIFY(vb::val(afterHigh) > 10);
  QCOMPARE(d.view.upTime(), QStringLiteral("01/02/3/04:05"));
  d.view.linkLoad("01/02/3/04:06,0,10,1000,500,1000,100,0,");
  QCOMPARE(load.count(), 2);
  QCOMPARE(d.view.interfaceBw(), afterHigh);
}

QTEST_GUILESS_MAIN(TestSessionView)
#include "tst_sessionview.moc"
