// The channel cell model: placement of new cells and span labels, the
// channel status and call information messages, hover, marks and the group
// colour modes; contents taken and given back.

#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <limits>

#include "common/CellModel.h"
#include "gateway_view/ChannelTable.h"

namespace {

// Groups a table with the colour spread it works with. `groupColor` stands before `table` because
// members are initialised in declaration order and the table is built from it. The table keeps
// hold of this very variable: a scroll writes the new spread into it, and a test that assigns to
// it changes the colours of the next status.
struct Fixture {
  double groupColor = 3.0;
  ChannelTable table{groupColor};

  // The payload is one line of comma-separated fields: channel, peer, state, red weight, blue
  // weight. "417,30170,10,5,0" is channel 417, that is span 4 and DS0 17, with peer 30170 in state
  // 10.
  void status(const char *payload) { table.channelStatus(QByteArrayView(payload)); }
  void call(const QByteArray &payload) { table.callInformation(payload); }
  // Returns a reference into the table, not a copy, so a caller that wants the earlier values must
  // copy them first. A cell that does not exist ends the whole test run through qFatal instead of
  // failing one check.
  const ChannelCell &cell(qint16 ch) {
    const ChannelCell *c = table.cell(ch);
    if (!c) qFatal("no cell %d", ch);
    return *c;
  }
};

// Gives the bare number, so that QCOMPARE gets the same type as the uint colour columns of the
// data tables.
uint rgb(Colour c) { return c.rgb; }

}  // namespace

// Qt Test runs the private slots in the order declared here, and a slot with a `_data` partner
// once for each row of it. Each test builds its own Fixture, so none depends on what another left
// behind. Messages go in through the status and call functions; the results are read from the
// cells and from signal spies.
class TestChannelTable : public QObject {
  Q_OBJECT

 private slots:
  void windowLoad();
  void placement_data();
  void placement();
  void createdPositions();
  void sameLayoutInAnyOrder();
  void widening();
  void spanLabels();
  void channelCounters();

  void statusFields_data();
  void statusFields();
  void ignoredChannels_data();
  void ignoredChannels();
  void directionAndToolTip_data();
  void directionAndToolTip();
  void light_data();
  void light();
  void marks_data();
  void marks();
  void statusReportsCallTextColours();
  void hoveredBorderKept();
  void hoverMovesBetweenCells();

  void callInformation();
  void callInformationWithoutCell();
  void blocked_data();
  void blocked();
  void tracedCallText_data();
  void tracedCallText();
  void callTextIsKeptLiterally();

  void dirtyRectangles();
  void dirtGatheredPerRow();
  void detailLinesGatheredWhileFollowed();
  void callTextKeptForTheLine();
  void toggleMark_data();
  void toggleMark();
  void noColorMode();
  void scrollRecolours();
  void peerColoursFollowPeerPhaseAndSpread();

  void restore_data();
  void restore();
};

// ---------------------------------------------------------------------------
// Panel construction

void TestChannelTable::windowLoad() {
  Fixture f;
  QCOMPARE(f.table.CellOriginX(), qint16{1605});
  QCOMPARE(f.table.CellOriginY(), qint16{100});
  // 100 and 0 stand for an empty range of spans: the minimum starts above the maximum, and the
  // first cell created sets both to its own span.
  QCOMPARE(f.table.GblBrdMin(), qint16{100});
  QCOMPARE(f.table.GblBrdMax(), qint16{0});
  QCOMPARE(f.table.LastChannelLoaded(), 1);
  QCOMPARE(f.table.HighestChannelLoaded(), 1);
  QVERIFY(f.table.cells().empty());
  const SpanLabel *one = f.table.spanLabel(1);
  QVERIFY(one);
  // Span 1's label comes with the table itself, before any status has arrived; the labels of other
  // spans are made with their first cell.
  QCOMPARE(one->caption, QStringLiteral("Span &1 dwn"));
  QCOMPARE(one->box, QRect(50, 100, 1455, 240));
  QCOMPARE(f.table.spanLabels().size(), std::size_t{1});
}

// A cell's column is (DS0 - 1) plus one empty column after every six DS0s, at 345 twips a column
// from 1605; its row is the span less 1, at 300 twips from 100. For 431 that is 30 + 5 = 35, so x
// = 1605 + 35 * 345 = 13680, and y = 100 + 3 * 300 = 1000.
void TestChannelTable::placement_data() {
  QTest::addColumn<int>("ch");
  QTest::addColumn<QPoint>("square");
  QTest::newRow("101 first cell") << 101 << QPoint(1605, 100);
  QTest::newRow("106 column 5") << 106 << QPoint(3330, 100);
  QTest::newRow("107 after the gap") << 107 << QPoint(4020, 100);
  QTest::newRow("113 after the second gap") << 113 << QPoint(6435, 100);
  QTest::newRow("130 column 33") << 130 << QPoint(12990, 100);
  QTest::newRow("431 column 35") << 431 << QPoint(13680, 1000);
  // DS0 0 lies one column left of the origin, 1605 - 345 = 1260. The gap count for -1 must come
  // out as 0, as integer division gives it; rounding down would move the cell a further column to
  // the left.
  QTest::newRow("DS0 0 left of column 0") << 200 << QPoint(1260, 400);
  QTest::newRow("DS0 99 far right") << 199 << QPoint(40935, 100);
  // The top of the qint16 range: span 327, DS0 67. 66 + 66 / 6 gives column 77, and the row is
  // 326. Both coordinates exceed 16 bits or come close to it, so they need the wider integers of
  // QRect.
  QTest::newRow("largest channel 32767") << 32767 << QPoint(1605 + 77 * 345, 100 + 326 * 300);
}

void TestChannelTable::placement() {
  QFETCH(int, ch);
  QFETCH(QPoint, square);
  Fixture f;
  // State 0 is idle, so this call creates the cell and leaves its light alone, which is what lets
  // the light's created box be checked below.
  f.table.UpdateChannel(static_cast<qint16>(ch), 0, 7, 0, 0);
  const ChannelCell &c = f.cell(static_cast<qint16>(ch));
  QCOMPARE(c.Sh_Group.box, QRect(square, QSize(345, 300)));
  // The created light stays where it was made while the channel is idle.
  QCOMPARE(c.BadLight.box, QRect(square + QPoint(82, 60), QSize(180, 180)));
  // The label takes its row from the span, exactly as the cells do, so its top equals the square's
  // top whatever the DS0.
  const SpanLabel *label = f.table.spanLabel(static_cast<qint16>(ch / 100));
  QVERIFY(label);
  QCOMPARE(label->box.top(), square.y());
  QCOMPARE(label->box.left(), 50);
}

void TestChannelTable::createdPositions() {
  // The first status of 101 (idle) leaves the state box where it was
  // created, centred; the light at its created place.
  Fixture f;
  f.status("101,7,0,0,0");
  const ChannelCell &c = f.cell(101);
  // Centring 150 in a square of 345 x 300 leaves 97.5 and 75; the half goes to the even number,
  // 1702.5 to 1702. The light's margin of 82.5 likewise puts it at 1687.
  QCOMPARE(c.Sh_State.box, QRect(1702, 175, 150, 150));
  QCOMPARE(c.BadLight.box, QRect(1687, 160, 180, 180));
  QCOMPARE(f.table.GblBrdMin(), qint16{1});
  QCOMPARE(f.table.GblBrdMax(), qint16{1});
  QCOMPARE(f.table.spanLabel(1)->caption, QStringLiteral("Span &1 dwn"));
}

void TestChannelTable::sameLayoutInAnyOrder() {
  // Four spans, several DS0s on both sides of a gap, and no sorted order, so that the reversed run
  // creates cells and labels in a truly different sequence.
  const QList<int> order{101, 431, 217, 106, 1201, 107};
  Fixture a;
  Fixture b;
  // State 10 with weights 5 and 5 moves the state box and sizes the light, so the comparison
  // covers positions set by a status as well as those set on creation.
  for (int ch : order) a.table.UpdateChannel(static_cast<qint16>(ch), 10, 40, 5, 5);
  for (auto it = order.crbegin(); it != order.crend(); ++it)
    b.table.UpdateChannel(static_cast<qint16>(*it), 10, 40, 5, 5);
  for (int ch : order) {
    const auto n = static_cast<qint16>(ch);
    QCOMPARE(a.cell(n).Sh_Group.box, b.cell(n).Sh_Group.box);
    QCOMPARE(a.cell(n).Sh_State.box, b.cell(n).Sh_State.box);
    QCOMPARE(a.cell(n).BadLight.box, b.cell(n).BadLight.box);
  }
  QCOMPARE(a.table.spanLabel(12)->box, b.table.spanLabel(12)->box);
}

void TestChannelTable::widening() {
  // No width query is set here, so the table itself has to remember how far it has asked the
  // window to grow. Otherwise 430 would ask a second time.
  Fixture f;
  QSignalSpy widen(&f.table, &ChannelTable::widenWindow);
  f.status("101,1,2,0,0");
  QCOMPARE(widen.count(), 0);
  // 431's right edge 14025 passes the designed width 12090: 12090 -> 15540.
  f.status("431,1,2,0,0");
  QCOMPARE(widen.count(), 1);
  // The signal carries the increase, not the new width: 3450 twips, which is ten columns of 345.
  QCOMPARE(widen.at(0).at(0).toInt(), 3450);
  f.status("430,1,2,0,0");  // right edge 13335 fits the widened window
  QCOMPARE(widen.count(), 1);

  // A window that reports its own width is asked again for every cell.
  Fixture g;
  int width = 12090;
  // The lambda reads `width` by reference, so the assignment further down changes what the window
  // reports. Until then 331, in the same column as 431, still finds 12090 and asks again.
  g.table.setWindowWidthQuery([&width] { return width; });
  QSignalSpy widenG(&g.table, &ChannelTable::widenWindow);
  g.status("431,1,2,0,0");
  g.status("331,1,2,0,0");
  QCOMPARE(widenG.count(), 2);
  width = 15540;
  g.status("231,1,2,0,0");
  QCOMPARE(widenG.count(), 2);
}

void TestChannelTable::spanLabels() {
  Fixture f;
  QSignalSpy labels(&f.table, &ChannelTable::spanLabelChanged);
  f.status("305,1,2,0,0");
  QCOMPARE(labels.count(), 1);
  QCOMPARE(labels.at(0).at(0).value<qint16>(), qint16{3});
  // The label's top is 100 + 2 * 300 = 700. The "&" in the caption sits before the number and
  // marks the shortcut key when a check box shows the text.
  const SpanLabel *three = f.table.spanLabel(3);
  QVERIFY(three);
  QCOMPARE(three->caption, QStringLiteral("Span &3"));
  QCOMPARE(three->box, QRect(50, 700, 1455, 240));
  QCOMPARE(f.table.GblBrdMin(), qint16{3});
  QCOMPARE(f.table.GblBrdMax(), qint16{3});
  QVERIFY(!f.table.spanLabel(2));

  f.status("306,1,2,0,0");  // the label exists already
  f.status("101,1,2,0,0");  // span 1's label exists from the start
  // Still the one signal from 305: it is sent for a label that is newly made, neither for a
  // further cell in the same span nor for span 1.
  QCOMPARE(labels.count(), 1);
  QCOMPARE(f.table.GblBrdMin(), qint16{1});
  QCOMPARE(f.table.spanLabel(1)->caption, QStringLiteral("Span &1 dwn"));

  f.status("1601,1,2,0,0");
  QCOMPARE(f.table.spanLabel(16)->caption, QStringLiteral("Span &16"));
  QCOMPARE(f.table.GblBrdMax(), qint16{16});
}

void TestChannelTable::channelCounters() {
  Fixture f;
  f.status("417,1,2,0,0");
  f.status("101,1,2,0,0");
  // The last loaded channel is the one created most recently, even if its number is lower; the
  // highest moves only upwards. After 417 and then 101 they are 101 and 417.
  QCOMPARE(f.table.LastChannelLoaded(), 101);
  QCOMPARE(f.table.HighestChannelLoaded(), 417);
  f.status("417,1,0,0,0");  // an existing cell counts nothing
  QCOMPARE(f.table.LastChannelLoaded(), 101);
}

// ---------------------------------------------------------------------------
// Channel status

void TestChannelTable::statusFields_data() {
  // Fields are read leniently: blanks are skipped, and a missing, non-numeric or too large field
  // counts as 0 while the rest of the message is still used. The rows give the same channel each
  // time, so only the other fields decide the result.
  QTest::addColumn<QByteArray>("payload");
  QTest::addColumn<QString>("toolTip");
  QTest::addColumn<qint32>("storedPeer");
  QTest::addColumn<uint>("stateColour");
  QTest::newRow("example") << QByteArray("417,30170,10,5,0")
                           << QStringLiteral(" 417 - R VoIP ID  30170") << 30170 << 0x00FF00u;
  QTest::newRow("blanks around numbers")
      << QByteArray(" 417 , 30170 , 10 ,5,0") << QStringLiteral(" 417 - R VoIP ID  30170") << 30170
      << 0x00FF00u;
  // Halves round to the even number: 10.5 becomes 10, an incoming call, while 11.5 becomes 12,
  // which is idle with a blue state box.
  QTest::newRow("state 10.5 rounds to 10")
      << QByteArray("417,9,10.5,5,0") << QStringLiteral(" 417 - R VoIP ID  9") << 9 << 0x00FF00u;
  QTest::newRow("state 11.5 rounds to 12")
      << QByteArray("417,9,11.5,5,0") << QStringLiteral(" 417 Idle") << 9 << 0x0000FFu;
  QTest::newRow("peer beyond 32 bits reads 0")
      << QByteArray("417,4294967296,10,5,0") << QStringLiteral(" 417 - R VoIP ID  0") << 0
      << 0x00FF00u;
  // The tool tip shows the number as received, whereas the cell stores only its low 24 bits: -5 is
  // stored as 0xFFFFFB. Code that reads `peerId` back therefore never sees the sign.
  QTest::newRow("negative peer, low 24 bits kept")
      << QByteArray("417,-5,2,5,0") << QStringLiteral(" 417 - O Pots ID -5") << 0xFFFFFB
      << 0x00FF00u;
  QTest::newRow("peer 0x12345678 keeps 0x345678")
      << QByteArray("417,305419896,2,5,0") << QStringLiteral(" 417 - O Pots ID  305419896")
      << 0x345678 << 0x00FF00u;
  // State 70000 does not fit a qint16 and is read as 0: idle, with a black state box. It is not
  // cut down to its low 16 bits, which would give 4464.
  QTest::newRow("state beyond 16 bits reads 0")
      << QByteArray("417,9,70000,5,0") << QStringLiteral(" 417 Idle") << 9 << 0x000000u;
  QTest::newRow("missing fields read 0")
      << QByteArray("417,9") << QStringLiteral(" 417 Idle") << 9 << 0x000000u;
  QTest::newRow("text in a field reads 0")
      << QByteArray("417,abc,x2,5,0") << QStringLiteral(" 417 Idle") << 0 << 0x000000u;
}

void TestChannelTable::statusFields() {
  QFETCH(QByteArray, payload);
  QFETCH(QString, toolTip);
  QFETCH(qint32, storedPeer);
  QFETCH(uint, stateColour);
  Fixture f;
  f.table.channelStatus(payload);
  const ChannelCell &c = f.cell(417);
  QCOMPARE(c.Sh_State.toolTip(), toolTip);
  QCOMPARE(c.Sh_Group.peerId, storedPeer);
  QCOMPARE(rgb(c.Sh_State.back), stateColour);
}

// A status needs a channel above 100 that fits 16 bits; anything else is dropped whole. 100 itself
// is refused, although DS0 0 of a later span, such as 400, does get a cell.
void TestChannelTable::ignoredChannels_data() {
  QTest::addColumn<QByteArray>("payload");
  QTest::newRow("50") << QByteArray("50,30170,10,5,0");
  QTest::newRow("100") << QByteArray("100,30170,10,5,0");
  QTest::newRow("0") << QByteArray("0,30170,10,5,0");
  QTest::newRow("negative") << QByteArray("-417,30170,10,5,0");
  QTest::newRow("beyond 16 bits") << QByteArray("32768,30170,10,5,0");
  QTest::newRow("empty") << QByteArray();
  QTest::newRow("no number") << QByteArray("abc,1,2,3,4");
  QTest::newRow("commas only") << QByteArray(",,,,");
}

void TestChannelTable::ignoredChannels() {
  QFETCH(QByteArray, payload);
  Fixture f;
  QSignalSpy dirtied(&f.table, &ChannelTable::dirtied);
  QSignalSpy detail(&f.table, &ChannelTable::callDetailLineColoured);
  f.table.channelStatus(payload);
  QVERIFY(f.table.cells().empty());
  // The span range and counters must still hold their starting values: a refused message may not
  // leave half an update behind, nor cause a repaint.
  QCOMPARE(f.table.GblBrdMin(), qint16{100});
  QCOMPARE(f.table.GblBrdMax(), qint16{0});
  QCOMPARE(f.table.LastChannelLoaded(), 1);
  QCOMPARE(dirtied.count(), 0);
  QCOMPARE(detail.count(), 0);
}

void TestChannelTable::directionAndToolTip_data() {
  QTest::addColumn<QByteArray>("payload");
  QTest::addColumn<bool>("ds0Groups");
  QTest::addColumn<QString>("toolTip");
  // Offsets from the square give the direction: outgoing (40, 20) near the top left, incoming
  // (155, 140) near the bottom right, idle (97, 75) in the centre.
  QTest::addColumn<QPoint>("stateBox");  // square of 417 at (7815, 1000)
  QTest::addColumn<QString>("lightTag");
  QTest::addColumn<bool>("lightVisible");
  QTest::newRow("in, peer id") << QByteArray("417,30170,10,5,0") << false
                               << QStringLiteral(" 417 - R VoIP ID  30170") << QPoint(7970, 1140)
                               << QStringLiteral("R") << true;
  QTest::newRow("in, DS0 group") << QByteArray("417,30170,10,5,0") << true
                                 << QStringLiteral(" 417 - R Ds0 group  30170")
                                 << QPoint(7970, 1140) << QStringLiteral("R") << true;
  QTest::newRow("out, peer id") << QByteArray("417,30170,2,5,0") << false
                                << QStringLiteral(" 417 - O Pots ID  30170") << QPoint(7855, 1020)
                                << QStringLiteral("O") << true;
  QTest::newRow("out, DS0 group") << QByteArray("417,30170,7,5,0") << true
                                  << QStringLiteral(" 417 - O Ds0 group  30170")
                                  << QPoint(7855, 1020) << QStringLiteral("O") << true;
  QTest::newRow("idle") << QByteArray("417,30170,1,5,0") << false << QStringLiteral(" 417 Idle")
                        << QPoint(7912, 1075) << QStringLiteral("R") << false;
  QTest::newRow("idle, DS0 group")
      << QByteArray("417,30170,4,5,0") << true << QStringLiteral(" 417 Idle Ds0 Grp 30170")
      << QPoint(7912, 1075) << QStringLiteral("R") << false;
  // The number takes a sign place: a blank before 30170, the minus before 2. That is why the
  // positive form has a gap after "Grp" and this one has none.
  QTest::newRow("idle, negative group")
      << QByteArray("417,-2,0,5,0") << true << QStringLiteral(" 417 Idle Ds0 Grp-2")
      << QPoint(7912, 1075) << QStringLiteral("R") << false;
  // State 14 counts as an incoming call for the place of the box and the tool tip, but hides the
  // light even though its weights are not zero.
  QTest::newRow("code 14: in, no light")
      << QByteArray("417,30170,14,5,0") << false << QStringLiteral(" 417 - R VoIP ID  30170")
      << QPoint(7970, 1140) << QStringLiteral("R") << false;
}

void TestChannelTable::directionAndToolTip() {
  QFETCH(QByteArray, payload);
  QFETCH(bool, ds0Groups);
  QFETCH(QString, toolTip);
  QFETCH(QPoint, stateBox);
  QFETCH(QString, lightTag);
  QFETCH(bool, lightVisible);
  Fixture f;
  // An earlier incoming call leaves the light tag "R"; idle statuses keep it.
  f.status("417,30170,10,5,0");
  // The setting is switched between two statuses of an existing cell, so the second status has to
  // rebuild the tool tip in the chosen wording.
  f.table.setDs0Groups(ds0Groups);
  f.table.channelStatus(payload);
  const ChannelCell &c = f.cell(417);
  QCOMPARE(c.Sh_State.toolTip(), toolTip);
  QCOMPARE(c.Sh_State.box.topLeft(), stateBox);
  QCOMPARE(c.BadLight.tag, lightTag);
  QCOMPARE(c.BadLight.visible, lightVisible);
  QVERIFY(c.Sh_Group.visible);
  QVERIFY(c.Sh_State.visible);
}

void TestChannelTable::light_data() {
  // Each row follows a status with weights 3 and 6 (colour 0x8000FF, size
  // 14): columns are the new weights, the light's box and its colour.
  QTest::addColumn<int>("red");
  // The light's side is 1.5 times the sum of the weights. For the colour, the larger weight gives
  // 255 and the smaller 255 * smaller / larger: with 3 and 6 the side is 13.5, rounded to 14, and
  // red is 127.5, rounded to 128.
  QTest::addColumn<int>("blue");
  QTest::addColumn<QRect>("box");  // QRect(): the box is unchanged
  QTest::addColumn<uint>("colour");
  // Centred on the square at (7815, 1000), 345 x 300, halves to even.
  QTest::newRow("5/0: 7.5 rounds to 8, pure red") << 5 << 0 << QRect(7984, 1146, 8, 8) << 0xFF0000u;
  QTest::newRow("0/5: pure blue") << 0 << 5 << QRect(7984, 1146, 8, 8) << 0x0000FFu;
  // Side 15 on a square centred at x = 7987.5 gives a left edge of exactly 7980; the top, 1150 -
  // 7.5 = 1142.5, goes to the even 1142.
  QTest::newRow("equal: magenta") << 5 << 5 << QRect(7980, 1142, 15, 15) << 0xFF00FFu;
  QTest::newRow("3/6: red 127.5 to 128") << 3 << 6 << QRect(7980, 1143, 14, 14) << 0x8000FFu;
  QTest::newRow("6/3: blue 128") << 6 << 3 << QRect(7980, 1143, 14, 14) << 0xFF0080u;
  QTest::newRow("0/0: size 0, colour kept") << 0 << 0 << QRect(7988, 1150, 0, 0) << 0x8000FFu;
  // 128 * 255 = 32640 still fits 16 bits, and 32640 / 200 = 163.2 gives red 0xA3. In the next row
  // 129 * 255 = 32895 does not fit, and red falls to 0.
  QTest::newRow("smaller 128 still mixes") << 128 << 200 << QRect(7742, 904, 492, 492) << 0xA300FFu;
  QTest::newRow("smaller 129 overflows to 0")
      << 129 << 200 << QRect(7740, 903, 494, 494) << 0x0000FFu;
  // The sum 32768 is one more than a qint16 holds, so the size becomes 0 while the colour is still
  // set. One less, 32767, gives 49150.5, rounded to the even 49150.
  QTest::newRow("sum beyond 16 bits: size 0")
      << 30000 << 2768 << QRect(7988, 1150, 0, 0) << 0xFF0000u;
  QTest::newRow("largest sum still sized")
      << 30000 << 2767 << QRect(-16588, -23425, 49150, 49150) << 0xFF0000u;
  // Size and colour are decided separately: the sum 5 is positive and sizes the light at 8, but
  // one negative weight is enough to keep the old colour. With a negative sum the box stays as
  // well.
  QTest::newRow("negative red: colour kept") << -5 << 10 << QRect(7984, 1146, 8, 8) << 0x8000FFu;
  QTest::newRow("negative sum: box kept") << -10 << 5 << QRect() << 0x8000FFu;
  QTest::newRow("both negative") << -100 << -100 << QRect() << 0x8000FFu;
}

void TestChannelTable::light() {
  QFETCH(int, red);
  QFETCH(int, blue);
  QFETCH(QRect, box);
  QFETCH(uint, colour);
  Fixture f;
  // Gives the cell a known light first. "Kept" can then be told apart from "set", because none of
  // the created values would show which of the two happened.
  f.table.UpdateChannel(417, 10, 30170, 3, 6);
  const QRect earlier = f.cell(417).BadLight.box;
  QCOMPARE(earlier, QRect(7980, 1143, 14, 14));
  f.table.UpdateChannel(417, 10, 30170, static_cast<qint16>(red), static_cast<qint16>(blue));
  const Light &light = f.cell(417).BadLight;
  QVERIFY(light.visible);
  QCOMPARE(rgb(light.colour), colour);
  // QRect() stands for "as before". It cannot be confused with the size 0 rows, whose rectangles
  // have a position of their own.
  QCOMPARE(light.box, box == QRect() ? earlier : box);
}

// State 14 turns "X" or "x" into "x" and anything else into "?". The other in-use states turn "x"
// back into "X", keep "X" and clear "?" and "!". Idle states leave the mark alone, so "X" survives
// the end of a call.
void TestChannelTable::marks_data() {
  QTest::addColumn<QString>("before");
  QTest::addColumn<QByteArray>("payload");
  QTest::addColumn<QString>("after");
  QTest::newRow("14 on X") << "X" << QByteArray("417,1,14,5,0") << "x";
  QTest::newRow("14 on x") << "x" << QByteArray("417,1,14,5,0") << "x";
  QTest::newRow("14 unmarked") << "" << QByteArray("417,1,14,5,0") << "?";
  QTest::newRow("14 on !") << "!" << QByteArray("417,1,14,5,0") << "?";
  QTest::newRow("in use after x") << "x" << QByteArray("417,1,10,5,0") << "X";
  QTest::newRow("in use after ?") << "?" << QByteArray("417,1,10,5,0") << "";
  QTest::newRow("in use after !") << "!" << QByteArray("417,1,2,5,0") << "";
  QTest::newRow("in use keeps X") << "X" << QByteArray("417,1,3,5,0") << "X";
  QTest::newRow("idle keeps X") << "X" << QByteArray("417,1,0,5,0") << "X";
  QTest::newRow("idle keeps ?") << "?" << QByteArray("417,1,1,5,0") << "?";
  QTest::newRow("idle keeps !") << "!" << QByteArray("417,1,4,5,0") << "!";
}

void TestChannelTable::marks() {
  QFETCH(QString, before);
  QFETCH(QByteArray, payload);
  QFETCH(QString, after);
  Fixture f;
  // Creates the cell before the mark is set on it, so that the payload of the row is the only
  // status the mark goes through.
  f.status("417,1,10,5,0");
  f.table.setMark(417, before);
  f.table.channelStatus(payload);
  QCOMPARE(f.cell(417).Sh_State.caption, after);
}

void TestChannelTable::statusReportsCallTextColours() {
  Fixture f;
  f.status("417,30170,10,5,0");
  f.status("101,1,1,0,0");
  QSignalSpy callText(&f.table, &ChannelTable::callTextColoured);
  QSignalSpy detail(&f.table, &ChannelTable::callDetailLineColoured);
  // Repeats the earlier status word for word. The call detail line is told its colours all the
  // same, since this report does not depend on a visible change in the cell.
  f.status("417,30170,10,5,0");
  QCOMPARE(callText.count(), 0);  // nobody hovers 417
  QCOMPARE(detail.count(), 1);
  QCOMPARE(detail.at(0).at(0).value<qint16>(), qint16{4});
  QCOMPARE(detail.at(0).at(1).value<qint16>(), qint16{17});
  QCOMPARE(detail.at(0).at(2).value<TextColours>(), TextSetColor(colours::Green));

  f.table.hoverCell(417);
  // hoverCell itself reports the hovered channel's colours, so the spy is emptied to count only
  // what the statuses cause.
  callText.clear();
  f.status("417,30170,1,5,0");
  QCOMPARE(callText.count(), 1);
  QCOMPARE(callText.at(0).at(0).value<TextColours>(), TextSetColor(colours::Red));
  f.status("101,1,2,0,0");  // another channel leaves the hovered line alone
  QCOMPARE(callText.count(), 1);
  // A cell outside DS0s 1 to 31 has no call detail line.
  detail.clear();
  f.status("400,1,10,5,0");
  f.status("432,1,10,5,0");
  QCOMPARE(detail.count(), 0);
}

void TestChannelTable::hoveredBorderKept() {
  Fixture f;
  f.status("417,5,2,5,0");
  f.status("418,6,2,5,0");
  f.table.hoverCell(417);
  QCOMPARE(f.table.gblidx(), qint16{417});
  // The highlight is worked out from the square's colour at the moment of hovering. It is saved
  // here because the next status changes that colour.
  const Colour highlight = GetBorderColor(f.cell(417).Sh_Group.back);
  QCOMPARE(f.cell(417).Sh_Group.border, highlight);
  QCOMPARE(f.cell(417).Sh_Group.borderStyle, BorderStyle::Solid);

  f.status("417,77,2,5,0");
  f.status("418,78,2,5,0");
  QCOMPARE(f.cell(417).Sh_Group.back, PeerColor(77, 0, 3.0));
  // The new peer recolours the square but must not touch its border, or the highlight would vanish
  // while the pointer is still there. The highlight is not recomputed from the new colour either.
  QCOMPARE(f.cell(417).Sh_Group.border, highlight);
  QCOMPARE(f.cell(418).Sh_Group.border, f.cell(418).Sh_Group.back);

  f.table.clearHover();
  QCOMPARE(f.table.gblidx(), qint16{0});
  // Leaving takes the border from the present back colour, that of peer 77, and not from the
  // colour the square had when the hover began.
  QCOMPARE(f.cell(417).Sh_Group.border, f.cell(417).Sh_Group.back);
  QCOMPARE(f.cell(417).Sh_Group.borderStyle, BorderStyle::InsideSolid);
}

void TestChannelTable::hoverMovesBetweenCells() {
  Fixture f;
  f.status("101,5,2,5,0");
  f.status("102,6,2,5,0");
  f.call("101 call one");
  QSignalSpy text(&f.table, &ChannelTable::callTextChanged);
  QSignalSpy colours(&f.table, &ChannelTable::callTextColoured);
  f.table.hoverCell(101);
  f.table.hoverCell(101);  // already highlighted: nothing again
  QCOMPARE(text.count(), 1);
  QCOMPARE(text.at(0).at(0).toString(), QStringLiteral("101 call one"));
  QCOMPARE(colours.count(), 1);
  // Straight onto the neighbour: the first one loses its highlight.
  f.table.hoverCell(102);
  QCOMPARE(f.table.gblidx(), qint16{102});
  QCOMPARE(f.cell(101).Sh_Group.border, f.cell(101).Sh_Group.back);
  QCOMPARE(f.cell(101).Sh_Group.borderStyle, BorderStyle::InsideSolid);
  QCOMPARE(f.cell(102).Sh_Group.borderStyle, BorderStyle::Solid);
  // 102 never received a call text, so hovering it sends an empty text, which removes 101's text
  // from the line.
  QCOMPARE(text.at(1).at(0).toString(), QString());
  // An unknown channel is ignored entirely: 102 keeps both its highlight and its place as the
  // hovered channel.
  f.table.hoverCell(999);  // no such cell
  QCOMPARE(f.table.gblidx(), qint16{102});
}

// ---------------------------------------------------------------------------
// Call information

void TestChannelTable::callInformation() {
  Fixture f;
  f.status("417,30170,10,5,0");
  f.status("101,1,1,0,0");
  QSignalSpy text(&f.table, &ChannelTable::callTextChanged);
  QSignalSpy colours(&f.table, &ChannelTable::callTextColoured);
  QSignalSpy detail(&f.table, &ChannelTable::callDetailLineText);

  f.call("417 -> 10.1.2.3 up");
  // The whole message is kept as the cell's text, with the channel number at its front; the number
  // is read from it but not cut off.
  QCOMPARE(f.cell(417).Sh_State.tag, QStringLiteral("417 -> 10.1.2.3 up"));
  QCOMPARE(text.count(), 1);  // nobody hovers: the line follows every call text
  QCOMPARE(text.at(0).at(0).toString(), QStringLiteral("417 -> 10.1.2.3 up"));
  QCOMPARE(colours.count(), 1);
  QCOMPARE(colours.at(0).at(0).value<TextColours>(), TextSetColor(colours::Green));
  QCOMPARE(detail.count(), 1);
  QCOMPARE(detail.at(0).at(0).value<qint16>(), qint16{4});
  QCOMPARE(detail.at(0).at(1).value<qint16>(), qint16{17});

  f.table.hoverCell(101);
  text.clear();
  colours.clear();
  f.call("417 second");
  QCOMPARE(text.count(), 0);  // the hovered channel's text stays on the line
  QCOMPARE(colours.count(), 0);
  QCOMPARE(f.cell(417).Sh_State.tag, QStringLiteral("417 second"));
  f.call("101 hovered");
  QCOMPARE(text.count(), 1);
  // The colours of the line follow the state box of the channel named: red for 101 in state 1,
  // green for 417 in state 10 above.
  QCOMPARE(colours.at(0).at(0).value<TextColours>(), TextSetColor(colours::Red));
}

void TestChannelTable::callInformationWithoutCell() {
  Fixture f;
  QSignalSpy text(&f.table, &ChannelTable::callTextChanged);
  QSignalSpy colours(&f.table, &ChannelTable::callTextColoured);
  QSignalSpy detail(&f.table, &ChannelTable::callDetailLineText);
  QSignalSpy dirtied(&f.table, &ChannelTable::dirtied);
  f.call("205 no cell yet");
  f.call("70000 out of range");  // reads as channel 0
  f.call("");
  QVERIFY(f.table.cells().empty());
  // With nobody hovering, all three texts reach the line, even the empty one. Colours need a cell
  // to take them from, so none are sent, and no cell is created by a call text.
  QCOMPARE(text.count(), 3);
  QCOMPARE(colours.count(), 0);
  QCOMPARE(dirtied.count(), 0);
  QCOMPARE(detail.count(), 1);  // only 205 names a DS0 line
  QCOMPARE(detail.at(0).at(1).value<qint16>(), qint16{5});
}

// "Blocked", in exactly this spelling, puts "!" on an unmarked cell or one with "?". The
// operator's "X" and its "x" form are not overwritten, and a text without the word does not remove
// "!".
void TestChannelTable::blocked_data() {
  QTest::addColumn<QString>("before");
  QTest::addColumn<QByteArray>("payload");
  QTest::addColumn<QString>("after");
  QTest::newRow("unmarked") << "" << QByteArray("417 Blocked by far end") << "!";
  QTest::newRow("?") << "?" << QByteArray("417 Blocked") << "!";
  QTest::newRow("X stays") << "X" << QByteArray("417 Blocked") << "X";
  QTest::newRow("x stays") << "x" << QByteArray("417 Blocked") << "x";
  QTest::newRow("case matters") << "" << QByteArray("417 blocked") << "";
  QTest::newRow("other text leaves !") << "!" << QByteArray("417 idle") << "!";
}

void TestChannelTable::blocked() {
  QFETCH(QString, before);
  QFETCH(QByteArray, payload);
  QFETCH(QString, after);
  Fixture f;
  f.status("417,1,10,5,0");
  f.table.setMark(417, before);
  f.call(payload);
  QCOMPARE(f.cell(417).Sh_State.caption, after);
}

// A call text is printed only if the cell's mark is exactly "X" and the query says its span is
// traced; either condition alone prints nothing.
void TestChannelTable::tracedCallText_data() {
  QTest::addColumn<QString>("mark");
  QTest::addColumn<bool>("traced");
  QTest::addColumn<bool>("printed");
  QTest::newRow("X, span traced") << "X" << true << true;
  QTest::newRow("X, span not traced") << "X" << false << false;
  QTest::newRow("x is not exactly X") << "x" << true << false;
  QTest::newRow("unmarked") << "" << true << false;
}

void TestChannelTable::tracedCallText() {
  QFETCH(QString, mark);
  QFETCH(bool, traced);
  QFETCH(bool, printed);
  Fixture f;
  QList<qint16> asked;
  f.table.setTraceQuery([&](qint16 span) {
    asked << span;
    return traced;
  });
  f.status("417,1,10,5,0");
  f.table.setMark(417, mark);
  QSignalSpy debug(&f.table, &ChannelTable::debugPrint);
  f.call("417 -> 10.1.2.3 <b>up</b>");
  QCOMPARE(debug.count(), printed ? 1 : 0);
  if (printed) {
    QCOMPARE(debug.at(0).at(0).toString(), QStringLiteral("417 -> 10.1.2.3 <b>up</b>"));
    // The query is given the span, 4 for channel 417, and is asked just once for the message. The
    // list is checked only when something was printed; the other rows leave open whether the query
    // ran.
    QCOMPARE(asked, QList<qint16>{4});
  }
}

void TestChannelTable::callTextIsKeptLiterally() {
  Fixture f;
  f.status("417,1,10,5,0");
  QSignalSpy text(&f.table, &ChannelTable::callTextChanged);
  // The last byte is not valid UTF-8 on its own. Read as Latin-1 each byte becomes one character,
  // so nothing is lost, and markup and entities stay plain text.
  const QByteArray markup = "417 <b>x</b><img src=\"file:///etc/passwd\"> &amp; \xe9";
  f.call(markup);
  QCOMPARE(f.cell(417).Sh_State.tag, QString::fromLatin1(markup));
  QCOMPARE(text.at(0).at(0).toString(), QString::fromLatin1(markup));

  // 64 KB of call text, "Blocked" at its very end.
  QByteArray big = "417 ";
  big.append(QByteArray(64 * 1024, 'a'));
  big.append("Blocked");
  f.call(big);
  // The length matches the byte count: 4 + 65536 + 7 = 65547. Finding "Blocked" at the end shows
  // that neither the stored text nor the search stops at a shorter limit.
  QCOMPARE(f.cell(417).Sh_State.tag.size(), big.size());
  QCOMPARE(f.cell(417).Sh_State.caption, QStringLiteral("!"));
}

// ---------------------------------------------------------------------------
// Repaint reports, marks, colour modes

void TestChannelTable::dirtyRectangles() {
  Fixture f;
  QSignalSpy dirtied(&f.table, &ChannelTable::dirtied);
  f.status("417,30170,10,5,0");
  QCOMPARE(dirtied.count(), 1);
  const QRect first = dirtied.at(0).at(0).toRect();
  QVERIFY(first.contains(f.cell(417).Sh_Group.box));
  // The point one twip left of the square belongs to DS0 16. The light of weights 5 and 0 lies
  // well inside the square, so nothing outside it needs painting.
  QVERIFY(!first.contains(QPoint(7815 - 1, 1000)));  // nothing of the neighbours

  dirtied.clear();
  f.status("417,30170,10,5,0");  // nothing visible changes
  f.table.setDs0Groups(true);
  f.status("417,30170,10,5,0");  // only the tool tip changes
  // A null QString counts as the same mark as the empty caption the cell has, so it reports no
  // change.
  f.table.setMark(417, QString());
  QCOMPARE(dirtied.count(), 0);

  // A light that grows past the square: its old and new boxes are repainted.
  const QRect small = f.cell(417).BadLight.box;
  // The weights sum to 600, so the light's side becomes 900 twips against a square of 345 x 300.
  // The single report has to join the old box, the new box and the square.
  f.status("417,30170,10,300,300");
  QCOMPARE(dirtied.count(), 1);
  const QRect grown = dirtied.at(0).at(0).toRect();
  QVERIFY(grown.contains(small));
  QVERIFY(grown.contains(f.cell(417).BadLight.box));
  QVERIFY(grown.contains(f.cell(417).Sh_Group.box));

  dirtied.clear();
  f.call("417 Blocked");
  QCOMPARE(dirtied.count(), 1);  // the "!" caption
  f.table.setGrouper(QRect(100, 100, 500, 400), true);
  QCOMPARE(dirtied.count(), 2);
  QVERIFY(dirtied.at(1).at(0).toRect().contains(QRect(100, 100, 500, 400)));
  // The same band, still visible, is no change and brings no third report.
  f.table.setGrouper(QRect(100, 100, 500, 400), true);
  QCOMPARE(dirtied.count(), 2);
}

void TestChannelTable::dirtGatheredPerRow() {
  // A flood of changes between two paints: the panel hears once, and what
  // it then takes covers every change, row by row.
  Fixture f;
  QSignalSpy pending(&f.table, &ChannelTable::dirtPending);
  QSignalSpy dirtied(&f.table, &ChannelTable::dirtied);
  // Three rounds of six statuses, with each channel switching between two peers, so a channel's
  // square keeps changing colour while nobody takes the gathered dirt.
  for (int round = 0; round < 3; ++round)
    for (const char *payload : {"101,30170,10,5,0", "131,30170,10,5,0", "417,30170,10,5,0",
                                "101,30171,10,5,0", "131,30171,10,5,0", "417,30171,10,5,0"})
      f.status(payload);
  QCOMPARE(pending.count(), 1);
  QVERIFY(dirtied.count() > 3);
  QVERIFY(f.table.hasDirt());
  // A reference to the table's own record, not a snapshot: the checks after setGrouper and
  // clearDirt read the changed state through it.
  const ChannelTable::Dirt &dirt = f.table.dirt();
  // Each rectangle reported singly must lie whole within one row's rectangle. Being covered by
  // several rows together would not do, because every change here belongs to a single cell.
  for (const QList<QVariant> &d : dirtied) {
    const QRect r = d.at(0).toRect();
    const bool covered = std::any_of(dirt.rows.begin(), dirt.rows.end(),
                                     [&](const QRect &row) { return row.contains(r); });
    QVERIFY2(
        covered,
        qPrintable(
            QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())));
  }
  // Spans 1 and 4 are separate rows: span 1's rectangle reaches none of
  // span 4's cells.
  const auto row1 = std::find_if(dirt.rows.begin(), dirt.rows.end(), [&](const QRect &r) {
    return r.contains(f.cell(101).Sh_Group.box);
  });
  QVERIFY(row1 != dirt.rows.end());
  QVERIFY(!row1->intersects(f.cell(417).Sh_Group.box));
  QVERIFY(row1->contains(f.cell(131).Sh_Group.box));
  QVERIFY(dirt.other.isNull());

  // A band over several rows goes with the rest.
  f.table.setGrouper(QRect(100, 100, 5000, 4000), true);
  QVERIFY(dirt.other.contains(QRect(100, 100, 5000, 4000)));
  // The dirt from the statuses has not been taken yet, so the band adds to it silently; a second
  // signal comes only after clearDirt.
  QCOMPARE(pending.count(), 1);

  // Taken: empty, and the next change is heard again.
  f.table.clearDirt();
  QVERIFY(!f.table.hasDirt());
  QVERIFY(dirt.other.isNull());
  QVERIFY(
      std::all_of(dirt.rows.begin(), dirt.rows.end(), [](const QRect &r) { return r.isNull(); }));
  f.status("417,30170,10,5,0");
  QCOMPARE(pending.count(), 2);
}

void TestChannelTable::detailLinesGatheredWhileFollowed() {
  Fixture f;
  QSignalSpy pending(&f.table, &ChannelTable::detailLinesPending);
  // A copy of one line as handed over, so the checks can read it after takeDetailLines has
  // returned and emptied its store.
  struct Told {
    qint16 span, ds0;
    ChannelTable::DetailLine line;
  };
  std::vector<Told> told;
  auto take = [&] {
    told.clear();
    f.table.takeDetailLines([&](qint16 span, qint16 ds0, const ChannelTable::DetailLine &line) {
      told.push_back({span, ds0, line});
    });
  };

  // Not followed: nothing is gathered.
  f.status("102,30170,10,5,0");
  f.call("102 first");
  take();
  QVERIFY(told.empty());
  QCOMPARE(pending.count(), 0);

  // Followed: many changes of three lines, one signal, each line told once
  // with what it holds last; DS0 0 and 32 are no lines.
  f.table.followDetailLines(true);
  for (int i = 0; i < 50; ++i) {
    // Three channels with different mixes: 102 gets texts and statuses, 431 only texts and so
    // never has a cell, 1305 only statuses. 100 and 132 give DS0 0 and 32, outside the 1 to 31
    // that have lines.
    f.call("102 call " + QByteArray::number(i));
    f.status(i % 2 ? "102,30170,10,5,0" : "102,30171,10,5,0");
    f.call("431 other " + QByteArray::number(i));
    f.status("1305,30170,10,5,0");
    f.call("100 none");
    f.call("132 none");
  }
  QCOMPARE(pending.count(), 1);
  take();
  QCOMPARE(told.size(), size_t(3));
  // Lines are handed over by span and then DS0, not in the order of their changes, so the three
  // can be checked by position.
  QCOMPARE(told[0].span, qint16(1));
  QCOMPARE(told[0].ds0, qint16(2));
  QVERIFY(told[0].line.textChanged && told[0].line.coloursChanged);
  QCOMPARE(told[0].line.text, QStringLiteral("102 call 49"));
  QCOMPARE(told[0].line.colours, TextSetColor(f.cell(102).Sh_State.back));
  QCOMPARE(told[1].span, qint16(4));
  QCOMPARE(told[1].ds0, qint16(31));
  // A text alone must leave `coloursChanged` false: 431 has no cell, so there are no colours to
  // pass on. For 1305 it is the reverse.
  QVERIFY(told[1].line.textChanged && !told[1].line.coloursChanged);
  QCOMPARE(told[1].line.text, QStringLiteral("431 other 49"));
  QCOMPARE(told[2].span, qint16(13));
  QCOMPARE(told[2].ds0, qint16(5));
  QVERIFY(!told[2].line.textChanged && told[2].line.coloursChanged);

  // Taken: nothing more until the next change, which is heard again.
  take();
  QVERIFY(told.empty());
  f.call("102 again");
  QCOMPARE(pending.count(), 2);

  // Restored contents, or no longer followed: what was gathered is dropped.
  f.table.restore(f.table.contents());
  // The contents given back are the table's own, so no cell differs; the text from "102 again" is
  // dropped all the same, because a restore empties the gathered lines.
  take();
  QVERIFY(told.empty());
  f.call("102 once more");
  f.table.followDetailLines(false);
  take();
  QVERIFY(told.empty());
}

void TestChannelTable::callTextKeptForTheLine() {
  // The call information line hears once however many messages change it,
  // then takes the latest text and colours.
  Fixture f;
  QSignalSpy pending(&f.table, &ChannelTable::callTextPending);
  f.status("102,30170,10,5,0");
  f.status("417,30171,10,5,0");
  for (int i = 0; i < 20; ++i) {
    f.call("102 call " + QByteArray::number(i));
    f.call("417 other " + QByteArray::number(i));
  }
  // Forty call texts bring one signal. A receiver that does not call takeCallText after it will
  // not be told of later changes.
  QCOMPARE(pending.count(), 1);
  ChannelTable::CallTextNews news = f.table.takeCallText();
  QCOMPARE(news.text, std::optional<QString>(QStringLiteral("417 other 19")));
  QCOMPARE(news.colours, std::optional<TextColours>(TextSetColor(f.cell(417).Sh_State.back)));

  // Taken: nothing is left; a call text without a cell brings text only.
  news = f.table.takeCallText();
  QVERIFY(!news.text && !news.colours);
  f.call("999 nowhere");
  QCOMPARE(pending.count(), 2);
  news = f.table.takeCallText();
  QCOMPARE(news.text, std::optional<QString>(QStringLiteral("999 nowhere")));
  QVERIFY(!news.colours);

  // Hovered: the hovered cell's own text and colours, and a status of
  // another cell changes nothing of the line.
  f.table.hoverCell(102);
  f.status("417,30170,10,5,0");
  // The hover raised the third signal. The status of 417 adds none, and the text and colours taken
  // next are those of 102, read from its cell and not from the last message.
  QCOMPARE(pending.count(), 3);
  news = f.table.takeCallText();
  QCOMPARE(news.text, std::optional<QString>(QStringLiteral("102 call 19")));
  QCOMPARE(news.colours, std::optional<TextColours>(TextSetColor(f.cell(102).Sh_State.back)));
  f.status("417,30171,10,5,0");
  QCOMPARE(pending.count(), 3);
}

// "X" and "x" both count as marked and are cleared by a toggle. "?" and "!" come from messages and
// count as unmarked, so one toggle replaces them with "X".
void TestChannelTable::toggleMark_data() {
  QTest::addColumn<QString>("before");
  QTest::addColumn<QString>("after");
  QTest::newRow("unmarked") << ""
                            << "X";
  QTest::newRow("X") << "X"
                     << "";
  QTest::newRow("x") << "x"
                     << "";
  QTest::newRow("?") << "?"
                     << "X";
  QTest::newRow("!") << "!"
                     << "X";
}

void TestChannelTable::toggleMark() {
  QFETCH(QString, before);
  QFETCH(QString, after);
  Fixture f;
  f.status("417,1,10,5,0");
  f.table.setMark(417, before);
  f.table.toggleMark(417);
  QCOMPARE(f.cell(417).Sh_State.caption, after);
  f.table.toggleMark(999);  // no such cell: nothing happens
}

void TestChannelTable::noColorMode() {
  Fixture f;
  f.status("417,30170,10,5,0");
  f.table.hoverCell(417);
  // A copy, since the reference that cell() returns would show the changed values after the mode
  // is switched.
  const ChannelCell before = f.cell(417);
  QSignalSpy changed(&f.table, &ChannelTable::panelChanged);

  // A negative mode is ignored: no signal is sent and the background stays as it was.
  f.table.setGroupColorMode(-1);
  QCOMPARE(changed.count(), 0);
  QCOMPARE(f.table.background(), ChannelTable::Background::Design);

  f.table.setGroupColorMode(0);
  QCOMPARE(changed.count(), 1);
  QCOMPARE(f.table.GroupColorMode(), qint16{0});
  QCOMPARE(f.table.background(), ChannelTable::Background::ButtonFace);
  QCOMPARE(f.table.NormalBorderStyle(), BorderStyle::None);
  const ChannelCell &after = f.cell(417);
  QVERIFY(!after.Sh_Group.opaque);
  // The cell was hovered with a solid border. Switching the mode takes that border away too, not
  // just the normal ones.
  QCOMPARE(after.Sh_Group.borderStyle, BorderStyle::None);
  QCOMPARE(after.Sh_State.back, before.Sh_State.back);
  QCOMPARE(after.BadLight.box, before.BadLight.box);
  QCOMPARE(after.BadLight.colour, before.BadLight.colour);

  // A cell created in this mode is as uncoloured as the others.
  f.status("418,30170,10,5,0");
  QVERIFY(!f.cell(418).Sh_Group.opaque);
  QCOMPARE(f.cell(418).Sh_Group.borderStyle, BorderStyle::None);

  // Hover shows a solid border; leaving restores "no border".
  f.table.clearHover();
  f.table.hoverCell(418);
  QCOMPARE(f.cell(418).Sh_Group.borderStyle, BorderStyle::Solid);
  f.table.clearHover();
  QCOMPARE(f.cell(418).Sh_Group.borderStyle, BorderStyle::None);

  // "&Scroll a color" alone changes no square.
  f.table.setGroupColorMode(1);
  // The mode is recorded at once, but squares get their colour back only when colorScrollChanged
  // delivers a value.
  QCOMPARE(f.table.GroupColorMode(), qint16{1});
  QVERIFY(!f.cell(418).Sh_Group.opaque);
}

void TestChannelTable::scrollRecolours() {
  Fixture f;
  f.status("101,5,10,5,0");   // in, peer 5: no phase
  f.status("102,40,10,5,0");  // in, peer 40: phase
  f.status("103,40,2,5,0");   // out: no phase
  // 104 never had a call, so its "R" is the tag the light is created with; with peer 40 that is
  // enough to give the square the phase of an incoming call.
  f.status("104,40,8,0,0");   // idle, created incoming: the light tag "R" gives phase
  f.status("105,-5,10,5,0");  // stored as 0xFFFFFB
  f.table.setGroupColorMode(0);
  QSignalSpy changed(&f.table, &ChannelTable::panelChanged);

  // The scroll position is ten times the spread: 25 becomes 2.5, written into the fixture's own
  // variable, which the table shares.
  f.table.colorScrollChanged(25);
  QCOMPARE(changed.count(), 1);
  QCOMPARE(f.groupColor, 2.5);
  QCOMPARE(f.table.NormalBorderStyle(), BorderStyle::InsideSolid);
  // Recolouring works from what the cells hold: stored peer and light tag, with phase 1 for tag
  // "R" and a peer above 31. For 105 this matters: -5 had no phase when its status came, but its
  // stored form 0xFFFFFB is above 31 and gets one.
  const QList<QPair<int, Colour>> expected{{101, PeerColor(5, 0, 2.5)},
                                           {102, PeerColor(40, 1, 2.5)},
                                           {103, PeerColor(40, 0, 2.5)},
                                           {104, PeerColor(40, 1, 2.5)},
                                           {105, PeerColor(0xFFFFFB, 1, 2.5)}};
  for (const auto &[ch, colour] : expected) {
    const GroupSquare &sq = f.cell(static_cast<qint16>(ch)).Sh_Group;
    QVERIFY2(sq.opaque, qPrintable(QString::number(ch)));
    QCOMPARE(sq.borderStyle, BorderStyle::InsideSolid);
    QCOMPARE(sq.back, colour);
    QCOMPARE(sq.border, colour);
  }
  // Later statuses and new cells use the new spread.
  f.status("106,7,2,5,0");
  QCOMPARE(f.cell(106).Sh_Group.back, PeerColor(7, 0, 2.5));
  QVERIFY(f.cell(106).Sh_Group.opaque);
  // A highlight is undone to the inside-solid border.
  f.table.hoverCell(106);
  f.table.clearHover();
  QCOMPARE(f.cell(106).Sh_Group.borderStyle, BorderStyle::InsideSolid);
}

void TestChannelTable::peerColoursFollowPeerPhaseAndSpread() {
  Fixture f;
  // Peers coming and going on a few channels, in and out, so that many of
  // them meet again after others came between: each square has its own
  // peer's colour.
  for (int i = 0; i < 3000; ++i) {
    // 7919 and 1500 have no common factor, so the 3000 steps visit every peer from -20 to 1479
    // exactly twice, 1500 steps apart. Step 1 gives 7919 % 1500 - 20 = 399.
    const qint32 peer = (i * 7919) % 1500 - 20;  // negative ids too
    const bool in = (i / 3) % 2 == 0;
    const auto ch = static_cast<qint16>(101 + i % 5);
    f.table.UpdateChannel(ch, in ? 10 : 2, peer, 5, 0);
    // Phase 1 needs an incoming call and a peer above 31. The peer is compared as received, so a
    // negative one has no phase here.
    const Colour want = PeerColor(peer, in && peer > 31 ? 1 : 0, 3.0);
    if (f.cell(ch).Sh_Group.back != want)
      QFAIL(qPrintable(QStringLiteral("status %1: peer %2").arg(i).arg(peer)));
  }
  // The spread is the setting as it is now, also for a peer seen before.
  f.table.UpdateChannel(101, 10, 40, 5, 0);
  // Assigned behind the table's back, with no call to tell it. The next status must read the
  // variable afresh, even though peer and phase are the same as before.
  f.groupColor = 1.5;
  f.table.UpdateChannel(101, 10, 40, 5, 0);
  QCOMPARE(f.cell(101).Sh_Group.back, PeerColor(40, 1, 1.5));
  // NaN is unequal even to itself, so comparing it with a remembered spread never finds a match.
  // The colour must still be the one PeerColor gives for it, and 3.0 must work again afterwards.
  f.groupColor = std::numeric_limits<double>::quiet_NaN();
  f.table.UpdateChannel(101, 10, 40, 5, 0);
  QCOMPARE(f.cell(101).Sh_Group.back, PeerColor(40, 1, f.groupColor));
  f.groupColor = 3.0;
  f.table.UpdateChannel(101, 10, 40, 5, 0);
  QCOMPARE(f.cell(101).Sh_Group.back, PeerColor(40, 1, 3.0));
}

// ---------------------------------------------------------------------------
// Contents

namespace {

// Everything a restore gives back or keeps, beyond the drawn cells.
QStringList layoutOf(const ChannelTable &t) {
  QStringList out = describeCells(t);
  for (const auto &[ch, c] : t.cells())
    out << QStringLiteral("%1 opaque %2 style %3 border %4")
               .arg(ch)
               .arg(c.Sh_Group.opaque)
               .arg(static_cast<int>(c.Sh_Group.borderStyle))
               .arg(c.Sh_Group.border.rgb, 6, 16);
  for (const auto &[span, l] : t.spanLabels())
    out << QStringLiteral("label %1 %2 %3").arg(span).arg(l.caption).arg(l.box.top());
  out << QStringLiteral("brd %1-%2 last %3 highest %4 hover %5")
             .arg(t.GblBrdMin())
             .arg(t.GblBrdMax())
             .arg(t.LastChannelLoaded())
             .arg(t.HighestChannelLoaded())
             .arg(t.gblidx());
  return out;
}

// What happens around the taking and giving back of the contents: a hover in force at one of the
// two moments, or a colour setting changed between them.
enum class Meanwhile { Nothing, HoverBefore, HoverAfter, NoColor, Scroll };

}  // namespace

void TestChannelTable::restore_data() {
  QTest::addColumn<Meanwhile>("meanwhile");
  QTest::newRow("nothing else") << Meanwhile::Nothing;
  QTest::newRow("hovered when taken") << Meanwhile::HoverBefore;
  QTest::newRow("hovered when given back") << Meanwhile::HoverAfter;
  QTest::newRow("no colour chosen meanwhile") << Meanwhile::NoColor;
  QTest::newRow("colour scroll moved meanwhile") << Meanwhile::Scroll;
}

void TestChannelTable::restore() {
  QFETCH(Meanwhile, meanwhile);
  // Span 1 first; then span 3, a cell far right that widens the window,
  // and span 1 changed.
  const std::vector<const char *> first = {"101,30170,10,5,0", "117,40,2,0,0", "118,41,14,0,0"};
  // 331 makes span 3 and its label, and its right edge at 14025 passes 12090; 199 reaches 41280,
  // far beyond that. The last two change cells that are already in the contents, so a restore has
  // to both remove cells and put old values back.
  const std::vector<const char *> later = {"331,30172,10,5,0", "199,30173,2,0,0", "101,0,0,0,0",
                                           "117,40,10,9,3"};
  // Run on one table between taking and restoring, and on the other after its first messages.
  // Equal results then mean that the operator's colour choice outlives the restore and is not set
  // back with the cells.
  auto operatorStep = [&](ChannelTable &t) {
    if (meanwhile == Meanwhile::NoColor) t.setGroupColorMode(0);
    if (meanwhile == Meanwhile::Scroll) t.colorScrollChanged(55);
  };

  Fixture f;
  for (const char *m : first) f.status(m);
  f.call("117 Blocked");
  f.table.toggleMark(118);
  if (meanwhile == Meanwhile::HoverBefore) f.table.hoverCell(117);
  // The contents must be independent of the table, which goes on changing before they are given
  // back.
  const ChannelTable::Contents taken = f.table.contents();
  // Ends the hover after the contents were taken with 117 highlighted. The comparison table is
  // never hovered, so neither the hover nor the highlighted border may return with the restore.
  if (meanwhile == Meanwhile::HoverBefore) f.table.clearHover();
  operatorStep(f.table);
  QSignalSpy widenF(&f.table, &ChannelTable::widenWindow);
  for (const char *m : later) f.status(m);
  f.call("101 Blocked");
  f.table.toggleMark(331);
  const auto widened = widenF.count();
  // Guards the count at the end: were it 0, twice the count would match without any widening
  // having taken place.
  QVERIFY(widened > 0);
  if (meanwhile == Meanwhile::HoverAfter) f.table.hoverCell(331);
  QSignalSpy restored(&f.table, &ChannelTable::restored);
  f.table.restore(taken);
  QCOMPARE(restored.count(), 1);

  // The table a monitor that never saw the later messages has.
  Fixture g;
  for (const char *m : first) g.status(m);
  g.call("117 Blocked");
  g.table.toggleMark(118);
  operatorStep(g.table);
  // With HoverAfter, 331 is hovered at the restore and then no longer exists, so the hovered
  // channel must be back at 0, as in the comparison table.
  QCOMPARE(layoutOf(f.table), layoutOf(g.table));
  QVERIFY(!f.table.cell(331));
  QVERIFY(!f.table.spanLabel(3));

  // The same messages again build the same table, widening included.
  QSignalSpy widenG(&g.table, &ChannelTable::widenWindow);
  for (const char *m : later) {
    f.status(m);
    g.status(m);
  }
  // The restored table asks for the same widening a second time, so the width it remembers goes
  // back with the contents. If it kept the wide value, the repeated messages would send no signal.
  QCOMPARE(widenF.count(), 2 * widened);
  QCOMPARE(widenG.count(), widened);
  QCOMPARE(layoutOf(f.table), layoutOf(g.table));
}

// No application object is created, so the table has to work without an event loop. The spies
// count signals sent during the call itself, which is why the checks can follow directly without
// waiting.
QTEST_APPLESS_MAIN(TestChannelTable)
#include "tst_channeltable.moc"
