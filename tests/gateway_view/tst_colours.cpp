// Colour rules of the channel cells.

#include <QTest>
#include <limits>

#include "gateway_view/Colours.h"

// Checks the colour functions of Colours.h against tables of fixed inputs and results. Data flows
// from a _data() slot, which adds the rows, through QFETCH into the slot of the same name, which
// makes one call and compares the colour it gets. Several rows sit just on either side of a limit,
// such as 128 and 129, so a shifted threshold fails under its own row name. The tests share no
// state, so their order does not matter.
class TestColours : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test pairs the slots by name: it runs stateColor_data() first, then stateColor() once per
  // row. Rename both together, or QFETCH finds no columns.
  void stateColor_data();
  void stateColor();
  void contrastTextColor_data();
  void contrastTextColor();
  void peerColor_data();
  void peerColor();
  void peerColorSurvivesNonFiniteSpread();
  void getBorderColor_data();
  void getBorderColor();
  void textSetColor_data();
  void textSetColor();
};

void TestColours::stateColor_data() {
  QTest::addColumn<int>("code");
  QTest::addColumn<uint>("rgb");
  QTest::newRow("0 black") << 0 << 0x000000u;
  QTest::newRow("1 red") << 1 << 0xFF0000u;
  QTest::newRow("2 green") << 2 << 0x00FF00u;
  QTest::newRow("3 yellow") << 3 << 0xFFFF00u;
  QTest::newRow("4 blue") << 4 << 0x0000FFu;
  QTest::newRow("5 light grey") << 5 << 0xCCCCCCu;
  QTest::newRow("6 cyan") << 6 << 0x00FFFFu;
  QTest::newRow("7 white") << 7 << 0xFFFFFFu;
  QTest::newRow("21 magenta") << 21 << 0xFF00FFu;
  QTest::newRow("22 darker green") << 22 << 0x00CC00u;
  // Codes 8, 10, 13, 14, 29 and 30 take the colour of the code 8 below them, for example 13 - 8 =
  // 5, light grey. Code 23 has no colour and falls back to black.
  QTest::newRow("8 is 0") << 8 << 0x000000u;
  QTest::newRow("10 is 2") << 10 << 0x00FF00u;
  QTest::newRow("13 is 5") << 13 << 0xCCCCCCu;
  QTest::newRow("14 is 6") << 14 << 0x00FFFFu;
  QTest::newRow("29 is 21") << 29 << 0xFF00FFu;
  QTest::newRow("30 is 22") << 30 << 0x00CC00u;
  QTest::newRow("other 23") << 23 << 0x000000u;
  QTest::newRow("only the low byte") << 256 + 2 << 0x00FF00u;
  // In 16 bits -1 has the low byte 255, which has no colour, while -256 + 21 = -235 is 0xFF15,
  // whose low byte 0x15 is 21.
  QTest::newRow("negative") << -1 << 0x000000u;
  QTest::newRow("negative low byte 21") << -256 + 21 << 0xFF00FFu;
}

void TestColours::stateColor() {
  QFETCH(int, code);
  QFETCH(uint, rgb);
  QCOMPARE(StateColor(static_cast<qint16>(code)).rgb, rgb);
}

void TestColours::contrastTextColor_data() {
  QTest::addColumn<uint>("background");
  QTest::addColumn<uint>("text");
  QTest::newRow("green") << 0x00FF00u << 0x000000u;
  QTest::newRow("blue") << 0x0000FFu << 0xFFFFFFu;
  QTest::newRow("red") << 0xFF0000u << 0xFFFFFFu;
  // Green decides alone here: 128 still takes white text and 129 black, while full red or full
  // blue keeps white.
  QTest::newRow("green 128") << 0x008000u << 0xFFFFFFu;
  QTest::newRow("green 129") << 0x008100u << 0x000000u;
  QTest::newRow("white") << 0xFFFFFFu << 0x000000u;
}

void TestColours::contrastTextColor() {
  QFETCH(uint, background);
  QFETCH(uint, text);
  QCOMPARE(ContrastTextColor(Colour::fromRgb(background)).rgb, text);
}

void TestColours::peerColor_data() {
  QTest::addColumn<qint32>("peer");
  QTest::addColumn<int>("phase");
  QTest::addColumn<double>("spread");
  // Qt Test checks the type of each streamed value against its column, hence the explicit
  // qint64{...} in the rows.
  QTest::addColumn<qint64>("value");
  QTest::addColumn<uint>("rgb");
  QTest::newRow("1, phase clear") << 1 << 0 << 3.0 << qint64{4362437} << 0xC59042u;
  QTest::newRow("1, phase set") << 1 << 1 << 3.0 << qint64{4639210} << 0xEAC946u;
  // value() holds red in the lowest byte, the reverse of rgb: 361 is 0x000169, so red is 0x69,
  // green 0x01 and rgb 0x690100.
  QTest::newRow("5, carries into green") << 5 << 0 << 3.0 << qint64{361} << 0x690100u;
  QTest::newRow("any non-zero phase") << 30170 << -7 << 3.0 << qint64{226093} << 0x2D7303u;
  QTest::newRow("largest id") << std::numeric_limits<qint32>::max() << 0 << 3.0 << qint64{1304418}
                              << 0x62E713u;
  QTest::newRow("negative id, spread 1.5") << -5 << 1 << 1.5 << qint64{656487} << 0x67040Au;
  QTest::newRow("spread 0") << 30170 << 0 << 0.0 << qint64{2634272} << 0x203228u;
}

void TestColours::peerColor() {
  QFETCH(qint32, peer);
  QFETCH(int, phase);
  QFETCH(double, spread);
  QFETCH(qint64, value);
  QFETCH(uint, rgb);
  const Colour c = PeerColor(peer, static_cast<qint16>(phase), spread);
  QCOMPARE(c.value(), value);
  QCOMPARE(c.rgb, rgb);
}

void TestColours::peerColorSurvivesNonFiniteSpread() {
  // A spread from a damaged configuration gives some colour, never a crash.
  QCOMPARE(PeerColor(417, 0, std::numeric_limits<double>::infinity()), colours::Black);
  QCOMPARE(PeerColor(417, 1, std::numeric_limits<double>::quiet_NaN()), colours::Black);
  // This spread is finite, so testing for infinity and NaN alone would not cover it.
  QCOMPARE(PeerColor(417, 0, 1e300), colours::Black);
}

// The row names give a score: 2 or more takes a black border, less takes white. The rows fit 1
// point each for red and blue above 128 and 2 for green above 192, so 0xC59042 scores 1 for its
// red of 197.
void TestColours::getBorderColor_data() {
  QTest::addColumn<uint>("background");
  QTest::addColumn<uint>("border");
  QTest::newRow("0xC59042 scores 1") << 0xC59042u << 0xFFFFFFu;
  QTest::newRow("white scores 4") << 0xFFFFFFu << 0x000000u;
  QTest::newRow("green 193 scores 2") << 0x00C100u << 0x000000u;
  QTest::newRow("green 192 scores 0") << 0x00C000u << 0xFFFFFFu;
  QTest::newRow("red and blue 129") << 0x810081u << 0x000000u;
  QTest::newRow("red and blue 128") << 0x800080u << 0xFFFFFFu;
  QTest::newRow("red only") << 0xFF0000u << 0xFFFFFFu;
  QTest::newRow("black") << 0x000000u << 0xFFFFFFu;
}

void TestColours::getBorderColor() {
  QFETCH(uint, background);
  QFETCH(uint, border);
  QCOMPARE(GetBorderColor(Colour::fromRgb(background)).rgb, border);
}

// White text belongs to exact black, red and blue; one step away, as in 0x000001 or 0xFE0000, the
// text is already black. The background comes back unchanged.
void TestColours::textSetColor_data() {
  QTest::addColumn<uint>("background");
  QTest::addColumn<uint>("text");
  QTest::newRow("black") << 0x000000u << 0xFFFFFFu;
  QTest::newRow("red") << 0xFF0000u << 0xFFFFFFu;
  QTest::newRow("blue") << 0x0000FFu << 0xFFFFFFu;
  QTest::newRow("magenta") << 0xFF00FFu << 0x000000u;
  QTest::newRow("green") << 0x00FF00u << 0x000000u;
  QTest::newRow("nearly black") << 0x000001u << 0x000000u;
  QTest::newRow("nearly red") << 0xFE0000u << 0x000000u;
}

void TestColours::textSetColor() {
  QFETCH(uint, background);
  QFETCH(uint, text);
  const TextColours c = TextSetColor(Colour::fromRgb(background));
  QCOMPARE(c.back.rgb, background);
  QCOMPARE(c.text.rgb, text);
}

// No application object is created, which is enough while the tests call plain functions without
// widgets.
QTEST_APPLESS_MAIN(TestColours)
#include "tst_colours.moc"
