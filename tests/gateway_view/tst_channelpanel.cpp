// The painted channel panel: what it paints from the model, what it
// repaints, the span label check boxes, hover and clicks, tool tips; and the
// legend beside it.

#include <QApplication>
#include <QCheckBox>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

#include "gateway_view/ChannelPanel.h"
#include "gateway_view/ChannelTable.h"
#include "platform/Twips.h"

namespace {

// Checks ChannelPanel as a view of ChannelTable, largely by reading pixels: status payloads go
// into the table, the panel is rendered to an image, and its colours are compared with the boxes
// and colours in the model's cells. Pointer events take the other direction and change the table's
// highlighted channel or raise stateBoxClicked. The model's boxes are in twips and must pass
// through Twips::toPx before they are compared with pixels. The panel is built on the table, so it
// is declared after it and destroyed first. Only the tests of repainting and of the displayed tool
// tip show the panel on screen.
struct Fixture {
  double groupColor = 3.0;
  ChannelTable table{groupColor};
  ChannelPanel panel{table};

  // The size hint is taken before the test adds a cell, hence the minimum of 900 by 200 pixels.
  // Tests with cells further out, or at another resolution, resize the panel again.
  Fixture() { panel.resize(panel.sizeHint().expandedTo(QSize(900, 200))); }
  void status(const char *payload) { table.channelStatus(QByteArrayView(payload)); }
  // The status for the channel must have been sent first: the pointer is not checked. The
  // reference is to the model's own cell, so it shows later changes as well.
  const ChannelCell &cell(qint16 ch) { return *table.cell(ch); }

  // Works on a hidden panel: QWidget::render paints straight into the image, without waiting for a
  // paint event from the screen.
  QImage render() {
    QImage image(panel.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    panel.render(&image);
    return image;
  }
  // sendEvent returns after the panel has handled the event, so the effect can be checked on the
  // next line. button is the one that changed and buttons are those held after the event, so a
  // release of the only button passes none. Moves reach the panel this way even without mouse
  // tracking.
  void mouse(QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::NoButton,
             Qt::MouseButtons buttons = Qt::NoButton) {
    QMouseEvent e(type, QPointF(pos), QPointF(panel.mapToGlobal(pos)), button, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(&panel, &e);
  }
};

// Drops the alpha byte so that pixels compare with plain 0xRRGGBB values.
uint pixel(const QImage &image, QPoint p) { return image.pixel(p) & 0xFFFFFFu; }

QRect px(const QRect &twips) { return Twips::toPx(twips); }

// The square drawn inside a group square's box.
QRect squarePx(const GroupSquare &sq) {
  // The square takes the shorter side, is centred across the box and starts at its top: a box 240
  // wide and 200 high gives a side of 200, moved 20 to the right.
  const int side = qMin(sq.box.width(), sq.box.height());
  return px(QRect(sq.box.left() + (sq.box.width() - side) / 2, sq.box.top(), side, side));
}

// A point in twips where a grid drawn at `scale` shows it, at 96 dpi (15
// twips to the pixel at scale 1).
QPoint at(QPoint twips, double scale) {
  return {qRound(twips.x() * scale / 15.0), qRound(twips.y() * scale / 15.0)};
}

// Collects the regions of the paint events a widget receives.
class PaintSpy : public QObject {
 public:
  explicit PaintSpy(QWidget *w) { w->installEventFilter(this); }
  // Adds up over all paint events since the spy was installed, so it is installed after the paints
  // that should not count.
  QRegion region;
  int count = 0;

 protected:
  bool eventFilter(QObject *, QEvent *e) override {
    if (e->type() == QEvent::Paint) {
      region += static_cast<QPaintEvent *>(e)->region();
      ++count;
    }
    // False passes the event on, so the watched widget still paints itself.
    return false;
  }
};

}  // namespace

class TestChannelPanel : public QObject {
  Q_OBJECT

 private slots:
  void paintsCellsFromTheModel();
  void paintsMarkAndHighlight();
  void backgroundFollowsColourMode();
  void repaintsOnlyWhatChanged();
  void paintsOnlyCellsInTheRegion_data();
  void paintsOnlyCellsInTheRegion();
  void followsTheScreenResolution();
  void spanLabels();
  void traceQueryReadsTheCheckBoxes();
  void hoverFollowsThePointer();
  void clicksOnStateBoxes();
  void toolTipMarkup_data();
  void toolTipMarkup();
  void toolTipShowsTheModelsText();
  void legend();

  void hitTestingAtTwoScales_data();
  void hitTestingAtTwoScales();
  void bandMarksAtTwoScales_data();
  void bandMarksAtTwoScales();
  void scaleGrowsEverythingTogether();
  void columnNumbers();
};

void TestChannelPanel::paintsCellsFromTheModel() {
  Fixture f;
  f.status("417,30170,10,50,50");  // in: state box bottom right, magenta light of 150
  const ChannelCell &c = f.cell(417);
  const QImage image = f.render();

  const QRect square = squarePx(c.Sh_Group);
  // Two pixels in from the corner is past the border, which the next check reads at the corner
  // itself. 3.0 is the fixture's groupColor.
  QCOMPARE(pixel(image, square.topLeft() + QPoint(2, 2)), PeerColor(30170, 1, 3.0).rgb);
  QCOMPARE(pixel(image, square.topLeft()), c.Sh_Group.border.rgb);

  const QRect state = px(c.Sh_State.box);
  // Sampled near the bottom right corner, inside the border, because the light covers another part
  // of the box.
  QCOMPARE(pixel(image, state.bottomRight() - QPoint(2, 2)), 0x00FF00u);
  QCOMPARE(pixel(image, state.bottomRight()), 0x000000u);  // single-line border

  // The light is drawn over the state box it overlaps.
  QCOMPARE(pixel(image, px(c.BadLight.box).center()), 0xFF00FFu);

  // Between the span label and the first column: the panel's grey.
  QCOMPARE(pixel(image, QPoint(Twips::toPx(1560), Twips::toPx(1100))), 0xC0C0C0u);

  // An idle status hides the light and centres the state box, right under
  // where the light was.
  f.status("417,30170,4,50,50");
  QCOMPARE(pixel(f.render(), px(c.BadLight.box).center()), 0x0000FFu);
}

void TestChannelPanel::paintsMarkAndHighlight() {
  Fixture f;
  f.status("417,30170,10,0,0");  // a light of size 0 is not drawn
  const QRect state = px(f.cell(417).Sh_State.box);
  // Counts only inside the one-pixel border, which is black itself and would otherwise be taken
  // for the caption.
  auto countOf = [&](const QImage &image, uint colour) {
    int n = 0;
    for (int y = state.top() + 1; y < state.bottom(); ++y)
      for (int x = state.left() + 1; x < state.right(); ++x) n += pixel(image, {x, y}) == colour;
    return n;
  };
  // No black before the mark is what gives the next count its meaning. That one only asks for more
  // than none, since the number of pixels in a letter depends on the font.
  QCOMPARE(countOf(f.render(), 0x000000u), 0);
  f.table.setMark(417, QStringLiteral("X"));
  QVERIFY(countOf(f.render(), 0x000000u) > 0);  // black caption on green

  const QRect square = squarePx(f.cell(417).Sh_Group);
  // A copy of the fill colour. Without the highlight the square's corner shows this same colour,
  // so the border is not visible until the pointer is on the cell.
  const Colour back = f.cell(417).Sh_Group.back;
  QCOMPARE(pixel(f.render(), square.topLeft()), back.rgb);
  f.table.hoverCell(417);
  QCOMPARE(pixel(f.render(), square.topLeft()), GetBorderColor(back).rgb);
}

void TestChannelPanel::backgroundFollowsColourMode() {
  Fixture f;
  f.status("101,30170,10,5,0");
  const QRect square = squarePx(f.cell(101).Sh_Group);
  const QPoint inside = square.topLeft() + QPoint(2, 2);
  QCOMPARE(pixel(f.render(), inside), PeerColor(30170, 1, 3.0).rgb);

  f.table.setGroupColorMode(0);  // squares no longer drawn, button face panel
  // Taken from the palette, because the button colour depends on the style and desktop in use.
  const uint face = f.panel.palette().color(QPalette::Button).rgb() & 0xFFFFFFu;
  const QImage plain = f.render();
  QCOMPARE(pixel(plain, inside), face);
  QCOMPARE(pixel(plain, square.topLeft()), face);
  QCOMPARE(pixel(plain, QPoint(Twips::toPx(1560), 2)), face);

  // Moving the colour scroll is enough to leave mode 0: the value 30 brings back the squares in
  // the colour for 3.0.
  f.table.colorScrollChanged(30);
  QCOMPARE(pixel(f.render(), inside), PeerColor(30170, 1, 3.0).rgb);
}

void TestChannelPanel::repaintsOnlyWhatChanged() {
  Fixture f;
  f.status("101,1,10,5,0");
  f.status("131,1,10,5,0");
  // Sized after both cells exist, so that both lie on the panel.
  f.panel.resize(f.panel.sizeHint());
  f.panel.show();
  QVERIFY(QTest::qWaitForWindowExposed(&f.panel));
  QTest::qWait(20);  // the first paints of the panel and its span label
  PaintSpy spy(&f.panel);

  f.status("101,1,10,5,0");  // nothing visible changes
  // The two cells stand far apart in one span, so a repaint of the whole row or panel would touch
  // 101 and fail below.
  f.status("131,1,1,5,0");   // 131 goes idle
  QTRY_VERIFY(spy.count > 0);
  const QRect cell101 = px(f.cell(101).Sh_Group.box);
  const QRect cell131 = px(f.cell(131).Sh_Group.box);
  QVERIFY(!spy.region.intersects(cell101));
  QVERIFY(spy.region.boundingRect().contains(cell131));
  // Three pixels of slack on each side are allowed around the changed cell, and no more.
  QVERIFY(cell131.adjusted(-3, -3, 3, 3).contains(spy.region.boundingRect()));
}

void TestChannelPanel::paintsOnlyCellsInTheRegion_data() {
  QTest::addColumn<QList<int>>("cells");    // cells whose squares the region covers
  QTest::addColumn<QList<int>>("painted");  // cells the paint must draw, in order

  QTest::newRow("inside one square") << QList<int>{417} << QList<int>{417};
  QTest::newRow("two neighbours") << QList<int>{417, 418} << QList<int>{417, 418};
  QTest::newRow("across the empty column") << QList<int>{206, 207} << QList<int>{206, 207};
  QTest::newRow("one above the other") << QList<int>{1205, 1305} << QList<int>{1205, 1305};
  // The region touches only 903, but the light of 902 reaches into it. Choosing cells by their
  // squares alone would leave that part of the light out.
  QTest::newRow("a light reaching into its neighbour")
      << QList<int>{903} << QList<int>{902, 903};  // 902's light spills over
}

void TestChannelPanel::paintsOnlyCellsInTheRegion() {
  QFETCH(QList<int>, cells);
  QFETCH(QList<int>, painted);
  // A full 16-span gateway; the light of 902 is three cells wide.
  Fixture f;
  for (int s = 1; s <= 16; ++s)
    for (int d = 1; d <= 31; ++d) {
      const QByteArray ch = QByteArray::number(s * 100 + d);
      f.table.channelStatus(ch + (s * 100 + d == 902 ? ",1,10,400,300" : ",1,10,5,0"));
    }
  f.panel.resize(f.panel.sizeHint());
  // The reference image. It is rendered before the partial one, so that paintedCells() below
  // reports the partial paint.
  const QImage whole = f.render();

  // Inside the squares: two pixels in from their edges.
  QRegion region;
  for (const int ch : cells)
    region += squarePx(f.cell(static_cast<qint16>(ch)).Sh_Group).adjusted(3, 3, -3, -3);
  QImage part(f.panel.size(), QImage::Format_ARGB32);
  part.fill(Qt::transparent);
  // render() puts the region's top-left corner at the offset given.
  f.panel.render(&part, region.boundingRect().topLeft(), region);

  // The order counts too: cells are painted by ascending channel, which decides what lies on top
  // where a light overlaps its neighbour.
  std::vector<qint16> expected(painted.begin(), painted.end());
  QCOMPARE(f.panel.paintedCells(), expected);
  // What the region shows is what a whole paint shows there.
  for (const QRect &r : region)
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        QCOMPARE(pixel(part, {x, y}), pixel(whole, {x, y}));
}

void TestChannelPanel::followsTheScreenResolution() {
  Fixture f;
  f.status("417,30170,10,0,0");
  QCOMPARE(pixel(f.render(), px(f.cell(417).Sh_State.box).center()), 0x00FF00u);
  Twips::setDpi(192);
  f.panel.resize(f.panel.sizeHint());
  // Converted while 192 dpi is in force, to match the image rendered at that resolution: 150 * 192
  // / 1440 = 20 pixels, against 10 at 96 dpi.
  const QRect state = px(f.cell(417).Sh_State.box);
  QCOMPARE(state.width(), 20);  // 150 twips at 192 dpi
  const QImage image = f.render();
  // The resolution is shared by the whole program, so it is put back for the tests that follow.
  // The image and the rectangle are already in pixels and stay valid.
  Twips::setDpi(96);
  QCOMPARE(pixel(image, state.center()), 0x00FF00u);
  QCOMPARE(pixel(image, state.bottomRight()), 0x000000u);
}

// The label of span 1 is there from the start and reads "dwn" until a status arrives for it. Other
// labels appear with the first status of their span: channel 305 creates the one for span 3 and
// none for span 2. Labels are 300 twips apart, so span 3 has its top at 100 + 2 * 300 = 700.
void TestChannelPanel::spanLabels() {
  Fixture f;
  QCheckBox *one = f.panel.Trace(1);
  QVERIFY(one);
  QCOMPARE(one->text(), QStringLiteral("Span &1 dwn"));
  QCOMPARE(one->font().family(), QStringLiteral("Courier New"));
  QCOMPARE(one->font().pointSizeF(), 8.25);
  QVERIFY(one->font().bold());
  QCOMPARE(one->geometry(), px(QRect(50, 100, 1455, 240)));
  QVERIFY(!f.panel.Trace(3));

  f.status("305,1,2,0,0");
  QCheckBox *three = f.panel.Trace(3);
  QVERIFY(three);
  QCOMPARE(three->text(), QStringLiteral("Span &3"));
  QCOMPARE(three->geometry(), px(QRect(50, 700, 1455, 240)));
  QCOMPARE(three->parentWidget(), &f.panel);
  QVERIFY(!f.panel.Trace(2));
  // A second channel of span 3 must reuse its label, which leaves two check boxes in all: spans 1
  // and 3.
  f.status("306,1,2,0,0");
  QCOMPARE(f.panel.findChildren<QCheckBox *>().size(), 2);
}

void TestChannelPanel::traceQueryReadsTheCheckBoxes() {
  Fixture f;
  f.status("417,1,10,5,0");
  f.table.setMark(417, QStringLiteral("X"));
  QSignalSpy debug(&f.table, &ChannelTable::debugPrint);
  f.table.callInformation("417 first");
  QCOMPARE(debug.count(), 0);
  // The mark is set for both messages, so the check box is the only difference between them. The
  // table asks for its state with each message, and the panel answers for span 4.
  f.panel.Trace(4)->setChecked(true);
  f.table.callInformation("417 second");
  QCOMPARE(debug.count(), 1);
  QCOMPARE(debug.at(0).at(0).toString(), QStringLiteral("417 second"));
}

void TestChannelPanel::hoverFollowsThePointer() {
  Fixture f;
  f.status("101,1,10,5,0");
  f.status("102,2,2,5,0");
  const QPoint box101 = px(f.cell(101).Sh_State.box).center();
  const QPoint box102 = px(f.cell(102).Sh_State.box).center();
  // Clear of the labels, which end at 50 + 1455 = 1505 twips, and still left of the first column
  // of cells.
  const QPoint background(Twips::toPx(1560), Twips::toPx(1100));

  f.mouse(QEvent::MouseMove, box101);
  QCOMPARE(f.table.gblidx(), qint16{101});
  f.mouse(QEvent::MouseMove, background, Qt::NoButton, Qt::LeftButton);
  QCOMPARE(f.table.gblidx(), qint16{101});  // a held button keeps the highlight
  f.mouse(QEvent::MouseMove, background);
  // 0 stands for no highlighted channel.
  QCOMPARE(f.table.gblidx(), qint16{0});
  f.mouse(QEvent::MouseMove, box102);
  QCOMPARE(f.table.gblidx(), qint16{102});
  // The square around a state box is background for the pointer.
  f.mouse(QEvent::MouseMove, squarePx(f.cell(102).Sh_Group).topLeft() + QPoint(1, 1));
  QCOMPARE(f.table.gblidx(), qint16{0});
}

// A click counts when press and release both fall on the state box, and the signal carries the
// channel and the button. Of the four pairs below only the first two qualify, one for each button.
void TestChannelPanel::clicksOnStateBoxes() {
  Fixture f;
  f.status("101,1,10,5,0");
  QSignalSpy clicked(&f.panel, &ChannelPanel::stateBoxClicked);
  const QPoint box = px(f.cell(101).Sh_State.box).center();
  const QPoint background(Twips::toPx(1560), Twips::toPx(1100));

  f.mouse(QEvent::MouseButtonPress, box, Qt::LeftButton, Qt::LeftButton);
  f.mouse(QEvent::MouseButtonRelease, box, Qt::LeftButton);
  f.mouse(QEvent::MouseButtonPress, box, Qt::RightButton, Qt::RightButton);
  f.mouse(QEvent::MouseButtonRelease, box, Qt::RightButton);
  f.mouse(QEvent::MouseButtonPress, box, Qt::LeftButton, Qt::LeftButton);
  f.mouse(QEvent::MouseButtonRelease, background, Qt::LeftButton);  // released elsewhere
  // Follows a press on 101 that ended elsewhere: if the panel still remembered that press, the
  // release on the box would raise a third signal.
  f.mouse(QEvent::MouseButtonPress, background, Qt::LeftButton, Qt::LeftButton);
  f.mouse(QEvent::MouseButtonRelease, box, Qt::LeftButton);  // pressed elsewhere
  QCOMPARE(clicked.count(), 2);
  QCOMPARE(clicked.at(0).at(0).value<qint16>(), qint16{101});
  QCOMPARE(clicked.at(0).at(1).value<Qt::MouseButton>(), Qt::LeftButton);
  QCOMPARE(clicked.at(1).at(1).value<Qt::MouseButton>(), Qt::RightButton);
}

void TestChannelPanel::toolTipMarkup_data() {
  QTest::addColumn<QString>("text");
  // HTML would drop the leading blank and merge the two before the number, so the markup has to
  // preserve them.
  QTest::newRow("tool tip with two blanks") << QStringLiteral(" 417 - R VoIP ID  30170");
  QTest::newRow("bold tag") << QStringLiteral("<b>x</b>");
  QTest::newRow("image") << QStringLiteral("<img src=\"file:///etc/passwd\">");
  QTest::newRow("entity and ampersand") << QStringLiteral("a &amp; b & c");
  QTest::newRow("quotes") << QStringLiteral("'single' \"double\"");
}

void TestChannelPanel::toolTipMarkup() {
  QFETCH(QString, text);
  const QString markup = ChannelPanel::toolTipMarkup(text);
  // Qt takes the tool tip for rich text; rendered, it shows the text as it
  // stands, blanks included, and loads no image.
  QVERIFY(Qt::mightBeRichText(markup));
  QTextDocument doc;
  doc.setHtml(markup);
  // toPlainText gives no-break spaces back as ordinary ones, so this holds whichever way the
  // markup keeps its blanks.
  QCOMPARE(doc.toPlainText(), text);
  // A literal "<" in the text appears escaped in toHtml, so "<img" would be found only if the
  // document held a real image.
  QVERIFY(!doc.toHtml().contains(QStringLiteral("<img")));
}

void TestChannelPanel::toolTipShowsTheModelsText() {
  Fixture f;
  f.status("417,30170,10,5,0");
  f.panel.show();
  QVERIFY(QTest::qWaitForWindowExposed(&f.panel));
  const QPoint box = px(f.cell(417).Sh_State.box).center();
  // The help event is sent directly, so the test does not depend on the delay before a tool tip
  // opens.
  QHelpEvent onBox(QEvent::ToolTip, box, f.panel.mapToGlobal(box));
  QApplication::sendEvent(&f.panel, &onBox);
  QCOMPARE(QToolTip::text(),
           ChannelPanel::toolTipMarkup(QStringLiteral(" 417 - R VoIP ID  30170")));

  const QPoint background(Twips::toPx(1560), Twips::toPx(1100));
  QHelpEvent off(QEvent::ToolTip, background, f.panel.mapToGlobal(background));
  QApplication::sendEvent(&f.panel, &off);
  // Polled, because Qt hides a tool tip after a short delay and not within the call.
  QTRY_VERIFY(!QToolTip::isVisible());
}

void TestChannelPanel::legend() {
  ChannelLegend legend;
  legend.resize(legend.sizeHint());
  // Found by object name, so renaming the labels in ChannelLegend breaks this lookup.
  const auto *out = legend.findChild<QLabel *>(QStringLiteral("Label10"));
  const auto *in = legend.findChild<QLabel *>(QStringLiteral("Label11"));
  QVERIFY(out && in);
  QCOMPARE(out->text(), QStringLiteral("Ds0 out"));
  QCOMPARE(in->text(), QStringLiteral("Ds0 in"));
  QCOMPARE(out->textFormat(), Qt::PlainText);
  QVERIFY(out->geometry().top() < in->geometry().top());

  QImage image(legend.size(), QImage::Format_ARGB32);
  legend.render(&image);
  const QRect shape2 = px(QRect(40, 20, 150, 150));
  // Mirrors the first shape from the opposite corner of the 450-twip square: left 450 - 150 - 40 =
  // 260, top 450 - 150 - 10 = 290. The first shape ends at 190, so the centre at 225 lies between
  // the two and shows the grey background.
  const QRect shape3 = px(QRect(450 - 150 - 40, 450 - 150 - 10, 150, 150));
  QCOMPARE(pixel(image, shape2.center()), 0x000000u);
  QCOMPARE(pixel(image, shape3.center()), 0x000000u);
  QCOMPARE(pixel(image, px(QRect(0, 0, 450, 450)).center()), 0xC0C0C0u);
}

// Channel 101 is in use outgoing (its state box in the square's top-left
// corner: twips 1645..1795 x 120..270 of the square 1627..1927 x 100..400),
// 102 idle (its box centred: 2047..2197 x 175..325 of the square from 1972),
// 417 in use incoming (box bottom right) in span 4, column 18.
void TestChannelPanel::hitTestingAtTwoScales_data() {
  QTest::addColumn<double>("scale");
  QTest::addColumn<QPoint>("twips");  // where the grid has the point
  QTest::addColumn<int>("hit");       // channel whose state box is hit, 0 for none

  for (const double scale : {1.0, 1.5}) {
    const QByteArray s = scale == 1.0 ? "scale 1: " : "scale 1.5: ";
    QTest::newRow(s + "on 101's state box") << scale << QPoint(1720, 195) << 101;
    QTest::newRow(s + "on 101's box, near its far corner") << scale << QPoint(1780, 255) << 101;
    QTest::newRow(s + "in 101's square, off its box") << scale << QPoint(1880, 350) << 0;
    QTest::newRow(s + "in the gap between 101 and 102") << scale << QPoint(1949, 250) << 0;
    QTest::newRow(s + "on 102's centred box") << scale << QPoint(2107, 250) << 102;
    QTest::newRow(s + "in the empty column after six DS0s") << scale << QPoint(4200, 250) << 0;
    QTest::newRow(s + "on 417's box in span 4") << scale << QPoint(8040, 1170) << 417;
    QTest::newRow(s + "between span rows 1 and 2") << scale << QPoint(1720, 400) << 0;
  }
  // Where a box is drawn at one scale is not where it is at the other.
  QTest::newRow("scale 1.5: 417's box where scale 1 draws it")
      << 1.5 << QPoint(8040 * 2 / 3, 1170 * 2 / 3) << 0;
  QTest::newRow("scale 1.5: 102's box where scale 1 draws it")
      << 1.5 << QPoint(2107 * 2 / 3, 250 * 2 / 3) << 0;
}

void TestChannelPanel::hitTestingAtTwoScales() {
  QFETCH(double, scale);
  QFETCH(QPoint, twips);
  QFETCH(int, hit);
  Fixture f;
  f.status("101,30170,2,0,0");
  f.status("102,1,4,0,0");
  f.status("417,30170,10,0,0");
  f.panel.setScale(scale);
  f.panel.resize(f.panel.sizeHint());
  const QPoint p = at(twips, scale);

  QCOMPARE(f.panel.stateBoxAt(p), qint16(hit));
  // Hover, clicks and the tool tip follow the same boxes.
  f.mouse(QEvent::MouseMove, p);
  QCOMPARE(f.table.gblidx(), qint16(hit));
  QSignalSpy clicked(&f.panel, &ChannelPanel::stateBoxClicked);
  f.mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
  f.mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton);
  QCOMPARE(clicked.count(), hit != 0 ? 1 : 0);
  if (hit != 0) QCOMPARE(clicked.at(0).at(0).value<qint16>(), qint16(hit));

  f.panel.show();
  QVERIFY(QTest::qWaitForWindowExposed(&f.panel));
  QHelpEvent help(QEvent::ToolTip, p, f.panel.mapToGlobal(p));
  QApplication::sendEvent(&f.panel, &help);
  if (hit != 0)
    QVERIFY(QToolTip::text().contains(QString::number(hit)));
  else
    QTRY_VERIFY(!QToolTip::isVisible());
}

void TestChannelPanel::bandMarksAtTwoScales_data() {
  QTest::addColumn<double>("scale");
  QTest::addColumn<QRect>("band");  // twips of the grid
  QTest::addColumn<QList<int>>("marked");
  for (const double scale : {1.0, 1.5}) {
    const QByteArray s = scale == 1.0 ? "scale 1: " : "scale 1.5: ";
    QTest::newRow(s + "around 101 and 102")
        << scale << QRect(1600, 105, 700, 250) << QList<int>{101, 102};
    QTest::newRow(s + "around 102 only") << scale << QRect(1950, 150, 300, 200) << QList<int>{102};
    QTest::newRow(s + "from the background to 417's box")
        << scale << QRect(7500, 1000, 700, 300) << QList<int>{417};
  }
}

void TestChannelPanel::bandMarksAtTwoScales() {
  QFETCH(double, scale);
  QFETCH(QRect, band);
  QFETCH(QList<int>, marked);
  Fixture f;
  f.status("101,30170,2,0,0");
  f.status("102,1,4,0,0");
  f.status("417,30170,10,0,0");
  f.panel.setScale(scale);
  f.panel.resize(f.panel.sizeHint());

  f.mouse(QEvent::MouseButtonPress, at(band.topLeft(), scale), Qt::LeftButton, Qt::LeftButton);
  f.mouse(QEvent::MouseMove, at(band.bottomRight(), scale), Qt::NoButton, Qt::LeftButton);
  f.mouse(QEvent::MouseButtonRelease, at(band.bottomRight(), scale), Qt::LeftButton);
  QList<int> got;
  for (const int ch : {101, 102, 417})
    if (f.cell(qint16(ch)).Sh_State.caption == QStringLiteral("X")) got << ch;
  QCOMPARE(got, marked);
}

void TestChannelPanel::scaleGrowsEverythingTogether() {
  Fixture f;
  f.status("417,30170,10,0,0");
  const QRect designedLabel = f.panel.Trace(4)->geometry();
  const QSize designedHint = f.panel.sizeHint();
  f.table.setMark(417, QStringLiteral("X"));

  f.panel.setScale(1.5);
  f.panel.resize(f.panel.sizeHint());
  const QSize grown = designedHint * 1.5;
  QVERIFY(qAbs(f.panel.sizeHint().width() - grown.width()) <= 1);
  QVERIFY(qAbs(f.panel.sizeHint().height() - grown.height()) <= 1);
  // Span labels: place and font.
  const QPoint size = at(QPoint(1455, 240), 1.5);
  QCOMPARE(f.panel.Trace(4)->geometry(),
           QRect(at(QPoint(50, 1000), 1.5), QSize(size.x(), size.y())));
  QVERIFY(f.panel.Trace(4)->geometry().width() > designedLabel.width());
  QCOMPARE(f.panel.Trace(4)->font().pointSizeF(), 8.25 * 1.5);
  // Cells, their boxes and the gaps between them.
  const QImage image = f.render();
  const QRect box = f.panel.toPx(f.cell(417).Sh_State.box);
  QCOMPARE(box.size(), QSize(15, 15));  // 150 twips at 1.5 times 96 dpi
  QCOMPARE(pixel(image, box.topLeft() + QPoint(1, 1)), 0x00FF00u);
  QCOMPARE(pixel(image, box.bottomRight()), 0x000000u);
  const QRect square = f.panel.toPx(ChannelPanel::squareOf(f.cell(417).Sh_Group.box));
  QCOMPARE(square.size(), QSize(30, 30));
  QCOMPARE(pixel(image, square.topLeft() + QPoint(2, 2)), PeerColor(30170, 1, 3.0).rgb);
  QCOMPARE(pixel(image, square.topRight() + QPoint(2, 10)), 0xC0C0C0u);  // the gap
  // The mark's font grows with its box: the X is drawn wider than at 1.
  auto inkWidth = [&](const QImage &img, const QRect &r) {
    int left = r.right(), right = r.left();
    for (int y = r.top() + 1; y < r.bottom(); ++y)
      for (int x = r.left() + 1; x < r.right(); ++x)
        if (pixel(img, QPoint(x, y)) != 0x00FF00u) {
          left = qMin(left, x);
          right = qMax(right, x);
        }
    return right - left;
  };
  const int wide = inkWidth(image, box);
  f.panel.setScale(1.0);
  const int narrow = inkWidth(f.render(), f.panel.toPx(f.cell(417).Sh_State.box));
  QVERIFY2(wide > narrow, qPrintable(QStringLiteral("%1 <= %2").arg(wide).arg(narrow)));
  // Back at 1, every pixel where it was designed.
  QCOMPARE(f.panel.Trace(4)->geometry(), designedLabel);
  QCOMPARE(f.panel.toPx(f.cell(417).Sh_State.box), px(f.cell(417).Sh_State.box));
}

void TestChannelPanel::columnNumbers() {
  Fixture f;
  f.panel.setScale(2.0);  // a margin of 13 pixels above the first row
  f.status("101,1,2,0,0");
  f.status("417,1,2,0,0");
  auto inked = [&f](int d) {
    const QImage image = f.render();
    const QRect r = f.panel.columnNumberRect(d);
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (pixel(image, QPoint(x, y)) != 0xC0C0C0u) return true;
    return false;
  };
  QVERIFY(!inked(1));  // off by default
  f.panel.setColumnNumbers(true);
  QVERIFY(inked(1));
  QVERIFY(inked(17));  // a column used in span 4 only
  QVERIFY(!inked(2));  // no cell in column 2
  QCOMPARE(f.panel.columnNumberRect(17).center().x(),
           f.panel.toPx(ChannelPanel::squareOf(f.cell(417).Sh_Group.box)).center().x());
  f.status("302,1,2,0,0");
  QVERIFY(inked(2));
  f.panel.setColumnNumbers(false);
  QVERIFY(!inked(1));
}

// Creates the QApplication that widgets, rendering and tool tips need.
QTEST_MAIN(TestChannelPanel)
#include "tst_channelpanel.moc"
