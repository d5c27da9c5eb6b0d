// The watchdog's tick handlers driven tick by tick with a clock that stands
// still: the gateway outage and its return, the relay's acknowledgement
// deadline, the termination of the relay's UDP process, the start-up phase,
// pages sent while ticks keep coming, and "&Reset Ferryman".

#include <QtTest>
#include <functional>

#include "alarms/Watchdog.h"
#include "app/RunState.h"
#include "app/Settings.h"
#include "platform/Clock.h"
#include "platform/ScriptedDialogs.h"
#include "relay/AckIndicator.h"

namespace {

// Everything the watchdog does, one line per operation, in order.
struct Fixture {
  RunState state;
  AckIndicator ack;
  Settings settings;
  ManualClock clock;
  QStringList log;
  bool pager = true;
  bool noRoute = false;
  qint32 lastChannel = 1;
  std::optional<int> squareBottom;
  ProcessControl::Result termination = ProcessControl::Result::NoWindow;
  // Extra work done inside a page or a refresh (events that run in its wait).
  std::function<void(const QString &)> duringPage;
  std::function<void()> duringRefresh;
  std::unique_ptr<Watchdog> dog;
  // Each report with the size of the log when it came: the entry there is
  // the one that followed it.
  QList<std::pair<WatchdogReport, qsizetype>> reports;

  Fixture() {
    WatchdogHost h;
    h.reported = [this](const WatchdogReport &r) { reports.append({r, log.size()}); };
    h.appendAlarm = [this](const QString &t) { log << QStringLiteral("alarm ") + t; };
    h.setLastAlarm = [this](const QString &t) { log << QStringLiteral("last ") + t; };
    h.pagerEnabled = [this] { return pager; };
    h.sendPage = [this](const QString &t) {
      log << QStringLiteral("page ") + t;
      if (duringPage) duringPage(t);
    };
    h.playSound = [this](int hz, int ms) { log << QStringLiteral("sound %1/%2").arg(hz).arg(ms); };
    h.beep = [this](int hz, int ms) { log << QStringLiteral("beep %1/%2").arg(hz).arg(ms); };
    h.sendCommand = [this](const QByteArray &c) {
      log << QStringLiteral("send ") + QLatin1String(c);
    };
    h.refreshInfo = [this] {
      log << QStringLiteral("refresh");
      if (duringRefresh) duringRefresh();
    };
    h.showMainWindow = [this] { log << QStringLiteral("show"); };
    h.bringUpMainWindow = [this] { log << QStringLiteral("bring up"); };
    h.setWindowHeight = [this](int t) { log << QStringLiteral("height %1").arg(t); };
    h.unmarkAll = [this] { log << QStringLiteral("unmark"); };
    h.noRouteChecked = [this] { return noRoute; };
    h.setBarWidth = [this](int t) { log << QStringLiteral("bar %1").arg(t); };
    h.setBarColour = [this](Colour c) {
      log << QStringLiteral("colour %1").arg(c.rgb, 6, 16, QLatin1Char('0'));
    };
    h.timer3IntervalMs = [] { return 1500; };
    h.setTimer2IntervalMs = [this](int ms) { log << QStringLiteral("timer2 %1").arg(ms); };
    h.wait = [this](int ms) { log << QStringLiteral("wait %1").arg(ms); };
    h.terminateByTitle = [this](const QString &t) {
      log << QStringLiteral("terminate ") + t;
      return termination;
    };
    h.lastChannelLoaded = [this] { return lastChannel; };
    h.highestSquareBottom = [this] { return squareBottom; };
    settings.WdProgress = true;
    dog = std::make_unique<Watchdog>(state, ack, settings, clock, h);
  }

  // Runs Timer3 until the count is n; returns the log of the last tick only.
  QStringList tickTo(qint32 n) {
    QStringList last;
    while (state.WatchdogCount < n) {
      log.clear();
      dog->onTimer3();
      last = log;
    }
    return last;
  }
  QStringList tick3() {
    log.clear();
    dog->onTimer3();
    return log;
  }
  QStringList tick2() {
    log.clear();
    dog->onTimer2();
    return log;
  }
};

// The reports of the last ticks, each with the log entry that followed it.
QStringList reportsIn(const Fixture &f) {
  QStringList out;
  for (const auto &[report, at] : f.reports)
    out << QStringLiteral("%1 %2 %3")
               .arg(int(report.kind))
               .arg(report.paged ? QStringLiteral("paged") : QStringLiteral("listed"))
               .arg(f.log.value(at) ==
                            (report.paged ? QStringLiteral("page ") : QStringLiteral("alarm ")) +
                                report.text
                        ? QStringLiteral("next")
                        : QStringLiteral("apart"));
  return out;
}

QStringList only(const QStringList &log, const QString &prefix) {
  QStringList r;
  for (const QString &l : log)
    if (l.startsWith(prefix)) r << l;
  return r;
}

}  // namespace

class TestWatchdog : public QObject {
  Q_OBJECT

 private slots:
  void outageAndReturn_data();
  void outageAndReturn();
  void blinkingAndRisingTone();
  void relayTexts_data();
  void relayTexts();
  void pagedOnceWhileTicksRunInsidePages();
  void failedCallDetails_data();
  void failedCallDetails();
  void keepAlive();
  void relayUdpProcess_data();
  void relayUdpProcess();
  void reportsCarryTheirKind_data();
  void reportsCarryTheirKind();
  void notFoundListedOncePerMinute();
  void startup();
  void startupWithoutCells();
  void startupWaitsForTheLoad();
  void nestedTimer2TickIsLeftAlone();
  void resetFerryman_data();
  void resetFerryman();
};

void TestWatchdog::outageAndReturn_data() {
  QTest::addColumn<bool>("pager");
  QTest::addColumn<bool>("wdProgress");
  QTest::newRow("pager and tones") << true << true;
  QTest::newRow("pager off") << false << true;
  QTest::newRow("WD_PROGRESS off") << true << false;
}

void TestWatchdog::outageAndReturn() {
  QFETCH(bool, pager);
  QFETCH(bool, wdProgress);
  Fixture f;
  f.pager = pager;
  f.settings.WdProgress = wdProgress;

  // Counting up to the timeout: the bar grows, nothing is listed or paged.
  QStringList log;
  for (int i = 0; i < 100; ++i) log << f.tick3();
  QVERIFY(only(log, QStringLiteral("alarm")).isEmpty());
  QVERIFY(only(log, QStringLiteral("page")).isEmpty());
  QVERIFY(only(log, QStringLiteral("sound")).isEmpty());
  QCOMPARE(only(log, QStringLiteral("bar")).first(), QStringLiteral("bar 8"));
  QCOMPARE(only(log, QStringLiteral("bar")).last(), QStringLiteral("bar 825"));

  // Tick 101: listed, red, paged, 909 Hz for 400 ms, the window comes up.
  QStringList expected = {QStringLiteral("colour ff0000"),
                          QStringLiteral("alarm #4 Gateway not responding")};
  if (pager) expected << QStringLiteral("page #4 Gateway not responding");
  if (wdProgress) expected << QStringLiteral("sound 909/400") << QStringLiteral("bring up");
  QCOMPARE(f.tick3(), expected);

  // Tick 102: grey, 918 Hz for 200 ms, nothing listed.
  expected = {QStringLiteral("colour 808080")};
  if (wdProgress) expected << QStringLiteral("sound 918/200");
  QCOMPARE(f.tick3(), expected);

  // Tick 103: red again, the banner's time follows, no second line or page.
  expected = {QStringLiteral("colour ff0000"), QStringLiteral("last #4 Gateway not responding")};
  if (wdProgress) expected << QStringLiteral("sound 927/400");
  QCOMPARE(f.tick3(), expected);

  // A heartbeat: count 0, bar grey and empty; the next tick reports the
  // gateway back once, and pages that when the outage was paged.
  f.log.clear();
  f.dog->heartbeat();
  QCOMPARE(f.state.WatchdogCount, 0);
  QCOMPARE(f.log, (QStringList{QStringLiteral("colour 808080"), QStringLiteral("bar 0")}));
  expected = {QStringLiteral("alarm #4 Gateway is Back"), QStringLiteral("bar 8")};
  if (pager) expected << QStringLiteral("page #4 Gateway is Back");
  QCOMPARE(f.tick3(), expected);
  // 8.25 x 2 = 16.5: halves go to the even neighbour.
  QCOMPARE(f.tick3(), QStringList{QStringLiteral("bar 16")});
  QCOMPARE(f.dog->WatchdogPaged(), false);
}

void TestWatchdog::blinkingAndRisingTone() {
  Fixture f;
  f.tickTo(100);
  QCOMPARE(only(f.tickTo(277), QStringLiteral("sound")),
           QStringList{QStringLiteral("sound 2493/400")});
  QCOMPARE(only(f.tickTo(278), QStringLiteral("sound")),
           QStringList{QStringLiteral("sound 2500/200")});
  QCOMPARE(only(f.tickTo(1001), QStringLiteral("sound")),
           QStringList{QStringLiteral("sound 2500/400")});
  // The bar keeps its full width through the outage.
  QVERIFY(only(f.tick3(), QStringLiteral("bar")).isEmpty());
}

void TestWatchdog::relayTexts_data() {
  QTest::addColumn<int>("relayDownAtTick");  // 0: from the start
  QTest::addColumn<QStringList>("listed");
  QTest::addColumn<QString>("back");
  QTest::newRow("relay down before the timeout")
      << 0 << QStringList{QStringLiteral("alarm #14 Gateway relay not responding")}
      << QStringLiteral("alarm #14 Gateway Relay is Back");
  QTest::newRow("relay marked down during the outage")
      << 105
      << QStringList{QStringLiteral("alarm #4 Gateway not responding"),
                     QStringLiteral("alarm #14 Gateway relay not responding")}
      << QStringLiteral("alarm #14 Gateway Relay is Back");
  QTest::newRow("gateway only") << -1
                                << QStringList{QStringLiteral("alarm #4 Gateway not responding")}
                                << QStringLiteral("alarm #4 Gateway is Back");
}

void TestWatchdog::relayTexts() {
  QFETCH(int, relayDownAtTick);
  QFETCH(QStringList, listed);
  QFETCH(QString, back);
  Fixture f;
  f.state.RelayDown = relayDownAtTick == 0;
  QStringList log;
  for (int i = 1; i <= 110; ++i) {
    if (i == relayDownAtTick) f.state.RelayDown = true;
    log << f.tick3();
  }
  QCOMPARE(only(log, QStringLiteral("alarm")), listed);
  // Paged once per outage, with the first text.
  QCOMPARE(only(log, QStringLiteral("page")),
           QStringList{listed.first().replace(QStringLiteral("alarm"), QStringLiteral("page"))});
  f.dog->heartbeat();
  QCOMPARE(only(f.tick3(), QStringLiteral("alarm")), QStringList{back});
}

void TestWatchdog::pagedOnceWhileTicksRunInsidePages() {
  // A short WATCHDOG_TO: Timer3 ticks many times while one page waits, and
  // heartbeats come back meanwhile.
  Fixture f;
  int nested = 0;
  f.duringPage = [&](const QString &) {
    for (int i = 0; i < 30; ++i) {
      ++nested;
      f.dog->onTimer3();
    }
    f.dog->heartbeat();
    for (int i = 0; i < 5; ++i) f.dog->onTimer3();
  };
  QStringList log;
  for (int i = 0; i < 101; ++i) log << f.tick3();
  QCOMPARE(nested, 30);
  // The outage was listed and paged once; the return was listed inside the
  // page, and its page waits for the next tick.
  QCOMPARE(only(log, QStringLiteral("page")),
           QStringList{QStringLiteral("page #4 Gateway not responding")});
  QCOMPARE(only(log, QStringLiteral("alarm")),
           (QStringList{QStringLiteral("alarm #4 Gateway not responding"),
                        QStringLiteral("alarm #4 Gateway is Back")}));
  QVERIFY(f.dog->WatchdogPaged());
  f.duringPage = nullptr;
  QCOMPARE(only(f.tick3(), QStringLiteral("page")),
           QStringList{QStringLiteral("page #4 Gateway is Back")});
  QVERIFY(only(f.tick3(), QStringLiteral("page")).isEmpty());
}

void TestWatchdog::failedCallDetails_data() {
  QTest::addColumn<bool>("wanted");
  QTest::addColumn<bool>("checked");
  QTest::addColumn<QStringList>("sent");
  QTest::newRow("wanted on, box clear")
      << true << false << QStringList{QStringLiteral("send M0002")};
  QTest::newRow("wanted off, box checked")
      << false << true << QStringList{QStringLiteral("send m0002")};
  QTest::newRow("box shows it on") << true << true << QStringList{};
  QTest::newRow("box shows it off") << false << false << QStringList{};
}

void TestWatchdog::failedCallDetails() {
  QFETCH(bool, wanted);
  QFETCH(bool, checked);
  QFETCH(QStringList, sent);
  Fixture f;
  f.state.NoRouteWanted = wanted;
  f.noRoute = checked;
  QCOMPARE(only(f.tick3(), QStringLiteral("send")), sent);
  // Repeated every tick until the box follows.
  QCOMPARE(only(f.tick3(), QStringLiteral("send")), sent);
}

void TestWatchdog::keepAlive() {
  Fixture f;
  f.state.StartupDone = true;

  // The first keep-alive tick without "+W": the deadline is the earliest
  // moment, so the relay is marked down at once.
  QCOMPARE(f.tick2(), (QStringList{QStringLiteral("refresh"), QStringLiteral("send W"),
                                   QStringLiteral("timer2 15000")}));
  QVERIFY(f.state.RelayDown);
  QCOMPARE(f.ack.caption(), QStringLiteral("W"));
  QCOMPARE(f.ack.background(), colours::Red);
  // Without a title the deadline is not renewed: the next tick does it again.
  QCOMPARE(only(f.tick2(), QStringLiteral("refresh")).size(), 1);

  // "+W": the relay is up; the tick sends "W" and gives it 50 s.
  f.dog->keepAliveAcked();
  QVERIFY(!f.state.RelayDown);
  const QDateTime start = f.clock.now();
  QCOMPARE(f.tick2(), (QStringList{QStringLiteral("send W"), QStringLiteral("timer2 15000")}));
  QCOMPARE(f.dog->RelayAckDeadline(), std::optional<QDateTime>(start.addSecs(50)));
  QVERIFY(!f.state.WdAckSeen);

  // No reply yet, deadline not passed: only "W".
  f.clock.advance(50'000);
  QCOMPARE(f.tick2(), (QStringList{QStringLiteral("send W"), QStringLiteral("timer2 15000")}));
  QVERIFY(!f.state.RelayDown);
  // One second later the relay is down.
  f.clock.advance(1'000);
  QCOMPARE(only(f.tick2(), QStringLiteral("refresh")).size(), 1);
  QVERIFY(f.state.RelayDown);
  QVERIFY(f.log.filter(QStringLiteral("terminate")).isEmpty());
}

void TestWatchdog::relayUdpProcess_data() {
  QTest::addColumn<int>("result");
  QTest::addColumn<QStringList>("expected");
  const QStringList before = {QStringLiteral("refresh"), QStringLiteral("send W"),
                              QStringLiteral("terminate PortFerry UDP")};
  const QStringList after = {QStringLiteral("wait 1000"), QStringLiteral("refresh"),
                             QStringLiteral("timer2 15000")};
  QTest::newRow("terminated") << int(ProcessControl::Result::Terminated)
                              << before +
                                     QStringList{QStringLiteral("beep 620/250"),
                                                 QStringLiteral("alarm PortFerry terminated")} +
                                     after;
  QTest::newRow("termination failed")
      << int(ProcessControl::Result::Failed)
      << before +
             QStringList{QStringLiteral("beep 620/250"),
                         QStringLiteral("alarm Could not terminate PortFerry")} +
             after;
  QTest::newRow("no such window") << int(ProcessControl::Result::NoWindow)
                                  << before +
                                         QStringList{QStringLiteral(
                                             "alarm Could not Find PortFerry to terminate")} +
                                         after;
}

void TestWatchdog::relayUdpProcess() {
  QFETCH(int, result);
  QFETCH(QStringList, expected);
  Fixture f;
  f.state.StartupDone = true;
  f.settings.ChkUdpTitle = QStringLiteral("PortFerry UDP");
  f.termination = static_cast<ProcessControl::Result>(result);
  QCOMPARE(f.tick2(), expected);
  QCOMPARE(f.dog->RelayAckDeadline(), std::optional<QDateTime>(f.clock.now().addSecs(60)));
}

// Each line and page of the watchdog's comes right after its report, whose
// kind says which event it is. Steps: "out" Timer3 to the outage, "back" a
// heartbeat and a tick, "udp" a missed keep-alive with a termination.
void TestWatchdog::reportsCarryTheirKind_data() {
  QTest::addColumn<QString>("steps");
  QTest::addColumn<bool>("relayDown");
  QTest::addColumn<int>("result");
  QTest::addColumn<QStringList>("expected");
  using Kind = WatchdogReport::Kind;
  const auto r = [](Kind kind, const char *how) {
    return QStringLiteral("%1 %2 next").arg(int(kind)).arg(QLatin1String(how));
  };
  const int none = int(ProcessControl::Result::NoWindow);
  QTest::newRow("gateway outage") << QStringLiteral("out") << false << none
                                  << QStringList{r(Kind::GatewaySilent, "listed"),
                                                 r(Kind::GatewaySilent, "paged")};
  QTest::newRow("relay outage") << QStringLiteral("out") << true << none
                                << QStringList{r(Kind::RelaySilent, "listed"),
                                               r(Kind::RelaySilent, "paged")};
  QTest::newRow("gateway back") << QStringLiteral("out back") << false << none
                                << QStringList{r(Kind::GatewaySilent, "listed"),
                                               r(Kind::GatewaySilent, "paged"),
                                               r(Kind::GatewayBack, "listed"),
                                               r(Kind::GatewayBack, "paged")};
  QTest::newRow("relay back") << QStringLiteral("out back") << true << none
                              << QStringList{
                                     r(Kind::RelaySilent, "listed"), r(Kind::RelaySilent, "paged"),
                                     r(Kind::RelayBack, "listed"), r(Kind::RelayBack, "paged")};
  QTest::newRow("relay process ended")
      << QStringLiteral("udp") << false << int(ProcessControl::Result::Terminated)
      << QStringList{r(Kind::RelayTerminated, "listed")};
  QTest::newRow("ending it failed")
      << QStringLiteral("udp") << false << int(ProcessControl::Result::Failed)
      << QStringList{r(Kind::RelayNotTerminated, "listed")};
  QTest::newRow("nothing to end") << QStringLiteral("udp") << false << none
                                  << QStringList{r(Kind::RelayNotFound, "listed")};
}

void TestWatchdog::reportsCarryTheirKind() {
  QFETCH(QString, steps);
  QFETCH(bool, relayDown);
  QFETCH(int, result);
  QFETCH(QStringList, expected);
  Fixture f;
  f.state.RelayDown = relayDown;
  f.termination = static_cast<ProcessControl::Result>(result);
  for (const QString &step : steps.split(QLatin1Char(' '))) {
    if (step == QLatin1String("out")) {
      while (f.state.WatchdogCount <= Watchdog::kTimeoutTicks) f.dog->onTimer3();
    } else if (step == QLatin1String("back")) {
      f.dog->heartbeat();
      f.dog->onTimer3();
    } else if (step == QLatin1String("udp")) {
      f.state.StartupDone = true;
      f.settings.ChkUdpTitle = QStringLiteral("PortFerry UDP");
      f.dog->onTimer2();
    }
  }
  QCOMPARE(reportsIn(f), expected);
}

void TestWatchdog::notFoundListedOncePerMinute() {
  Fixture f;
  f.state.StartupDone = true;
  f.settings.ChkUdpTitle = QStringLiteral("nobody has this title");
  QStringList log;
  // The relay stays silent for two minutes; Timer2 ticks every 15 s.
  for (int i = 0; i <= 8; ++i) {
    log << f.tick2();
    f.clock.advance(15'000);
  }
  // At 0 s, 75 s (the first tick past 60 s) and nothing more up to 120 s.
  QCOMPARE(only(log, QStringLiteral("alarm")).size(), 2);
  QCOMPARE(only(log, QStringLiteral("send W")).size(), 9);
}

void TestWatchdog::startup() {
  Fixture f;
  f.squareBottom = 2100;
  // The panel grows: the first ticks see new cells.
  f.lastChannel = 131;
  QVERIFY(f.tick2().isEmpty());
  f.lastChannel = 431;
  QVERIFY(f.tick2().isEmpty());
  QVERIFY(!f.state.StartupDone);
  // Stable for a whole interval: start-up completes, the interval stays.
  QCOMPARE(f.tick2(), (QStringList{QStringLiteral("height 5100"), QStringLiteral("send W"),
                                   QStringLiteral("show"), QStringLiteral("send SSSSS"),
                                   QStringLiteral("unmark"), QStringLiteral("refresh"),
                                   QStringLiteral("send W")}));
  QVERIFY(f.state.StartupDone);
  QVERIFY(f.state.ChatAllowed);
  QCOMPARE(f.dog->LastChannelSeen(), 431);
}

void TestWatchdog::startupWithoutCells() {
  // No cell at all: there is no square to size the window by, start-up
  // completes anyway (at the second tick: both counters start at 1 and 0).
  Fixture f;
  QVERIFY(f.tick2().isEmpty());
  const QStringList log = f.tick2();
  QVERIFY(f.state.StartupDone);
  QVERIFY(only(log, QStringLiteral("height")).isEmpty());
  QCOMPARE(only(log, QStringLiteral("refresh")).size(), 1);
}

void TestWatchdog::startupWaitsForTheLoad() {
  // Ticks inside the load's waits do nothing at all, not even count as a
  // look at the panel; start-up begins counting once the load has returned.
  Fixture f;
  f.dog->setLoading(true);
  for (int i = 0; i < 3; ++i) QVERIFY(f.tick2().isEmpty());
  QVERIFY(!f.state.StartupDone);
  QCOMPARE(f.dog->LastChannelSeen(), 0);
  f.dog->setLoading(false);
  QVERIFY(f.tick2().isEmpty());
  QCOMPARE(only(f.tick2(), QStringLiteral("refresh")).size(), 1);
  QVERIFY(f.state.StartupDone);
}

void TestWatchdog::nestedTimer2TickIsLeftAlone() {
  Fixture f;
  f.state.StartupDone = true;
  int nested = 0;
  f.duringRefresh = [&] {
    ++nested;
    f.dog->onTimer2();
  };
  QCOMPARE(only(f.tick2(), QStringLiteral("refresh")).size(), 1);
  QCOMPARE(nested, 1);
}

void TestWatchdog::resetFerryman_data() {
  QTest::addColumn<bool>("yes");
  QTest::addColumn<QStringList>("sent");
  QTest::newRow("Yes") << true << QStringList{QStringLiteral("send QQQQQ")};
  QTest::newRow("No") << false << QStringList{};
}

void TestWatchdog::resetFerryman() {
  QFETCH(bool, yes);
  QFETCH(QStringList, sent);
  Fixture f;
  ScriptedDialogs dialogs;
  dialogs.answerYesNo(yes);
  f.dog->ResetFerryman(dialogs);
  QCOMPARE(f.log, sent);
  QCOMPARE(dialogs.asked().size(), 1);
  QCOMPARE(dialogs.asked().first().text,
           QStringLiteral("Do you really meant to reset the Ferryman?"));
}

QTEST_GUILESS_MAIN(TestWatchdog)
#include "tst_watchdog.moc"
