// Marking channels with the mouse on the real channel panel: a click on a
// state box, the rubber band from the background or a span label (any
// button, strict-inside rule, either direction, clamped to the panel), a
// dragged state box carrying the band, and the hover highlight ending over
// the tab page around the panel.

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include "gateway_view/ChannelPanel.h"
#include "gateway_view/ChannelTable.h"
#include "platform/Twips.h"

namespace {

// 5 twips to the pixel: twips positions convert exactly.
constexpr int kDpi = 288;

QPoint px(QPoint twips) { return Twips::toPx(twips); }

// A panel on a tab page, wired as the session wires it: a left click
// toggles the mark, a right click asks for a ping.
struct Fixture {
  double groupColor = 3.0;
  ChannelTable table{groupColor};
  QWidget page;
  ChannelPanel *panel = new ChannelPanel(table);
  QList<qint16> pinged;

  Fixture() {
    page.resize(1200, 400);
    panel->setParent(&page);
    panel->setGeometry(20, 20, 1100, 300);
    QObject::connect(panel, &ChannelPanel::stateBoxClicked, panel,
                     [this](qint16 ch, Qt::MouseButton b) {
                       if (b == Qt::LeftButton) table.toggleMark(ch);
                       if (b == Qt::RightButton) pinged << ch;
                     });
    // Idle cells: state boxes centred on their squares.
    for (int ch = 101; ch <= 106; ++ch) table.channelStatus(QByteArray::number(ch) + ",1,0,0,0");
    table.channelStatus("201,1,0,0,0");
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
  }
  // The pointer passing by with no button held (QTest moves the cursor
  // then, which the offscreen platform does not report).
  void hover(QWidget *w, QPoint pos) {
    QMouseEvent e(QEvent::MouseMove, QPointF(pos), QPointF(w->mapToGlobal(pos)), Qt::NoButton,
                  Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }
  QRect box(qint16 ch) const { return table.cell(ch)->Sh_State.box; }  // twips
  QPoint boxCentre(qint16 ch) const { return Twips::toPx(box(ch)).center(); }
  QString marks() const {
    QString m;
    for (const auto &[ch, c] : table.cells())
      m += c.Sh_State.caption.isEmpty() ? QStringLiteral("-") : c.Sh_State.caption;
    return m;
  }
  void band(QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mousePress(panel, button, {}, from);
    QTest::mouseMove(panel, (from + to) / 2);
    QTest::mouseMove(panel, to);
    QTest::mouseRelease(panel, button, {}, to);
  }
};

// Where the right button was pressed before its release on a state box.
enum class PressAt { SameBox, OtherBox, Background, SpanLabel };

}  // namespace

Q_DECLARE_METATYPE(PressAt)

class TestPanelSelection : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { Twips::setDpi(kDpi); }
  void clickTogglesMark_data();
  void clickTogglesMark();
  void rightReleasePings_data();
  void rightReleasePings();
  void bandTogglesCellsStrictlyInside_data();
  void bandTogglesCellsStrictlyInside();
  void bandFromRightToLeftTogglesTwice();
  void bandOfOtherButtonStaysShown();
  void bandDraggedOutsideStopsAtEdges();
  void bandFromSpanLabel();
  void draggedStateBoxCarriesBand();
  void hoverEndsOverPage();
};

void TestPanelSelection::clickTogglesMark_data() {
  QTest::addColumn<QString>("before");
  QTest::addColumn<QString>("after");
  QTest::newRow("unmarked") << QString() << QStringLiteral("X");
  QTest::newRow("marked") << QStringLiteral("X") << QString();
  QTest::newRow("marked in code 14") << QStringLiteral("x") << QString();
  QTest::newRow("code 14") << QStringLiteral("?") << QStringLiteral("X");
  QTest::newRow("blocked") << QStringLiteral("!") << QStringLiteral("X");
}

void TestPanelSelection::clickTogglesMark() {
  QFETCH(QString, before);
  QFETCH(QString, after);
  Fixture f;
  f.table.setMark(103, before);
  QTest::mouseClick(f.panel, Qt::LeftButton, {}, f.boxCentre(103));
  QCOMPARE(f.table.cell(103)->Sh_State.caption, after);
  QVERIFY(!f.table.Grouper().visible);
}

void TestPanelSelection::rightReleasePings_data() {
  QTest::addColumn<PressAt>("pressAt");
  QTest::newRow("pressed on the same box") << PressAt::SameBox;
  QTest::newRow("pressed on another box") << PressAt::OtherBox;
  QTest::newRow("pressed on the background beside it") << PressAt::Background;
  QTest::newRow("pressed on a span label") << PressAt::SpanLabel;
}

void TestPanelSelection::rightReleasePings() {
  QFETCH(PressAt, pressAt);
  Fixture f;
  const QPoint release = f.boxCentre(105);
  // The widget that gets the press also gets the release, as under a real
  // pointer grab.
  QWidget *grabber = f.panel;
  QPoint press;
  switch (pressAt) {
    case PressAt::SameBox:
      press = release;
      break;
    case PressAt::OtherBox:
      press = f.boxCentre(103);
      break;
    case PressAt::Background:
      // Inside the group square, below and right of the state box: a band
      // from there to the release holds no state box's corner.
      press = Twips::toPx(f.table.cell(105)->Sh_Group.box).bottomRight() - QPoint(1, 1);
      break;
    case PressAt::SpanLabel:
      grabber = f.panel->Trace(1);
      press = QPoint(2, 2);
      break;
  }
  QTest::mousePress(grabber, Qt::RightButton, {}, press);
  QTest::mouseRelease(grabber, Qt::RightButton, {}, grabber->mapFrom(f.panel, release));
  QCOMPARE(f.pinged, QList<qint16>{105});
  QCOMPARE(f.marks(), QStringLiteral("-------"));
}

void TestPanelSelection::bandTogglesCellsStrictlyInside_data() {
  // Corners relative to the top-left corner of state box 102, in twips
  // (whole pixels): a band toggles a box when that corner lies strictly
  // inside it.
  QTest::addColumn<QPoint>("from");
  QTest::addColumn<QPoint>("to");
  QTest::addColumn<QString>("marks");
  QTest::newRow("around 102") << QPoint(-50, -50) << QPoint(50, 50) << QStringLiteral("-X-----");
  QTest::newRow("corner on the band's left edge")
      << QPoint(0, -50) << QPoint(50, 50) << QStringLiteral("-------");
  QTest::newRow("corner on the band's bottom edge")
      << QPoint(-50, -50) << QPoint(50, 0) << QStringLiteral("-------");
  QTest::newRow("zero size at the corner")
      << QPoint(-5, -5) << QPoint(-5, -5) << QStringLiteral("-------");
  QTest::newRow("two spans") << QPoint(-400, -50) << QPoint(300, 350) << QStringLiteral("XX----X");
}

void TestPanelSelection::bandTogglesCellsStrictlyInside() {
  QFETCH(QPoint, from);
  QFETCH(QPoint, to);
  QFETCH(QString, marks);
  Fixture f;
  const QPoint corner = f.box(102).topLeft();
  f.band(px(corner + from), px(corner + to));
  QCOMPARE(f.marks(), marks);
  QVERIFY(!f.table.Grouper().visible);  // the left button's band is hidden on release
}

void TestPanelSelection::bandFromRightToLeftTogglesTwice() {
  Fixture f;
  const QPoint start = px(f.box(103).topLeft() + QPoint(200, 200));
  const QPoint end = px(f.box(101).topLeft() - QPoint(50, 50));
  QSignalSpy dirtied(&f.table, &ChannelTable::dirtied);
  QTest::mousePress(f.panel, Qt::LeftButton, {}, start);
  QVERIFY(f.table.Grouper().visible);
  QCOMPARE(f.table.Grouper().box.size(), QSize(0, 0));
  QTest::mouseMove(f.panel, end);
  QCOMPARE(f.table.Grouper().box,
           QRect(Twips::fromPx(end.x()), Twips::fromPx(end.y()), Twips::fromPx(start.x() - end.x()),
                 Twips::fromPx(start.y() - end.y())));
  QTest::mouseRelease(f.panel, Qt::LeftButton, {}, end);
  QCOMPARE(f.marks(), QStringLiteral("XXX----"));
  QVERIFY(!dirtied.isEmpty());

  f.band(start, end);
  QCOMPARE(f.marks(), QStringLiteral("-------"));
}

void TestPanelSelection::bandOfOtherButtonStaysShown() {
  Fixture f;
  const QPoint corner = f.box(104).topLeft();
  f.band(px(corner - QPoint(50, 50)), px(corner + QPoint(50, 50)), Qt::RightButton);
  QCOMPARE(f.marks(), QStringLiteral("---X---"));
  QVERIFY(f.table.Grouper().visible);
  // Released over state box 104: the right button pings it as well.
  QCOMPARE(f.pinged, QList<qint16>{104});
  // The next press starts a new band where it happens.
  const QPoint elsewhere = px(corner + QPoint(400, 250));
  QTest::mousePress(f.panel, Qt::LeftButton, {}, elsewhere);
  QCOMPARE(f.table.Grouper().box,
           QRect(Twips::fromPx(elsewhere.x()), Twips::fromPx(elsewhere.y()), 0, 0));
  QTest::mouseRelease(f.panel, Qt::LeftButton, {}, elsewhere);
  QVERIFY(!f.table.Grouper().visible);
  QCOMPARE(f.marks(), QStringLiteral("---X---"));
}

void TestPanelSelection::bandDraggedOutsideStopsAtEdges() {
  Fixture f;
  const QPoint start = px(f.box(105).topLeft() + QPoint(-100, 200));
  // Up and left beyond the panel, released out there.
  const QPoint outside(-40, -30);
  QTest::mousePress(f.panel, Qt::LeftButton, {}, start);
  QTest::mouseMove(f.panel, outside);
  const QRect band = f.table.Grouper().box;
  QCOMPARE(band.topLeft(), QPoint(0, 0));
  QCOMPARE(band.size(), QSize(Twips::fromPx(start.x()), Twips::fromPx(start.y())));
  QTest::mouseRelease(f.panel, Qt::LeftButton, {}, outside);
  QCOMPARE(f.marks(), QStringLiteral("XXXX---"));
  QVERIFY(!f.table.Grouper().visible);
}

void TestPanelSelection::bandFromSpanLabel() {
  Fixture f;
  QCheckBox *label = f.panel->Trace(1);
  QVERIFY(label != nullptr);
  const bool checked = label->isChecked();
  // From inside span 1's label to beyond box 102, in the label's coordinates.
  const QPoint from(5, 5);
  const QPoint to = label->mapFrom(f.panel, px(f.box(102).topLeft() + QPoint(50, 50)));
  QTest::mousePress(label, Qt::LeftButton, {}, from);
  QCOMPARE(f.table.Grouper().box.topLeft(),
           QPoint(Twips::fromPx(label->x() + from.x()), Twips::fromPx(label->y() + from.y())));
  QTest::mouseMove(label, to);
  QTest::mouseRelease(label, Qt::LeftButton, {}, to);
  QCOMPARE(f.marks(), QStringLiteral("XX-----"));
  QVERIFY(!f.table.Grouper().visible);
  QCOMPARE(label->isChecked(), checked);  // released elsewhere: no click on the label
}

void TestPanelSelection::draggedStateBoxCarriesBand() {
  Fixture f;
  // A band of some size first.
  const QPoint corner = f.box(106).topLeft();
  f.band(px(corner + QPoint(-200, -100)), px(corner + QPoint(-100, -50)));
  const QSize size = f.table.Grouper().box.size();
  QCOMPARE(f.marks(), QStringLiteral("-------"));

  const QPoint background = px(f.box(104).topLeft() + QPoint(0, 400));
  QTest::mousePress(f.panel, Qt::LeftButton, {}, f.boxCentre(101));
  QTest::mouseMove(f.panel, background);
  QVERIFY(f.table.Grouper().visible);
  QCOMPARE(f.table.Grouper().box,
           QRect(QPoint(Twips::fromPx(background.x()), Twips::fromPx(background.y())), size));
  QTest::mouseMove(f.panel, QPoint(-10, 10));  // left the panel
  QVERIFY(!f.table.Grouper().visible);
  QTest::mouseMove(f.panel, background);
  QVERIFY(f.table.Grouper().visible);
  QTest::mouseRelease(f.panel, Qt::LeftButton, {}, background);  // dropped on the background
  QVERIFY(!f.table.Grouper().visible);
  QCOMPARE(f.marks(), QStringLiteral("-------"));

  // Dropped on another state box: nothing; dropped back on itself: a toggle.
  QTest::mousePress(f.panel, Qt::LeftButton, {}, f.boxCentre(101));
  QTest::mouseMove(f.panel, background);
  QTest::mouseMove(f.panel, f.boxCentre(102));
  QTest::mouseRelease(f.panel, Qt::LeftButton, {}, f.boxCentre(102));
  QCOMPARE(f.marks(), QStringLiteral("-------"));
  QTest::mousePress(f.panel, Qt::LeftButton, {}, f.boxCentre(101));
  QTest::mouseMove(f.panel, background);
  QTest::mouseMove(f.panel, f.boxCentre(101));
  QTest::mouseRelease(f.panel, Qt::LeftButton, {}, f.boxCentre(101));
  QCOMPARE(f.marks(), QStringLiteral("X------"));
}

void TestPanelSelection::hoverEndsOverPage() {
  Fixture f;
  f.hover(f.panel, f.boxCentre(104));
  QCOMPARE(f.table.gblidx(), qint16{104});
  QVERIFY(f.table.cell(104)->Sh_Group.borderStyle == BorderStyle::Solid);
  // Onto another cell, then out over the page around the panel.
  f.hover(f.panel, f.boxCentre(105));
  QCOMPARE(f.table.gblidx(), qint16{105});
  f.hover(&f.page, QPoint(5, 5));
  QCOMPARE(f.table.gblidx(), qint16{0});
  QVERIFY(f.table.cell(105)->Sh_Group.borderStyle == f.table.NormalBorderStyle());
  QCOMPARE(f.table.cell(105)->Sh_Group.border, f.table.cell(105)->Sh_Group.back);
}

QTEST_MAIN(TestPanelSelection)
#include "tst_panelselection.moc"
