// Backing stores of windows nobody can see, on a real X server (Xvfb, no
// window manager: windows stay where they are put and stack in the order
// they are shown). A hidden window, and one that another covers whole,
// hold a store of one pixel; shown again or uncovered, the screen shows
// exactly what it showed before. A window covered only in part keeps its
// store.

#include <QBackingStore>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <memory>

#include "main_window/UnseenWindowStores.h"

namespace {

// A window whose every pixel says where it is: bands of colour and a
// diagonal, so a shifted or partly painted window differs from it.
class Pattern final : public QWidget {
 public:
  explicit Pattern(QColor base) : base_(base) {
    setWindowFlag(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_OpaquePaintEvent);
  }
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent *) override {
    ++paints;
    QPainter p(this);
    for (int y = 0; y < height(); y += 8)
      p.fillRect(0, y, width(), 8, base_.darker(100 + (y % 64)));
    p.setPen(Qt::black);
    p.drawLine(0, 0, width(), height());
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("window %1").arg(base_.name()));
  }

 private:
  QColor base_;
};

QImage onScreen(const QWidget &w) {
  return w.screen()
      ->grabWindow(0, w.x(), w.y(), w.width(), w.height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

QSize storeSize(const QWidget &w) { return w.backingStore() ? w.backingStore()->size() : QSize(); }

void showAt(QWidget &w, const QRect &geometry) {
  w.setGeometry(geometry);
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
}

}  // namespace

class TestUnseenWindowStores : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void hiddenWindowShownAgain();
  void heldUpdatesStayHeld();
  void covered_data();
  void covered();
};

void TestUnseenWindowStores::initTestCase() {
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    QSKIP("needs an X server (the test runs under xvfb-run)");
  UnseenWindowStores::install();
  UnseenWindowStores::install();  // once is enough; a second call changes nothing
}

void TestUnseenWindowStores::hiddenWindowShownAgain() {
  Pattern w(QColor(40, 160, 90));
  showAt(w, QRect(50, 60, 300, 200));
  QTRY_COMPARE(storeSize(w), w.size());
  const QImage before = onScreen(w);
  const QImage grabbed = w.grab().toImage();

  w.hide();
  QCOMPARE(storeSize(w), QSize(1, 1));
  QVERIFY(UnseenWindowStores::released(&w));
  // A grab paints the window itself, store or not.
  QCOMPARE(w.grab().toImage(), grabbed);

  const int paints = w.paints;
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  QTRY_VERIFY(w.paints > paints);
  QVERIFY(!UnseenWindowStores::released(&w));
  QCOMPARE(storeSize(w), w.size());
  QTRY_COMPARE(onScreen(w), before);
}

// Updates that the window's owner held stay held.
void TestUnseenWindowStores::heldUpdatesStayHeld() {
  Pattern w(QColor(120, 40, 160));
  showAt(w, QRect(500, 60, 200, 150));
  QTRY_COMPARE(storeSize(w), w.size());
  w.setUpdatesEnabled(false);
  w.hide();
  QVERIFY(!UnseenWindowStores::released(&w));
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  QVERIFY(!w.updatesEnabled());
}

void TestUnseenWindowStores::covered_data() {
  QTest::addColumn<QRect>("cover");
  QTest::addColumn<bool>("released");
  QTest::newRow("covered whole, same place") << QRect(100, 100, 320, 240) << true;
  QTest::newRow("covered whole by a larger one") << QRect(80, 90, 400, 300) << true;
  QTest::newRow("covered but one column") << QRect(101, 100, 320, 240) << false;
  QTest::newRow("covered but one row") << QRect(100, 100, 320, 239) << false;
}

void TestUnseenWindowStores::covered() {
  QFETCH(QRect, cover);
  QFETCH(bool, released);
  const QRect place(100, 100, 320, 240);
  Pattern under(QColor(200, 120, 40));
  showAt(under, place);
  QTRY_COMPARE(storeSize(under), under.size());
  QTRY_VERIFY(under.paints > 0);
  const QImage before = onScreen(under);

  auto over = std::make_unique<Pattern>(QColor(60, 80, 220));
  showAt(*over, cover);
  if (released) {
    QTRY_COMPARE(storeSize(under), QSize(1, 1));
    QVERIFY(UnseenWindowStores::released(&under));
  } else {
    // Whatever the X server reports arrives before a round trip ends.
    QTest::qWait(100);
    QVERIFY(!UnseenWindowStores::released(&under));
    QCOMPARE(storeSize(under), under.size());
  }

  over.reset();  // uncovers it
  QTRY_VERIFY(!UnseenWindowStores::released(&under));
  QTRY_COMPARE(storeSize(under), under.size());
  QTRY_COMPARE(onScreen(under), before);
}

QTEST_MAIN(TestUnseenWindowStores)
#include "tst_unseenwindowstores.moc"
