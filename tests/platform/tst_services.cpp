// Platform services on Qt Core: host identity, clocks, Yield, the scripted
// dialogs double and the process launcher.

#include <QTemporaryDir>
#include <QtTest>

#include "platform/Clock.h"
#include "platform/HostInfo.h"
#include "platform/ProcessLauncher.h"
#include "platform/ScriptedDialogs.h"
#include "platform/Yield.h"

// Exercises small services that stand between the program and its system, without any window. Some
// are compared with fixed values, such as the name shortening and the manual clock; others depend
// on the machine, so the tests check a limit or wait for an effect. The dialogs double is first
// loaded with answers and then questioned, and it must hand them out in that order and record each
// question. Every test builds the objects it needs, so the slots do not depend on one another.
class TstServices : public QObject {
  Q_OBJECT

 private slots:
  void computerName_data();
  void computerName();
  void programFolderAndVersion();
  void manualClockWrapsLikeTheSystemTick();
  void systemTickMoves();
  void yieldRunsPendingEvents();
  void scriptedDialogsAnswerInOrder();
  void scriptedDialogsFailOnUnscripted_data();
  void scriptedDialogsFailOnUnscripted();
  void launcherKeepsAnArgumentWhole();
  void launcherRefusesNothing();
};

void TstServices::computerName_data() {
  QTest::addColumn<QString>("hostName");
  QTest::addColumn<QString>("name");
  QTest::newRow("short name") << "ws-07"
                              << "ws-07";
  QTest::newRow("domain dropped") << "ws-07.ops.example.net"
                                  << "ws-07";
  // The buffer's last place is taken by the terminator, which leaves 15 characters of the name.
  QTest::newRow("cut to the 16-character buffer") << "monitoring-station-12"
                                                  << "monitoring-stat";
  QTest::newRow("exactly fifteen") << "abcdefghijklmno"
                                   << "abcdefghijklmno";
  // The bar, the comma and the blank are removed, not replaced, so the rest closes up.
  QTest::newRow("framing characters dropped") << "bad|name, x"
                                              << "badnamex";
  QTest::newRow("empty") << ""
                         << "";
}

void TstServices::computerName() {
  QFETCH(QString, hostName);
  QFETCH(QString, name);
  QCOMPARE(HostInfo::ComputerNameFromHostName(hostName), name);
}

void TstServices::programFolderAndVersion() {
  const QString folder = HostInfo::ProgramFolder();
  QVERIFY(!folder.endsWith(QLatin1Char('/')));
  QCOMPARE(folder, QFileInfo(QCoreApplication::applicationFilePath()).absolutePath());
  QCOMPARE(HostInfo::VersionText(), QStringLiteral("%1.%2.%3")
                                        .arg(LOOKOUT_VERSION_MAJOR)
                                        .arg(LOOKOUT_VERSION_MINOR)
                                        .arg(LOOKOUT_VERSION_PATCH));
  // The real name differs from host to host, so only its length can be checked.
  QVERIFY(HostInfo::ComputerName().size() <= 15);
}

void TstServices::manualClockWrapsLikeTheSystemTick() {
  const QDateTime start(QDate(2026, 12, 15), QTime(23, 59, 59));
  // The start is 647 ms below the largest signed 32-bit value. Adding 1000 gives 2147484000, and
  // subtracting 2 to the 32nd leaves -2147483296. The date must move on normally past midnight
  // while the tick turns negative.
  ManualClock clock(start, 2147483000);
  clock.advance(1000);
  QCOMPARE(clock.tickMs(), qint32(-2147483296));
  QCOMPARE(clock.now(), QDateTime(QDate(2026, 12, 16), QTime(0, 0, 0)));
}

void TstServices::systemTickMoves() {
  SystemClock clock;
  const qint32 first = clock.tickMs();
  // Compared for difference and not for size, because a wrapping tick can also become smaller.
  QTRY_VERIFY_WITH_TIMEOUT(clock.tickMs() != first, 2000);
}

void TstServices::yieldRunsPendingEvents() {
  bool ran = false;
  // A zero timer fires only when events are processed, so the flag proves that Yield did so before
  // returning.
  QTimer::singleShot(0, this, [&] { ran = true; });
  Yield(5);
  QVERIFY(ran);
}

void TstServices::scriptedDialogsAnswerInOrder() {
  ScriptedDialogs dialogs;
  dialogs.answerYesNo(true);
  dialogs.answerInput(QStringLiteral("a@example.net"));
  // An empty optional stands for a cancelled dialog, which differs from an empty text.
  dialogs.answerPassword(std::nullopt);
  dialogs.expectMessage();
  dialogs.answerSaveFile(QStringLiteral("/tmp/x.dbg"));

  QCOMPARE(dialogs.yesNo(QStringLiteral("Save?")), true);
  QCOMPARE(dialogs.input(QStringLiteral("Addresses"), {}, QStringLiteral("old")),
           std::optional<QString>(QStringLiteral("a@example.net")));
  QCOMPARE(dialogs.password(QStringLiteral("Password")), std::optional<QString>());
  dialogs.message(QStringLiteral("No Log File"));
  QCOMPARE(dialogs.saveFile(QStringLiteral("Save"), QStringLiteral("Debug files (*.dbg)")),
           std::optional<QString>(QStringLiteral("/tmp/x.dbg")));

  QCOMPARE(dialogs.remaining(), 0);
  QCOMPARE(dialogs.asked().size(), 5);
  // The questions are recorded in the order asked, counted from 0: entry 1 is the input, whose
  // extra holds the suggested text, and entry 3 is the message.
  QCOMPARE(dialogs.asked().at(1).extra, QStringLiteral("old"));
  QCOMPARE(dialogs.asked().at(3).kind, ScriptedDialogs::Kind::Message);
  QCOMPARE(dialogs.asked().at(3).text, QStringLiteral("No Log File"));
}

void TstServices::scriptedDialogsFailOnUnscripted_data() {
  QTest::addColumn<bool>("scriptAMessage");
  QTest::newRow("nothing scripted") << false;
  QTest::newRow("other kind scripted") << true;
}

void TstServices::scriptedDialogsFailOnUnscripted() {
  QFETCH(bool, scriptAMessage);
  ScriptedDialogs dialogs;
  if (scriptAMessage) dialogs.expectMessage();
  QStringList failures;
  // Collects the failure in a list, so that this test can provoke one and count it.
  dialogs.setFailureHandler([&](const QString &why) { failures << why; });
  // A neutral answer comes back at once: the test is never left waiting.
  QCOMPARE(dialogs.yesNo(QStringLiteral("Reset?")), false);
  QCOMPARE(failures.size(), 1);
  QVERIFY(failures.first().contains(QStringLiteral("Reset?")));
  // An answer of another kind is not used up by the question, so the scripted message is still
  // waiting.
  QCOMPARE(dialogs.remaining(), scriptAMessage ? 1 : 0);
}

void TstServices::launcherKeepsAnArgumentWhole() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  // A shell would split this name at the blanks, end the command at the semicolon and run the part
  // in parentheses. The file appears under its full name only if the argument is passed on as it
  // is.
  const QString target = dir.filePath(QStringLiteral("name with blanks; and $(x).txt"));
  ProcessLauncher launcher;
  QVERIFY(launcher.start(QStringLiteral("/usr/bin/touch"), {target}));
  // The file is awaited because the launched program runs beside the test and may finish after
  // start has returned.
  QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(target), 5000);
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

void TstServices::launcherRefusesNothing() {
  ProcessLauncher launcher;
  // An empty program, a program that does not exist and an empty target must each be reported as
  // false to the caller.
  QVERIFY(!launcher.start(QString(), {}));
  QVERIFY(!launcher.start(QStringLiteral("/nonexistent/editor"), {QStringLiteral("x")}));
  QVERIFY(!launcher.open(QString()));
}

// The event loop and the program's path need a QCoreApplication, but no display is required.
QTEST_GUILESS_MAIN(TstServices)
#include "tst_services.moc"
