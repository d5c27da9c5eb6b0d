// The fleet wall's window offscreen: its title, tiles that reflow with the
// width, each tile an accessible object named by its gateway with its state
// in words, Enter and a double click asking for the gateway (not the row),
// the full-screen and worst-first switches, a stale tile that shows none of
// the live colours, and snapshots that cost no paint until the event loop
// runs.

#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include "FakeFleet.h"
#include "fleet/FleetTileGrid.h"
#include "fleet/FleetWall.h"
#include "fleet/FleetWallModel.h"
#include "platform/Clock.h"

namespace {

struct Wall {
  explicit Wall(int gateways) : model(clock), wall(model) {
    const qint64 now = gatewaystate::nowMs(clock);
    for (int i = 0; i < gateways; ++i) model.take(fakefleet::gateway(i, now));
  }
  ManualClock clock;
  FleetWallModel model;
  FleetWall wall;
};

// Pixels of exactly this colour inside r.
int pixelsOf(const QImage &image, const QRect &r, Colour c) {
  const QRgb want = qRgb(c.red(), c.green(), c.blue());
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == (want & 0xFFFFFF)) ++n;
  return n;
}

}  // namespace

class TestFleetWall : public QObject {
  Q_OBJECT

 private slots:
  void title_data();
  void title();
  void tilesReflow_data();
  void tilesReflow();
  void tilesAreAccessible();
  void openGatewayByEnterAndDoubleClick();
  void fullScreenAndSortSwitches();
  void staleTileShowsNoLiveColour();
  void snapshotsCostNoPaint();
};

void TestFleetWall::title_data() {
  QTest::addColumn<int>("gateways");
  QTest::addColumn<QString>("title");
  QTest::newRow("none") << 0 << QStringLiteral("Lookout \u2013 0 gateways");
  QTest::newRow("one") << 1 << QStringLiteral("Lookout \u2013 1 gateway");
  QTest::newRow("64") << 64 << QStringLiteral("Lookout \u2013 64 gateways");
}

void TestFleetWall::title() {
  QFETCH(int, gateways);
  QFETCH(QString, title);
  Wall w(gateways);
  QCOMPARE(w.wall.windowTitle(), title);
  if (gateways > 0) {
    QTRY_VERIFY(w.wall.totalsLabel().text().startsWith(title.mid(10)));
    return;
  }
  // A gateway reported later retitles the wall.
  w.model.take(fakefleet::gateway(0, gatewaystate::nowMs(w.clock)));
  QCOMPARE(w.wall.windowTitle(), QStringLiteral("Lookout \u2013 1 gateway"));
  // The totals follow within a frame, not at once.
  QVERIFY(w.wall.totalsLabel().text().startsWith(QStringLiteral("0 gateways")));
  QTRY_VERIFY(w.wall.totalsLabel().text().startsWith(QStringLiteral("1 gateway · 1 ok")));
}

void TestFleetWall::tilesReflow_data() {
  QTest::addColumn<int>("width");
  QTest::addColumn<int>("columns");
  QTest::newRow("1920 wide: 8 a row") << 1920 << 8;
  QTest::newRow("1000 wide: 4 a row") << 1000 << 4;
  QTest::newRow("narrower than a tile: 1") << 150 << 1;
}

void TestFleetWall::tilesReflow() {
  QFETCH(int, width);
  QFETCH(int, columns);
  Wall w(64);
  w.wall.resize(width, 1050);
  w.wall.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w.wall));
  FleetTileGrid &g = w.wall.tiles();
  QTRY_COMPARE(g.columns(), columns);
  // Row r's tiles side by side, the next row below, none overlapping, all
  // within the grid.
  for (int i = 0; i + 1 < 64; ++i) {
    const QRect a = g.tileRect(i);
    const QRect b = g.tileRect(i + 1);
    QVERIFY(!a.intersects(b));
    if ((i + 1) % columns == 0)
      QVERIFY(b.top() > a.bottom());
    else
      QCOMPARE(b.top(), a.top());
    QVERIFY(g.rect().contains(a));
  }
  if (width >= 1920) {
    // 64 tiles fit a 1920x1080 screen with no scrolling.
    QVERIFY2(g.tileRect(63).bottom() < g.parentWidget()->height(),
             qPrintable(QStringLiteral("%1 > %2")
                            .arg(g.tileRect(63).bottom())
                            .arg(g.parentWidget()->height())));
    QVERIFY(g.tileSize().width() >= FleetTileGrid::kMinTileWidth);
  }
  QCOMPARE(g.rowAt(g.tileRect(9).center()), 9);
  QCOMPARE(g.rowAt(QPoint(1, 1)), -1);
}

void TestFleetWall::tilesAreAccessible() {
  Wall w(24);
  w.wall.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w.wall));
  QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(&w.wall.tiles());
  QVERIFY(grid);
  QCOMPARE(grid->childCount(), 24);
  const GatewaySnapshot three = fakefleet::gateway(3, 0);
  QAccessibleInterface *tile = grid->child(3);
  QVERIFY(tile);
  QCOMPARE(tile->text(QAccessible::Name), three.title);
  QCOMPARE(tile->role(), QAccessible::ListItem);
  QCOMPARE(grid->indexOfChild(tile), 3);
  QCOMPARE(tile->parent(), grid);
  const QString before = tile->text(QAccessible::Description);
  QVERIFY2(before.startsWith(QStringLiteral("span alarm; connected; 2 of 16 spans in trouble")),
           qPrintable(before));
  QVERIFY(before.contains(QStringLiteral("2 unacknowledged alarms")));
  QVERIFY(before.contains(three.lastAlarm));
  // Hit-testing finds the same object.
  const QRect r = tile->rect();
  QCOMPARE(grid->childAt(r.center().x(), r.center().y()), tile);

  // Its state changes, its description follows.
  GatewaySnapshot s = three;
  s.takenMs = gatewaystate::nowMs(w.clock);
  s.link = GatewayLink::Silent;
  s.silentSinceMs = s.takenMs - 30000;
  w.model.take(s);
  QVERIFY2(
      tile->text(QAccessible::Description).startsWith(QStringLiteral("silent; silent for 30 s")),
      qPrintable(tile->text(QAccessible::Description)));
  QCOMPARE(grid->child(24), nullptr);
}

void TestFleetWall::openGatewayByEnterAndDoubleClick() {
  Wall w(16);
  w.wall.sortAction().setChecked(true);  // rows are not gateways any more
  w.wall.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w.wall));
  FleetTileGrid &g = w.wall.tiles();
  QSignalSpy open(&w.wall, &FleetWall::openGateway);
  const int row = 2;
  const int gateway = w.model.entryAt(row).snapshot.index;
  QVERIFY(gateway != row);
  QTest::mouseDClick(&g, Qt::LeftButton, {}, g.tileRect(row).center());
  QCOMPARE(open.size(), 1);
  QCOMPARE(open.at(0).at(0).toInt(), gateway);
  QCOMPARE(g.currentRow(), row);

  // Keys: Right moves on, Down a row of tiles, Enter opens.
  g.setFocus();
  QTest::keyClick(&g, Qt::Key_Right);
  QTest::keyClick(&g, Qt::Key_Return);
  QCOMPARE(open.size(), 2);
  QCOMPARE(open.at(1).at(0).toInt(), w.model.entryAt(row + 1).snapshot.index);
  QTest::keyClick(&g, Qt::Key_Home);
  QTest::keyClick(&g, Qt::Key_Down);
  QTest::keyClick(&g, Qt::Key_Enter);
  QCOMPARE(open.at(2).at(0).toInt(), w.model.entryAt(g.columns()).snapshot.index);
  // Between tiles nothing opens.
  QTest::mouseDClick(&g, Qt::LeftButton, {}, QPoint(1, 1));
  QCOMPARE(open.size(), 3);
  // The current tile follows its gateway when the order changes.
  const int current = w.model.entryAt(g.currentRow()).snapshot.index;
  w.wall.sortAction().setChecked(false);
  QCOMPARE(g.currentRow(), w.model.rowOf(current));
}

void TestFleetWall::fullScreenAndSortSwitches() {
  Wall w(16);
  w.wall.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w.wall));
  QCOMPARE(w.wall.fullScreenAction().shortcut(), QKeySequence(Qt::Key_F11));
  w.wall.fullScreenAction().trigger();
  QTRY_VERIFY(w.wall.isFullScreen());
  w.wall.fullScreenAction().trigger();
  QTRY_VERIFY(!w.wall.isFullScreen());
  // Put full screen some other way, the check mark follows.
  w.wall.showFullScreen();
  QTRY_VERIFY(w.wall.fullScreenAction().isChecked());
  w.wall.showNormal();
  QTRY_VERIFY(!w.wall.fullScreenAction().isChecked());

  QCOMPARE(w.model.order(), FleetWallModel::Order::File);
  w.wall.sortAction().setChecked(true);
  QCOMPARE(w.model.order(), FleetWallModel::Order::WorstFirst);
  QCOMPARE(w.model.entryAt(0).worst, WorstState::Refused);
}

void TestFleetWall::staleTileShowsNoLiveColour() {
  Wall w(16);
  w.wall.resize(1000, 700);
  w.wall.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w.wall));
  FleetTileGrid &g = w.wall.tiles();
  const Colour ok = gatewaystate::fillOf(WorstState::Ok);
  const Colour spanUp = gatewaystate::spanColour(SpanCondition::Up);
  QImage image = g.grab().toImage();
  const QRect fresh = g.tileRect(0);
  QVERIFY(pixelsOf(image, fresh, ok) > fresh.width() * fresh.height() / 4);
  QVERIFY(pixelsOf(image, fresh, spanUp) > 0);

  // Gateway 0 sends nothing more; the others go on.
  w.clock.advance(FleetWallModel::kDefaultStaleAfterMs + 1000);
  for (int i = 1; i < 16; ++i) w.model.take(fakefleet::gateway(i, gatewaystate::nowMs(w.clock)));
  w.model.refresh();
  image = g.grab().toImage();
  QCOMPARE(pixelsOf(image, fresh, ok), 0);
  QCOMPARE(pixelsOf(image, fresh, spanUp), 0);
  QVERIFY(pixelsOf(image, g.tileRect(1), ok) > 0);
  QVERIFY(w.model.index(0)
              .data(Qt::AccessibleDescriptionRole)
              .toString()
              .contains(QStringLiteral("no news for 11 s")));
}

void TestFleetWall::snapshotsCostNoPaint() {
  Wall w(64);
  w.wall.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w.wall));
  QTest::qWait(3 * 16);
  const qint64 before = w.wall.tiles().paints();
  for (int k = 0; k < 50; ++k)
    for (int i = 0; i < 64; ++i) {
      GatewaySnapshot s = fakefleet::gateway(i, gatewaystate::nowMs(w.clock));
      s.callsInProgress = k;
      w.model.take(s);
    }
  QCOMPARE(w.wall.tiles().paints(), before);
  QTRY_VERIFY(w.wall.tiles().paints() > before);
  QTest::qWait(3 * 16);
  QVERIFY2(w.wall.tiles().paints() <= before + 2,
           qPrintable(QString::number(w.wall.tiles().paints() - before)));
}

QTEST_MAIN(TestFleetWall)
#include "tst_fleetwall.moc"
