// The signals a service is sent, raised at the test itself: SIGHUP asks for
// the message log to be reopened and SIGTERM and SIGINT for a stop, each
// answered from the event loop after raise() has returned, never inside the
// handler; a burst is answered in order; one watcher per process; the old
// handlers come back when the watcher goes.

#include <QSignalSpy>
#include <QTest>
#include <csignal>

#include "service/SignalWatcher.h"

namespace {
volatile std::sig_atomic_t gCaught = 0;
void countingHandler(int) { gCaught = gCaught + 1; }
}  // namespace

class TestSignalWatcher : public QObject {
  Q_OBJECT

 private slots:
  void answeredFromTheEventLoop_data();
  void answeredFromTheEventLoop();
  void burstInOrder();
  void oneWatcherPerProcess();
  void previousHandlersComeBack();
};

void TestSignalWatcher::answeredFromTheEventLoop_data() {
  QTest::addColumn<int>("number");
  QTest::addColumn<bool>("stop");
  QTest::newRow("SIGHUP reopens") << SIGHUP << false;
  QTest::newRow("SIGTERM stops") << SIGTERM << true;
  QTest::newRow("SIGINT stops") << SIGINT << true;
}

void TestSignalWatcher::answeredFromTheEventLoop() {
  QFETCH(int, number);
  QFETCH(bool, stop);
  SignalWatcher watcher;
  QVERIFY(watcher.active());
  QSignalSpy stops(&watcher, &SignalWatcher::stopRequested);
  QSignalSpy reopens(&watcher, &SignalWatcher::reopenRequested);
  QCOMPARE(::raise(number), 0);
  // Nothing ran inside the handler.
  QCOMPARE(stops.size() + reopens.size(), 0);
  QTRY_COMPARE_WITH_TIMEOUT(stops.size() + reopens.size(), 1, 5000);
  if (stop) {
    QCOMPARE(stops.size(), 1);
    QCOMPARE(stops.at(0).at(0).toInt(), number);
  } else {
    QCOMPARE(reopens.size(), 1);
  }
  QTest::qWait(20);
  QCOMPARE(stops.size() + reopens.size(), 1);
}

void TestSignalWatcher::burstInOrder() {
  SignalWatcher watcher;
  QList<int> seen;
  connect(&watcher, &SignalWatcher::stopRequested, this, [&seen](int n) { seen << n; });
  connect(&watcher, &SignalWatcher::reopenRequested, this, [&seen] { seen << SIGHUP; });
  for (int n : {SIGHUP, SIGHUP, SIGTERM, SIGINT}) QCOMPARE(::raise(n), 0);
  QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 4, 5000);
  QCOMPARE(seen, (QList<int>{SIGHUP, SIGHUP, SIGTERM, SIGINT}));
}

void TestSignalWatcher::oneWatcherPerProcess() {
  SignalWatcher first;
  SignalWatcher second;
  QVERIFY(first.active());
  QVERIFY(!second.active());
  QSignalSpy reopens(&first, &SignalWatcher::reopenRequested);
  QCOMPARE(::raise(SIGHUP), 0);
  QTRY_COMPARE_WITH_TIMEOUT(reopens.size(), 1, 5000);
}

void TestSignalWatcher::previousHandlersComeBack() {
  struct sigaction counting {};
  counting.sa_handler = countingHandler;
  sigemptyset(&counting.sa_mask);
  struct sigaction saved[2];
  QCOMPARE(::sigaction(SIGHUP, &counting, &saved[0]), 0);
  QCOMPARE(::sigaction(SIGTERM, &counting, &saved[1]), 0);
  gCaught = 0;
  {
    SignalWatcher watcher;
    QSignalSpy stops(&watcher, &SignalWatcher::stopRequested);
    QCOMPARE(::raise(SIGTERM), 0);
    QTRY_COMPARE_WITH_TIMEOUT(stops.size(), 1, 5000);
    QCOMPARE(int(gCaught), 0);
  }
  QCOMPARE(::raise(SIGHUP), 0);
  QCOMPARE(::raise(SIGTERM), 0);
  QCOMPARE(int(gCaught), 2);
  {
    // A watcher made after the first one went works again.
    SignalWatcher again;
    QVERIFY(again.active());
    QSignalSpy reopens(&again, &SignalWatcher::reopenRequested);
    QCOMPARE(::raise(SIGHUP), 0);
    QTRY_COMPARE_WITH_TIMEOUT(reopens.size(), 1, 5000);
  }
  ::sigaction(SIGHUP, &saved[0], nullptr);
  ::sigaction(SIGTERM, &saved[1], nullptr);
}

QTEST_GUILESS_MAIN(TestSignalWatcher)
#include "tst_signalwatcher.moc"
