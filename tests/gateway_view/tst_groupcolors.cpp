// The group colour menu items and the "Group Color Setup" window.

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <limits>

#include "gateway_view/ChannelTable.h"
#include "gateway_view/GroupColorMenu.h"
#include "gateway_view/GroupColorSetup.h"
#include "platform/Twips.h"

namespace {

// Drives the group colour menu items with real triggers and checks three things after each: the
// check marks, the state of the ChannelTable and the window that the scroll item opens. Each test
// builds its own Fixture, so no clicks carry over. Status payloads create the cells, menu actions
// change the table, and the window's scroll bar writes back into the fixture's groupColor. The
// window does not exist until the scroll item is first triggered.
struct Fixture {
  // Declared ahead of the table built on it, since members are initialised in declaration order.
  // Moving the scroll bar changes this value: position 55 leaves 5.5 here.
  double groupColor = 3.0;
  QWidget mainWindow;
  ChannelTable table{groupColor};
  // Last member, so it is destroyed first, while the table and main window it was given still
  // exist.
  GroupColorMenu menu{table, &mainWindow};

  Fixture() { mainWindow.setGeometry(200, 150, 800, 600); }
  ~Fixture() {
    // setupWindow() is null in tests that never trigger the scroll item.
    if (menu.setupWindow()) menu.setupWindow()->close();
  }
  // The first field of the payload is the channel number that cell() is then asked for.
  void status(const char *payload) { table.channelStatus(QByteArrayView(payload)); }
};

}  // namespace

class TestGroupColors : public QObject {
  Q_OBJECT

 private slots:
  void startState();
  void addToMenu();
  void peerField_data();
  void peerField();
  void peerFieldFollowsToolTips();
  void checkAtStart_data();
  void checkAtStart();
  void noColor();
  void scrollAColor();
  void scrollValueOutOfRange();
  void setupWindowPlacesItself();
};

void TestGroupColors::startState() {
  Fixture f;
  QCOMPARE(f.menu.PeerID()->text(), QStringLiteral("PeerID's"));
  QCOMPARE(f.menu.Ds0Groups()->text(), QStringLiteral("&Ds0 Groups"));
  QCOMPARE(f.menu.GroupColors(0)->text(), QStringLiteral("&No Color"));
  QCOMPARE(f.menu.GroupColors(1)->text(), QStringLiteral("&Scroll a color"));
  // An index outside 0 and 1 yields null, so callers can probe without a range check.
  QVERIFY(!f.menu.GroupColors(2));
  QVERIFY(!f.menu.GroupColors(-1));
  QVERIFY(f.menu.PeerID()->isChecked());
  QVERIFY(!f.menu.Ds0Groups()->isChecked());
  QVERIFY(!f.menu.GroupColors(0)->isChecked());
  QVERIFY(!f.menu.GroupColors(1)->isChecked());
  QVERIFY(!f.table.Ds0Groups());
  QVERIFY(!f.menu.setupWindow());
}

void TestGroupColors::addToMenu() {
  Fixture f;
  QMenu groupColors;
  f.menu.addTo(&groupColors);
  const QList<QAction *> items = groupColors.actions();
  // Three entries, not four, because the two peer field items share the "&For" submenu.
  QCOMPARE(items.size(), 3);
  QVERIFY(items[0]->menu());
  QCOMPARE(items[0]->menu()->title(), QStringLiteral("&For"));
  QCOMPARE(items[0]->menu()->actions(), (QList<QAction *>{f.menu.PeerID(), f.menu.Ds0Groups()}));
  QCOMPARE(items[1], f.menu.GroupColors(0));
  QCOMPARE(items[2], f.menu.GroupColors(1));
}

// Either item flips the same flag, whichever one is clicked. Going to Ds0 groups gives "OOOOO" and
// going back gives "ooooo", so "DP" ends where it began, just like "DD".
void TestGroupColors::peerField_data() {
  QTest::addColumn<QString>("clicks");  // P = PeerID's, D = &Ds0 Groups
  QTest::addColumn<QStringList>("commands");
  QTest::addColumn<bool>("ds0Groups");
  QTest::newRow("PeerID's while checked") << "P" << QStringList{QStringLiteral("OOOOO")} << true;
  QTest::newRow("PeerID's twice") << "PP"
                                  << QStringList{QStringLiteral("OOOOO"), QStringLiteral("ooooo")}
                                  << false;
  QTest::newRow("Ds0 Groups") << "D" << QStringList{QStringLiteral("OOOOO")} << true;
  QTest::newRow("Ds0 Groups twice")
      << "DD" << QStringList{QStringLiteral("OOOOO"), QStringLiteral("ooooo")} << false;
  QTest::newRow("Ds0 Groups, then PeerID's")
      << "DP" << QStringList{QStringLiteral("OOOOO"), QStringLiteral("ooooo")} << false;
}

void TestGroupColors::peerField() {
  QFETCH(QString, clicks);
  QFETCH(QStringList, commands);
  QFETCH(bool, ds0Groups);
  // Through the menu items ...
  Fixture f;
  QSignalSpy sent(&f.menu, &GroupColorMenu::sendCommand);
  for (QChar c : clicks) (c == u'P' ? f.menu.PeerID() : f.menu.Ds0Groups())->trigger();
  QStringList got;
  for (const auto &args : sent) got << args.at(0).toString();
  QCOMPARE(got, commands);
  QCOMPARE(f.menu.Ds0Groups()->isChecked(), ds0Groups);
  // Exactly one of the two items is checked after any number of clicks.
  QCOMPARE(f.menu.PeerID()->isChecked(), !ds0Groups);
  QCOMPARE(f.table.Ds0Groups(), ds0Groups);

  // ... and through the function, which only returns the command.
  Fixture g;
  QSignalSpy sentG(&g.menu, &GroupColorMenu::sendCommand);
  QStringList returned;
  // The table's flag flips here as well, but passing the command on is left to the caller, hence
  // the signal count of 0 below.
  for (QChar c : clicks)
    returned << g.menu.clickPeerField(c == u'P' ? GroupColorMenu::PeerField::PeerID
                                                : GroupColorMenu::PeerField::Ds0Groups);
  QCOMPARE(returned, commands);
  QCOMPARE(sentG.count(), 0);
  QCOMPARE(g.table.Ds0Groups(), ds0Groups);
}

void TestGroupColors::peerFieldFollowsToolTips() {
  Fixture f;
  f.status("417,30170,10,5,0");
  f.menu.Ds0Groups()->trigger();
  // Still the VoIP wording: the click does not rewrite existing tool tips. The next status for the
  // channel does.
  QCOMPARE(f.table.cell(417)->Sh_State.toolTip(), QStringLiteral(" 417 - R VoIP ID  30170"));
  f.status("417,30170,10,5,0");
  QCOMPARE(f.table.cell(417)->Sh_State.toolTip(), QStringLiteral(" 417 - R Ds0 group  30170"));
}

// The value is rounded to the nearest whole number, halves to even, and then used as an item
// index. 0.5 gives 0 and checks the first item, while 1.5 gives 2, which has no item, so nothing
// is checked.
void TestGroupColors::checkAtStart_data() {
  QTest::addColumn<double>("groupColor");
  QTest::addColumn<int>("checked");  // -1: none
  QTest::newRow("3, the default") << 3.0 << -1;
  QTest::newRow("1") << 1.0 << 1;
  QTest::newRow("0.4") << 0.4 << 0;
  QTest::newRow("0.5 to even") << 0.5 << 0;
  QTest::newRow("1.5 to even") << 1.5 << -1;
  QTest::newRow("negative") << -1.0 << -1;
  QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << -1;
}

void TestGroupColors::checkAtStart() {
  QFETCH(double, groupColor);
  QFETCH(int, checked);
  Fixture f;
  f.menu.checkAtStart(groupColor);
  QCOMPARE(f.menu.GroupColors(0)->isChecked(), checked == 0);
  QCOMPARE(f.menu.GroupColors(1)->isChecked(), checked == 1);
  // Only the check marks are set at start. Even 1.0 leaves the mode at 0 and the background as
  // designed.
  QCOMPARE(f.table.GroupColorMode(), qint16{0});
  QCOMPARE(f.table.background(), ChannelTable::Background::Design);
}

void TestGroupColors::noColor() {
  Fixture f;
  f.status("101,40,10,5,0");
  // Checks the other item first, so that the click below has a mark to clear.
  f.menu.checkAtStart(1.0);
  f.menu.GroupColors(0)->trigger();
  QVERIFY(f.menu.GroupColors(0)->isChecked());
  QVERIFY(!f.menu.GroupColors(1)->isChecked());  // only the clicked item is checked
  QCOMPARE(f.table.GroupColorMode(), qint16{0});
  QCOMPARE(f.table.background(), ChannelTable::Background::ButtonFace);
  QVERIFY(!f.table.cell(101)->Sh_Group.opaque);
  QVERIFY(!f.menu.setupWindow());
  f.menu.GroupColors(0)->trigger();  // clicking it again keeps it checked
  QVERIFY(f.menu.GroupColors(0)->isChecked());
}

void TestGroupColors::scrollAColor() {
  Fixture f;
  f.status("101,40,10,5,0");
  f.menu.GroupColors(0)->trigger();
  f.menu.GroupColors(1)->trigger();
  QVERIFY(f.menu.GroupColors(1)->isChecked());
  QVERIFY(!f.menu.GroupColors(0)->isChecked());
  QCOMPARE(f.table.GroupColorMode(), qint16{1});
  GroupColorSetup *setup = f.menu.setupWindow();
  QVERIFY(setup);
  QVERIFY(setup->isVisible());
  QVERIFY(setup->isWindow());
  QCOMPARE(setup->windowTitle(), QStringLiteral("Group Color Setup"));
  // Sizes are given in twips and converted, so the check holds at any screen resolution.
  QCOMPARE(setup->size(), Twips::toPx(QSize(4680, 855)));
  const auto *label = setup->findChild<QLabel *>();
  QVERIFY(label);
  QCOMPARE(label->text(), QStringLiteral("Adjust until the right color contrast is attained"));
  QScrollBar *scroll = setup->ColorScroll();
  QCOMPARE(scroll->orientation(), Qt::Horizontal);
  QCOMPARE(scroll->minimum(), 0);
  QCOMPARE(scroll->maximum(), 100);
  // Ten times the fixture's starting groupColor of 3.0.
  QCOMPARE(scroll->value(), 30);
  // The bar moved from its start to 30: the squares are coloured again.
  QVERIFY(f.table.cell(101)->Sh_Group.opaque);
  QCOMPARE(f.table.cell(101)->Sh_Group.back, PeerColor(40, 1, 3.0));

  // "&No Color" again, then "&Scroll a color" with the bar already at 30:
  // the squares stay uncoloured until the bar moves.
  f.menu.GroupColors(0)->trigger();
  // Closing only hides the window. The same object, with its bar position, comes back on the next
  // trigger.
  setup->close();
  f.menu.GroupColors(1)->trigger();
  QVERIFY(setup->isVisible());
  QCOMPARE(f.menu.setupWindow(), setup);
  QVERIFY(!f.table.cell(101)->Sh_Group.opaque);
  // A real change of value is needed, because a QScrollBar emits no valueChanged when set to the
  // value it already has.
  scroll->setValue(55);
  QCOMPARE(f.groupColor, 5.5);
  QVERIFY(f.table.cell(101)->Sh_Group.opaque);
  QCOMPARE(f.table.cell(101)->Sh_Group.borderStyle, BorderStyle::InsideSolid);
  QCOMPARE(f.table.cell(101)->Sh_Group.back, PeerColor(40, 1, 5.5));
}

void TestGroupColors::scrollValueOutOfRange() {
  Fixture f;
  // Ten times 50.0 is 500, beyond the bar's maximum of 100. The bar then stays at 0 and the
  // configured value is not overwritten.
  f.groupColor = 50.0;  // from the configuration file
  f.menu.GroupColors(1)->trigger();
  QCOMPARE(f.menu.setupWindow()->ColorScroll()->value(), 0);
  QCOMPARE(f.groupColor, 50.0);
}

void TestGroupColors::setupWindowPlacesItself() {
  Fixture f;
  f.menu.GroupColors(1)->trigger();
  GroupColorSetup *setup = f.menu.setupWindow();
  // Moved away first, so the final position can only come from the activation.
  setup->move(0, 0);
  // Sent directly, so the test does not depend on the window system granting activation.
  QEvent activate(QEvent::WindowActivate);
  QApplication::sendEvent(setup, &activate);
  QCOMPARE(setup->pos(), f.mainWindow.pos() + Twips::toPx(QPoint(1500, 1000)));
}

// Widgets need a QApplication, which this macro creates before running the slots.
QTEST_MAIN(TestGroupColors)
#include "tst_groupcolors.moc"
