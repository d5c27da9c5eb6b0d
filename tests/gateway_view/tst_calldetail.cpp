// Call detail windows: the lines of a span in the cells' colours, paging by
// keys, characters and the scroll bar, the slots of the main window's
// windows, the resize rule, live updates of the span shown, and a flood of
// channel messages painted at the display's pace.

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTest>
#include <array>

#include "gateway_view/CallDetail.h"
#include "gateway_view/CallDetailWindows.h"
#include "gateway_view/ChannelTable.h"
#include "gateway_view/LinePanelStyle.h"
#include "platform/Twips.h"

namespace {

// 5 twips to the pixel: designed sizes convert exactly.
constexpr int kDpi = 288;

QRgb back(const CallInfoLine *line) { return line->colours().back.rgb & 0xFFFFFF; }
QRgb text(const CallInfoLine *line) { return line->colours().text.rgb & 0xFFFFFF; }

struct Fixture {
  double groupColor = 3.0;
  QString title = QStringLiteral("Site");
  qint16 gblCallDetCnt = 0;
  ChannelTable table{groupColor};
  QWidget main;
  CallDetailWindows windows{table, title, &main, gblCallDetCnt};

  void status(int ch, int state) {
    table.channelStatus(QByteArray::number(ch) + ",7," + QByteArray::number(state) + ",0,0");
  }
  void call(int ch, const QByteArray &what) {
    table.callInformation(QByteArray::number(ch) + " -> 10.0.0." + QByteArray::number(ch % 100) +
                          ' ' + what);
  }
  // Spans 1 to 4 with DS0s 1 to 3 each.
  void fourSpans() {
    for (int span = 1; span <= 4; ++span)
      for (int d = 1; d <= 3; ++d) status(span * 100 + d, 2);
  }
};

// Counts the paint events that reach the lines it watches.
class PaintCounter : public QObject {
 public:
  int count = 0;
  void watch(const CallDetail *w, int n) {
    w->lines()->installEventFilter(this);
    rects_.append(w->lines()->lineRect(n));
  }

 protected:
  bool eventFilter(QObject *, QEvent *e) override {
    if (e->type() == QEvent::Paint)
      for (const QRect &r : rects_)
        if (static_cast<QPaintEvent *>(e)->region().intersects(r)) ++count;
    return false;
  }

 private:
  QList<QRect> rects_;
};

// How a window leaves the span it shows.
enum class Leave { PageDown, ScrollBar, CloseAndReopen };

}  // namespace

Q_DECLARE_METATYPE(Leave)

class TestCallDetail : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { Twips::setDpi(kDpi); }
  void linesOfSpan4();
  void paging_data();
  void paging();
  void scrollBar();
  void windowsFollowTheirOwnSpan();
  void slotsAreReused();
  void resize_data();
  void resize();
  void lineJoinsWhenItsCellAppears();
  void joiningLineCarriesItsOwnCellText_data();
  void joiningLineCarriesItsOwnCellText();
  void floodIsPaintedAtDisplayPace();
  void onlyChangedLinesRepaint_data();
  void onlyChangedLinesRepaint();
  void linePanelsLookAsTheStyleDrawsThem_data();
  void linePanelsLookAsTheStyleDrawsThem();
  void noCellsNoLines();
};

void TestCallDetail::linesOfSpan4() {
  Fixture f;
  // Idle black, red and blue, and busy colours, over DS0 1 to 24.
  const QList<int> states{0, 1, 4, 2, 3, 5, 6, 7};
  for (int d = 1; d <= 24; ++d) {
    f.status(400 + d, states[(d - 1) % states.size()]);
    f.call(400 + d, "G.711u");
  }
  f.status(101, 2);  // span 1 exists too: the window starts there
  CallDetail *w = f.windows.Open();
  QVERIFY(w != nullptr);
  QCOMPARE(w->windowTitle(), QStringLiteral("Call Detail Site"));
  QCOMPARE(w->Span(), qint16{1});
  QTest::keyClick(w, Qt::Key_PageUp);  // wraps to span 4
  QCOMPARE(w->Span(), qint16{4});

  const QList<QPair<QRgb, QRgb>> colours{
      {0x000000, 0xFFFFFF}, {0xFF0000, 0xFFFFFF}, {0x0000FF, 0xFFFFFF}, {0x00FF00, 0x000000},
      {0xFFFF00, 0x000000}, {0xCCCCCC, 0x000000}, {0x00FFFF, 0x000000}, {0xFFFFFF, 0x000000}};
  for (int n = 1; n <= 31; ++n) {
    const CallInfoLine *line = w->CallInfoCh(n);
    QCOMPARE(line->isVisibleTo(w), n <= 24);
    if (n > 24) continue;
    QCOMPARE(line->text(), QStringLiteral("%1 -> 10.0.0.%2 G.711u").arg(400 + n).arg(n));
    const auto &[b, t] = colours[(n - 1) % colours.size()];
    QCOMPARE(back(line), b);
    QCOMPARE(text(line), t);
  }
}

void TestCallDetail::paging_data() {
  QTest::addColumn<int>("from");
  QTest::addColumn<int>("key");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<int>("to");
  QTest::newRow("Page Down on the last span wraps") << 4 << int(Qt::Key_PageDown) << QString() << 1;
  QTest::newRow("Page Up on the first span wraps") << 1 << int(Qt::Key_PageUp) << QString() << 4;
  QTest::newRow("Page Down") << 2 << int(Qt::Key_PageDown) << QString() << 3;
  QTest::newRow("quote on the last span stops")
      << 4 << int(Qt::Key_QuoteDbl) << QStringLiteral("\"") << 4;
  QTest::newRow("bang on the first span stops")
      << 1 << int(Qt::Key_Exclam) << QStringLiteral("!") << 1;
  QTest::newRow("quote") << 2 << int(Qt::Key_QuoteDbl) << QStringLiteral("\"") << 3;
  QTest::newRow("bang") << 3 << int(Qt::Key_Exclam) << QStringLiteral("!") << 2;
}

void TestCallDetail::paging() {
  QFETCH(int, from);
  QFETCH(int, key);
  QFETCH(QString, typed);
  QFETCH(int, to);
  Fixture f;
  f.fourSpans();
  CallDetail *w = f.windows.Open();
  for (int i = 1; i < from; ++i) QTest::keyClick(w, Qt::Key_PageDown);
  QCOMPARE(w->Span(), qint16(from));
  const int scroll = w->VScroll1->value();
  // Keys reach the window first, even while a line has the focus.
  QWidget *target = w->lines();
  QTest::sendKeyEvent(QTest::Press, target, Qt::Key(key), typed, Qt::NoModifier);
  QCOMPARE(w->Span(), qint16(to));
  QCOMPARE(w->VScroll1->value(), scroll);  // keys do not move the scroll bar
  QCOMPARE(w->CallInfoCh(1)->text(), f.table.cell(static_cast<qint16>(to * 100 + 1))->Sh_State.tag);
}

void TestCallDetail::scrollBar() {
  Fixture f;
  f.fourSpans();
  CallDetail *w = f.windows.Open();
  QScrollBar *bar = w->VScroll1;
  QCOMPARE(bar->minimum(), 100);
  QCOMPARE(bar->maximum(), 400);
  QCOMPARE(bar->pageStep(), 100);
  QCOMPARE(bar->singleStep(), 1);

  // An arrow step changes the span only across a multiple of 100.
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  QCOMPARE(w->Span(), qint16{1});
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  QCOMPARE(w->Span(), qint16{2});
  QVERIFY(!w->ScrollVal->isVisibleTo(w));
  QCOMPARE(w->ScrollVal->text(), QStringLiteral(" 2"));

  // Dragging the thumb shows the span beside it, and the lines follow.
  bar->setSliderDown(true);
  bar->setSliderPosition(350);
  QCOMPARE(w->Span(), qint16{3});
  QVERIFY(w->ScrollVal->isVisibleTo(w));
  QCOMPARE(w->ScrollVal->text(), QStringLiteral(" 3"));
  QCOMPARE(w->CallInfoCh(1)->text(), f.table.cell(301)->Sh_State.tag);
  bar->setSliderDown(false);
  QVERIFY(!w->ScrollVal->isVisibleTo(w));
  QCOMPARE(w->Span(), qint16{3});
}

void TestCallDetail::windowsFollowTheirOwnSpan() {
  Fixture f;
  f.fourSpans();
  CallDetail *one = f.windows.Open();
  CallDetail *two = f.windows.Open();
  QVERIFY(one != two);
  QTest::keyClick(two, Qt::Key_PageDown);
  QCOMPARE(one->Span(), qint16{1});
  QCOMPARE(two->Span(), qint16{2});

  f.call(102, "span one");
  f.call(202, "span two");
  f.status(202, 1);  // red
  QTRY_COMPARE(one->CallInfoCh(2)->text(), QStringLiteral("102 -> 10.0.0.2 span one"));
  QTRY_COMPARE(two->CallInfoCh(2)->text(), QStringLiteral("202 -> 10.0.0.2 span two"));
  QTRY_COMPARE(back(two->CallInfoCh(2)), QRgb(0xFF0000));
  QCOMPARE(text(two->CallInfoCh(2)), QRgb(0xFFFFFF));
  QCOMPARE(back(one->CallInfoCh(2)), QRgb(0x00FF00));
}

void TestCallDetail::slotsAreReused() {
  Fixture f;
  f.fourSpans();
  CallDetail *first = f.windows.Open();
  CallDetail *second = f.windows.Open();
  QCOMPARE(f.gblCallDetCnt, qint16{2});
  CallDetail *third = f.windows.Open();
  QCOMPARE(f.gblCallDetCnt, qint16{3});
  QCOMPARE(f.windows.CallDetailWins(2), third);

  QTest::keyClick(first, Qt::Key_PageDown);
  first->close();  // hidden, kept in its slot
  QVERIFY(!first->isVisible());
  QCOMPARE(f.windows.Open(), first);
  QCOMPARE(f.gblCallDetCnt, qint16{3});
  QCOMPARE(first->Span(), qint16{1});  // shown again from the first span
  QVERIFY(first->isVisible() && second->isVisible() && third->isVisible());
}

void TestCallDetail::resize_data() {
  QTest::addColumn<int>("change");  // twips
  QTest::addColumn<int>("lineWidth");
  QTest::newRow("wider by 600") << 600 << CallDetail::kLineWidth + 600;
  QTest::newRow("narrower by 600") << -600 << CallDetail::kLineWidth - 600;
  QTest::newRow("narrower than the lines") << -8600 << CallDetail::kLineWidth;  // never 0 or less
}

void TestCallDetail::resize() {
  QFETCH(int, change);
  QFETCH(int, lineWidth);
  Fixture f;
  f.fourSpans();
  CallDetail *w = f.windows.Open();
  QCOMPARE(w->CallInfoCh(1)->width(), Twips::toPx(CallDetail::kLineWidth));
  w->resize(w->width() + Twips::toPx(change), w->height() + 100);
  for (int n = 1; n <= 31; ++n) QCOMPARE(w->CallInfoCh(n)->width(), Twips::toPx(lineWidth));
  QCOMPARE(w->VScroll1->height(), w->height());
}

void TestCallDetail::lineJoinsWhenItsCellAppears() {
  Fixture f;
  f.status(101, 2);
  CallDetail *w = f.windows.Open();
  QVERIFY(!w->CallInfoCh(2)->isVisibleTo(w));
  f.call(102, "before the cell");  // no cell yet: stays hidden
  f.status(102, 3);
  QTRY_VERIFY(w->CallInfoCh(2)->isVisibleTo(w));
  QCOMPARE(w->CallInfoCh(2)->text(), QStringLiteral("102 -> 10.0.0.2 before the cell"));
  QCOMPARE(back(w->CallInfoCh(2)), QRgb(0xFFFF00));
}

void TestCallDetail::joiningLineCarriesItsOwnCellText_data() {
  QTest::addColumn<QList<int>>("cells");
  QTest::addColumn<int>("called");  // the channel with a call text, shown first
  QTest::addColumn<Leave>("leave");
  QTest::addColumn<int>("appears");  // a new cell on the same line of the span shown then
  const QList<int> twoSpans{101, 102, 103, 104, 105, 201, 202};
  QTest::newRow("Page Down to a span without DS0 4") << twoSpans << 104 << Leave::PageDown << 204;
  QTest::newRow("scroll bar to a span without DS0 4") << twoSpans << 104 << Leave::ScrollBar << 204;
  QTest::newRow("hidden window reopened on a span without DS0 4")
      << QList<int>{101, 102, 201, 202, 203, 204, 205} << 204 << Leave::CloseAndReopen << 104;
}

void TestCallDetail::joiningLineCarriesItsOwnCellText() {
  QFETCH(QList<int>, cells);
  QFETCH(int, called);
  QFETCH(Leave, leave);
  QFETCH(int, appears);
  Fixture f;
  for (const int ch : cells) f.status(ch, 2);
  f.call(called, "in call");
  CallDetail *w = f.windows.Open();
  if (called / 100 != w->Span()) QTest::keyClick(w, Qt::Key_PageDown);
  QCOMPARE(w->Span(), qint16(called / 100));
  const CallInfoLine *line = w->CallInfoCh(4);
  QTRY_COMPARE(line->text(), f.table.cell(static_cast<qint16>(called))->Sh_State.tag);
  QVERIFY(line->isVisibleTo(w));

  switch (leave) {
    case Leave::PageDown:
      QTest::keyClick(w, Qt::Key_PageDown);
      break;
    case Leave::ScrollBar:
      w->VScroll1->triggerAction(QAbstractSlider::SliderPageStepAdd);
      break;
    case Leave::CloseAndReopen:
      w->close();
      QCOMPARE(f.windows.Open(), w);
      break;
  }
  QCOMPARE(w->Span(), qint16(appears / 100));
  QVERIFY(!line->isVisibleTo(w));

  // The cell appears with a status and no call text: its line shows, empty.
  f.status(appears, 3);
  QTRY_VERIFY(line->isVisibleTo(w));
  QCOMPARE(line->text(), QString());
  QCOMPARE(back(line), QRgb(0xFFFF00));
  f.call(appears, "its own");
  QTRY_COMPARE(line->text(), QStringLiteral("%1 -> 10.0.0.4 its own").arg(appears));
}

void TestCallDetail::floodIsPaintedAtDisplayPace() {
  Fixture f;
  f.fourSpans();
  CallDetail *w = f.windows.Open();
  QVERIFY(QTest::qWaitForWindowExposed(w));
  QTest::qWait(50);
  PaintCounter paints;
  for (int n = 1; n <= 3; ++n) paints.watch(w, n);

  // 3,000 messages for the span, the event loop running every 30 of them
  // as the dispatcher lets it between batches.
  const QList<int> states{2, 3, 10, 11};
  QElapsedTimer clock;
  clock.start();
  for (int i = 0; i < 3000; ++i) {
    const int ch = 101 + i % 3;
    if (i % 2 == 0)
      f.call(ch, "call " + QByteArray::number(i));
    else
      f.status(ch, states[i % states.size()]);
    if (i % 30 == 29) QCoreApplication::processEvents();
  }
  QTRY_COMPARE(w->CallInfoCh(3)->text(), QStringLiteral("103 -> 10.0.0.3 call 2996"));
  QTest::qWait(3 * CallDetail::kFrameMs);
  // At most one paint per line and frame, however many messages came.
  const qint64 frames = clock.elapsed() / CallDetail::kFrameMs + 2;
  QVERIFY2(paints.count <= 3 * frames,
           qPrintable(QStringLiteral("%1 paints in %2 frames").arg(paints.count).arg(frames)));
}

void TestCallDetail::onlyChangedLinesRepaint_data() {
  QTest::addColumn<int>("status");       // new state of 102, -1 for none
  QTest::addColumn<QByteArray>("call");  // new call text of 102, empty for none
  QTest::addColumn<bool>("repainted");
  QTest::newRow("same state") << 2 << QByteArray() << false;
  QTest::newRow("same text") << -1 << QByteArrayLiteral("before") << false;
  QTest::newRow("same state and text") << 2 << QByteArrayLiteral("before") << false;
  QTest::newRow("other colours") << 1 << QByteArray() << true;
  QTest::newRow("other text") << -1 << QByteArrayLiteral("after") << true;
}

void TestCallDetail::onlyChangedLinesRepaint() {
  QFETCH(int, status);
  QFETCH(QByteArray, call);
  QFETCH(bool, repainted);
  Fixture f;
  f.fourSpans();
  for (int d = 1; d <= 3; ++d) f.call(100 + d, "before");
  CallDetail *w = f.windows.Open();
  QVERIFY(QTest::qWaitForWindowExposed(w));
  std::array<PaintCounter, 3> paints;
  for (int n = 1; n <= 3; ++n) paints[size_t(n - 1)].watch(w, n);

  if (status >= 0) f.status(102, status);
  if (!call.isEmpty()) f.call(102, call);
  // The lines take the page at the next frame; refilling the page applies
  // it at once, and must not repaint a line that looks the same either.
  w->InitPage();
  QTest::qWait(3 * CallDetail::kFrameMs);
  QCOMPARE(paints[0].count, 0);
  QCOMPARE(paints[1].count > 0, repainted);
  QCOMPARE(paints[2].count, 0);
}

void TestCallDetail::linePanelsLookAsTheStyleDrawsThem_data() {
  QTest::addColumn<QList<int>>("states");
  QTest::newRow("idle black, white text") << QList<int>{0, 0, 0};
  QTest::newRow("busy colours") << QList<int>{2, 3, 5};
  QTest::newRow("red, blue, green") << QList<int>{1, 4, 2};
}

void TestCallDetail::linePanelsLookAsTheStyleDrawsThem() {
  QFETCH(QList<int>, states);
  Fixture f;
  for (int d = 1; d <= 3; ++d) {
    f.status(100 + d, states[d - 1]);
    f.call(100 + d, "G.711u 00:01:02");
  }
  CallDetail *w = f.windows.Open();
  QVERIFY(w->lineStyle() != nullptr);
  const auto render = [w] {
    QImage image(w->size(), QImage::Format_RGB32);
    w->render(&image);
    return image;
  };
  const QImage kept = render();
  const qint64 drawn = w->lineStyle()->picturesDrawn();
  QVERIFY(drawn > 0);
  // Copied from the pictures this time.
  QCOMPARE(render(), kept);
  QCOMPARE(w->lineStyle()->picturesDrawn(), drawn);

  w->lines()->setStyle(QApplication::style());
  QCOMPARE(render(), kept);
}

void TestCallDetail::noCellsNoLines() {
  Fixture f;
  CallDetail *w = f.windows.Open();
  for (int n = 1; n <= 31; ++n) QVERIFY(!w->CallInfoCh(n)->isVisibleTo(w));
  QTest::keyClick(w, Qt::Key_PageUp);
  QTest::keyClick(w, Qt::Key_PageDown);
  QTest::keyClicks(w, QStringLiteral("!\""));
  for (int n = 1; n <= 31; ++n) QVERIFY(!w->CallInfoCh(n)->isVisibleTo(w));
}

QTEST_MAIN(TestCallDetail)
#include "tst_calldetail.moc"
