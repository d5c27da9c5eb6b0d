// The inbound ring: indices wrap at 1000, and beyond 1000 pending messages it
// grows instead of overwriting, keeping arrival order.

#include <QtTest>

#include "relay/MessageRing.h"

// Fills a MessageRing with numbered or chosen texts and compares what take gives back with what
// was stored, along with the counts and indices the ring reports. A slot whose name ends in _data
// fills a table, and the slot it is named after runs once per row, fetching the columns by name.
// Each run builds its own ring, so no state passes between rows or tests.
class TestMessageRing : public QObject {
  Q_OBJECT

 private slots:
  void keepsOrderAcrossWrapAndGrowth_data();
  void keepsOrderAcrossWrapAndGrowth();
  void takeFromEmptyRing();
  void listenerHearsEveryStore();
  void recycledArraysCarryOnlyTheirMessage_data();
  void recycledArraysCarryOnlyTheirMessage();
};

void TestMessageRing::keepsOrderAcrossWrapAndGrowth_data() {
  // Store `first`, take `taken`, store `second`, then take everything.
  QTest::addColumn<int>("first");
  QTest::addColumn<int>("taken");
  QTest::addColumn<int>("second");

  QTest::newRow("below capacity") << 10 << 3 << 10;
  QTest::newRow("exactly 1000") << 1000 << 0 << 0;
  QTest::newRow("1001 pending") << 1001 << 0 << 0;
  QTest::newRow("far beyond, never drained") << 5000 << 0 << 0;
  // One message is left pending; 1500 more carry the writer past the wrap and bring 1501 pending,
  // so the ring must grow.
  QTest::newRow("writer wraps, then grows") << 999 << 998 << 1500;
  // The drain leaves 1300 pending and the second store raises that to 3800; the reader ends at
  // 5000 % 1000 = 0.
  QTest::newRow("grow, drain part, grow again") << 2500 << 1200 << 2500;
}

void TestMessageRing::keepsOrderAcrossWrapAndGrowth() {
  QFETCH(int, first);
  QFETCH(int, taken);
  QFETCH(int, second);

  MessageRing ring;
  int next = 0;
  int expected = 0;
  // Both counters run on across calls, so the second batch continues the first one's numbers and a
  // lost, doubled or swapped message shows as a mismatch.
  auto storeN = [&](int n) {
    for (int i = 0; i < n; ++i) ring.store(QByteArray::number(next++));
  };
  auto takeN = [&](int n) {
    for (int i = 0; i < n; ++i) {
      QByteArray text;
      QVERIFY(ring.take(text));
      QCOMPARE(text, QByteArray::number(expected++));
      QVERIFY(ring.ringReadIdx() >= 0 && ring.ringReadIdx() < MessageRing::kRingSlots);
    }
  };

  storeN(first);
  QCOMPARE(ring.pendingCount(), first);
  takeN(taken);
  storeN(second);
  QCOMPARE(ring.pendingCount(), first + second - taken);
  QVERIFY(ring.ringWriteIdx() >= 0 && ring.ringWriteIdx() < MessageRing::kRingSlots);
  // The count is read once, as the argument, so its fall during the drain does not cut the loop
  // short.
  takeN(ring.pendingCount());

  QCOMPARE(expected, first + second);
  QCOMPARE(ring.pendingCount(), 0);
  // Growing is not counted as overflow, even with 5000 pending.
  QCOMPARE(ring.overflowCount(), 0);
  // The reader's index follows every take, wrapping at 1000.
  QCOMPARE(ring.ringReadIdx(), (first + second) % MessageRing::kRingSlots);
}

void TestMessageRing::takeFromEmptyRing() {
  MessageRing ring;
  QByteArray text = "untouched";
  QVERIFY(!ring.take(text));
  // An empty message is valid, so the return value alone tells that nothing was there.
  QCOMPARE(text, QByteArray("untouched"));
  QCOMPARE(ring.pendingCount(), 0);
  QCOMPARE(ring.ringReadIdx(), 0);
}

void TestMessageRing::listenerHearsEveryStore() {
  MessageRing ring;
  int heard = 0;
  ring.setStoreListener([&] { ++heard; });
  // 1200 untaken messages pass the 1000 slots, so the listener is also checked across growth.
  for (int i = 0; i < 1200; ++i) ring.store("x");
  QCOMPARE(heard, 1200);
  ring.setStoreListener({});
  ring.store("y");
  QCOMPARE(heard, 1200);
}

void TestMessageRing::recycledArraysCarryOnlyTheirMessage_data() {
  // A message is taken, its front dropped as the dispatcher drops the type
  // letter, then given back; the next copied message must read exactly as
  // sent, and a message someone kept must not change.
  QTest::addColumn<QByteArray>("handled");
  QTest::addColumn<QByteArray>("next");
  QTest::addColumn<bool>("kept");

  QTest::newRow("shorter after longer")
      << QByteArray("t1234,30170,10,5,0") << QByteArray("+W") << false;
  QTest::newRow("longer after shorter")
      << QByteArray("W") << QByteArray("c101,IN 5551234 G711") << false;
  QTest::newRow("empty after one") << QByteArray("T12:00") << QByteArray() << false;
  QTest::newRow("beyond the kept capacity") << QByteArray("S") << QByteArray(300, 'x') << false;
  QTest::newRow("kept by a handler") << QByteArray("Aalarm text") << QByteArray("Bother") << true;
}

void TestMessageRing::recycledArraysCarryOnlyTheirMessage() {
  QFETCH(QByteArray, handled);
  QFETCH(QByteArray, next);
  QFETCH(bool, kept);

  MessageRing ring;
  ring.storeCopy(handled);
  QByteArray text;
  QVERIFY(ring.take(text));
  QCOMPARE(text, handled);
  text.remove(0, 1);
  // The copy shares its bytes with text, so the ring gets back an array that is still held
  // elsewhere.
  const QByteArray copy = kept ? text : QByteArray();
  ring.recycle(std::move(text));

  for (int round = 0; round < 3; ++round) {
    ring.storeCopy(next);
    QByteArray again;
    QVERIFY(ring.take(again));
    QCOMPARE(again, next);
    QCOMPARE(again.size(), next.size());
    // A short text after a long one must still end in a null byte at its own length.
    QCOMPARE(again.constData()[again.size()], '\0');
    // An empty message has no front byte to drop.
    again.remove(0, qMin<qsizetype>(1, again.size()));
    ring.recycle(std::move(again));
  }
  if (kept) QCOMPARE(copy, handled.mid(1));
  QCOMPARE(ring.pendingCount(), 0);
}

QTEST_APPLESS_MAIN(TestMessageRing)
#include "tst_messagering.moc"
