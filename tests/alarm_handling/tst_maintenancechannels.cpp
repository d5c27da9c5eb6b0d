// Busied-out channels: the lists of the busyout and unbusy commands, the
// channels an alarm text names, and silence from "X" or "Y" until "x".

#include <QTest>

#include "alarm_handling/MaintenanceChannels.h"

using Channels = QList<int>;

namespace {
// QSet iterates in no defined order, so the channels are sorted before comparison. Expected lists
// in the tables must therefore be ascending.
Channels sorted(const QSet<int> &set) {
  Channels list(set.begin(), set.end());
  std::sort(list.begin(), list.end());
  return list;
}
}  // namespace

// Qt Test pairs each slot with the table slot of the same name plus "_data" and runs it once per
// row, so the two must be renamed together.
class TestMaintenanceChannels : public QObject {
  Q_OBJECT

 private slots:
  void lists_data();
  void lists();
  void named_data();
  void named();
  void busyoutUntilUnbusy_data();
  void busyoutUntilUnbusy();
};

void TestMaintenanceChannels::lists_data() {
  QTest::addColumn<QByteArray>("list");
  QTest::addColumn<Channels>("channels");
  QTest::newRow("range and single") << QByteArray("101-103,105,") << Channels{101, 102, 103, 105};
  QTest::newRow("no trailing comma") << QByteArray("417") << Channels{417};
  // A channel is span * 100 + DS0 with DS0 from 1 to 31, so the range steps from 131 straight to
  // 201 and leaves out 132 to 200.
  QTest::newRow("range over a span's end")
      << QByteArray("130-202,") << Channels{130, 131, 201, 202};
  // Each bad item is dropped on its own: an open end, a missing start or a second dash doesn't
  // stop 104 from being taken.
  QTest::newRow("malformed items skipped") << QByteArray("abc,101-,-5,1-2-3,104,") << Channels{104};
  QTest::newRow("reversed range") << QByteArray("110-101,") << Channels{};
  // The range is refused whole, not cut to a limit: even 101 is missing from the result.
  QTest::newRow("huge range refused") << QByteArray("101-99999,") << Channels{};
  // 100 would be DS0 0 and 132 DS0 32, just outside either end of span 1.
  QTest::newRow("not channels") << QByteArray("100,99,132,") << Channels{};
  QTest::newRow("empty") << QByteArray("") << Channels{};
}

void TestMaintenanceChannels::lists() {
  QFETCH(QByteArray, list);
  QFETCH(Channels, channels);
  QCOMPARE(sorted(MaintenanceChannels::parseList(list)), channels);
}

void TestMaintenanceChannels::named_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<Channels>("channels");
  QTest::newRow("channel and number") << "#31 Channel 417 frame slip" << Channels{417};
  QTest::newRow("span and ds0") << "Span 3 DS0 17 loss of frame" << Channels{317};
  QTest::newRow("span and ds0, span 1") << "Span 1 DS0 5" << Channels{105};
  // A two-digit span gives a four-digit channel: 12 * 100 + 5 = 1205.
  QTest::newRow("span and channel, comma") << "span 12, channel 5 blocked" << Channels{1205};
  QTest::newRow("ds0 on span") << "DS0 17 on span 4 out of service" << Channels{417};
  QTest::newRow("ds0 and number") << "DS0 417 stuck" << Channels{417};
  QTest::newRow("abbreviated") << "Ch. 105 and ch 206 idle" << Channels{105, 206};
  QTest::newRow("type number is not a channel") << "#417 Gateway restarted" << Channels{};
  QTest::newRow("time and address are not") << "At 10:417 from 10.1.105.7" << Channels{};
  QTest::newRow("DS0 out of range") << "Span 3 DS0 40 fault, 132 and 100" << Channels{};
  QTest::newRow("sentence end") << "Busy on channel 101." << Channels{101};
  QTest::newRow("part of a word") << "Card x101 and 101b" << Channels{};
  QTest::newRow("two") << "Channels 101 and 102 down" << Channels{101, 102};
  // The one leading word covers the whole list, across the dash, the comma and the ampersand.
  QTest::newRow("list with a range")
      << "channels 101-103, 105 & 107 busied" << Channels{101, 102, 103, 105, 107};
  QTest::newRow("range in words") << "DS0s 130 to 201 blocked" << Channels{130, 131, 201};
  // The relay's call lines and ping results.
  QTest::newRow("call line") << "417 -> 10.1.2.3 G.711u 00:01:23 connected in" << Channels{417};
  // A leading number counts here because of the call state after it; "124 calls dropped" below
  // starts with a number too, but names no channel.
  QTest::newRow("blocked call line") << "105 Blocked hard busyout" << Channels{105};
  QTest::newRow("ping result") << "Ping 0417: channel idle, no far end" << Channels{417};
  // Numbers that are no channel, whatever their value.
  QTest::newRow("a reading") << "#4 Gateway temperature 105 F" << Channels{};
  QTest::newRow("a count first") << "124 calls dropped" << Channels{};
  QTest::newRow("a count alone") << "117 errors" << Channels{};
  QTest::newRow("a bare number") << "Busy on 101." << Channels{};
  // Without a DS0 or channel word, 105 is neither a DS0 of span 1 nor a channel of its own.
  QTest::newRow("a number after the span") << "Span 1 105 errors" << Channels{};
  // The second channel stands more than 5000 characters in, past the part that is searched.
  QTest::newRow("only the head of a huge text")
      << QStringLiteral("Channel 105 ") + QString(5000, QLatin1Char('x')) +
             QStringLiteral(" Channel 106")
      << Channels{105};
}

void TestMaintenanceChannels::named() {
  QFETCH(QString, text);
  QFETCH(Channels, channels);
  QCOMPARE(sorted(MaintenanceChannels::namedChannels(text)), channels);
}

// commands: sent in order, "|"-separated; then whether the text is silenced.
void TestMaintenanceChannels::busyoutUntilUnbusy_data() {
  QTest::addColumn<QString>("commands");
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("silenced");
  const QString alarm = QStringLiteral("#31 Channel 102 frame slip");
  QTest::newRow("nothing busied out") << "" << alarm << false;
  QTest::newRow("hard busyout") << "X101-103," << alarm << true;
  QTest::newRow("soft busyout") << "Y102," << alarm << true;
  QTest::newRow("another channel") << "X101,103," << alarm << false;
  QTest::newRow("returned to service") << "X101-103,|x102," << alarm << false;
  // 101, 103 and 104 are out at the end: "x" takes back only its own channels, and a later "X"
  // adds to the set without replacing it.
  QTest::newRow("others stay out") << "X101-103,|x102,|X104,"
                                   << "Channel 103 down" << true;
  // "t102," carries a channel list as well, yet 102 stays busied out.
  QTest::newRow("other commands ignored") << "X102,|ppppp|o|t102," << alarm << true;
  QTest::newRow("text without a channel") << "X102,"
                                          << "#4 Gateway temperature high" << false;
  // 105 is busied out, but the text gives it as a reading, so the alarm isn't silenced.
  QTest::newRow("a reading of the same value") << "X105,|X124,"
                                               << "#4 Gateway temperature 105 F" << false;
}

void TestMaintenanceChannels::busyoutUntilUnbusy() {
  QFETCH(QString, commands);
  QFETCH(QString, text);
  QFETCH(bool, silenced);
  MaintenanceChannels maintenance;
  // Empty parts are skipped so that the row with no commands sends nothing at all, not one empty
  // command.
  for (const QString &c : commands.split(QLatin1Char('|'), Qt::SkipEmptyParts))
    maintenance.commandSent(c.toLatin1());
  QCOMPARE(maintenance.silences(text), silenced);
}

QTEST_APPLESS_MAIN(TestMaintenanceChannels)
#include "tst_maintenancechannels.moc"
