// Every command text, the four-digit form, the channel list runs, and the
// hidden Reset Configuration prompt.

#include <QtTest>

#include "platform/ScriptedDialogs.h"
#include "relay/Commands.h"

// Qt Test pairs each slot with the _data slot of the same name: the _data slot fills the table,
// then the test slot runs once per row.
class TestCommands : public QObject {
  Q_OBJECT

 private slots:
  void texts_data();
  void texts();
  void channelList_data();
  void channelList();
  void resetConfig_data();
  void resetConfig();
};

void TestCommands::texts_data() {
  QTest::addColumn<QByteArray>("built");
  QTest::addColumn<QByteArray>("expected");

  using namespace commands;
  QTest::newRow("identify") << identify(QStringLiteral("DESK-7")) << QByteArray("$DESK-7");
  QTest::newRow("status") << status() << QByteArray("SSSSS");
  QTest::newRow("spans") << spanQuery() << QByteArray("CCCCC");
  QTest::newRow("groups on") << ds0GroupsOn() << QByteArray("OOOOO");
  QTest::newRow("peer ids") << peerIds() << QByteArray("UUUUU");
  QTest::newRow("groups off") << ds0GroupsOff() << QByteArray("ooooo");
  QTest::newRow("registrations") << registrations() << QByteArray("DDDDD");
  QTest::newRow("keep-alive") << keepAlive() << QByteArray("W");
  QTest::newRow("reset relay") << resetRelay() << QByteArray("QQQQQ");
  // The switch is carried by the case of the letter; the digits stay 0002 for both on and off.
  QTest::newRow("failed calls on") << failedCallDetails(true) << QByteArray("M0002");
  QTest::newRow("failed calls off") << failedCallDetails(false) << QByteArray("m0002");
  QTest::newRow("ping 417") << ping(417) << QByteArray("P0417");
  QTest::newRow("ping 1205") << ping(1205) << QByteArray("P1205");
  // The qualifier is needed although the namespace is in use: inside this class the bare name
  // would find the test slot channelList, which hides the function. The list's closing comma stays
  // in the command.
  QTest::newRow("hard busyout") << hardBusyout(commands::channelList({417})) << QByteArray("X417,");
  QTest::newRow("soft busyout") << softBusyout("101-102,") << QByteArray("Y101-102,");
  QTest::newRow("unbusy") << unbusy("101,103,") << QByteArray("x101,103,");
  QTest::newRow("test call trimmed")
      << testCall(QStringLiteral("  5551234 ")) << QByteArray("t5551234");
  QTest::newRow("enable") << enablePrivileged(QStringLiteral("Enable")) << QByteArray("EEnable");
  QTest::newRow("leave privileged") << leavePrivileged() << QByteArray("eeeee");
  QTest::newRow("test page") << testPage() << QByteArray("ppppp");
  QTest::newRow("summary trimmed") << summary(QStringLiteral(" 12 ")) << QByteArray("g12");
  QTest::newRow("monitors") << monitorsQuery() << QByteArray("!");
  // Unlike testCall and summary, broadcast must keep leading and trailing blanks, since they
  // belong to the text being sent.
  QTest::newRow("broadcast kept whole")
      << broadcast(QStringLiteral(" hi all ")) << QByteArray("@ hi all ");
  QTest::newRow("broadcast empty") << broadcast(QString()) << QByteArray("@");
  // Qualified for the same reason as channelList above: the class has a slot called resetConfig.
  QTest::newRow("reset config") << commands::resetConfig(7) << QByteArray("a0007");
  QTest::newRow("four digits 2") << fourDigit(2) << QByteArray("0002");
  QTest::newRow("four digits 1204") << fourDigit(1204) << QByteArray("1204");
  // Four is a minimum width, so a five-digit number is neither cut nor rejected.
  QTest::newRow("four digits wider") << fourDigit(32767) << QByteArray("32767");
  // The sign comes on top of the four digits, which makes the result five characters long.
  QTest::newRow("four digits negative") << fourDigit(-5) << QByteArray("-0005");
  // Text goes out as one byte per character: U+00E9 becomes the single byte E9, where UTF-8 would
  // give two.
  QTest::newRow("single-byte text")
      << broadcast(QStringLiteral("caf\u00e9")) << QByteArray("@caf\xe9");
}

void TestCommands::texts() {
  QFETCH(QByteArray, built);
  QFETCH(QByteArray, expected);
  QCOMPARE(built, expected);
}

void TestCommands::channelList_data() {
  QTest::addColumn<QList<int>>("channels");
  QTest::addColumn<QByteArray>("list");

  // 101, 102 and 103 follow one another and collapse to 101-103; 105 and 210 stand alone. Each
  // entry, the last included, ends in a comma.
  QTest::newRow("runs and singles")
      << QList<int>{101, 102, 103, 105, 210} << QByteArray("101-103,105,210,");
  QTest::newRow("one channel") << QList<int>{417} << QByteArray("417,");
  QTest::newRow("pair is a run") << QList<int>{101, 102} << QByteArray("101-102,");
  QTest::newRow("gap") << QList<int>{101, 103} << QByteArray("101,103,");
  QTest::newRow("run after a single")
      << QList<int>{101, 205, 206, 207} << QByteArray("101,205-207,");
  QTest::newRow("run across spans") << QList<int>{131, 132, 201} << QByteArray("131-132,201,");
  // The input need not be prepared: it is sorted and the second 101 dropped before runs are
  // formed, giving 101-102 and 105.
  QTest::newRow("unsorted and repeated")
      << QList<int>{105, 101, 102, 101} << QByteArray("101-102,105,");
  // No channels gives an empty list, without even a comma.
  QTest::newRow("none") << QList<int>{} << QByteArray();
}

void TestCommands::channelList() {
  QFETCH(QList<int>, channels);
  QFETCH(QByteArray, list);
  QCOMPARE(commands::channelList(channels), list);
}

// An answer without a value means the prompt was cancelled, which differs from an empty text; a
// command without a value means nothing may be sent.
void TestCommands::resetConfig_data() {
  QTest::addColumn<std::optional<QString>>("answer");
  QTest::addColumn<std::optional<QByteArray>>("command");

  auto s = [](const char *t) { return std::optional<QString>(QString::fromLatin1(t)); };
  auto c = [](const char *t) { return std::optional<QByteArray>(QByteArray(t)); };
  const std::optional<QByteArray> none;

  QTest::newRow("number") << s("12") << c("a0012");
  QTest::newRow("blanks around") << s("  417 ") << c("a0417");
  // 32767 and -32768 bound a signed 16-bit number; the rows for 32768 and -32769 lie one step
  // outside and must send nothing.
  QTest::newRow("largest") << s("32767") << c("a32767");
  QTest::newRow("negative") << s("-3") << c("a-0003");
  QTest::newRow("cancelled") << std::optional<QString>() << none;
  QTest::newRow("empty") << s("") << none;
  QTest::newRow("blank") << s("   ") << none;
  QTest::newRow("not a number") << s("abc") << none;
  QTest::newRow("trailing text") << s("12abc") << none;
  QTest::newRow("fraction") << s("2.5") << none;
  QTest::newRow("above 16 bits") << s("32768") << none;
  QTest::newRow("below 16 bits") << s("-32769") << none;
  QTest::newRow("huge") << s("99999999999999999999") << none;
}

void TestCommands::resetConfig() {
  QFETCH(std::optional<QString>, answer);
  QFETCH(std::optional<QByteArray>, command);

  ScriptedDialogs dialogs;
  // The answer has to be queued before ResetConfig runs, because the prompt is answered from it.
  dialogs.answerInput(answer);
  // A readable marker replaces the missing value, so a failed comparison prints both sides. It
  // must not look like a real command.
  const QByteArray none = "<nothing sent>";
  QCOMPARE(commands::ResetConfig(dialogs).value_or(none), command.value_or(none));
  // Exactly one prompt is expected for every row, so a bad answer must not lead to a second
  // question.
  QCOMPARE(dialogs.asked().size(), 1);
  QCOMPARE(dialogs.asked().first().text, QStringLiteral("Enter new data"));
  QCOMPARE(dialogs.remaining(), 0);
}

// These tests need no event loop, so no application object is created.
QTEST_APPLESS_MAIN(TestCommands)
#include "tst_commands.moc"
