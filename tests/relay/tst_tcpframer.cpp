// Cutting the TCP stream at "|": empty texts dropped, the tail carried to the
// next receive, binary bytes kept, and no receive that can stall or lose text.

#include <QtTest>

#include "relay/MessageRing.h"
#include "relay/TcpFramer.h"

namespace {
// Takes texts until the ring reports none left, so the call empties the ring. A check of
// pendingCount() has to come before it, as in receives().
QByteArrayList drain(MessageRing &ring) {
  QByteArrayList out;
  QByteArray text;
  while (ring.take(text)) out << text;
  return out;
}
}  // namespace

// Qt Test runs receives() once per row of receives_data(); the other three slots build their own
// input. Every test has a fresh ring and framer, so no carried tail passes from one test to
// another.
class TestTcpFramer : public QObject {
  Q_OBJECT

 private slots:
  void receives_data();
  void receives();
  void longTextWithoutDelimiter();
  void carryBeyondBoundIsStoredNotDropped();
  void hundredThousandMessagesInOneReceive();
};

void TestTcpFramer::receives_data() {
  // One row: the data of successive receives, the number of messages queued
  // after each receive, TcpCarry after each receive, and all messages.
  QTest::addColumn<QByteArrayList>("chunks");
  QTest::addColumn<QList<int>>("pendingAfter");
  QTest::addColumn<QByteArrayList>("carryAfter");
  QTest::addColumn<QByteArrayList>("messages");

  QTest::newRow("two in one receive") << QByteArrayList{"Aabc|Sdef|"} << QList<int>{2}
                                      << QByteArrayList{""} << QByteArrayList{"Aabc", "Sdef"};
  QTest::newRow("carried across three receives")
      << QByteArrayList{"Aab", "c|S", "def|"} << QList<int>{0, 1, 2}
      << QByteArrayList{"Aab", "S", ""} << QByteArrayList{"Aabc", "Sdef"};
  QTest::newRow("empty texts dropped") << QByteArrayList{"||Aabc||"} << QList<int>{1}
                                       << QByteArrayList{""} << QByteArrayList{"Aabc"};
  // The expected carry is the whole unfinished text so far, not the last chunk: after "Aabc" and
  // "def" it is "Aabcdef".
  QTest::newRow("no delimiter only carries")
      << QByteArrayList{"Aabc", "def"} << QList<int>{0, 0} << QByteArrayList{"Aabc", "Aabcdef"}
      << QByteArrayList{};
  QTest::newRow("delimiter alone ends the carried text")
      << QByteArrayList{"Aabc", "|"} << QList<int>{0, 1} << QByteArrayList{"Aabc", ""}
      << QByteArrayList{"Aabc"};
  QTest::newRow("carry ended by a leading delimiter")
      << QByteArrayList{"Aab", "|c|d"} << QList<int>{0, 2} << QByteArrayList{"Aab", "d"}
      << QByteArrayList{"Aab", "c"};
  // The length is given because the text holds a NUL, at which a plain C string would end. The
  // first chunk has 7 bytes: four for the "t" message, the bar, then "I" and 0xE9, which stay in
  // the carry.
  QTest::newRow("NUL and high bytes kept")
      << QByteArrayList{QByteArray("t\0\x80\xff|I\xe9", 7), QByteArray("|", 1)} << QList<int>{1, 2}
      << QByteArrayList{"I\xe9", ""} << QByteArrayList{QByteArray("t\0\x80\xff", 4), "I\xe9"};
  QTest::newRow("only delimiters") << QByteArrayList{"|||", "|"} << QList<int>{0, 0}
                                   << QByteArrayList{"", ""} << QByteArrayList{};
}

void TestTcpFramer::receives() {
  QFETCH(QByteArrayList, chunks);
  QFETCH(QList<int>, pendingAfter);
  QFETCH(QByteArrayList, carryAfter);
  QFETCH(QByteArrayList, messages);

  MessageRing ring;
  TcpFramer framer;
  for (qsizetype i = 0; i < chunks.size(); ++i) {
    // The ring is not drained between receives, so the expected counts add up: 0, 1, 2 for the
    // text carried across three receives.
    framer.receive(chunks[i], ring);
    QCOMPARE(ring.pendingCount(), pendingAfter[i]);
    QCOMPARE(framer.carry(), carryAfter[i]);
  }
  QCOMPARE(drain(ring), messages);
}

void TestTcpFramer::longTextWithoutDelimiter() {
  // 1 MB in 64 KB receives: only carried, then delivered whole by its "|".
  MessageRing ring;
  TcpFramer framer;
  const QByteArray chunk(64 * 1024, 'x');
  for (int i = 0; i < 16; ++i) framer.receive(chunk, ring);
  QCOMPARE(ring.pendingCount(), 0);
  QCOMPARE(framer.carry().size(), 1024 * 1024);
  // The leading bar ends the 1,048,576 carried bytes (16 times 65,536), and the second bar ends
  // "Inext", so this one receive queues two messages.
  framer.receive("|Inext|", ring);
  const QByteArrayList got = drain(ring);
  QCOMPARE(got.size(), 2);
  QCOMPARE(got[0], chunk.repeated(16));
  QCOMPARE(got[1], QByteArray("Inext"));
  QVERIFY(framer.carry().isEmpty());
}

void TestTcpFramer::carryBeyondBoundIsStoredNotDropped() {
  MessageRing ring;
  TcpFramer framer;
  const QByteArray chunk(1024 * 1024, 'y');
  qsizetype sent = 0;
  // The loop ends with the first chunk that takes the total past kMaxCarry; a total equal to the
  // bound still gets one more chunk.
  while (sent <= TcpFramer::kMaxCarry) {
    framer.receive(chunk, ring);
    sent += chunk.size();
  }
  // No "|" was sent, yet one message is queued: passing the bound ends the text there. The size
  // check below shows that not a byte of it was lost.
  QCOMPARE(ring.pendingCount(), 1);
  QVERIFY(framer.carry().isEmpty());
  QByteArray text;
  QVERIFY(ring.take(text));
  QCOMPARE(text.size(), sent);
}

void TestTcpFramer::hundredThousandMessagesInOneReceive() {
  QByteArray data;
  for (int i = 0; i < 100000; ++i) data += 'I' + QByteArray::number(i) + '|';
  MessageRing ring;
  TcpFramer framer;
  framer.receive(data, ring);
  QCOMPARE(ring.pendingCount(), 100000);
  QByteArray text;
  for (int i = 0; i < 100000; ++i) {
    QVERIFY(ring.take(text));
    // A plain comparison keeps the loop light and lets the failure name the first index that is
    // out of order.
    if (text != 'I' + QByteArray::number(i))
      QFAIL(qPrintable(QStringLiteral("order broken at %1").arg(i)));
  }
}

// No application object is created; the framer and the ring are called directly and these tests
// run no event loop.
QTEST_APPLESS_MAIN(TestTcpFramer)
#include "tst_tcpframer.moc"
