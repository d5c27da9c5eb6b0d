// Resize rules of the main window, in twips.

#include <QTest>

#include "main_window/MainLayout.h"

Q_DECLARE_METATYPE(MainLayoutItems)

namespace {

// Geometry left by a resize to 12000 x 8000 with a tab strip of 300.
MainLayoutItems At12000x8000() {
  MainLayoutItems r;
  r.SSTab1 = QRect(0, 500, 12000, 7600);
  r.CallText = QRect(100, 6890, 11400, 255);
  r.LastAlarm = QRect(100, 7195, 11400, 250);
  r.Picture1 = QRect(100, 860, 11500, 5990);
  r.AlarmsList = QRect(100, 850, 11500, 6550);
  return r;
}

}  // namespace

class TestMainLayout : public QObject {
  Q_OBJECT
 private slots:
  void resize_data();
  void resize();
};

void TestMainLayout::resize_data() {
  QTest::addColumn<MainLayoutItems>("before");
  QTest::addColumn<QSize>("client");
  QTest::addColumn<int>("tabStrip");
  QTest::addColumn<MainLayoutItems>("after");

  const MainLayoutItems base = At12000x8000();

  QTest::newRow("designed -> 12000 x 8000")
      << DesignedMainLayout() << QSize(12000, 8000) << 300 << [] {
           MainLayoutItems e = At12000x8000();
           // AlarmsList keeps its designed top
           e.AlarmsList.moveTop(DesignedMainLayout().AlarmsList.top());
           return e;
         }();

  {
    // The panel grows by ten cells: panel and both lines widen by 3450.
    MainLayoutItems e = base;
    e.SSTab1.setWidth(12000 + 3450);
    e.CallText.setWidth(11400 + 3450);
    e.LastAlarm.setWidth(11400 + 3450);
    e.Picture1.setWidth(11500 + 3450);
    e.AlarmsList.setWidth(11500 + 3450);
    QTest::newRow("widened by 3450") << base << QSize(15450, 8000) << 300 << e;
  }
  {
    // A taller tab strip only moves and shortens the panel and the list.
    MainLayoutItems e = base;
    e.Picture1 = QRect(100, 960, 11500, 5890);
    e.AlarmsList.setHeight(6450);
    QTest::newRow("tab strip 400") << base << QSize(12000, 8000) << 400 << e;
  }
  {
    // Client height 300: SSTab1 would be -100 high; the rest works from the
    // SSTab1 that stays, with the new width.
    MainLayoutItems e = base;
    e.SSTab1 = base.SSTab1;
    QTest::newRow("tab height negative: step 1 skipped") << base << QSize(9000, 300) << 300 << e;
  }
  {
    // Width 550: both lines would be -50 wide; panel and list still follow.
    MainLayoutItems e = base;
    e.SSTab1 = QRect(0, 500, 550, 7600);
    e.Picture1.setWidth(50);
    e.AlarmsList.setWidth(50);
    QTest::newRow("line width negative: steps 2 and 3 skipped")
        << base << QSize(550, 8000) << 300 << e;
  }
  {
    // Width 400: everything but SSTab1 would be negative.
    MainLayoutItems e = base;
    e.SSTab1 = QRect(0, 500, 400, 7600);
    QTest::newRow("width 400: only step 1 runs") << base << QSize(400, 8000) << 300 << e;
  }
  {
    // Client height 1800: SSTab1 1400 high; CallText top 690 is above the
    // panel's top, so the panel (height -210) stays; the list (height 350) follows.
    MainLayoutItems e = base;
    e.SSTab1 = QRect(0, 500, 12000, 1400);
    e.CallText.moveTop(1400 - 510 - 200);
    e.LastAlarm.moveTop(1400 - 255 - 150);
    e.AlarmsList.setHeight(350);
    QTest::newRow("panel height negative: step 4 skipped")
        << base << QSize(12000, 1800) << 300 << e;
  }
  {
    // Client height 1400: tab 1000 high, list height -50 -> list stays.
    MainLayoutItems e = base;
    e.SSTab1 = QRect(0, 500, 12000, 1000);
    e.CallText.moveTop(1000 - 510 - 200);
    e.LastAlarm.moveTop(1000 - 255 - 150);
    QTest::newRow("list height negative: step 5 skipped") << base << QSize(12000, 1400) << 300 << e;
  }
  {
    // Zero sizes are sizes, not failures: SSTab1 0 high, both lines 0 wide.
    MainLayoutItems e = base;
    e.SSTab1 = QRect(0, 500, 600, 0);
    e.CallText = QRect(100, -710, 0, 255);
    e.LastAlarm = QRect(100, -405, 0, 250);
    QTest::newRow("zero tab height and line width") << base << QSize(600, 400) << 300 << e;
  }
}

void TestMainLayout::resize() {
  QFETCH(MainLayoutItems, before);
  QFETCH(QSize, client);
  QFETCH(int, tabStrip);
  QFETCH(MainLayoutItems, after);

  const MainLayoutItems got = MainLayout(before, client, tabStrip);
  QCOMPARE(got.SSTab1, after.SSTab1);
  QCOMPARE(got.CallText, after.CallText);
  QCOMPARE(got.LastAlarm, after.LastAlarm);
  QCOMPARE(got.Picture1, after.Picture1);
  QCOMPARE(got.AlarmsList, after.AlarmsList);
}

QTEST_APPLESS_MAIN(TestMainLayout)
#include "tst_mainlayout.moc"
