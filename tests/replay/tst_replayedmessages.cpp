// Replayed messages told apart from the relay's in the inbound ring: the
// answer for the message taken last, messages of both kinds interleaved,
// the ring's overflow beyond its slots and its clear, and the memory held
// following the messages pending rather than the log's length.

#include <QTest>

#include "relay/MessageRing.h"
#include "replay/ReplayedMessages.h"

class TestReplayedMessages : public QObject {
  Q_OBJECT

 private slots:
  void answersForTheMessageTakenLast_data();
  void answersForTheMessageTakenLast();
};

// Steps, blank-separated: rN (the replay stores a message recorded at N),
// RN (N replayed messages recorded at 0..N-1), l / LN (one / N messages from
// the relay), t / TN (the dispatcher takes one / N), c (the ring is
// cleared), ?N / ?- (the answer now is N / nothing).
void TestReplayedMessages::answersForTheMessageTakenLast_data() {
  QTest::addColumn<QString>("steps");
  QTest::addColumn<int>("held");  // replayed messages remembered at the end
  QTest::newRow("nothing taken yet") << "r5 ?-" << 1;
  QTest::newRow("replayed, then the relay's") << "r5 l t ?5 t ?-" << 0;
  QTest::newRow("the relay's, then replayed") << "l r7 t ?- t ?7" << 1;
  QTest::newRow("asked twice") << "r5 r6 t ?5 ?5 t ?6 ?6" << 1;
  QTest::newRow("the last taken, not the last stored") << "r5 r6 r7 t ?5" << 3;
  QTest::newRow("a message of the relay after the replay ended") << "R3 T3 ?2 l t ?-" << 0;
  QTest::newRow("cleared before they were taken") << "r5 r6 c l t ?-" << 0;
  QTest::newRow("cleared, then replayed") << "r5 c r8 t ?8" << 1;
  QTest::newRow("beyond the ring's slots") << "R1500 T1200 ?1199 l T300 ?1499 t ?-" << 0;
  QTest::newRow("the relay's beyond the slots") << "L1200 r9 T1200 ?- t ?9" << 1;
  QTest::newRow("a long log played through") << "R5000 T5000 r1" << 1;
}

void TestReplayedMessages::answersForTheMessageTakenLast() {
  QFETCH(QString, steps);
  QFETCH(int, held);
  MessageRing ring;
  replay::ReplayedMessages replayed(ring);
  for (const QString &step : steps.split(QLatin1Char(' '))) {
    const QChar op = step.front();
    const int n = step.size() > 1 && op != u'?' ? step.mid(1).toInt() : 1;
    if (op == u'r') {
      replayed.storing(n);
      ring.store("A#4 replayed");
    } else if (op == u'R') {
      for (int i = 0; i < n; ++i) {
        replayed.storing(i);
        ring.store("t101,30170,10,5,0");
      }
    } else if (op == u'l' || op == u'L') {
      for (int i = 0; i < n; ++i) ring.store("A#4 live");
    } else if (op == u't' || op == u'T') {
      QByteArray text;
      for (int i = 0; i < n; ++i) QVERIFY(ring.take(text));
    } else if (op == u'c') {
      ring.clear();
    } else if (op == u'?') {
      const QString want = step.mid(1);
      const std::optional<qint32> got = replayed.taken();
      QVERIFY2(want == u"-" ? !got : got && *got == want.toInt(),
               qPrintable(step + QStringLiteral(": ") +
                          (got ? QString::number(*got) : QStringLiteral("nothing"))));
    }
  }
  QCOMPARE(replayed.pending(), held);
}

QTEST_APPLESS_MAIN(TestReplayedMessages)
#include "tst_replayedmessages.moc"
