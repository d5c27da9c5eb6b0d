// The repaint pacer: a window asked to repaint in every event-loop pass
// repaints at most once per frame, a repaint held back is done at the end
// of its frame, and nothing is held while the window is idle.

#include <QElapsedTimer>
#include <QPaintEvent>
#include <QTest>
#include <QWidget>

#include "main_window/RepaintPacer.h"

namespace {

class CountingWidget : public QWidget {
 public:
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent *) override { ++paints; }
};

}  // namespace

class TestRepaintPacer : public QObject {
  Q_OBJECT

 private slots:
  void holdsARepaintToTheEndOfItsFrame();
  void oneRepaintPerFrameUnderConstantChange();
};

void TestRepaintPacer::holdsARepaintToTheEndOfItsFrame() {
  CountingWidget w;
  w.resize(200, 100);
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  RepaintPacer pacer(w);
  QTest::qWait(2 * RepaintPacer::kFrameMs);
  const int before = w.paints;

  w.update();  // the first change after a quiet frame is painted at once
  QTRY_COMPARE(w.paints, before + 1);
  w.update();  // within the same frame: held back
  QCoreApplication::processEvents();
  QCOMPARE(w.paints, before + 1);
  QVERIFY(pacer.holding());
  QTRY_COMPARE(w.paints, before + 2);
  QVERIFY(!pacer.holding());

  // Idle: nothing is held and nothing is painted.
  QTest::qWait(3 * RepaintPacer::kFrameMs);
  QVERIFY(!pacer.holding());
  QCOMPARE(w.paints, before + 2);
}

void TestRepaintPacer::oneRepaintPerFrameUnderConstantChange() {
  CountingWidget w;
  w.resize(200, 100);
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  RepaintPacer pacer(w);
  QTest::qWait(2 * RepaintPacer::kFrameMs);
  const int before = w.paints;

  // A change in every pass for a while, as during a flood of messages.
  QElapsedTimer t;
  t.start();
  int passes = 0;
  while (t.elapsed() < 200) {
    w.update();
    QCoreApplication::processEvents();
    ++passes;
  }
  const qint64 elapsed = t.elapsed();
  QTRY_VERIFY(!pacer.holding());
  const int paints = w.paints - before;
  QVERIFY2(paints >= 2, qPrintable(QString::number(paints)));
  QVERIFY2(
      paints <= elapsed / RepaintPacer::kFrameMs + 2,
      qPrintable(
          QStringLiteral("%1 paints in %2 ms, %3 passes").arg(paints).arg(elapsed).arg(passes)));
  QVERIFY(passes > paints);
}

QTEST_MAIN(TestRepaintPacer)
#include "tst_repaintpacer.moc"
