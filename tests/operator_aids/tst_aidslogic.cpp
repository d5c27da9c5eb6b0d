// The aids' logic without a window: which aids a set of preferences turns
// on, the freshness of the relay's data driven by a manual clock, and the
// questions asked before traffic-changing actions.

#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include "gateway_view/ChannelTable.h"
#include "operator_aids/AccessKeys.h"
#include "operator_aids/AidsChoices.h"
#include "operator_aids/ColourLegend.h"
#include "operator_aids/Confirmation.h"
#include "operator_aids/Freshness.h"
#include "operator_aids/SpanCondition.h"
#include "operator_aids/WindowFit.h"
#include "platform/Clock.h"
#include "preferences/Preferences.h"

using Link = Freshness::Link;
Q_DECLARE_METATYPE(Link)
Q_DECLARE_METATYPE(std::optional<QPoint>)

class TestAidsLogic : public QObject {
  Q_OBJECT
 private slots:
  void choices_data();
  void choices();

  void freshness_data();
  void freshness();
  void messageRate();

  void channelList_data();
  void channelList();
  void questions_data();
  void questions();

  void legend_data();
  void legend();
  void spanConditions_data();
  void spanConditions();
  void accessKeys_data();
  void accessKeys();

  void gridScale_data();
  void gridScale();
  void firstSize_data();
  void firstSize();
  void clampToScreen_data();
  void clampToScreen();
  void openingPlace_data();
  void openingPlace();
  void places();
};

// The master switch gates everything. Once it is on, freshness, confirm and legend count as on
// unless stored as off, while state first counts as off unless stored as on.
void TestAidsLogic::choices_data() {
  QTest::addColumn<QVariantMap>("stored");
  QTest::addColumn<bool>("freshness");
  QTest::addColumn<bool>("confirm");
  QTest::addColumn<bool>("legend");
  QTest::addColumn<int>("seconds");
  QTest::addColumn<bool>("stateFirst");

  const QString on = AidsChoices::kOn;
  QTest::newRow("nothing set: all off") << QVariantMap{} << false << false << false << 15 << false;
  // The stored choice has no effect here, but it is not an error either: it waits for the master.
  QTest::newRow("single aids off while the master is off")
      << QVariantMap{{AidsChoices::kFreshness, true}} << false << false << false << 15 << false;
  QTest::newRow("master on: every aid")
      << QVariantMap{{on, true}} << true << true << true << 15 << false;
  QTest::newRow("master on as file text")
      << QVariantMap{{on, QStringLiteral("true")}} << true << true << true << 15 << false;
  // The text "false" has to be read for its meaning. Treating any non-empty text as true would
  // leave the aid on.
  QTest::newRow("one aid turned off")
      << QVariantMap{{on, true}, {AidsChoices::kConfirm, QStringLiteral("false")}} << true << false
      << true << 15 << false;
  QTest::newRow("seconds set") << QVariantMap{{on, true}, {AidsChoices::kFreshnessSeconds, 40}}
                               << true << true << true << 40 << false;
  // Zero falls back to 15; it is not raised to the nearest allowed value. A limit of zero would
  // make the data stale at every tick.
  QTest::newRow("seconds out of range: the default")
      << QVariantMap{{on, true}, {AidsChoices::kFreshnessSeconds, 0}} << true << true << true << 15
      << false;
  QTest::newRow("state first: chosen on its own, not by the master")
      << QVariantMap{{on, true}, {AidsChoices::kStateFirst, true}} << true << true << true << 15
      << true;
  QTest::newRow("state first without the master")
      << QVariantMap{{AidsChoices::kStateFirst, true}} << false << false << false << 15 << false;
  // A failed number conversion commonly yields 0, so this must end at the default just as the
  // out-of-range row does.
  QTest::newRow("seconds not a number: the default")
      << QVariantMap{{on, true}, {AidsChoices::kFreshnessSeconds, QStringLiteral("soon")}} << true
      << true << true << 15 << false;
}

void TestAidsLogic::choices() {
  QFETCH(QVariantMap, stored);
  Preferences prefs;
  // The values go in before read(), which returns the finished set of choices. Each row has its
  // own Preferences, so nothing stored carries over.
  for (auto it = stored.cbegin(); it != stored.cend(); ++it) prefs.setValue(it.key(), it.value());
  const AidsChoices c = AidsChoices::read(prefs);
  // QTEST compares with the column of that name directly, so these columns need no QFETCH.
  QTEST(c.freshness, "freshness");
  QTEST(c.confirm, "confirm");
  QTEST(c.legend, "legend");
  QTEST(c.freshnessSeconds, "seconds");
  QTEST(c.stateFirst, "stateFirst");
}

// One step of a freshness timeline: move the clock, maybe change the link,
// tick with a message count, then look at the banner.
struct Step {
  // Counted from the step before, so the times add up: 7000 and then 2000 is nine seconds into the
  // timeline.
  int advanceMs;
  // Empty leaves the link as it was; setLink() is then not called and the error text goes unused.
  std::optional<Link> link;
  QString error;
  // The running total since the start, not the messages of this step. The same total twice in a
  // row means that nothing arrived between the two ticks.
  quint64 received;
  // The whole expected text. Empty means fresh, and the expected result of stale() is derived from
  // that.
  QString banner;
};
// Lets a whole timeline travel as one test column. It has to follow the complete definition of
// Step.
Q_DECLARE_METATYPE(QList<Step>)

void TestAidsLogic::freshness_data() {
  QTest::addColumn<QList<Step>>("steps");

  // The clock starts at 10:42:00; the limit is 15 s.
  QTest::newRow("connected and fed: never stale") << QList<Step>{{0, Link::Connected, {}, 0, {}},
                                                                 {1000, {}, {}, 5, {}},
                                                                 {10000, {}, {}, 9, {}},
                                                                 {10000, {}, {}, 12, {}}};
  // A refusal does not wait for the 15 s limit. The banner says "yet" because no message has ever
  // come, and the socket's text starts in lower case inside the brackets.
  QTest::newRow("refused at once, with the socket's text")
      << QList<Step>{{1000, Link::Refused, QStringLiteral("Connection refused"), 0,
                      QStringLiteral("No data from the relay yet (connection refused)")}};
  // The total rises at 7 s, which makes 10:42:07 the last message. The refusal at 9 s shows at
  // once, with that time and not its own.
  QTest::newRow("data, then refused: since the last message") << QList<Step>{
      {0, Link::Connected, {}, 0, {}},
      {7000, {}, {}, 3, {}},
      {2000, Link::Refused, QStringLiteral("Connection refused"), 3,
       QStringLiteral("No data from the relay since 10:42:07 (connection refused)")}};
  // The last message is at 1 s. At 15 s its age is 14 s and the banner stays empty; at 16 s the
  // age is exactly 15 s, so the limit itself already counts as stale.
  QTest::newRow("silent: stale at the limit, not before") << QList<Step>{
      {0, Link::Connected, {}, 0, {}},
      {1000, {}, {}, 1, {}},
      {14000, {}, {}, 1, {}},
      {1000, {}, {}, 1, QStringLiteral("No data from the relay since 10:42:01 (silent for 15 s)")}};
  QTest::newRow("silent, then resumed: fresh again at the next tick") << QList<Step>{
      {0, Link::Connected, {}, 0, {}},
      {1000, {}, {}, 4, {}},
      {20000, {}, {}, 4, QStringLiteral("No data from the relay since 10:42:01 (silent for 20 s)")},
      {1000, {}, {}, 5, {}}};
  // The connection alone clears the banner, before any message: its silence has only just begun at
  // 5 s.
  QTest::newRow("refused, then connected and fed")
      << QList<Step>{{0, Link::Refused, QStringLiteral("Connection refused"), 0,
                      QStringLiteral("No data from the relay yet (connection refused)")},
                     {5000, Link::Connected, {}, 0, {}},
                     {1000, {}, {}, 2, {}}};
  // No message has ever come, so silence runs from the connection at 16 s. At 26 s it is 10 s old
  // and still fresh, though nothing has arrived since the start.
  QTest::newRow("a new connection counts its silence from itself")
      << QList<Step>{{0, Link::Connecting, {}, 0, {}},
                     {14000, {}, {}, 0, {}},
                     {2000, Link::Connected, {}, 0, {}},
                     {10000, {}, {}, 0, {}}};
  // The message at 1 s sets the age, not the reconnection at 8.5 s. At 16 s the age is 15 s and
  // the banner shows, although the new connection is only 7.5 s old. Otherwise a link that keeps
  // reconnecting would never look stale.
  QTest::newRow("reconnected between ticks: the last message's age still counts") << QList<Step>{
      {0, Link::Connected, {}, 0, {}},
      {1000, {}, {}, 1, {}},
      {7000, Link::Connecting, {}, 1, {}},
      {500, Link::Connected, {}, 1, {}},
      {7500, {}, {}, 1, QStringLiteral("No data from the relay since 10:42:01 (silent for 15 s)")}};
  // Unlike a refusal, a close shows nothing at once: at 2 s the banner is still empty. At 17 s the
  // last message is 16 s old, past the limit, and the close is given as the reason in place of the
  // seconds of silence.
  QTest::newRow("closed by the relay, once silent") << QList<Step>{
      {0, Link::Connected, {}, 0, {}},
      {1000, {}, {}, 1, {}},
      {1000, Link::ClosedByRelay, {}, 1, {}},
      {15000,
       {},
       {},
       1,
       QStringLiteral("No data from the relay since 10:42:01 (connection closed by the relay)")}};
}

void TestAidsLogic::freshness() {
  QFETCH(QList<Step>, steps);
  // The time of day matters because the banners quote it; the date does not appear in them.
  ManualClock clock(QDateTime(QDate(2026, 12, 15), QTime(10, 42, 0)));
  Freshness f(clock);
  f.setSilenceSeconds(15);
  int n = 0;
  for (const Step &s : steps) {
    // The order matters: the clock moves first, so that a link change and newly counted messages
    // both get the time of this step. The banner is read only after the tick has taken in the
    // total.
    clock.advance(s.advanceMs);
    if (s.link) f.setLink(*s.link, s.error);
    f.tick(s.received);
    QVERIFY2(f.banner() == s.banner,
             qPrintable(QStringLiteral("step %1: %2").arg(n).arg(f.banner())));
    QCOMPARE(f.stale(), !s.banner.isEmpty());
    // The banner and the status text tell one age.
    const QRegularExpressionMatch silent =
        QRegularExpression(QStringLiteral("silent for (\\d+) s")).match(s.banner);
    // Takes the seconds from the expected banner, such as 15, and looks for "last message 15 s
    // ago" in the status text. Steps whose banner gives another reason carry no age and are
    // skipped.
    if (silent.hasMatch())
      QVERIFY2(f.statusText(QStringLiteral("Relay"))
                   .contains(QStringLiteral("last message %1 s ago").arg(silent.captured(1))),
               qPrintable(f.statusText(QStringLiteral("Relay"))));
    ++n;
  }
}

void TestAidsLogic::messageRate() {
  ManualClock clock(QDateTime(QDate(2026, 12, 15), QTime(10, 42, 0)));
  Freshness f(clock);
  f.setLink(Link::Connected);
  // The first tick only sets the starting total. Counting its 100 messages as a rate would show a
  // burst that may never have happened.
  f.tick(100);
  QCOMPARE(f.messagesPerSecond(), 0);  // no interval yet
  clock.advance(1000);
  f.tick(250);
  // 250 less 100 is 150 messages over one second.
  QCOMPARE(f.messagesPerSecond(), 150);
  clock.advance(2000);
  f.tick(250);
  QCOMPARE(f.messagesPerSecond(), 0);
  // The clock moves without a tick. The status text works out the age when it is asked for: the
  // total last rose at 1 s and it is now 6 s, hence 5 s ago. The rate remains that of the last
  // tick.
  clock.advance(3000);
  QCOMPARE(f.statusText(QStringLiteral("Relay 127.0.0.1:4000 TCP")),
           QStringLiteral("Relay 127.0.0.1:4000 TCP · connected · last message 5 s ago · 0 msg/s"));
}

// Each entry ends with a comma, the last one too, so a single channel reads "417,". Two neighbours
// are enough for a range, as 103-104 shows.
void TestAidsLogic::channelList_data() {
  QTest::addColumn<QList<int>>("channels");
  QTest::addColumn<QString>("list");
  QTest::newRow("none") << QList<int>{} << QString();
  QTest::newRow("one") << QList<int>{417} << QStringLiteral("417,");
  QTest::newRow("a range and a single")
      << QList<int>{101, 102, 103, 105} << QStringLiteral("101-103,105,");
  QTest::newRow("a single then a range")
      << QList<int>{101, 103, 104} << QStringLiteral("101,103-104,");
  // The list is sorted and repeats are dropped before ranges are formed: 231, 105, 104, 201, 105
  // becomes 104, 105, 201, 231, and only the first two are neighbours.
  QTest::newRow("unordered, repeated, across spans")
      << QList<int>{231, 105, 104, 201, 105} << QStringLiteral("104-105,201,231,");
}

void TestAidsLogic::channelList() {
  QFETCH(QList<int>, channels);
  QTEST(confirmation::channelList(std::vector<int>(channels.begin(), channels.end())), "list");
}

// The questions are built while the rows are made, so the test itself only compares two texts. The
// numbers and the singular "1 channel" come from the size of the list passed in.
void TestAidsLogic::questions_data() {
  QTest::addColumn<QString>("got");
  QTest::addColumn<QString>("expected");
  const std::vector<int> four{101, 102, 103, 105};
  using confirmation::HardSoft;
  QTest::newRow("busy out soft")
      << confirmation::busyOut({417}, HardSoft::Soft)
      << QStringLiteral("Busy out 1 channel (417,), soft: calls in progress may finish?");
  QTest::newRow("busy out hard")
      << confirmation::busyOut(four, HardSoft::Hard)
      << QStringLiteral("Busy out 4 channels (101-103,105,), hard: calls in progress are cut?");
  // The half-checked box cuts calls just as Hard does, so the question must say hard and explain
  // why, or the operator might take it for the gentler choice.
  QTest::newRow("busy out with the box half-checked says hard")
      << confirmation::busyOut(four, HardSoft::HalfChecked)
      << QStringLiteral(
             "Busy out 4 channels (101-103,105,), hard: calls in progress are cut "
             "(the Hard/Soft box is half-checked, which means hard)?");
  QTest::newRow("return to service") << confirmation::returnToService({101, 102})
                                     << QStringLiteral("Return 2 channels (101-102,) to service?");
  // The blanks around the number are trimmed, so the question shows just the digits.
  QTest::newRow("test call") << confirmation::testCall(QStringLiteral("  5551234 "))
                             << QStringLiteral("Place a test call to 5551234?");
  // An empty text means that the window may close without a question.
  QTest::newRow("close: nothing to ask") << confirmation::close(false, false) << QString();
  QTest::newRow("close while privileged")
      << confirmation::close(true, false)
      << QStringLiteral("Privileged mode is on. Close the monitor?");
  QTest::newRow("close while recording")
      << confirmation::close(false, true)
      << QStringLiteral("The message log is recording. Close the monitor?");
  // The two reasons become one sentence, so the second loses its capital letter and "Close the
  // monitor?" appears once.
  QTest::newRow("close while both")
      << confirmation::close(true, true)
      << QStringLiteral(
             "Privileged mode is on and the message log is recording. Close the monitor?");
}

void TestAidsLogic::questions() {
  QFETCH(QString, got);
  QTEST(got, "expected");
}

void TestAidsLogic::legend_data() {
  // The first three numbers of a payload are the channel, its peer or DS0 group, and its state
  // code. "101,5,2,1,0" is channel 101, peer 5, state 2.
  QTest::addColumn<QStringList>("statuses");  // "t" payloads
  QTest::addColumn<bool>("ds0Groups");
  // Compared in the order colourLegend() gives them, so a change of row order fails the test. The
  // group rows are sorted first and are free of this.
  QTest::addColumn<QStringList>("states");  // state rows: meaning=channels
  QTest::addColumn<int>("lit");             // channels with a light; 0: no light row
  QTest::addColumn<QStringList>("groups");  // group rows, sorted: meaning=channels

  QTest::newRow("nothing yet: only the directions")
      << QStringList{} << false << QStringList{} << 0 << QStringList{};
  // Codes 2 and 10 share a colour and so a row: one call out, one in, both with peer 5. Channel
  // 103 is idle in state 0 and has no light, which leaves two lit.
  QTest::newRow("two codes of one colour make one row; idle and in use apart")
      << QStringList{QStringLiteral("101,5,2,1,0"), QStringLiteral("102,5,10,1,0"),
                     QStringLiteral("103,7,0,0,0")}
      << false
      << QStringList{QStringLiteral("State 0: idle=1"),
                     QStringLiteral("State 2 out, 10 in: in use, 1 out and 1 in, peer 5=2")}
      << 2 << QStringList{QStringLiteral("Peer 5=2"), QStringLiteral("Peer 7=1")};
  // The state row still joins both calls under one peer; only the group rows split. Peer 5 in the
  // row above also has an incoming call but gets no row of its own for it. The comma sorts before
  // the equals sign, so the longer text comes first.
  QTest::newRow("an incoming call's peer colour is told apart")
      << QStringList{QStringLiteral("101,30170,10,1,0"), QStringLiteral("102,30170,2,1,0")} << false
      << QStringList{QStringLiteral("State 2 out, 10 in: in use, 1 out and 1 in, peer 30170=2")}
      << 2
      << QStringList{QStringLiteral("Peer 30170, incoming calls=1"),
                     QStringLiteral("Peer 30170=1")};
  // Code 14 shares its row with code 6, yet the channel has no light. With no other channel there
  // is no light row at all, and lit stays 0.
  QTest::newRow("code 14 is in use without a light")
      << QStringList{QStringLiteral("201,9,14,3,3")} << false
      << QStringList{QStringLiteral(
             "State 6 out; 14 in, marked ? and without a light: in use, 1 in, peer 9=1")}
      << 0 << QStringList{QStringLiteral("Peer 9=1")};
  // Codes 3 and 11 share a row: channels 101 and 103 are out and 102 is in, for peers 5 and 7.
  // Code 2 has its own colour with peer 9. All four channels are lit.
  QTest::newRow("the peers and directions a colour carries")
      << QStringList{QStringLiteral("101,5,3,1,0"), QStringLiteral("102,7,11,1,0"),
                     QStringLiteral("103,7,3,1,0"), QStringLiteral("104,9,2,1,0")}
      << false
      << QStringList{QStringLiteral("State 2 out, 10 in: in use, 1 out, peer 9=1"),
                     QStringLiteral("State 3 out, 11 in: in use, 2 out and 1 in, peers 5, 7=3")}
      << 4
      << QStringList{QStringLiteral("Peer 5=1"), QStringLiteral("Peer 7=2"),
                     QStringLiteral("Peer 9=1")};
  QTest::newRow("DS0 groups are named as such")
      << QStringList{QStringLiteral("101,3,1,0,0")} << true
      << QStringList{QStringLiteral("State 1: idle=1")} << 0
      << QStringList{QStringLiteral("DS0 group 3=1")};
  QTest::newRow("peer 0 of idle channels only is said so")
      << QStringList{QStringLiteral("101,0,0,0,0"), QStringLiteral("102,0,1,0,0")} << false
      << QStringList{QStringLiteral("State 0: idle=1"), QStringLiteral("State 1: idle=1")} << 0
      << QStringList{QStringLiteral("Peer 0, idle channels only=2")};
  // One call on peer 0 is enough to drop the "idle channels only" wording, and the idle channel
  // 101 is then counted in the same row, giving 2.
  QTest::newRow("peer 0 with a call is a peer like any other")
      << QStringList{QStringLiteral("101,0,0,0,0"), QStringLiteral("102,0,3,1,0")} << false
      << QStringList{QStringLiteral("State 0: idle=1"),
                     QStringLiteral("State 3 out, 11 in: in use, 1 out, peer 0=1")}
      << 1 << QStringList{QStringLiteral("Peer 0=2")};
  // The special wording for 0 belongs to peers. With DS0 groups on, an idle channel in group 0
  // gives a plain group row.
  QTest::newRow("DS0 group 0 is a group") << QStringList{QStringLiteral("101,0,0,0,0")} << true
                                          << QStringList{QStringLiteral("State 0: idle=1")} << 0
                                          << QStringList{QStringLiteral("DS0 group 0=1")};
  // Ten codes give ten rows. Codes 0, 1 and 4 are idle and the other seven are lit; code 6 has a
  // light although code 14 of the same row has none. The rows do not follow the numbers of the
  // codes.
  QTest::newRow("every coloured code, one row per colour")
      << QStringList{QStringLiteral("101,1,0,0,0"),  QStringLiteral("102,1,1,0,0"),
                     QStringLiteral("103,1,2,1,0"),  QStringLiteral("104,1,3,1,0"),
                     QStringLiteral("105,1,4,0,0"),  QStringLiteral("106,1,5,1,0"),
                     QStringLiteral("107,1,6,1,0"),  QStringLiteral("108,1,7,1,0"),
                     QStringLiteral("109,1,21,1,0"), QStringLiteral("110,1,22,1,0")}
      << false
      << QStringList{QStringLiteral("State 0: idle=1"),
                     QStringLiteral("State 4: idle=1"),
                     QStringLiteral("State 22 out, 30 in: in use, 1 out, peer 1=1"),
                     QStringLiteral("State 2 out, 10 in: in use, 1 out, peer 1=1"),
                     QStringLiteral("State 6 out; 14 in, marked ? and without a light: in use, "
                                    "1 out, peer 1=1"),
                     QStringLiteral("State 5 out, 13 in: in use, 1 out, peer 1=1"),
                     QStringLiteral("State 1: idle=1"),
                     QStringLiteral("State 21 out, 29 in: in use, 1 out, peer 1=1"),
                     QStringLiteral("State 3 out, 11 in: in use, 1 out, peer 1=1"),
                     QStringLiteral("State 7 out, 15 in: in use, 1 out, peer 1=1")}
      << 7 << QStringList{QStringLiteral("Peer 1=10")};
}

void TestAidsLogic::legend() {
  QFETCH(QStringList, statuses);
  QFETCH(bool, ds0Groups);
  double groupColor = 3.0;
  ChannelTable table(groupColor);
  table.setDs0Groups(ds0Groups);
  // The statuses go through the table as payload bytes, so the legend is built from what the table
  // made of them and not from hand-set states.
  for (const QString &s : statuses) table.channelStatus(s.toLatin1());

  QStringList states, groups;
  int lit = 0, directions = 0, spans = 0;
  for (const LegendRow &r : colourLegend(table)) {
    const QString row = r.meaning + QLatin1Char('=') + QString::number(r.channels);
    switch (r.kind) {
      case LegendRow::Kind::State:
        states << row;
        // A state row without a colour would explain nothing, so the colour is required here and
        // for spans. Group, light and direction rows are not checked for one.
        QVERIFY(r.colour.has_value());
        break;
      case LegendRow::Kind::Group:
        groups << row;
        break;
      case LegendRow::Kind::Light:
        // Assigned, not added up: the light row already carries the total. Without such a row the
        // 0 from the start remains.
        lit = r.channels;
        break;
      case LegendRow::Kind::Direction:
        ++directions;
        break;
      case LegendRow::Kind::Span:
        ++spans;
        QVERIFY(r.colour.has_value());
        break;
    }
  }
  groups.sort();
  // Each state colour is told apart by the words that lead its row.
  QSet<QString> leads;
  // The lead is the part before the first colon, such as "State 2 out, 10 in". Two rows with the
  // same lead would fall together in the set and make it smaller than the list.
  for (const QString &row : states) leads.insert(row.section(QLatin1Char(':'), 0, 0));
  QCOMPARE(leads.size(), states.size());
  QTEST(states, "states");
  QTEST(lit, "lit");
  QTEST(groups, "groups");
  // Direction and span rows are there in fixed numbers, even for an empty table, so only their
  // count is checked.
  QCOMPARE(directions, 2);
  QCOMPARE(spans, 2);
}

void TestAidsLogic::spanConditions_data() {
  QTest::addColumn<QString>("caption");
  QTest::addColumn<int>("condition");
  // The conditions travel as int, which Qt Test can store and print without registering the enum.
  const int normal = int(SpanCondition::Normal), loss = int(SpanCondition::Loss),
            alarm = int(SpanCondition::Alarm);
  QTest::newRow("up") << QStringLiteral("Span 4 up ") << normal;
  QTest::newRow("loss of signal") << QStringLiteral("Span 12 LOS") << loss;
  // The caption is judged by its status word; the access key mark before the number does not
  // disturb that. "dwn" means the same as LOS here.
  QTest::newRow("the first label as designed") << QStringLiteral("Span &1 dwn") << loss;
  QTest::newRow("alarm indication") << QStringLiteral("Span 3 AIS") << alarm;
  QTest::newRow("remote alarm, lower case") << QStringLiteral("Span 3 rai") << alarm;
  QTest::newRow("no status yet") << QStringLiteral("Span &7") << normal;
  // An unknown word counts as normal, as a missing one does, so a span is marked only for a status
  // that is recognised.
  QTest::newRow("a status it does not know") << QStringLiteral("Span 2 ---") << normal;
}

void TestAidsLogic::spanConditions() {
  QFETCH(QString, caption);
  QTEST(int(spanCondition(caption)), "condition");
}

// The taken letters are keys used elsewhere in the window. The result keeps the order of the
// captions and changes only their marks, never their wording.
void TestAidsLogic::accessKeys_data() {
  QTest::addColumn<QStringList>("captions");
  QTest::addColumn<QString>("taken");
  QTest::addColumn<QStringList>("unique");
  QTest::newRow("already unique: unchanged")
      << QStringList{QStringLiteral("Refresh &Info"), QStringLiteral("&ReQuery")} << QString()
      << QStringList{QStringLiteral("Refresh &Info"), QStringLiteral("&ReQuery")};
  // Both captions ask for A and the earlier one keeps it. The search in the second starts after
  // its old key, and the l that comes next is free.
  QTest::newRow("the second moves to the next free letter after its key")
      << QStringList{QStringLiteral("&Alarm Masks"), QStringLiteral("&Allow Sounds")} << QString()
      << QStringList{QStringLiteral("&Alarm Masks"), QStringLiteral("A&llow Sounds")};
  // In "Start" the a is taken, so r is next. In "Hard/Soft" h and a are taken and r has just been
  // given away, which leaves d: a key handed out counts as taken for the captions that follow.
  QTest::newRow("keys taken elsewhere in the window")
      << QStringList{QStringLiteral("St&art"), QStringLiteral("&Hard/Soft")}
      << QStringLiteral("aovh")
      << QStringList{QStringLiteral("Sta&rt"), QStringLiteral("Har&d/Soft")};
  QTest::newRow("two marks in one caption: one is kept")
      << QStringList{QStringLiteral("&Make &ini file with current settings")} << QString()
      << QStringList{QStringLiteral("&Make ini file with current settings")};
  // Nothing follows the a in the second caption, so the search goes back to its start and finds b.
  QTest::newRow("from the start when nothing after the key is free")
      << QStringList{QStringLiteral("&ab"), QStringLiteral("b&a")} << QString()
      << QStringList{QStringLiteral("&ab"), QStringLiteral("&ba")};
  // Upper and lower case are the same key, so "&A" clashes with "&a". The mark is removed, since
  // two captions on one key would make it ambiguous.
  QTest::newRow("no free character: the key is dropped")
      << QStringList{QStringLiteral("&a"), QStringLiteral("&A")} << QString()
      << QStringList{QStringLiteral("&a"), QStringLiteral("A")};
  // A doubled ampersand shows as one character and marks nothing. Only R is in use from the first
  // caption, and "Run" moves on to u.
  QTest::newRow("a literal ampersand stays and is never a key")
      << QStringList{QStringLiteral("&R&&D"), QStringLiteral("&Run")} << QString()
      << QStringList{QStringLiteral("&R&&D"), QStringLiteral("R&un")};
  QTest::newRow("captions without a key get the first free one")
      << QStringList{QStringLiteral("PeerID's"), QStringLiteral("Stats")} << QString()
      << QStringList{QStringLiteral("&PeerID's"), QStringLiteral("&Stats")};
  // Marked captions have their keys set aside first: P belongs to "&Pause" further down. The e is
  // taken by the window, so "PeerID's" gets its r.
  QTest::newRow("a caption without a key never takes a later caption's key")
      << QStringList{QStringLiteral("PeerID's"), QStringLiteral("&Ds0 Groups"),
                     QStringLiteral("&Pause")}
      << QStringLiteral("e")
      << QStringList{QStringLiteral("Pee&rID's"), QStringLiteral("&Ds0 Groups"),
                     QStringLiteral("&Pause")};
  QTest::newRow("a caption without a key and nothing free stays without one")
      << QStringList{QStringLiteral("&a"), QStringLiteral("a")} << QString()
      << QStringList{QStringLiteral("&a"), QStringLiteral("a")};
}

void TestAidsLogic::accessKeys() {
  QFETCH(QStringList, captions);
  QFETCH(QString, taken);
  QTEST(accesskeys::unique(captions, taken), "unique");
}

// The scale is the smaller of the two ratios of panel to grid, cut down to a tenth and held
// between 1 and 4. Cutting down, not rounding, keeps the scaled grid inside the panel.
void TestAidsLogic::gridScale_data() {
  QTest::addColumn<QSize>("panel");
  QTest::addColumn<double>("scale");
  // The grid of 16 spans at 96 dpi: 942 x 333 pixels.
  QTest::newRow("as designed") << QSize(1000, 340) << 1.0;
  QTest::newRow("smaller than designed: never below 1") << QSize(600, 200) << 1.0;
  // 340 / 333 is about 1.02, which is cut to 1.0 however wide the panel is.
  QTest::newRow("wider only: the height holds it") << QSize(1900, 340) << 1.0;
  QTest::newRow("half as large again both ways") << QSize(1413, 500) << 1.5;
  // 1400 / 942 is about 1.49 and 480 / 333 about 1.44. The height is the smaller, and it is cut to
  // 1.4.
  QTest::newRow("between steps: the step below") << QSize(1400, 480) << 1.4;
  // 1131 / 942 is just over 1.2, while the height would allow 2.7.
  QTest::newRow("taller than wide: the width holds it") << QSize(1131, 900) << 1.2;
  QTest::newRow("huge: at most four times") << QSize(9000, 4000) << 4.0;
  // A panel not laid out yet has no size; it must give a usable scale and not zero.
  QTest::newRow("no size yet") << QSize(0, 0) << 1.0;
}

void TestAidsLogic::gridScale() {
  QFETCH(QSize, panel);
  QFETCH(double, scale);
  // At 96 dpi a pixel is 15 twips, 1440 to the inch. The size is checked first because the panel
  // sizes in the rows are chosen to fit 942 x 333.
  const QSize grid = windowfit::fittedGridTwips(1605, 100) / 15;
  QCOMPARE(grid, QSize(942, 333));
  QCOMPARE(windowfit::gridScale(panel, grid), scale);
}

// The window grows only by what its grid gains, up to 90% of the free area, title bar included.
// When even the designed size passes that limit it does not grow, and it is cut only where it
// would leave the screen.
void TestAidsLogic::firstSize_data() {
  QTest::addColumn<QRect>("available");
  QTest::addColumn<QSize>("size");
  // A window designed at 1036 x 527 whose grid is 942 x 333 at scale 1,
  // with a title bar of 40.
  QTest::newRow("1600x1200: grown until 90% of the width")
      << QRect(0, 0, 1600, 1170) << QSize(1440, 670);
  // 90% of 2496 is 2246, which is 1210 more than designed. The grid grows by 1210 / 942, about
  // 1.28 of itself, which adds 428 to the height: 527 becomes 955.
  QTest::newRow("2560x1440 with a panel on the left: 90% of what is left of the width")
      << QRect(64, 0, 2496, 1440) << QSize(2246, 955);
  // 90% of 900 is 810, less the title 770, so the height may gain 243. That is 0.73 of the grid's
  // 333 and adds 687 to the width.
  QTest::newRow("2560x900: the height holds it") << QRect(0, 0, 2560, 900) << QSize(1723, 770);
  QTest::newRow("1920x600: too low to grow") << QRect(0, 0, 1920, 600) << QSize(1036, 527);
  QTest::newRow("1280x1024: a little") << QRect(0, 0, 1280, 1024) << QSize(1152, 568);
  // 90% of 1024 is less than the designed 1036, so there is no growth. The width is then cut to
  // the full 1024, not to the 90%.
  QTest::newRow("1024x768: no room to grow, the designed size within the screen")
      << QRect(0, 0, 1024, 768) << QSize(1024, 527);
  QTest::newRow("800x600: within the screen") << QRect(0, 0, 800, 600) << QSize(800, 527);
  // 480 less the title of 40 leaves 440 for the window, below its designed height of 527.
  QTest::newRow("800x480: within the screen, less its title")
      << QRect(0, 0, 800, 480) << QSize(800, 440);
}

void TestAidsLogic::firstSize() {
  QFETCH(QRect, available);
  QFETCH(QSize, size);
  const QSize got =
      windowfit::firstSize(QSize(1036, 527), QSize(942, 333), available, QSize(0, 40));
  // Within a pixel of rounding.
  QVERIFY2(qAbs(got.width() - size.width()) <= 1 && qAbs(got.height() - size.height()) <= 1,
           qPrintable(QStringLiteral("%1x%2").arg(got.width()).arg(got.height())));
  // The tolerance of one pixel above does not apply to the screen: even a rounded size has to fit,
  // with the title bar added to the height.
  QVERIFY(got.width() <= available.width());
  QVERIFY(got.height() + 40 <= available.height());
}

// The frame is moved and never resized, and each direction is handled on its own. With 1600 x 1200
// available, a 400 x 300 frame can go no further than 1200, 900.
void TestAidsLogic::clampToScreen_data() {
  QTest::addColumn<QRect>("frame");
  QTest::addColumn<QRect>("kept");
  QTest::newRow("inside: unmoved") << QRect(100, 100, 400, 300) << QRect(100, 100, 400, 300);
  QTest::newRow("beyond the right edge")
      << QRect(1400, 100, 400, 300) << QRect(1200, 100, 400, 300);
  QTest::newRow("beyond the bottom edge")
      << QRect(100, 1000, 400, 300) << QRect(100, 900, 400, 300);
  QTest::newRow("above and left of the screen")
      << QRect(-50, -20, 400, 300) << QRect(0, 0, 400, 300);
  QTest::newRow("on a screen that is gone, far right")
      << QRect(3000, 400, 400, 300) << QRect(1200, 400, 400, 300);
  // Not both edges can fit, so the top-left corner wins; the title bar stays within reach.
  QTest::newRow("larger than the screen: its top-left corner")
      << QRect(300, 300, 2000, 1500) << QRect(0, 0, 2000, 1500);
}

void TestAidsLogic::clampToScreen() {
  QFETCH(QRect, frame);
  QFETCH(QRect, kept);
  QCOMPARE(windowfit::clampToScreen(frame, QRect(0, 0, 1600, 1200)), kept);
}

// A window opens at its remembered place or else one step of 30 from the main window, moves on by
// further steps while the place is taken, and has to end up on the screen.
void TestAidsLogic::openingPlace_data() {
  QTest::addColumn<std::optional<QPoint>>("remembered");
  QTest::addColumn<QList<QPoint>>("open");
  QTest::addColumn<QPoint>("place");
  // The main window's corner at 100,100; a window of 500 x 400; a screen of
  // 1600 x 1200.
  const std::optional<QPoint> none;
  QTest::newRow("first window: a step from the main window")
      << none << QList<QPoint>{} << QPoint(130, 130);
  QTest::newRow("second: cascaded a step further")
      << none << QList<QPoint>{{130, 130}} << QPoint(160, 160);
  // What counts is where the open windows are, not how many there are: 130,130 is free again, so
  // it is used.
  QTest::newRow("second, the first moved away")
      << none << QList<QPoint>{{700, 50}} << QPoint(130, 130);
  QTest::newRow("third: two steps")
      << none << QList<QPoint>{{130, 130}, {160, 160}} << QPoint(190, 190);
  QTest::newRow("remembered: there")
      << std::optional<QPoint>(QPoint(900, 300)) << QList<QPoint>{{130, 130}} << QPoint(900, 300);
  // A corner only 5 and 10 pixels away counts as taken, since the new window would all but cover
  // the old one. The step starts from the remembered place, not from the other window.
  QTest::newRow("remembered, but taken: a step on")
      << std::optional<QPoint>(QPoint(900, 300)) << QList<QPoint>{{905, 290}} << QPoint(930, 330);
  // Across, 1600 less the width of 500 gives 1100; down, the negative value becomes 0.
  QTest::newRow("remembered off the screen: kept on it")
      << std::optional<QPoint>(QPoint(2500, -300)) << QList<QPoint>{} << QPoint(1100, 0);
  // At 300,800 the window just fits, as 800 and 400 make 1200. The next step, 330,830, would pass
  // the bottom edge, so the cascade goes to the corner of the screen.
  QTest::newRow("a cascade leaving the screen starts again at its corner")
      << std::optional<QPoint>(QPoint(300, 800)) << QList<QPoint>{{300, 800}} << QPoint(0, 0);
}

void TestAidsLogic::openingPlace() {
  QFETCH(std::optional<QPoint>, remembered);
  QFETCH(QList<QPoint>, open);
  QFETCH(QPoint, place);
  const std::vector<QPoint> corners(open.begin(), open.end());
  QCOMPARE(windowfit::openingPlace(remembered, QPoint(100, 100), QSize(500, 400), corners,
                                   QRect(0, 0, 1600, 1200)),
           place);
}

void TestAidsLogic::places() {
  // Per window and per screen, and safe as a key of the settings file.
  const QString key = windowfit::placeKey(QStringLiteral("CallDetail"), QStringLiteral(":0.0/x"),
                                          QSize(1600, 1200));
  QVERIFY(key.startsWith(QLatin1String("aids/")));
  // The screen's name brings a slash of its own. It must not reach the key as one, where it would
  // open a further level in the settings, so the count stays at three.
  QCOMPARE(key.count(u'/'), 3);
  // The same screen at another resolution has its own key, so a place stored for the larger size
  // is not used on the smaller.
  QVERIFY(key != windowfit::placeKey(QStringLiteral("CallDetail"), QStringLiteral(":0.0/x"),
                                     QSize(1920, 1080)));
  QVERIFY(key != windowfit::placeKey(QStringLiteral("DebugInfo"), QStringLiteral(":0.0/x"),
                                     QSize(1600, 1200)));
  // Negative coordinates must survive the round trip; a screen to the left of the main one has
  // them.
  QCOMPARE(windowfit::placeFromText(windowfit::placeText(QPoint(-12, 340))), QPoint(-12, 340));
  QCOMPARE(windowfit::placeFromText(QStringLiteral(" 5 , 6 ")), QPoint(5, 6));
  // Text that is not exactly two numbers gives no place at all. Reading it as 0,0 would look like
  // a remembered corner and pull the window there.
  for (const char *bad : {"", "5", "5,6,7", "x,6", "5,"})
    QVERIFY2(!windowfit::placeFromText(QString::fromLatin1(bad)), bad);
}

// No application object is created, so these tests must keep to plain values such as QSize and
// QRect; a widget could not be constructed here.
QTEST_APPLESS_MAIN(TestAidsLogic)
#include "tst_aidslogic.moc"
