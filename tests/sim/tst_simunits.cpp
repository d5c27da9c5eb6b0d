// relay-sim's units in process: framing, escapes, console and script lines,
// channel lists, the simulated gateway and the output limit of the server.

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <cmath>
#include <set>

#include "Action.h"
#include "Framing.h"
#include "Gateway.h"
#include "Options.h"
#include "RelayServer.h"
#include "Text.h"

using namespace sim;

namespace {

// Every message a gateway sends for its events, status payloads in the
// given peer mode.
QList<QByteArray> render(const Gateway &gw, const GatewayEvents &events, bool groupMode) {
  // Status events carry only the channel, so the payload is read from the gateway here, as it
  // stands now. Render the events before the next tick, or the status messages show a later state
  // than the one that raised them.
  QList<QByteArray> out;
  for (const GatewayEvent &e : events) {
    switch (e.kind) {
      case GatewayEvent::Kind::Status:
        out.append("t" + gw.statusPayload(e.channel, groupMode));
        break;
      case GatewayEvent::Kind::CallText:
        out.append("c" + e.text);
        break;
      case GatewayEvent::Kind::Alarm:
        out.append("A" + e.text);
        break;
      case GatewayEvent::Kind::FailedCall:
        out.append("I" + e.text);
        break;
      case GatewayEvent::Kind::SpanState:
        // A span event goes out as the bare letter, with neither span number nor state.
        out.append("S");
        break;
    }
  }
  return out;
}

// "1-1,4-6" for the ranges of a gateway list, "none" for none.
QByteArray rangesText(const std::optional<QList<GatewayRange>> &ranges) {
  // A missing list and an empty one must stay distinct: no value gives "none", while a present
  // list without ranges joins to "".
  if (!ranges) return "none";
  QByteArrayList items;
  for (const GatewayRange &r : *ranges)
    items.append(QByteArray::number(r.first) + '-' + QByteArray::number(r.last));
  return items.join(',');
}

// toInt turns text that is not a number into 0, and split keeps empty items, so the size of the
// result still shows how many fields were sent.
QList<int> fields(const QByteArray &payload) {
  QList<int> out;
  for (const QByteArray &f : payload.split(',')) out.append(f.toInt());
  return out;
}

}  // namespace

// Qt Test runs the private slots in the order declared. A slot named like a test with _data added
// fills the table, and its test then runs once per row, so the two names must stay in step.
class TestSimUnits : public QObject {
  Q_OBJECT

 private slots:
  void frameSplitter_data();
  void frameSplitter();
  void escapes_data();
  void escapes();
  void consoleLine_data();
  void consoleLine();
  void scriptLine_data();
  void scriptLine();
  void gatewayList_data();
  void gatewayList();
  void addressedConsoleLine_data();
  void addressedConsoleLine();
  void optionsOfGateway_data();
  void optionsOfGateway();
  void channelList_data();
  void channelList();
  void trafficIsDeterministicAndWellFormed();
  void busyOutAndReturn();
  void summaryRows_data();
  void summaryRows();
  void erlangBlocking_data();
  void erlangBlocking();
  void reportsAgreeWithTheCalls_data();
  void reportsAgreeWithTheCalls();
  void serverDropsMonitorThatDoesNotRead();
};

// The reads are fed one after another to the same splitter. "texts" is what all of them yield
// together, and "pending" the count of bytes still held when the last has been fed.
void TestSimUnits::frameSplitter_data() {
  QTest::addColumn<QByteArrayList>("reads");
  QTest::addColumn<int>("maxText");
  QTest::addColumn<QByteArrayList>("texts");
  QTest::addColumn<int>("pending");

  QTest::newRow("two in one read")
      << QByteArrayList{"Aabc|Sdef|"} << 100 << QByteArrayList{"Aabc", "Sdef"} << 0;
  QTest::newRow("split over reads")
      << QByteArrayList{"Aab", "c|S", "def|"} << 100 << QByteArrayList{"Aabc", "Sdef"} << 0;
  QTest::newRow("empty texts dropped")
      << QByteArrayList{"||Aabc||"} << 100 << QByteArrayList{"Aabc"} << 0;
  QTest::newRow("no bar waits") << QByteArrayList{"Aabc"} << 100 << QByteArrayList{} << 4;
  // The limit is inclusive and the bar does not count: four bytes pass a limit of 4.
  QTest::newRow("at the limit kept") << QByteArrayList{"abcd|"} << 4 << QByteArrayList{"abcd"} << 0;
  QTest::newRow("oversize in one read")
      << QByteArrayList{"0123456789|W|"} << 8 << QByteArrayList{"W"} << 0;
  // Ten bytes without a bar already exceed 8, so everything up to the next bar is dropped, "abc"
  // and "def" included. "W" shows that the splitter recovers there, and "x" is the one byte left
  // pending.
  QTest::newRow("oversize over reads")
      << QByteArrayList{"0123456789", "abc", "def|W|x"} << 8 << QByteArrayList{"W"} << 1;
  // The first six bytes are within the limit and are held. Only the second read makes the text ten
  // bytes long, in the same read that brings its bar, and it must still be dropped.
  QTest::newRow("oversize completed by its bar")
      << QByteArrayList{"012345", "6789|W|"} << 8 << QByteArrayList{"W"} << 0;
  // The explicit lengths are needed because the literal starts with a zero byte, at which the
  // plain constructor would stop.
  QTest::newRow("any byte is text") << QByteArrayList{QByteArray("\0\x80\xff|", 4)} << 100
                                    << QByteArrayList{QByteArray("\0\x80\xff", 3)} << 0;
}

void TestSimUnits::frameSplitter() {
  QFETCH(QByteArrayList, reads);
  QFETCH(int, maxText);
  QFETCH(QByteArrayList, texts);
  QFETCH(int, pending);
  FrameSplitter splitter(maxText);
  QByteArrayList got;
  // One splitter takes all the reads, so a text cut between two of them is put together from what
  // it kept.
  for (const QByteArray &r : reads) got += splitter.feed(r);
  QCOMPARE(got, texts);
  QCOMPARE(splitter.pending(), pending);
  QCOMPARE(frame("W"), QByteArray("W|"));
}

void TestSimUnits::escapes_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QByteArray>("escaped");
  QTest::newRow("printable") << QByteArray("t417,1 -> x") << QByteArray("t417,1 -> x");
  QTest::newRow("backslash") << QByteArray("a\\b") << QByteArray("a\\\\b");
  // The length of 6 keeps the leading zero byte. Escapes are written with upper-case digits, two
  // for each byte.
  QTest::newRow("controls and high bytes")
      << QByteArray("\0\r\n\x7f\x80\xff", 6) << QByteArray("\\x00\\x0D\\x0A\\x7F\\x80\\xFF");
  // The bar is printable, so escaping leaves it alone. Escaped text can therefore still contain
  // the byte that ends a frame.
  QTest::newRow("bar stays") << QByteArray("a|b") << QByteArray("a|b");
}

void TestSimUnits::escapes() {
  QFETCH(QByteArray, bytes);
  QFETCH(QByteArray, escaped);
  // Each row is checked in both directions, so the table may hold only pairs that survive the
  // round trip. Forms that decode but are never written, such as lower-case digits, are tested
  // apart from it.
  QCOMPARE(escapeBytes(bytes), escaped);
  QCOMPARE(unescapeBytes(escaped), bytes);
  // Lower-case digits decode too; a backslash that starts no escape stays.
  QCOMPARE(unescapeBytes("\\x7c\\q\\x4"), QByteArray("|\\q\\x4"));
}

// Where kind is -1 the text and count columns are only fillers, because checkParsed stops before
// it compares them.
void TestSimUnits::consoleLine_data() {
  QTest::addColumn<QByteArray>("line");
  QTest::addColumn<int>("kind");  // -1: no action
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<int>("count");
  QTest::addColumn<bool>("error");
  using K = Action::Kind;
  QTest::newRow("emit") << QByteArray("emit Aabc def") << int(K::Emit) << QByteArray("Aabc def")
                        << 0 << false;
  QTest::newRow("emit empty") << QByteArray("emit") << int(K::Emit) << QByteArray() << 0 << false;
  // The action holds the backslash sequence as typed, whereas "raw" below stores the decoded
  // bytes.
  QTest::newRow("emit keeps escapes")
      << QByteArray("emit a\\x41") << int(K::Emit) << QByteArray("a\\x41") << 0 << false;
  QTest::newRow("burst") << QByteArray("burst 3 P x") << int(K::Burst) << QByteArray("P x") << 3
                         << false;
  QTest::newRow("burst no prefix")
      << QByteArray("burst 2") << int(K::Burst) << QByteArray() << 2 << false;
  QTest::newRow("repeat") << QByteArray("repeat 3 A#31 Span 2 frame slip") << int(K::Repeat)
                          << QByteArray("A#31 Span 2 frame slip") << 3 << false;
  QTest::newRow("repeat bad count")
      << QByteArray("repeat many A") << -1 << QByteArray() << 0 << true;
  QTest::newRow("burst bad count") << QByteArray("burst x P") << -1 << QByteArray() << 0 << true;
  QTest::newRow("burst negative") << QByteArray("burst -1 P") << -1 << QByteArray() << 0 << true;
  // The number itself parses, but a million messages of at least 100 bytes come to over 100 MB, so
  // the size of the whole burst is what has to be refused.
  QTest::newRow("burst too large")
      << QByteArray("burst 1000000 ") + QByteArray(100, 'P') << -1 << QByteArray() << 0 << true;
  // Without the C++ quoting the line reads a\x7Cb\\| and decodes to a|b\|. The bar typed as such
  // and the one written as an escape both end up as plain bytes.
  QTest::newRow("raw decodes") << QByteArray("raw a\\x7Cb\\\\|") << int(K::Raw)
                               << QByteArray("a|b\\|") << 0 << false;
  QTest::newRow("close") << QByteArray("close") << int(K::Close) << QByteArray() << 0 << false;
  QTest::newRow("quit") << QByteArray("quit") << int(K::Quit) << QByteArray() << 0 << false;
  // An empty line gives neither an action nor an error, so a caller can't take a missing action
  // for a failure.
  QTest::newRow("empty line") << QByteArray() << -1 << QByteArray() << 0 << false;
  // The command word has to match as a whole; "emit" with a letter stuck to it is not an emit with
  // text.
  QTest::newRow("unknown") << QByteArray("emitx") << -1 << QByteArray() << 0 << true;
  QTest::newRow("silence gateway")
      << QByteArray("silence gateway") << int(K::Silence) << QByteArray("gateway") << 0 << false;
  QTest::newRow("silence relay") << QByteArray("silence relay") << int(K::Silence)
                                 << QByteArray("relay") << 0 << false;
  QTest::newRow("silence whom") << QByteArray("silence monitors") << -1 << QByteArray() << 0
                                << true;
  QTest::newRow("resume") << QByteArray("resume") << int(K::Resume) << QByteArray() << 0 << false;
}

// Compares a parsed line with the current row of a line table.
void checkParsed(ParsedLine (*parse)(QByteArrayView)) {
  // The values are fetched by name from whichever table is running, so a table used with this
  // helper must have the columns line, kind, text, count and error with these types.
  QFETCH(QByteArray, line);
  QFETCH(int, kind);
  QFETCH(QByteArray, text);
  QFETCH(int, count);
  QFETCH(bool, error);
  const ParsedLine p = parse(line);
  // Only the presence of an error is compared, so its wording can change without touching the
  // tables.
  QCOMPARE(!p.error.isEmpty(), error);
  QCOMPARE(p.action.has_value(), kind >= 0);
  // Rows that expect no action end here, since the optional below would have nothing to read.
  if (!p.action) return;
  QCOMPARE(int(p.action->kind), kind);
  QCOMPARE(p.action->text, text);
  QCOMPARE(p.action->count, count);
}

void TestSimUnits::consoleLine() { checkParsed(parseConsoleLine); }

// In a script a line is itself the message unless it starts with "#". A second "#" makes it a
// comment, and anything else after the first must be a known directive.
void TestSimUnits::scriptLine_data() {
  QTest::addColumn<QByteArray>("line");
  QTest::addColumn<int>("kind");
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<int>("count");
  QTest::addColumn<bool>("error");
  using K = Action::Kind;
  // The "#" here follows the type letter, so the line is a message and is kept whole.
  QTest::newRow("message") << QByteArray("A#12 Span 2 loss of signal") << int(K::Emit)
                           << QByteArray("A#12 Span 2 loss of signal") << 0 << false;
  QTest::newRow("comment") << QByteArray("## t101,0,0,0,0") << -1 << QByteArray() << 0 << false;
  QTest::newRow("empty") << QByteArray() << -1 << QByteArray() << 0 << false;
  // The argument of the sleep travels in the same count field that burst and repeat use.
  QTest::newRow("sleep") << QByteArray("#sleep 250") << int(K::Sleep) << QByteArray() << 250
                         << false;
  QTest::newRow("sleep bad") << QByteArray("#sleep soon") << -1 << QByteArray() << 0 << true;
  QTest::newRow("burst") << QByteArray("#burst 4 t1") << int(K::Burst) << QByteArray("t1") << 4
                         << false;
  QTest::newRow("repeat") << QByteArray("#repeat 2 A#4 hot") << int(K::Repeat)
                          << QByteArray("A#4 hot") << 2 << false;
  QTest::newRow("raw") << QByteArray("#raw x\\x7C") << int(K::Raw) << QByteArray("x|") << 0
                       << false;
  QTest::newRow("wait") << QByteArray("#wait-monitor") << int(K::WaitMonitor) << QByteArray() << 0
                        << false;
  QTest::newRow("close") << QByteArray("#close") << int(K::Close) << QByteArray() << 0 << false;
  QTest::newRow("silence") << QByteArray("#silence relay") << int(K::Silence) << QByteArray("relay")
                           << 0 << false;
  QTest::newRow("silence nobody") << QByteArray("#silence") << -1 << QByteArray() << 0 << true;
  QTest::newRow("resume") << QByteArray("#resume") << int(K::Resume) << QByteArray() << 0 << false;
  // A message whose type letter was forgotten is reported as an error and not sent as text.
  QTest::newRow("unknown directive")
      << QByteArray("#12 no type letter") << -1 << QByteArray() << 0 << true;
}

void TestSimUnits::scriptLine() { checkParsed(parseScriptLine); }

// A list is accepted as a whole or not at all: one bad item gives "none", even when the others are
// good, as in "1,,2".
void TestSimUnits::gatewayList_data() {
  QTest::addColumn<QByteArray>("list");
  QTest::addColumn<QByteArray>("ranges");
  QTest::newRow("one") << QByteArray("3") << QByteArray("3-3");
  QTest::newRow("range") << QByteArray("2-5") << QByteArray("2-5");
  // The ranges are neither sorted nor merged; 7 stays ahead of 1.
  QTest::newRow("items in their order") << QByteArray("7,1,4-6") << QByteArray("7-7,1-1,4-6");
  QTest::newRow("the last there can be") << QByteArray("256") << QByteArray("256-256");
  QTest::newRow("past the last") << QByteArray("257") << QByteArray("none");
  QTest::newRow("zero") << QByteArray("0") << QByteArray("none");
  // Channel lists differ here: channelList expects a reversed run such as 103-101 to work.
  QTest::newRow("reversed range") << QByteArray("5-2") << QByteArray("none");
  QTest::newRow("open range") << QByteArray("2-") << QByteArray("none");
  QTest::newRow("empty item") << QByteArray("1,,2") << QByteArray("none");
  QTest::newRow("empty") << QByteArray() << QByteArray("none");
  // QByteArray::toInt alone would read "+2" as 2, so the parser has to insist on digits.
  QTest::newRow("sign") << QByteArray("+2") << QByteArray("none");
  QTest::newRow("a word") << QByteArray("all") << QByteArray("none");
}

void TestSimUnits::gatewayList() {
  QFETCH(QByteArray, list);
  QFETCH(QByteArray, ranges);
  QCOMPARE(rangesText(parseGatewayList(list)), ranges);
}

// The "@list" in front of a command is parsed apart from the command, so the rows check the
// address and the action separately.
void TestSimUnits::addressedConsoleLine_data() {
  QTest::addColumn<QByteArray>("line");
  QTest::addColumn<int>("kind");  // -1: no action
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<QByteArray>("gateways");  // as rangesText writes them; "" for every gateway
  QTest::addColumn<bool>("error");
  using K = Action::Kind;
  QTest::newRow("every gateway") << QByteArray("emit Ia b") << int(K::Emit) << QByteArray("Ia b")
                                 << QByteArray() << false;
  QTest::newRow("one gateway") << QByteArray("@3 emit Ia b") << int(K::Emit) << QByteArray("Ia b")
                               << QByteArray("3-3") << false;
  QTest::newRow("a list") << QByteArray("@1,4-6 span 2 down") << int(K::Span) << QByteArray("down")
                          << QByteArray("1-1,4-6") << false;
  QTest::newRow("the list of gateways")
      << QByteArray("gateways") << int(K::ListGateways) << QByteArray() << QByteArray() << false;
  QTest::newRow("some of the list") << QByteArray("@2-3 gateways") << int(K::ListGateways)
                                    << QByteArray() << QByteArray("2-3") << false;
  // The address was good, so it is still reported beside the error of the command.
  QTest::newRow("a bad command for one")
      << QByteArray("@2 emitx") << -1 << QByteArray() << QByteArray("2-2") << true;
  // After a bad address the list is empty, which is also how "every gateway" looks. A caller must
  // check the error before it uses the list.
  QTest::newRow("no such number") << QByteArray("@x emit I") << -1 << QByteArray() << QByteArray()
                                  << true;
  QTest::newRow("no number") << QByteArray("@ emit I") << -1 << QByteArray() << QByteArray()
                             << true;
  // The quit command takes no address at all. The valid number is dropped too, and the line is an
  // error.
  QTest::newRow("quit is for all")
      << QByteArray("@2 quit") << -1 << QByteArray() << QByteArray() << true;
  // An address without a command does nothing, and like an empty line it is no error.
  QTest::newRow("nothing to do") << QByteArray("@2") << -1 << QByteArray() << QByteArray("2-2")
                                 << false;
}

void TestSimUnits::addressedConsoleLine() {
  QFETCH(QByteArray, line);
  QFETCH(int, kind);
  QFETCH(QByteArray, text);
  QFETCH(QByteArray, gateways);
  QFETCH(bool, error);
  const ParsedLine p = parseConsoleLine(line);
  QCOMPARE(!p.error.isEmpty(), error);
  QCOMPARE(p.action.has_value(), kind >= 0);
  QCOMPARE(rangesText(p.gateways), gateways);
  if (!p.action) return;
  QCOMPARE(int(p.action->kind), kind);
  QCOMPARE(p.action->text, text);
}

// Index counts from 0, while the numbers in --gateway-option and in the names count from 1: index
// 2 is gateway 3.
void TestSimUnits::optionsOfGateway_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<int>("index");
  QTest::addColumn<int>("tcpPort");
  QTest::addColumn<int>("udpPort");
  QTest::addColumn<qlonglong>("seed");  // -1: none (random)
  QTest::addColumn<QByteArray>("name");
  QTest::addColumn<int>("heartbeat");
  QTest::addColumn<int>("spans");
  QTest::addColumn<QByteArray>("faults");  // "mute", "refuse" or both, or ""
  const QStringList base = {QStringLiteral("--tcp-port"), QStringLiteral("41000"),
                            QStringLiteral("--udp-port"), QStringLiteral("42000"),
                            QStringLiteral("--seed"),     QStringLiteral("7"),
                            QStringLiteral("--name"),     QStringLiteral("edge")};
  auto with = [&base](std::initializer_list<const char *> more) {
    QStringList out = base;
    for (const char *a : more) out.append(QString::fromLatin1(a));
    return out;
  };
  QTest::newRow("one gateway as it always was")
      << base << 0 << 41000 << 42000 << 7LL << QByteArray("edge") << 1000 << 4 << QByteArray();
  QTest::newRow("the first of three") << with({"--gateways", "3"}) << 0 << 41000 << 42000 << 7LL
                                      << QByteArray("edge-01") << 1000 << 4 << QByteArray();
  // Ports and seed are the base plus the index: 41000 + 2, 42000 + 2 and 7 + 2. The name gets the
  // number 3, padded to at least two digits.
  QTest::newRow("the third of three") << with({"--gateways", "3"}) << 2 << 41002 << 42002 << 9LL
                                      << QByteArray("edge-03") << 1000 << 4 << QByteArray();
  // The padding follows the number of gateways, not the number of this one: 100 has three digits,
  // so index 9 becomes "010".
  QTest::newRow("three digits for a hundred")
      << with({"--gateways", "100"}) << 9 << 41009 << 42009 << 16LL << QByteArray("edge-010")
      << 1000 << 4 << QByteArray();
  // Port 0 must not have the index added, or gateway 2 would ask for port 1. A seed that was not
  // given stays absent for the same reason.
  QTest::newRow("free ports stay free")
      << QStringList{QStringLiteral("--gateways"), QStringLiteral("2")} << 1 << 0 << 0 << -1LL
      << QByteArray("gw-sim-02") << 1000 << 4 << QByteArray();
  // Gateway 3 is in the range 2-3 and also has entries of its own. Its seed of 1 replaces the
  // derived 9, and an option may be written with or without its dashes.
  QTest::newRow("its own options")
      << with({"--gateways", "4", "--gateway-option", "2-3:heartbeat=0", "--gateway-option",
               "3:--spans=16", "--gateway-option", "3:mute", "--gateway-option", "3:seed=1"})
      << 2 << 41002 << 42002 << 1LL << QByteArray("edge-03") << 0 << 16 << QByteArray("mute");
  // Gateway 4 is in neither "2-3" nor "1,3", so it keeps the shared values, with a seed of 7 + 3.
  QTest::newRow("a neighbour's options are not its own")
      << with({"--gateways", "4", "--gateway-option", "2-3:heartbeat=0", "--gateway-option",
               "1,3:refuse"})
      << 3 << 41003 << 42003 << 10LL << QByteArray("edge-04") << 1000 << 4 << QByteArray();
  // Entries apply in the order given: 50 for both gateways, then 20 for the first. A name set this
  // way gets no number, and its comma becomes a space.
  QTest::newRow("the later option wins")
      << with({"--gateways", "2", "--gateway-option", "1-2:heartbeat=50", "--gateway-option",
               "1:heartbeat=20", "--gateway-option", "1:refuse", "--gateway-option",
               "1:name=core,a"})
      << 0 << 41000 << 42000 << 7LL << QByteArray("core a") << 20 << 4 << QByteArray("refuse");
}

void TestSimUnits::optionsOfGateway() {
  QFETCH(QStringList, arguments);
  QFETCH(int, index);
  QFETCH(int, tcpPort);
  QFETCH(int, udpPort);
  QFETCH(qlonglong, seed);
  QFETCH(QByteArray, name);
  QFETCH(int, heartbeat);
  QFETCH(int, spans);
  QFETCH(QByteArray, faults);
  // The list starts with the program's name, as a command line does.
  const ParseResult parsed = parseOptions(QStringList{QStringLiteral("relay-sim")} + arguments);
  QVERIFY2(parsed.outcome == ParseResult::Outcome::Run, qPrintable(parsed.message));
  // The qualifier is needed: inside this class the plain name finds the test slot, which hides the
  // function under test.
  const Options g = sim::optionsOfGateway(parsed.options, index);
  QCOMPARE(int(g.tcpPort), tcpPort);
  QCOMPARE(int(g.udpPort), udpPort);
  QCOMPARE(g.seed ? qlonglong(*g.seed) : -1LL, seed);
  QCOMPARE(g.name, name);
  QCOMPARE(g.heartbeatMs, heartbeat);
  QCOMPARE(g.spans, spans);
  QByteArrayList f;
  if (g.mute) f.append("mute");
  if (g.refuse) f.append("refuse");
  QCOMPARE(f.join(' '), faults);
  // The result describes a single gateway, with the entries meant for particular gateways already
  // applied and removed.
  QCOMPARE(g.gateways, 1);
  QVERIFY(g.gatewayOptions.isEmpty());
}

// Lists may end with a comma, as most rows do. The expected channels are in the order in which
// they are busied out.
void TestSimUnits::channelList_data() {
  QTest::addColumn<QByteArray>("list");
  QTest::addColumn<QList<int>>("busied");  // channels of span 1..3 that end up busied out
  QTest::newRow("runs and singles")
      << QByteArray("101-103,105,210,") << QList<int>{101, 102, 103, 105, 210};
  QTest::newRow("single") << QByteArray("217,") << QList<int>{217};
  QTest::newRow("reversed run") << QByteArray("103-101,") << QList<int>{101, 102, 103};
  // An E1 span numbers its channels 1 to 31, so the run passes over 132 to 200, which do not
  // exist.
  QTest::newRow("run across spans") << QByteArray("130-202,") << QList<int>{130, 131, 201, 202};
  QTest::newRow("junk skipped") << QByteArray("abc,101,-,5-x,,") << QList<int>{101};
  QTest::newRow("no such channels") << QByteArray("100,132,99999,-5,") << QList<int>{};
  // The expected list is a filler for this row; channelList recognises it by its "0-" and compares
  // the number of channels instead.
  QTest::newRow("huge range") << QByteArray("0-2000000000,") << QList<int>{};
}

void TestSimUnits::channelList() {
  QFETCH(QByteArray, list);
  QFETCH(QList<int>, busied);
  // No traffic is started, so the channels are idle and a hard busy-out must show in their state
  // at once.
  Gateway gw(3, 1, 200);
  QList<int> touched;
  gw.busyOut(parseChannelList(list), true, &touched);
  if (list.startsWith("0-")) {
    QCOMPARE(touched.size(), 3 * Gateway::kDs0PerSpan);  // every channel, no hang
    return;
  }
  QCOMPARE(touched, busied);
  // This goes through all the channels, so one that was busied without being listed fails the test
  // as well.
  for (int ch : gw.channelNumbers()) QCOMPARE(gw.stateCode(ch), busied.contains(ch) ? 1 : 0);
}

void TestSimUnits::trafficIsDeterministicAndWellFormed() {
  // The first two gateways differ in nothing, the third only in its second argument, the seed.
  Gateway a(4, 42, 200);
  Gateway b(4, 42, 200);
  Gateway other(4, 43, 200);
  a.startInitialTraffic();
  b.startInitialTraffic();
  other.startInitialTraffic();
  QList<QByteArray> fromA;
  QList<QByteArray> fromB;
  QList<QByteArray> fromOther;
  for (int i = 0; i < 3000; ++i) {
    // The tick is an argument, so it finishes before render starts, and the status payloads show
    // the state just after it.
    fromA += render(a, a.tick(true), false);
    fromB += render(b, b.tick(true), false);
    fromOther += render(other, other.tick(true), false);
  }
  // The gateways tick in turn, so this also fails if they draw from a shared random source.
  QCOMPARE(fromA, fromB);
  QVERIFY(fromA != fromOther);

  const QRegularExpression callText(
      QStringLiteral("^(\\d+) -> \\d+\\.\\d+\\.\\d+\\.\\d+ \\S+ \\d\\d:\\d\\d:\\d\\d \\S"));
  std::set<int> peers;
  bool incoming = false;
  bool outgoing = false;
  bool alarm = false;
  for (const QByteArray &m : fromA) {
    if (m.startsWith('t')) {
      const QList<int> f = fields(m.mid(1));
      QCOMPARE(f.size(), 5);
      QVERIFY2(a.hasChannel(f[0]), m.constData());
      // The low three bits tell whether there is a call: 0, 1 and 4 mean none. State 10 is 8 + 2,
      // a call with the incoming bit; state 22 is 16 + 4 + 2, a call without it.
      const bool idle = (f[2] & 7) == 0 || (f[2] & 7) == 1 || (f[2] & 7) == 4;
      if (idle) {
        // Without a call the peer and both of the last two fields must be zero, as nothing may be
        // left over from the call before.
        QVERIFY2(f[1] == 0 && f[3] == 0 && f[4] == 0, m.constData());
        continue;
      }
      QVERIFY2(f[1] > 0 && f[3] >= 0 && f[4] >= 0 && f[3] + f[4] <= 100, m.constData());
      peers.insert(f[1]);
      ((f[2] & 8) ? incoming : outgoing) = true;
    } else if (m.startsWith('c')) {
      const auto match = callText.match(QString::fromLatin1(m.mid(1)));
      QVERIFY2(match.hasMatch(), m.constData());
      QVERIFY(a.hasChannel(match.captured(1).toInt()));
    } else if (m.startsWith('A')) {
      QVERIFY2(m.startsWith("A#"), m.constData());
      alarm = true;
    }
  }
  QVERIFY(peers.size() >= 4);
  // The set is sorted, so its last element is the largest peer number seen.
  QVERIFY(*peers.rbegin() > 31);
  QVERIFY(incoming && outgoing);
  QVERIFY(alarm);

  // In group mode the peer field is the channel's DS0 group, idle or not.
  for (int ch : a.channelNumbers()) {
    // Integer division does the grouping, eight channels to a group. Channel 101 gives 10 + 0 =
    // 10, channel 131 gives 10 + 30 / 8 = 13, and channel 217 gives 20 + 16 / 8 = 22.
    QCOMPARE(fields(a.statusPayload(ch, true))[1], ch / 100 * 10 + (ch % 100 - 1) / 8);
  }
}

void TestSimUnits::busyOutAndReturn() {
  Gateway gw(2, 5, 200);
  GatewayEvents ev;
  // Test calls take the lowest free channel, and the later checks rely on these two being 101 and
  // 102.
  const std::optional<int> first = gw.startTestCall("5551234", &ev);
  const std::optional<int> second = gw.startTestCall("5551234", &ev);
  QCOMPARE(first, 101);
  QCOMPARE(second, 102);
  QVERIFY(gw.callText(101).startsWith("101 -> "));
  QVERIFY(gw.callText(101).contains("5551234"));

  // Soft: the call goes on and the channel leaves service when it ends.
  QList<int> touched;
  gw.busyOut({{101, 101}}, false, &touched);
  QVERIFY(gw.inUse(101));
  // Hard: the call is cleared at once.
  gw.busyOut({{102, 102}}, true, &touched);
  QCOMPARE(gw.stateCode(102), 1);
  QVERIFY(gw.callText(102).contains("Blocked"));
  // The limit of 200 ticks keeps a call that never ends from hanging the test; the comparison
  // below then fails instead.
  for (int i = 0; i < 200 && gw.inUse(101); ++i) gw.tick(false);
  QCOMPARE(gw.stateCode(101), 1);
  // A busied channel takes no test call.
  QCOMPARE(gw.startTestCall("1", &ev), 103);

  const GatewayEvents back = gw.returnToService({{101, 102}}, &touched);
  QCOMPARE(gw.stateCode(101), 0);
  QCOMPARE(gw.stateCode(102), 0);
  // Each channel reports its new status first and its text second. The parentheses around the list
  // keep its commas from splitting the macro's arguments.
  QCOMPARE(render(gw, back, false), (QList<QByteArray>{"t101,0,0,0,0", "c101 in service",
                                                       "t102,0,0,0,0", "c102 in service"}));
}

void TestSimUnits::summaryRows_data() {
  QTest::addColumn<QByteArray>("peer");
  QTest::addColumn<int>("nowRow");
  QTest::addColumn<bool>("known");
  // The simulated clock starts at 10:40 (row 21).
  QTest::newRow("address, the clock's half hour") << QByteArray("10.1.2.3") << 21 << true;
  // With the current row at 0, all the other rows belong to yesterday.
  QTest::newRow("dial peer id, first half hour") << QByteArray("30170") << 0 << true;
  // Spaces around the peer are ignored.
  QTest::newRow("DS0 group, last half hour") << QByteArray(" 11 ") << 47 << true;
  QTest::newRow("unknown peer") << QByteArray("10.9.9.9") << 20 << false;
  // Group 31 would be on span 3, and the gateway under test has two.
  QTest::newRow("group of a span not there") << QByteArray("31") << 21 << false;
}

void TestSimUnits::summaryRows() {
  QFETCH(QByteArray, peer);
  QFETCH(int, nowRow);
  QFETCH(bool, known);
  Gateway gw(2, 9, 200);
  QCOMPARE(gw.currentRow(), 21);
  const QList<QByteArray> rows = gw.summaryRows(peer, nowRow);
  // An unknown peer also gets all 48 rows, so the number of rows says nothing about whether it
  // exists.
  QCOMPARE(rows.size(), 48);
  QVERIFY(rows[0].startsWith("0,"));
  // Half hours without figures keep the 0 set here. The busy-hour check further down has a floor
  // of 2 calls, so it needs more than 10 and can't pass on such zeros.
  QList<double> callsPerHour(48, 0);
  for (int r = 0; r < 48; ++r) {
    const QList<QByteArray> f = rows[r].split(',');
    QCOMPARE(f.size(), 6);
    // Rows after the current one carry a minus sign: with the current row at 21, row 22 is sent as
    // -22.
    QCOMPARE(f[0].toInt(), r > nowRow ? -r : r);
    if (f[5] == "-1") {
      // A missing half hour is marked in all five figures, never in some of them.
      for (int s = 1; s <= 5; ++s) QCOMPARE(f[s], QByteArray("-1"));
      continue;
    }
    // As an example, 60 calls at 50 percent completion and 120 seconds each make 60 x 0.5 x 2 = 60
    // minutes. The check below allows 0.05 plus 0.2 percent, here 0.17, for rounding in the text.
    const double completion = f[1].toDouble();
    const double duration = f[2].toDouble();
    const double minutes = f[4].toDouble();
    const double calls = f[5].toDouble();
    QVERIFY2(completion >= 0 && completion <= 100, rows[r].constData());
    // The count is a half hour's doubled, so it is even, and a half hour with no calls must use
    // the -1 form instead of 0.
    QVERIFY2(calls >= 2 && std::fmod(calls, 2.0) == 0, rows[r].constData());  // per half hour x 2
    // The figures are one history: minutes = calls x completion x duration.
    QVERIFY2(qAbs(minutes - calls * completion / 100 * duration / 60) <= 0.05 + minutes * 0.002,
             rows[r].constData());
    callsPerHour[r] = calls;
  }
  // Yesterday's busy hour is far busier than its small hours; half hours
  // after the clock's are yesterday's (no call of today has begun there).
  // 10:00 to 10:30, today or yesterday.
  QCOMPARE(callsPerHour[20] > 5 * qMax(2.0, callsPerHour[6]), known);
  if (nowRow == 47) QCOMPARE(callsPerHour[30], 0.0);  // 15:00 today is still to come
  // Asking again must give the same figures, so building the rows may not use up random numbers or
  // change the gateway.
  QCOMPARE(gw.summaryRows(peer, nowRow), rows);
}

void TestSimUnits::erlangBlocking_data() {
  QTest::addColumn<double>("erlangs");
  QTest::addColumn<bool>("logNormal");
  QTest::addColumn<int>("attempts");
  // At this load 31 channels practically never block, so the fixed part of the tolerance decides:
  // 0.0008 of 60000 attempts allows about 48 blocked calls.
  QTest::newRow("10 Erlangs") << 10.0 << false << 60000;
  // Blocking is only about 0.5 percent here, some 800 calls in 150000. The larger sample keeps the
  // random spread of so rare an event within the tolerance.
  QTest::newRow("20 Erlangs") << 20.0 << false << 150000;
  QTest::newRow("30 Erlangs") << 30.0 << false << 60000;
  // Erlang B does not depend on the holding time's distribution, only its mean.
  QTest::newRow("30 Erlangs, log-normal holding") << 30.0 << true << 60000;
}

void TestSimUnits::erlangBlocking() {
  QFETCH(double, erlangs);
  QFETCH(bool, logNormal);
  QFETCH(int, attempts);
  TrafficOptions model;
  model.erlangs = erlangs;
  // The formula holds for a steady load, so the variation over the day has to be off.
  model.dayProfile = false;
  model.holding =
      logNormal ? TrafficOptions::Holding::LogNormal : TrafficOptions::Holding::Exponential;
  model.meanHoldingS = 180;
  model.spanEvents = false;  // a span losing its signal would block on its own
  Gateway gw(1, 11, 1000, model);
  gw.startInitialTraffic();
  while (gw.attempts() < attempts) gw.tick(true);
  const double measured = double(gw.blocked()) / double(gw.attempts());
  // Erlang B for one E1 of 31 DS0s.
  double expected = 1;
  // The recursion adds one channel at a time and avoids the large powers and factorials of the
  // closed form. With 10 Erlangs it goes from 1 to 10 / 11 = 0.909, then 9.09 / 11.09 = 0.820, and
  // so on to 31.
  for (int k = 1; k <= Gateway::kDs0PerSpan; ++k)
    expected = erlangs * expected / (k + erlangs * expected);
  // The relative part covers the heavy loads and the fixed part the light ones, where 8 percent of
  // almost nothing would leave no room for chance.
  const double tolerance = 0.08 * expected + 0.0008;
  QVERIFY2(qAbs(measured - expected) <= tolerance,
           qPrintable(QStringLiteral("blocking %1, Erlang B %2").arg(measured).arg(expected)));
}

void TestSimUnits::reportsAgreeWithTheCalls_data() {
  QTest::addColumn<bool>("t1");
  QTest::newRow("E1") << false;
  QTest::newRow("T1") << true;
}

void TestSimUnits::reportsAgreeWithTheCalls() {
  QFETCH(bool, t1);
  TrafficOptions model;
  model.spanType = t1 ? TrafficOptions::SpanType::T1 : TrafficOptions::SpanType::E1;
  model.speed = 5;
  Gateway gw(3, 17, 200, model);
  QCOMPARE(gw.channelNumbers().size(), 3 * (t1 ? 24 : 31));
  // The list holds eight dial peers and one entry per DS0 group. A T1 span has 24 / 8 = 3 groups,
  // and an E1 span needs a fourth for its last 7 channels: 17 entries against 20.
  QCOMPARE(gw.peerList().split(',').size(), 8 + 3 * (t1 ? 3 : 4));
  gw.startInitialTraffic();
  // Bandwidth on the wire of each codec named in a call text.
  const QMap<QByteArray, qint64> rates{
      {"G.711u", 87200}, {"G.711a", 87200}, {"G.729", 31200}, {"G.723.1", 21900}, {"T.38", 40000}};
  // Both maps live through all the ticks, so a peer must keep its address, and an address its
  // codec, from one call to the next.
  std::map<int, QByteArray> addressOfPeer;
  std::map<QByteArray, QByteArray> codecOfAddress;
  int talking = 0;
  for (int i = 0; i < 1500; ++i) {
    gw.tick(true);
    // This much load is reported with no call talking. Two G.729 calls would bring it to 14000 + 2
    // x 31200 = 76400.
    qint64 rate = 14000;
    for (int ch : gw.channelNumbers()) {
      if (!gw.inUse(ch)) continue;
      const QList<int> f = fields(gw.statusPayload(ch, false));
      const QList<QByteArray> words = gw.callText(ch).split(' ');
      QVERIFY2(words.size() >= 6 && words[0].toInt() == ch && words[1] == "->",
               gw.callText(ch).constData());
      // One far end per dial peer, one codec per far end (a fax aside).
      const auto [peer, newPeer] = addressOfPeer.try_emplace(f[1], words[2]);
      // try_emplace stores the address only the first time a peer is seen and otherwise returns
      // the stored one, so this compares each call with the first.
      QVERIFY2(peer->second == words[2], gw.callText(ch).constData());
      if (words[3] != "T.38") {
        const auto [codec, newCodec] = codecOfAddress.try_emplace(words[2], words[3]);
        QVERIFY2(codec->second == words[3], gw.callText(ch).constData());
      }
      // This has to come before the lookup in the sum: the constant map returns 0 for an unknown
      // codec, which would only show up later as a wrong load.
      QVERIFY2(rates.contains(words[3]), gw.callText(ch).constData());
      const int state = f[2];
      // Only these states count towards the load. Calls in other states are in use too, but add no
      // bandwidth yet.
      if (state == 2 || state == 10 || state == 22 || state == 30) {
        rate += rates[words[3]];
        ++talking;
        QVERIFY2(words.contains("connected"), gw.callText(ch).constData());
      }
    }
    // Link load is the bandwidth of the calls talking.
    QCOMPARE(gw.linkLoadPayload(1).split(',').value(4).toLongLong(), rate);
  }
  // Without a talking call the load would have been compared with the base value only.
  QVERIFY(talking > 0);
  QCOMPARE(addressOfPeer.size(), size_t(8));
}

void TestSimUnits::serverDropsMonitorThatDoesNotRead() {
  RelayServer::Limits limits;
  // One megabyte may wait for a monitor before it is dropped; the default limit could make the
  // loop below much longer.
  limits.maxPending = 1024 * 1024;
  RelayServer server(limits);
  QString error;
  // Port 0 lets the system pick a free one, which the clients then ask the server for, so parallel
  // runs don't collide.
  QVERIFY2(server.listen(QHostAddress::LocalHost, 0, 0, &error), qPrintable(error));

  QTcpSocket reader;
  QTcpSocket sleeper;
  sleeper.setReadBufferSize(1);  // takes nothing from the kernel once a byte waits
  reader.connectToHost(QHostAddress::LocalHost, server.tcpPort());
  sleeper.connectToHost(QHostAddress::LocalHost, server.tcpPort());
  QVERIFY(reader.waitForConnected(5000) && sleeper.waitForConnected(5000));
  // A client can be connected before the server has accepted it. Sending has to wait until the
  // server counts both, or the first chunks would miss one.
  QTRY_COMPARE_WITH_TIMEOUT(server.monitorIds().size(), 2, 5000);

  QSignalSpy gone(&server, &RelayServer::monitorGone);
  const QByteArray chunk(16 * 1024, 'x');
  QByteArray got;
  // The system's socket buffers fill first, so it takes more than the limit to trigger the drop.
  // 20000 chunks of 16 KiB, about 312 MiB, bound the loop if it never comes.
  for (int i = 0; i < 20000 && gone.isEmpty(); ++i) {
    server.sendAll(chunk);
    // The reader takes all it is sent, so only the sleeper falls behind.
    QCoreApplication::processEvents();
    // Only the tail is kept: it is enough for the last check, and the test does not hoard all that
    // was sent.
    got = (got + reader.readAll()).right(16);
  }
  QCOMPARE(gone.size(), 1);
  QCOMPARE(server.monitorIds().size(), 1);
  // The port tells which of the two is left: the server's record of the remaining monitor must
  // match the reader's own end.
  QCOMPARE(server.monitor(server.monitorIds().first())->port, reader.localPort());
  // The monitor that reads is still served.
  server.sendAll("W");
  // The expression runs again on each try, so it appends what has arrived since. The expected end
  // is the last chunk's final byte and bar, then the framed "W", which shows that nothing was cut
  // or reordered.
  QTRY_VERIFY_WITH_TIMEOUT((got += reader.readAll()).endsWith("x|W|"), 5000);
}

// This main creates a QCoreApplication, which the sockets need for their events, without requiring
// a display.
QTEST_GUILESS_MAIN(TestSimUnits)
#include "tst_simunits.moc"
