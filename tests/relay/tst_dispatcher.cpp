// The DataRec tick and the handling of each message type, driven tick by
// tick against a recording fake of the main window.

#include <QRandomGenerator>
#include <QtTest>
#include <functional>
#include <utility>

#include "FakeMonitorView.h"
#include "app/Settings.h"
#include "platform/Clock.h"
#include "platform/Yield.h"
#include "relay/AckIndicator.h"
#include "relay/Dispatcher.h"
#include "relay/MessageRing.h"

namespace {
// Time moves only when a test assigns tick, so recorded offsets are exact; the date and time of
// day are constant.
class FakeClock : public Clock {
 public:
  qint32 tick = 0;
  QDateTime now() const override { return QDateTime(QDate(2026, 1, 5), QTime(12, 0)); }
  qint32 tickMs() const override { return tick; }
};

// One dispatcher with everything it talks to.
struct Rig {
  Settings settings;
  MessageRing ring;
  AckIndicator ack;
  FakeMonitorView view;
  FakeClock clock;
  // Declared last because it is constructed from the members above. Members are built in
  // declaration order and destroyed in reverse, so the dispatcher is also gone before the objects
  // it was given.
  Dispatcher dispatcher{ring, ack, view, settings, clock};

  // This title is the "Site" that the status rows expect in front of the relay's name in the main
  // caption.
  Rig() { settings.WindowTitle = QStringLiteral("Site"); }

  // Stores one message and handles it; returns the calls it caused, without
  // the pending caption every tick sets.
  QStringList run(const QByteArray &message) {
    ring.store(message);
    // Clearing between store and tick leaves just the lines this message causes, even when a test
    // calls run more than once.
    view.calls.clear();
    dispatcher.tick();
    // With a single message stored, the count is 0 once it is taken. Any other pending line would
    // stay in the result and fail the comparison.
    view.calls.removeAll(QStringLiteral("pending(0)"));
    return view.calls;
  }
};

QStringList L(std::initializer_list<const char *> items) {
  QStringList out;
  for (const char *item : items) out << QString::fromUtf8(item);
  return out;
}

// A window whose alarm handler waits with events running, as the pager's
// pauses do: "A" + the wait in ms. Its start and end are recorded; the
// first wait to begin runs firstWaitBegins before it waits.
class WaitingView : public FakeMonitorView {
 public:
  std::function<void()> firstWaitBegins;
  void alarm(const QByteArray &payload) override {
    calls << QStringLiteral("wait %1 begins").arg(QString::fromLatin1(payload));
    // exchange empties the member before the old function runs, so an alarm handled inside this
    // wait finds nothing to call and the extra messages are stored once.
    if (firstWaitBegins) std::exchange(firstWaitBegins, nullptr)();
    // Events run during this call, so DataRec can tick again while the outer tick is still on the
    // stack. That nesting is what waitInsideAHandler checks.
    Yield(payload.toInt());
    calls << QStringLiteral("wait %1 ends").arg(QString::fromLatin1(payload));
  }
};

// A window whose alarm and broadcast handlers hold the thread for blockNs
// of the budget clock, as a melody, a page or a message box does; the
// clock stands still otherwise.
class BlockingView : public FakeMonitorView {
 public:
  // Read by the test's budget clock; it moves on inside the two overrides below and nowhere else
  // in this class.
  qint64 now = 0;
  qint64 blockNs = 0;
  void alarm(const QByteArray &p) override {
    // The line is recorded first, then the time is charged, so the dispatcher sees the cost when
    // it next reads the clock.
    FakeMonitorView::alarm(p);
    now += blockNs;
  }
  void broadcast(const QByteArray &p) override {
    FakeMonitorView::broadcast(p);
    now += blockNs;
  }
};

// The tick budget's clock: every reading moves it on by a fixed step, so a
// tick takes a known number of messages however fast the machine is.
struct SteppingClock {
  qint64 now = 0;
  qint64 step;
  explicit SteppingClock(qint64 stepNs) : step(stepNs) {}
  Dispatcher::BudgetClock fn() {
    // The step is added before returning, so two successive readings differ by exactly one step.
    // The function holds a pointer to this object, which must stay in place while the function is
    // being called.
    return [this] { return now += step; };
  }
};

// Uses the same six-digit form as the fake's noRoute line, so a failed colour comparison prints
// readable text.
QString rgb(Colour c) { return QStringLiteral("%1").arg(c.rgb, 6, 16, QLatin1Char('0')); }

// Both %1 markers take the span number in a single arg call. A span past the end of texts gets an
// empty text, so its caption still ends in the blank after the number.
QStringList spanCaptions(int count, const QStringList &texts) {
  QStringList out;
  for (int i = 1; i <= count; ++i)
    out << QStringLiteral("traceCaption(%1,Span %1 %2)").arg(i).arg(texts.value(i - 1));
  return out;
}
}  // namespace

// Most tests either call tick by hand, for exact control, or let the event loop run DataRec
// through QTRY macros. The fake's call list is then compared with the expected lines.
class TestDispatcher : public QObject {
  Q_OBJECT

 private slots:
  void tickTakesPendingMessagesInOrder();
  void burstAcrossManyBudgets_data();
  void burstAcrossManyBudgets();
  void burstThroughTheEventLoop();
  void blockingHandlerEndsTheTick_data();
  void blockingHandlerEndsTheTick();
  void waitInsideAHandler_data();
  void waitInsideAHandler();
  void oldPacingTakesOnePerTick();
  void stopInsideAHandlerEndsTheTick();
  void idleTickDoesNothing();
  void emptyAndUnknownMessagesAreOnlyCounted_data();
  void emptyAndUnknownMessagesAreOnlyCounted();
  void routing_data();
  void routing();
  void replies_data();
  void replies();
  void status_data();
  void status();
  void bandwidthOnlyGrows_data();
  void bandwidthOnlyGrows();
  void clockAndWatchdog_data();
  void clockAndWatchdog();
  void timer1ReturnsToGrey();
  void dataRecRunsOnlyWhilePending();
  void survivesGarbage();
};

void TestDispatcher::tickTakesPendingMessagesInOrder() {
  Rig rig;
  rig.view.logMsgs = true;
  // Going from 2147483000 to -2147483000 in 32 bits crosses the top of the range: the plain
  // difference is -4294966000, and adding 4294967296 gives the expected offset of 1296 ms.
  rig.view.startTick = 2147483000;  // the tick count wraps between start and now
  rig.clock.tick = -2147483000;
  rig.ring.store("Ifirst");
  rig.ring.store("Isecond");

  rig.dispatcher.tick();
  // For each message the order is record, pending count, handler. The count already excludes the
  // message being handled, hence pending(1) ahead of the first debugPrint.
  const QStringList expected{
      QStringLiteral("record(1296,Ifirst)"), QStringLiteral("pending(1)"),
      QStringLiteral("debugPrint(first)"),   QStringLiteral("record(1296,Isecond)"),
      QStringLiteral("pending(0)"),          QStringLiteral("debugPrint(second)")};
  QCOMPARE(rig.view.calls, expected);
  QCOMPARE(rig.ring.pendingCount(), 0);
  QVERIFY(!rig.dispatcher.dataRecActive());
}

void TestDispatcher::burstAcrossManyBudgets_data() {
  QTest::addColumn<qint64>("stepNs");  // budget clock step per reading
  QTest::addColumn<int>("perTick");    // messages one full tick takes

  // The clock is read as the tick begins and after every
  // kMessagesPerReading messages.
  const qint64 budget = Dispatcher::kTickBudgetNs;
  const int n = Dispatcher::kMessagesPerReading;
  // After four groups of n messages the clock has moved four quarters of the budget since the tick
  // began, and reaching the budget is enough to end it.
  QTest::newRow("budget in 4 readings") << budget / 4 << 4 * n;
  QTest::newRow("budget in 100 readings") << budget / 100 << 100 * n;
  QTest::newRow("one reading spends it") << budget << n;
  // Four readings add up to 4 ns less than the budget, so the tick goes on for a fifth group
  // before it stops.
  QTest::newRow("budget ends between two readings") << budget / 4 - 1 << 5 * n;
}

void TestDispatcher::burstAcrossManyBudgets() {
  QFETCH(qint64, stepNs);
  QFETCH(int, perTick);
  Rig rig;
  SteppingClock budget(stepNs);
  rig.dispatcher.setBudgetClock(budget.fn());
  // More than the ring's slots, so the overflow is crossed too.
  constexpr int kBurst = 2500;
  for (int i = 0; i < kBurst; ++i) rig.ring.store('I' + QByteArray::number(i));

  int ticks = 0;
  while (rig.ring.pendingCount() > 0) {
    const qint32 before = rig.ring.pendingCount();
    rig.dispatcher.tick();
    // The last tick may find fewer messages than a full tick takes, so the expected number is
    // capped at what was pending.
    QCOMPARE(before - rig.ring.pendingCount(), qMin(perTick, before));
    ++ticks;
  }
  // Division rounded up: if perTick were 400, then (2500 + 399) / 400 gives 7, six full ticks and
  // one of 100 messages.
  QCOMPARE(ticks, (kBurst + perTick - 1) / perTick);

  // Message by message: record of the pending count, then the handler.
  QCOMPARE(rig.view.calls.size(), 2 * kBurst);
  for (int i = 0; i < kBurst; ++i) {
    // Message 0 leaves 2499 behind it and the last message leaves 0, so a lost, doubled or
    // reordered message shows up at its own index.
    QCOMPARE(rig.view.calls[2 * i], QStringLiteral("pending(%1)").arg(kBurst - 1 - i));
    QCOMPARE(rig.view.calls[2 * i + 1], QStringLiteral("debugPrint(%1)").arg(i));
  }
}

void TestDispatcher::burstThroughTheEventLoop() {
  // DataRec runs back to back, one budget per tick, until the burst is taken.
  Rig rig;
  // Each tick ends after eight readings, so a burst of 5000 cannot slip through on the speed of
  // the machine alone.
  SteppingClock budget(Dispatcher::kTickBudgetNs / 8);
  rig.dispatcher.setBudgetClock(budget.fn());
  constexpr int kBurst = 5000;
  for (int i = 0; i < kBurst; ++i) rig.ring.store('@' + QByteArray::number(i));
  // No tick has been called yet: storing a message is what starts DataRec.
  QVERIFY(rig.dispatcher.dataRecActive());
  QTRY_COMPARE(rig.ring.pendingCount(), 0);
  QTRY_VERIFY(!rig.dispatcher.dataRecActive());
  const QStringList got = rig.view.callsOf(QStringLiteral("broadcast("));
  QCOMPARE(got.size(), kBurst);
  for (int i = 0; i < kBurst; ++i) QCOMPARE(got[i], QStringLiteral("broadcast(%1)").arg(i));
}

void TestDispatcher::blockingHandlerEndsTheTick_data() {
  QTest::addColumn<QByteArrayList>("messages");
  QTest::addColumn<qint64>("blockNs");      // each alarm or broadcast handler
  QTest::addColumn<QList<int>>("perTick");  // messages each tick takes

  // Nanoseconds, the unit of the budget clock, so this is 600 ms.
  constexpr qint64 melody = 600'000'000;
  QTest::newRow("eight alarms with melodies")
      << QByteArrayList{"A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8"} << melody
      << QList<int>{1, 1, 1, 1, 1, 1, 1, 1};
  // Ticks end on the alarms: I1, t2, A3, then c4, I5, A6, then the five quick messages, which cost
  // nothing on this clock.
  QTest::newRow("alarms among quick messages")
      << QByteArrayList{"I1", "t2", "A3", "c4", "I5", "A6", "I7", "I8", "I9", "I10", "I11"}
      << melody << QList<int>{3, 3, 5};
  QTest::newRow("broadcast tones")
      << QByteArrayList{"@1", "@2", "I3", "@4"} << qint64(150'000'000) << QList<int>{1, 1, 2};
  // Two alarms together use up exactly one budget, so the first tick ends after A2. The second
  // takes A3 and I4 and then finds the ring empty.
  QTest::newRow("a block shorter than the budget")
      << QByteArrayList{"A1", "A2", "A3", "I4"} << Dispatcher::kTickBudgetNs / 2
      << QList<int>{2, 2};
  // The message type alone must not end a tick; with no time spent all five fit into one.
  QTest::newRow("alarms that do not block")
      << QByteArrayList{"A1", "A2", "A3", "A4", "I5"} << qint64(0) << QList<int>{5};
}

void TestDispatcher::blockingHandlerEndsTheTick() {
  // However seldom the budget clock is read for quick messages, no two
  // handlers that hold the thread past the budget share a tick.
  QFETCH(QByteArrayList, messages);
  QFETCH(qint64, blockNs);
  QFETCH(QList<int>, perTick);
  Settings settings;
  MessageRing ring;
  AckIndicator ack;
  BlockingView view;
  FakeClock clock;
  Dispatcher dispatcher(ring, ack, view, settings, clock);
  view.blockNs = blockNs;
  // Only a blocking handler moves this clock. Ticks therefore end where the handlers put them,
  // independent of the machine's speed.
  dispatcher.setBudgetClock([&view] { return view.now; });
  for (const QByteArray &m : messages) ring.store(m);

  QList<int> taken;
  // The second condition stops the loop if ticks take nothing, so a dispatcher that is stuck fails
  // the comparison below instead of hanging the test.
  while (ring.pendingCount() > 0 && taken.size() < messages.size()) {
    const qint32 before = ring.pendingCount();
    dispatcher.tick();
    taken << before - ring.pendingCount();
  }
  QCOMPARE(taken, perTick);
  // All of them, in order.
  QStringList handled = view.calls;
  // The pending lines are bookkeeping of each tick; what remains is one line per handled message.
  handled.removeIf([](const QString &c) { return c.startsWith(u"pending("); });
  QCOMPARE(handled.size(), messages.size());
}

void TestDispatcher::waitInsideAHandler_data() {
  QTest::addColumn<QByteArrayList>("before");  // pending when DataRec starts
  QTest::addColumn<QByteArrayList>("during");  // arriving as the first wait begins
  QTest::addColumn<QStringList>("calls");

  // @2 and @3 were already queued and @4 and @5 join behind them as the wait begins, so nested
  // ticks handle all four before the 40 ms are over.
  QTest::newRow("later messages taken inside the wait")
      << QByteArrayList{"@1", "A40", "@2", "@3"} << QByteArrayList{"@4", "@5"}
      << L({"broadcast(1)", "wait 40 begins", "broadcast(2)", "broadcast(3)", "broadcast(4)",
            "broadcast(5)", "wait 40 ends"});
  QTest::newRow("only arrivals during the wait")
      << QByteArrayList{"A30"} << QByteArrayList{"@1", "@2"}
      << L({"wait 30 begins", "broadcast(1)", "broadcast(2)", "wait 30 ends"});
  // The outer wait handles @1 and then starts the 20 ms alarm. That inner wait takes @2 and @3 and
  // ends first, because it sits on top of the outer one on the stack.
  QTest::newRow("a wait inside a wait")
      << QByteArrayList{"A60", "@1", "A20", "@2"} << QByteArrayList{"@3"}
      << L({"wait 60 begins", "broadcast(1)", "wait 20 begins", "broadcast(2)", "broadcast(3)",
            "wait 20 ends", "wait 60 ends"});
  // The outer 20 ms run out while the inner wait is still going, but the outer call cannot return
  // before the inner one does. The two closing lines read the same for that reason.
  QTest::newRow("an inner wait outlasting the outer one")
      << QByteArrayList{"A20", "@1", "A20", "@2"} << QByteArrayList{}
      << L({"wait 20 begins", "broadcast(1)", "wait 20 begins", "broadcast(2)", "wait 20 ends",
            "wait 20 ends"});
}

void TestDispatcher::waitInsideAHandler() {
  QFETCH(QByteArrayList, before);
  QFETCH(QByteArrayList, during);
  QFETCH(QStringList, calls);

  Settings settings;
  MessageRing ring;
  AckIndicator ack;
  WaitingView view;
  FakeClock clock;
  Dispatcher dispatcher(ring, ack, view, settings, clock);
  for (const QByteArray &m : before) ring.store(m);
  // Stored from inside the first wait, ahead of its end however busy the
  // machine is.
  view.firstWaitBegins = [&] {
    // These land behind whatever is still pending, since the ring hands messages out in the order
    // they were stored.
    for (const QByteArray &m : during) ring.store(m);
  };

  const auto handled = [&] {
    QStringList out = view.calls;
    out.removeIf([](const QString &c) { return c.startsWith(u"pending("); });
    return out;
  };
  // Having enough lines is not sufficient: the nested ticks must also have returned and DataRec
  // must have stopped before the result is final. Using >= lets surplus lines through to the
  // comparison, which then reports them.
  QTRY_VERIFY(handled().size() >= calls.size() && dispatcher.tickDepth() == 0 &&
              !dispatcher.dataRecActive());
  QCOMPARE(handled(), calls);
  QCOMPARE(ring.pendingCount(), 0);
}

void TestDispatcher::oldPacingTakesOnePerTick() {
  Rig rig;
  // Under this pacing a tick stops after one message whatever budget is left; the second waits for
  // the next run of DataRec.
  rig.dispatcher.setPacing(Dispatcher::Pacing::OnePerMillisecond);
  rig.ring.store("@1");
  rig.ring.store("@2");
  rig.dispatcher.tick();
  QCOMPARE(rig.view.callsOf(QStringLiteral("broadcast(")), L({"broadcast(1)"}));
  QCOMPARE(rig.ring.pendingCount(), 1);
  QTRY_COMPARE(rig.ring.pendingCount(), 0);
  QCOMPARE(rig.view.callsOf(QStringLiteral("broadcast(")), L({"broadcast(1)", "broadcast(2)"}));
}

void TestDispatcher::idleTickDoesNothing() {
  Rig rig;
  // Recording is switched on so that a tick wrongly handling an empty slot would leave a record
  // line as well.
  rig.view.logMsgs = true;
  rig.dispatcher.tick();
  QVERIFY(rig.view.calls.isEmpty());
  // The read position must not move when nothing is pending, or the next stored message would be
  // missed.
  QCOMPARE(rig.ring.ringReadIdx(), 0);
}

void TestDispatcher::emptyAndUnknownMessagesAreOnlyCounted_data() {
  QTest::addColumn<QByteArray>("message");
  QTest::newRow("empty") << QByteArray();
  QTest::newRow("unknown type") << QByteArray("Zsomething");
  // Types are case-sensitive: an alarm is "A", and the lower-case letter has no handler.
  QTest::newRow("lower-case a") << QByteArray("abc");
  // The explicit length is needed, because a constructor that looks for the terminating NUL would
  // stop at the first byte and yield an empty message.
  QTest::newRow("NUL type") << QByteArray("\0+C", 3);
  QTest::newRow("high byte type") << QByteArray("\xffW");
}

void TestDispatcher::emptyAndUnknownMessagesAreOnlyCounted() {
  QFETCH(QByteArray, message);
  Rig rig;
  rig.view.logMsgs = true;
  rig.clock.tick = 40;
  rig.ring.store(message);
  // A known message follows, to show that one without a handler does not end the tick.
  rig.ring.store("Inext");
  rig.dispatcher.tick();
  // Taken and counted; the next message is handled right after it.
  QCOMPARE(rig.view.calls,
           (QStringList{QStringLiteral("record(40,%1)").arg(FakeMonitorView::hex(message)),
                        QStringLiteral("pending(1)"), QStringLiteral("record(40,Inext)"),
                        QStringLiteral("pending(0)"), QStringLiteral("debugPrint(next)")}));
  // No acknowledgement either: the caption is untouched and Timer1 has not been started.
  QCOMPARE(rig.ack.caption(), QString());
  QVERIFY(!rig.ack.timer1Enabled());
}

void TestDispatcher::routing_data() {
  QTest::addColumn<QByteArray>("message");
  QTest::addColumn<QStringList>("calls");

  QTest::newRow("A") << QByteArray("A#7 E1 down") << L({"alarm(#7 E1 down)"});
  // Bytes are decoded one to one, so E9 arrives as U+00E9; as UTF-8 it would be an incomplete
  // sequence.
  QTest::newRow("I single-byte") << QByteArray("Icaf\xe9") << L({"debugPrint(caf\u00e9)"});
  QTest::newRow("t") << QByteArray("t417,30170,10,5,0") << L({"channelStatus(417,30170,10,5,0)"});
  QTest::newRow("p") << QByteArray("p1,2,") << L({"peerList(1,2,)"});
  QTest::newRow("g") << QByteArray("g3,4") << L({"summaryRow(3,4)"});
  QTest::newRow("G") << QByteArray("G5") << L({"linkLoad(5)"});
  // Both cases of this letter lead to the same handler with the same payload form, unlike the
  // types where case tells two messages apart.
  QTest::newRow("c") << QByteArray("c417,x") << L({"callInfo(417,x)"});
  QTest::newRow("C") << QByteArray("C417,y") << L({"callInfo(417,y)"});
  QTest::newRow("W ignores payload") << QByteArray("Wanything") << L({"watchdogReset"});
  QTest::newRow("!") << QByteArray("!DESK-1 DESK-2") << L({"monitorsList(DESK-1 DESK-2)"});
  QTest::newRow("@") << QByteArray("@hello") << L({"broadcast(hello)"});
  // The payload is passed on as bytes with its length, so the NUL does not cut it short.
  QTest::newRow("payload binary") << QByteArray("A\0\x01", 3) << L({"alarm(\\x00\\x01)"});
  QTest::newRow("type alone") << QByteArray("A") << L({"alarm()"});
}

void TestDispatcher::routing() {
  QFETCH(QByteArray, message);
  QFETCH(QStringList, calls);
  Rig rig;
  QCOMPARE(rig.run(message), calls);
  // These types leave the acknowledgement caption alone; that belongs to replies and a few others
  // tested separately.
  QCOMPARE(rig.ack.caption(), QString());
}

void TestDispatcher::replies_data() {
  QTest::addColumn<QByteArray>("message");
  QTest::addColumn<bool>("startupDone");
  QTest::addColumn<QStringList>("calls");
  QTest::addColumn<QString>("caption");  // "?" = left as it was
  QTest::addColumn<QString>("colour");

  const QString keep = QStringLiteral("?");
  const QString green = rgb(colours::Green);
  const QString red = rgb(colours::Red);
  const QString grey = rgb(colours::Grey);
  const QStringList none;
  const QStringList faces134 = L({"traceBack(1,face)", "traceBack(3,face)", "traceBack(4,face)"});

  // Without a number after it, +C touches neither the trace backgrounds nor the caption, yet
  // Timer1 still runs.
  QTest::newRow("+C alone: only Timer1") << QByteArray("+C") << true << none << keep << grey;
  // The spans on screen are 1, 3 and 4. The one named in the reply turns red and the rest go back
  // to the plain face.
  QTest::newRow("+C3 after start-up")
      << QByteArray("+C3") << true
      << L({"traceBack(1,face)", "traceBack(3,red)", "traceBack(4,face)"}) << QStringLiteral("C")
      << green;
  // Before start-up is done the named span is skipped altogether, so it gets neither red nor face,
  // while the others are still reset.
  QTest::newRow("+C3 before start-up keeps span 3")
      << QByteArray("+C3") << false << L({"traceBack(1,face)", "traceBack(4,face)"})
      << QStringLiteral("C") << green;
  QTest::newRow("+C not a number")
      << QByteArray("+Cx") << true << faces134 << QStringLiteral("C") << green;
  // 40000 does not fit a signed 16-bit number and is treated like text that is no number: no span
  // matches and all go to face.
  QTest::newRow("+C beyond 16 bits")
      << QByteArray("+C40000") << true << faces134 << QStringLiteral("C") << green;
  QTest::newRow("+V") << QByteArray("+V") << true << none << keep << grey;
  QTest::newRow("+W") << QByteArray("+W") << true << L({"keepAliveAcked"}) << QStringLiteral("W")
                      << green;
  QTest::newRow("+M") << QByteArray("+M") << true << L({"noRouteChecked(1)"}) << QStringLiteral("M")
                      << green;
  QTest::newRow("+m") << QByteArray("+m") << true << L({"noRouteChecked(0)"}) << QStringLiteral("m")
                      << green;
  QTest::newRow("+E") << QByteArray("+E") << true << L({"privileged(1)"}) << QStringLiteral("E")
                      << green;
  QTest::newRow("+e") << QByteArray("+e") << true << L({"privileged(0)"}) << QStringLiteral("e")
                      << green;
  QTest::newRow("+ other letter") << QByteArray("+Zzz") << true << none << QStringLiteral("Z")
                                  << green;
  QTest::newRow("+ nothing") << QByteArray("+") << true << none << QStringLiteral("") << green;
  // What follows the letter D, including its blank, is appended to the fixed text, giving "DstUnk
  // 1".
  QTest::newRow("-D") << QByteArray("-D 1") << true << L({"noRoute(0000ff,DstUnk 1)"}) << keep
                      << grey;
  QTest::newRow("-N0") << QByteArray("-N0") << true << L({"noRoute(00ff00,)"}) << keep << grey;
  QTest::newRow("-N nothing") << QByteArray("-N") << true << L({"noRoute(00ff00,)"}) << keep
                              << grey;
  // Only a count other than zero brings a caption and the other colour; 0, nothing and plain text
  // all give the same empty caption.
  QTest::newRow("-N5") << QByteArray("-N5") << true << L({"noRoute(ff0000,5 calls)"}) << keep
                       << grey;
  QTest::newRow("-N text") << QByteArray("-Nmany") << true << L({"noRoute(00ff00,)"}) << keep
                           << grey;
  QTest::newRow("-S") << QByteArray("-S") << true
                      << L({"disableActionsMenu", "hideBusyControls", "hideTraceAll"}) << keep
                      << grey;
  // A refusal without a handler of its own shows its letter in red, where the same letter after
  // "+" would be green.
  QTest::newRow("- other letter") << QByteArray("-E") << true << none << QStringLiteral("E") << red;
  QTest::newRow("- nothing") << QByteArray("-") << true << none << QStringLiteral("") << red;
}

void TestDispatcher::replies() {
  QFETCH(QByteArray, message);
  QFETCH(bool, startupDone);
  QFETCH(QStringList, calls);
  QFETCH(QString, caption);
  QFETCH(QString, colour);

  Rig rig;
  rig.view.startup = startupDone;
  rig.view.spans = {1, 3, 4};
  // Gives the indicator a known caption and colour, so a reply that leaves it alone can be told
  // from one that sets an empty caption.
  rig.ack.show(QStringLiteral("?"), colours::Grey);
  QCOMPARE(rig.run(message), calls);
  QCOMPARE(rig.ack.caption(), caption);
  QCOMPARE(rgb(rig.ack.background()), colour);
  QVERIFY(rig.ack.timer1Enabled());  // after every "+" and "-"
}

void TestDispatcher::status_data() {
  QTest::addColumn<QByteArray>("payload");
  QTest::addColumn<QStringList>("calls");
  QTest::addColumn<bool>("acknowledged");

  // The second field of the payload causes no call. Version and interface name are trimmed, and
  // the bandwidth is divided by 1000 and shown after a blank: 100000 becomes " 100".
  const QStringList head =
      L({"mainCaption(Site Relay1)", "relayV(2.1)", "interfaceName(eth0)", "interfaceBw( 100)"});
  QStringList sixteen;
  QByteArray sixteenSpans;
  for (int i = 1; i <= 16; ++i) {
    sixteen << QStringLiteral("s%1").arg(i, 2, 10, QLatin1Char('0'));
    // Three characters per span, such as s01, exactly the length a span text may have.
    sixteenSpans += "s" + QByteArray::number(i).rightJustified(2, '0') + ',';
  }

  // The comma after RED opens one more, empty entry, so span 5 is relabelled with nothing. Unlike
  // the version, the blank in "OK " is kept.
  QTest::newRow("four spans: fifth relabelled, no ack")
      << QByteArray("Relay1,0, 2.1 ,eth0 ,100000,OK ,AIS,LOS,RED,")
      << head + spanCaptions(5, L({"OK ", "AIS", "LOS", "RED", ""})) << false;
  QTest::newRow("sixteen spans acknowledged")
      << QByteArray("Relay1,0,2.1,eth0,100000,") + sixteenSpans << head + spanCaptions(16, sixteen)
      << true;
  QTest::newRow("no span list acknowledged")
      << QByteArray("Relay1,0,2.1,eth0,100000") << head << true;
  // A span text is three characters from where its entry starts, even across a comma: "A,B" first,
  // then "B," after the next comma, then nothing.
  QTest::newRow("short span texts") << QByteArray("Relay1,0,2.1,eth0,100000,A,B,")
                                    << head + spanCaptions(3, L({"A,B", "B,", ""})) << false;
  // Without a comma no field can be split off, so no caption changes, though the message is still
  // acknowledged.
  QTest::newRow("no comma at all") << QByteArray("garbage") << QStringList{} << true;
  // With the name as the sole field, the expected version text repeats it and span 1 gets an empty
  // text.
  QTest::newRow("name only") << QByteArray("Relay1,")
                             << L({"mainCaption(Site Relay1)", "relayV(Relay1)",
                                   "traceCaption(1,Span 1 )"})
                             << false;
  // The length of 14 keeps the NUL inside the version field, and the expected line is joined from
  // pieces to hold the same character.
  QTest::newRow("bytes outside ASCII")
      << QByteArray("R\xe9,0,v\0,e,1000", 14)
      << QStringList{QStringLiteral("mainCaption(Site R\u00e9)"),
                     QStringLiteral("relayV(v") + QChar(0) + QLatin1Char(')'),
                     QStringLiteral("interfaceName(e)"), QStringLiteral("interfaceBw( 1)")}
      << true;
}

void TestDispatcher::status() {
  QFETCH(QByteArray, payload);
  QFETCH(QStringList, calls);
  QFETCH(bool, acknowledged);

  Rig rig;
  QCOMPARE(rig.run('S' + payload), calls);
  QCOMPARE(rig.ack.caption(), acknowledged ? QStringLiteral("S") : QString());
  // Timer1 runs exactly when an acknowledgement was shown, so the unacknowledged rows must leave
  // it off.
  QCOMPARE(rig.ack.timer1Enabled(), acknowledged);
}

void TestDispatcher::bandwidthOnlyGrows_data() {
  QTest::addColumn<QString>("shown");
  QTest::addColumn<QByteArray>("bandwidth");
  QTest::addColumn<QString>("after");

  QTest::newRow("smaller") << QStringLiteral(" 10") << QByteArray("9000") << QStringLiteral(" 10");
  // The comparison uses the rounded value: 10.4 becomes 10, which is not above the 10 already
  // shown.
  QTest::newRow("rounds down to equal")
      << QStringLiteral(" 10") << QByteArray("10400") << QStringLiteral(" 10");
  // Exactly 10.5 rounds to the even neighbour 10 and changes nothing, while 11.5 below rounds to
  // 12 and does.
  QTest::newRow("half rounds to even 10")
      << QStringLiteral(" 10") << QByteArray("10500") << QStringLiteral(" 10");
  // Rounding decides whether to update, but the caption gets the unrounded value: 10.6 counts as
  // 11 and is shown as 10.6.
  QTest::newRow("rounds up to 11")
      << QStringLiteral(" 10") << QByteArray("10600") << QStringLiteral(" 10.6");
  QTest::newRow("half rounds to even 12")
      << QStringLiteral(" 10") << QByteArray("11500") << QStringLiteral(" 11.5");
  QTest::newRow("whole") << QStringLiteral(" 10") << QByteArray("25000") << QStringLiteral(" 25");
  // An empty caption counts as less than any real bandwidth, so the first report is shown.
  QTest::newRow("first report") << QStringLiteral("") << QByteArray("1544")
                                << QStringLiteral(" 1.544");
  QTest::newRow("beyond 16 bits") << QStringLiteral(" 10") << QByteArray("100000000")
                                  << QStringLiteral(" 100000");
  // Divided by 1000 this is 3000000000, above the signed 32-bit limit of 2147483647, and the old
  // caption stays.
  QTest::newRow("beyond 32 bits") << QStringLiteral(" 10") << QByteArray("3000000000000")
                                  << QStringLiteral(" 10");
  QTest::newRow("not a number") << QStringLiteral(" 10") << QByteArray("fast")
                                << QStringLiteral(" 10");
}

void TestDispatcher::bandwidthOnlyGrows() {
  QFETCH(QString, shown);
  QFETCH(QByteArray, bandwidth);
  QFETCH(QString, after);
  Rig rig;
  rig.view.bwCaption = shown;
  rig.run("SR,0,v,e," + bandwidth);
  // Compares the stored caption and not the calls, so rows where nothing is set can be checked in
  // the same way.
  QCOMPARE(rig.view.bwCaption, after);
}

void TestDispatcher::clockAndWatchdog_data() {
  QTest::addColumn<int>("count");
  QTest::addColumn<QStringList>("calls");
  QTest::newRow("30") << 30 << L({"boxClock(12:00:01)"});
  // The limit itself does not reset the watchdog; the reset starts at 51. The clock text is set in
  // every case, and before the reset.
  QTest::newRow("50") << 50 << L({"boxClock(12:00:01)"});
  QTest::newRow("51") << 51 << L({"boxClock(12:00:01)", "watchdogReset"});
  QTest::newRow("during outage") << 140 << L({"boxClock(12:00:01)", "watchdogReset"});
}

void TestDispatcher::clockAndWatchdog() {
  QFETCH(int, count);
  QFETCH(QStringList, calls);
  Rig rig;
  rig.view.watchdog = count;
  QCOMPARE(rig.run("T12:00:01"), calls);
}

void TestDispatcher::timer1ReturnsToGrey() {
  Rig rig;
  QSignalSpy rested(&rig.ack, &AckIndicator::rested);
  rig.run("D");
  QCOMPARE(rig.ack.caption(), QStringLiteral("D"));
  QCOMPARE(rig.ack.background(), colours::Green);
  QVERIFY(rig.ack.timer1Enabled());
  // Called directly in place of waiting for the timer, so the test does not depend on its
  // interval.
  rig.ack.onTimer1();
  QCOMPARE(rig.ack.caption(), QStringLiteral("D"));  // the caption is never cleared
  QCOMPARE(rig.ack.background(), colours::Grey);
  QVERIFY(!rig.ack.timer1Enabled());
  // The signal must come once for the return to grey, not again for the caption or the timer
  // stopping.
  QCOMPARE(rested.size(), 1);
}

void TestDispatcher::dataRecRunsOnlyWhilePending() {
  Rig rig;
  QVERIFY(!rig.dispatcher.dataRecActive());
  for (int i = 0; i < 3000; ++i) rig.ring.store('@' + QByteArray::number(i));
  QVERIFY(rig.dispatcher.dataRecActive());
  QTRY_COMPARE(rig.ring.pendingCount(), 0);
  // Checked without another wait: DataRec must already be off by the time the count is seen at 0.
  QVERIFY(!rig.dispatcher.dataRecActive());

  const QStringList got = rig.view.callsOf(QStringLiteral("broadcast("));
  QCOMPARE(got.size(), 3000);
  for (int i = 0; i < 3000; ++i) QCOMPARE(got[i], QStringLiteral("broadcast(%1)").arg(i));
  QCOMPARE(rig.view.calls.last(), QStringLiteral("broadcast(2999)"));

  // An idle dispatcher has to wake up for a single new message and go back to rest after it.
  rig.ring.store("W");
  QVERIFY(rig.dispatcher.dataRecActive());
  QTRY_VERIFY(!rig.dispatcher.dataRecActive());
  QCOMPARE(rig.view.calls.last(), QStringLiteral("watchdogReset"));
}

void TestDispatcher::survivesGarbage() {
  // Random messages whose type is one the dispatcher parses: none may crash
  // it or keep it from taking the next message.
  Rig rig;
  rig.view.spans = {1, 2, 3};
  rig.view.startup = true;
  // The fixed seed gives the same messages on each run, so a failure can be repeated.
  QRandomGenerator gen(20260105);
  const QByteArray types = "+-STDC";
  for (int i = 0; i < 20000; ++i) {
    // Lengths run from 1 to 60, which guarantees a byte for the type; the contents are filled in
    // on the next line.
    QByteArray m(1 + static_cast<int>(gen.bounded(60)), Qt::Uninitialized);
    for (char &ch : m) ch = static_cast<char>(gen.bounded(256));
    // Commas are rare in random bytes. Turning about a third of the bytes into commas in every
    // third message reaches the code that splits fields.
    if (i % 3 == 0) {
      for (char &ch : m)
        if (gen.bounded(3) == 0) ch = ',';
    }
    // Set after the commas are scattered, or the type itself could be overwritten by one.
    m[0] = types.at(static_cast<int>(gen.bounded(types.size())));
    rig.ring.store(m);
  }
  // One tick per message is enough even if each takes just one; a message that blocked the ring
  // would leave the count above 0.
  for (int i = 0; i < 20000; ++i) rig.dispatcher.tick();
  QCOMPARE(rig.ring.pendingCount(), 0);
}

void TestDispatcher::stopInsideAHandlerEndsTheTick() {
  // The window closing from inside a handler: the messages behind it stay.
  struct StoppingView : FakeMonitorView {
    Dispatcher *dispatcher = nullptr;
    // Does not call the base class, so the alarm leaves no line; its effect is seen in what
    // remains pending.
    void alarm(const QByteArray &) override { dispatcher->stop(); }
  };
  Settings settings;
  MessageRing ring;
  AckIndicator ack;
  StoppingView view;
  FakeClock clock;
  Dispatcher dispatcher(ring, ack, view, settings, clock);
  // Set afterwards because the dispatcher needs the view to be constructed first.
  view.dispatcher = &dispatcher;
  for (const QByteArray &m : {QByteArray("@1"), QByteArray("Aclose"), QByteArray("@2")})
    ring.store(m);
  dispatcher.tick();
  QCOMPARE(view.callsOf(QStringLiteral("broadcast(")), L({"broadcast(1)"}));
  // The alarm was taken off the ring before its handler ran, so what is left is @2 alone.
  QCOMPARE(ring.pendingCount(), 1);
  QVERIFY(!dispatcher.dataRecActive());

  ring.store("@3");  // a message stored afterwards starts DataRec again
  QVERIFY(dispatcher.dataRecActive());
  QTRY_COMPARE(ring.pendingCount(), 0);
  // Stopping keeps @2 in the ring, and it is handled ahead of the later @3.
  QCOMPARE(view.callsOf(QStringLiteral("broadcast(")),
           L({"broadcast(1)", "broadcast(2)", "broadcast(3)"}));
}

// The timers and QTRY waits need an event loop, which a core application provides without any
// window.
QTEST_GUILESS_MAIN(TestDispatcher)
#include "tst_dispatcher.moc"
