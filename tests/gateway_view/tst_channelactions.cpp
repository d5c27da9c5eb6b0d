// The maintenance actions on marked channels: the command texts the buttons
// send, the ping by far-end address, the beep when nothing is marked, the
// loop meeting cells that change while it waits, the test call's typed
// number, and the failed-call details switch.

#include <QTest>

#include "gateway_view/ChannelActions.h"
#include "gateway_view/ChannelTable.h"
#include "relay/TypedText.h"

namespace {

// The defaulted comparison is what lets QCOMPARE match whole lists of tones, frequency and length
// together.
struct Tone {
  int frequency;
  int ms;
  bool operator==(const Tone &) const = default;
};

// A channel table with cells, the actions on it, and what they sent, beeped
// and told the operator.
struct Fixture {
  // Members are initialised in the order they are declared, so this value and noRouteWanted must
  // stand above the table and the actions built from them.
  double groupColor = 3.0;
  // The actions work on this variable itself: noRoute sets it after construction and reads the
  // outcome back from it.
  bool noRouteWanted = false;
  ChannelTable table{groupColor};
  ChannelActions actions{table, noRouteWanted};
  QList<QByteArray> sent;
  QList<Tone> tones;
  QStringList told;
  // The answer to the Truncate query unless a test sets another; a busyout under it goes out with
  // the hard letter X.
  int truncate = ChannelActions::kGrayed;
  QString phoneNumber;
  int waits = 0;
  // Runs inside each pause, after waits has been raised, so a hook sees 1 during the first pause.
  // This is how a test changes cells in the middle of the loop.
  std::function<void()> duringWait;

  // The callbacks capture this, so a fixture has to stay where it was built; the tests keep it as
  // a local and never copy it. Queries read their member when called, so a test may set truncate
  // or phoneNumber after construction.
  Fixture() {
    actions.setSend([this](const QByteArray &c) { sent << c; });
    actions.setBeep([this](int f, int ms) { tones << Tone{f, ms}; });
    // No time passes here. A failed QCOMPARE leaves only this lambda, so the test goes on, but
    // marked as failed and with waits one short.
    actions.setWait([this](int ms) {
      QCOMPARE(ms, 10);
      ++waits;
      if (duringWait) duringWait();
    });
    actions.setTruncateQuery([this] { return truncate; });
    actions.setPhoneNumberQuery([this] { return phoneNumber; });
    actions.setTypedTextCheck([](const QString &what, const QString &text) {
      return typed_text::problem(what, text, true);
    });
    actions.setTell([this](const QString &t) { told << t; });
  }
  // Feeds the table a status message per channel, such as "101,1,10,0,0". Tests call this before
  // marking, so that the marks have cells to land on.
  void cells(const QList<int> &channels) {
    for (const int ch : channels) table.channelStatus(QByteArray::number(ch) + ",1,10,0,0");
  }
  void mark(const QList<int> &channels) {
    for (const int ch : channels) table.setMark(static_cast<qint16>(ch), QStringLiteral("X"));
  }
  void callText(int ch, const QByteArray &text) {
    table.callInformation(QByteArray::number(ch) + text);
  }
};

}  // namespace

// Holds no state of its own: tests of the buttons build a fresh Fixture for each data row, so
// marks and recorded commands don't leak from one row to the next.
class TestChannelActions : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test pairs a slot with its rows by name: the _data slot runs first and the test then runs
  // once per row. Renaming one without the other breaks the pair.
  void busyCommands_data();
  void busyCommands();
  void nothingMarkedBeeps_data();
  void nothingMarkedBeeps();
  void pingByFarEnd();
  void pingOfTwoCells_data();
  void pingOfTwoCells();
  void farEndAddress_data();
  void farEndAddress();
  void loopReadsCellsWhenItReachesThem();
  void unmarkAllClearsEveryCaption();
  void testCall_data();
  void testCall();
  void noRoute_data();
  void noRoute();
  void noRouteValueAtRelease_data();
  void noRouteValueAtRelease();
};

// Expected commands are a letter, then channels in rising order with neighbours joined by a
// hyphen, each item closed by a comma, the last included. Two neighbours are enough for a range:
// 417 and 418 give "417-418,".
void TestChannelActions::busyCommands_data() {
  QTest::addColumn<int>("button");
  QTest::addColumn<int>("truncate");
  QTest::addColumn<QList<int>>("marked");
  QTest::addColumn<QByteArray>("command");
  const QList<int> all{101, 102, 103, 105, 417, 418};
  QTest::newRow("hard busyout, Truncate grayed")
      << ChannelActions::kBusyout << ChannelActions::kGrayed << QList<int>{101, 102, 103, 105}
      << QByteArray("X101-103,105,");
  QTest::newRow("hard busyout, Truncate checked")
      << ChannelActions::kBusyout << ChannelActions::kChecked << QList<int>{101, 103, 105, 417, 418}
      << QByteArray("X101,103,105,417-418,");
  // Only an unchecked Truncate turns the busyout letter into Y; grayed and checked both give X.
  QTest::newRow("soft busyout of one") << ChannelActions::kBusyout << ChannelActions::kUnchecked
                                       << QList<int>{417} << QByteArray("Y417,");
  QTest::newRow("unbusy") << ChannelActions::kUnbusy << ChannelActions::kUnchecked
                          << QList<int>{101, 102} << QByteArray("x101-102,");
  QTest::newRow("unbusy ignores Truncate") << ChannelActions::kUnbusy << ChannelActions::kChecked
                                           << QList<int>{105, 417} << QByteArray("x105,417,");
}

void TestChannelActions::busyCommands() {
  QFETCH(int, button);
  QFETCH(int, truncate);
  QFETCH(QList<int>, marked);
  QFETCH(QByteArray, command);
  Fixture f;
  // 104 has a cell but is marked in no row, so it breaks the run: 101, 102, 103 and 105 become
  // "101-103,105,", not "101-105,".
  f.cells({101, 102, 103, 104, 105, 417, 418});
  f.mark(marked);
  f.truncate = truncate;
  f.actions.Command2Click(button);
  QCOMPARE(f.sent, QList<QByteArray>{command});
  // Unmarked cells cost no pause: with four of the seven cells marked, exactly four are counted.
  QCOMPARE(f.waits, marked.size());  // one pause per marked cell
  QVERIFY(f.tones.isEmpty());
  // Marks stay after a command.
  for (const int ch : marked)
    QCOMPARE(f.table.cell(static_cast<qint16>(ch))->Sh_State.caption, u"X");
}

void TestChannelActions::nothingMarkedBeeps_data() {
  QTest::addColumn<int>("button");
  QTest::newRow("busyout") << ChannelActions::kBusyout;
  QTest::newRow("unbusy") << ChannelActions::kUnbusy;
  QTest::newRow("ping") << ChannelActions::kPing;
}

void TestChannelActions::nothingMarkedBeeps() {
  QFETCH(int, button);
  Fixture f;
  f.cells({101, 102});
  // "?" and "!" are not marks.
  f.table.setMark(101, QStringLiteral("?"));
  f.table.setMark(102, QStringLiteral("!"));
  f.actions.Command2Click(button);
  QVERIFY(f.sent.isEmpty());
  // A named list, because commas inside braces would split the arguments of the QCOMPARE macro.
  const QList<Tone> beep{Tone{100, 300}};
  QCOMPARE(f.tones, beep);
}

void TestChannelActions::pingByFarEnd() {
  Fixture f;
  f.cells({417, 418, 419, 420, 421, 1205});
  f.callText(417, " -> 10.1.2.3 G.711u 00:01:23 connected in");
  f.callText(418, " -> 10.1.2.3 G.729 00:00:02 connected out");
  f.callText(419, " -> 10.1.2.33 G.729 00:00:02 connected out");  // not the same far end
  f.callText(420, "");                                            // no address: pinged itself
  f.callText(1205, " -> 10.1.2.3 G.711u");                        // same far end, wider number
  f.mark({417, 418, 419, 420, 1205});
  // A small x counts as a mark just as the capital does, unlike "?" and "!".
  f.table.setMark(421, QStringLiteral("x"));  // marked while in code 14
  f.callText(421, " -> 192.168.0.9");         // address up to the end of the text
  f.actions.Command2Click(ChannelActions::kPing);
  const QList<QByteArray> pings{"P0417", "P0419", "P0420", "P0421"};
  QCOMPARE(f.sent, pings);
  QVERIFY(f.tones.isEmpty());

  f.sent.clear();
  // A direct ping asks for no mark and compares no far ends, so 1205 goes out although the button
  // passed it over. The number is padded to four digits, hence "P0417" but "P1205".
  f.actions.PingChannel(1205);
  QCOMPARE(f.sent, QList<QByteArray>{"P1205"});
}

// Cells without an address must never count as sharing one. If two empty addresses matched, the
// second blocked channel would go without its ping.
void TestChannelActions::pingOfTwoCells_data() {
  QTest::addColumn<QByteArray>("text101");  // call texts without the channel number
  QTest::addColumn<QByteArray>("text102");
  QTest::addColumn<QList<QByteArray>>("pings");
  const QList<QByteArray> both{"P0101", "P0102"};
  QTest::newRow("same far end") << QByteArray(" -> 10.1.2.3 G.711u")
                                << QByteArray(" -> 10.1.2.3 G.729") << QList<QByteArray>{"P0101"};
  QTest::newRow("both blocked") << QByteArray(" Blocked hard busyout")
                                << QByteArray(" Blocked hard busyout") << both;
  QTest::newRow("same words where an address would be")
      << QByteArray(" to 10.1.2.3 G.711u") << QByteArray(" to 10.1.2.3 G.711u") << both;
  // With the number in front this is "101 -> ", which ends where the address would begin and so
  // yields none.
  QTest::newRow("arrow, no address") << QByteArray(" -> ") << QByteArray(" -> ") << both;
  QTest::newRow("one blocked, one in call")
      << QByteArray(" Blocked hard busyout") << QByteArray(" -> 10.1.2.3") << both;
}

void TestChannelActions::pingOfTwoCells() {
  QFETCH(QByteArray, text101);
  QFETCH(QByteArray, text102);
  QFETCH(QList<QByteArray>, pings);
  Fixture f;
  f.cells({101, 102});
  f.callText(101, text101);
  f.callText(102, text102);
  f.mark({101, 102});
  f.actions.Command2Click(ChannelActions::kPing);
  QCOMPARE(f.sent, pings);
}

// An address is found only behind a number, a blank, an arrow and a blank, and runs to the next
// blank or the end of the text.
void TestChannelActions::farEndAddress_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("address");
  QTest::newRow("call text") << QStringLiteral("417 -> 10.1.2.3 G.711u 00:01:23")
                             << QStringLiteral("10.1.2.3");
  // The address starts at index 8 here and at 7 after a three-digit number, so a fixed offset
  // would cut it wrongly.
  QTest::newRow("four-digit channel")
      << QStringLiteral("1205 -> 10.1.2.3 G.711u") << QStringLiteral("10.1.2.3");
  QTest::newRow("address at the end")
      << QStringLiteral("417 -> 10.1.2.3") << QStringLiteral("10.1.2.3");
  QTest::newRow("seven characters") << QStringLiteral("417 -> ") << QString();
  QTest::newRow("empty") << QString() << QString();
  QTest::newRow("blocked") << QStringLiteral("417 Blocked hard busyout") << QString();
  QTest::newRow("no arrow") << QStringLiteral("417 to 10.1.2.3 G.711u") << QString();
  QTest::newRow("arrow without a number") << QStringLiteral("-> 10.1.2.3") << QString();
  QTest::newRow("blanks before the number")
      << QStringLiteral("  417 -> 10.1.2.3 G.711u") << QStringLiteral("10.1.2.3");
}

void TestChannelActions::farEndAddress() {
  QFETCH(QString, text);
  QFETCH(QString, address);
  QCOMPARE(ChannelActions::farEndAddress(text), address);
}

// The loop must look up each cell as it arrives there and cope with cells added during a pause. A
// list of marks taken at the start would give "X101,103-104," instead.
void TestChannelActions::loopReadsCellsWhenItReachesThem() {
  Fixture f;
  f.cells({101, 102, 103, 104});
  f.mark({101, 103, 104});
  // While the loop waits after 101: 103 loses its mark, 102 (still ahead)
  // gains one and a new cell 105 appears marked. After 102, clearing 101
  // (already listed) changes nothing.
  f.duringWait = [&] {
    if (f.waits == 1) {
      f.table.setMark(103, QString());
      f.table.setMark(102, QStringLiteral("X"));
      f.cells({105});
      f.mark({105});
    }
    // 101 was listed before the first pause, so losing its mark now comes too late to drop it from
    // the command.
    if (f.waits == 2) f.table.setMark(101, QString());
  };
  f.actions.Command2Click(ChannelActions::kBusyout);
  QCOMPARE(f.sent, QList<QByteArray>{"X101-102,104-105,"});
}

void TestChannelActions::unmarkAllClearsEveryCaption() {
  Fixture f;
  f.cells({101, 102, 103, 104, 105});
  // Caption i goes to channel 101 + i. "?" and "!" must be cleared too, though they don't count as
  // marks, and the last cell has nothing to clear.
  const QStringList captions{QStringLiteral("X"), QStringLiteral("x"), QStringLiteral("?"),
                             QStringLiteral("!"), QString()};
  for (int i = 0; i < captions.size(); ++i)
    f.table.setMark(static_cast<qint16>(101 + i), captions[i]);
  f.actions.Command2Click(ChannelActions::kUnmarkAll);
  for (const auto &[ch, c] : f.table.cells()) QCOMPARE(c.Sh_State.caption, QString());
  QVERIFY(f.sent.isEmpty());
  QVERIFY(f.tones.isEmpty());
}

// A number goes out as the letter t and the trimmed text in Latin-1, or not at all: a refused one
// sends nothing and tells the operator once.
void TestChannelActions::testCall_data() {
  QTest::addColumn<QString>("number");
  QTest::addColumn<QList<QByteArray>>("sent");
  QTest::addColumn<bool>("told");
  QTest::newRow("trimmed") << QStringLiteral("  5551234 ") << QList<QByteArray>{"t5551234"}
                           << false;
  // Guards against a length limit: all the digits must arrive in one command.
  QTest::newRow("5,000 digits") << QString(5000, QLatin1Char('7'))
                                << QList<QByteArray>{'t' + QByteArray(5000, '7')} << false;
  QTest::newRow("bar") << QStringLiteral("555|W") << QList<QByteArray>{} << true;
  QTest::newRow("beyond Latin-1") << QStringLiteral("555\u20AC") << QList<QByteArray>{} << true;
  // The accented letter must leave as the single byte E9, not as the two bytes UTF-8 would make of
  // it.
  QTest::newRow("Latin-1") << QStringLiteral("555\u00E9") << QList<QByteArray>{"t555\xE9"} << false;
}

void TestChannelActions::testCall() {
  QFETCH(QString, number);
  QFETCH(QList<QByteArray>, sent);
  QFETCH(bool, told);
  Fixture f;
  f.phoneNumber = number;
  f.actions.Command2Click(ChannelActions::kStart);
  QCOMPARE(f.sent, sent);
  QCOMPARE(f.told.size(), told ? 1 : 0);
  // The size check above returns from the test on failure, so first() is never called on an empty
  // list.
  if (told) QVERIFY(f.told.first().startsWith(u"The phone number was not sent"));
}

// Grayed leaves the wanted setting alone but still sends the command that matches it. The checked
// and unchecked rows start from the opposite setting, so an unchanged variable would fail them.
void TestChannelActions::noRoute_data() {
  QTest::addColumn<bool>("wantedBefore");
  QTest::addColumn<int>("value");
  QTest::addColumn<QByteArray>("command");
  QTest::addColumn<bool>("wantedAfter");
  QTest::newRow("checked") << false << ChannelActions::kChecked << QByteArray("M0002") << true;
  QTest::newRow("unchecked") << true << ChannelActions::kUnchecked << QByteArray("m0002") << false;
  QTest::newRow("grayed, wanted") << true << ChannelActions::kGrayed << QByteArray("M0002") << true;
  QTest::newRow("grayed, not wanted")
      << false << ChannelActions::kGrayed << QByteArray("m0002") << false;
}

void TestChannelActions::noRoute() {
  QFETCH(bool, wantedBefore);
  QFETCH(int, value);
  QFETCH(QByteArray, command);
  QFETCH(bool, wantedAfter);
  Fixture f;
  f.noRouteWanted = wantedBefore;
  f.actions.NoRouteRelease(value);
  QCOMPARE(f.sent, QList<QByteArray>{command});
  QCOMPARE(f.noRouteWanted, wantedAfter);
}

// A click swaps 0 and 1 but leaves 2, the grayed value, as it is; a release outside the box keeps
// whatever was there.
void TestChannelActions::noRouteValueAtRelease_data() {
  QTest::addColumn<int>("before");
  QTest::addColumn<bool>("clicked");
  QTest::addColumn<int>("value");
  QTest::newRow("click on unchecked") << 0 << true << 1;
  QTest::newRow("click on checked") << 1 << true << 0;
  QTest::newRow("click on grayed stays grayed") << 2 << true << 2;
  QTest::newRow("release outside, grayed") << 2 << false << 2;
  QTest::newRow("release outside, checked") << 1 << false << 1;
}

void TestChannelActions::noRouteValueAtRelease() {
  QFETCH(int, before);
  QFETCH(bool, clicked);
  QFETCH(int, value);
  QCOMPARE(ChannelActions::noRouteValueAtRelease(before, clicked), value);
}

// No application object is created, so tests added here can't use widgets or an event loop; the
// fixture's callbacks take the place of dialogs, sound and waiting.
QTEST_APPLESS_MAIN(TestChannelActions)
#include "tst_channelactions.moc"
