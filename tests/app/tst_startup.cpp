// Start-up rules: configuration file path, settings before the window, and
// the values start-up applies to the main window.

#include <QTemporaryDir>
#include <QtTest>

#include "app/StartUp.h"
#include "platform/HostInfo.h"

using OptInt = std::optional<int>;
using OptText = std::optional<QString>;

// Checks how start-up turns the program's folder, arguments and settings into paths, console
// answers and window values. Qt Test runs a slot whose name ends in _data first, then calls its
// namesake once for each row that slot added, so the column names and types must match what the
// namesake fetches. Most rows call a function and compare its result, but one pair of slots
// launches the built program as a child process. The last two slots have no table and work on a
// temporary folder of their own. The class has no data members, so the tests pass nothing to one
// another.
class TstStartUp : public QObject {
  Q_OBJECT

 private slots:
  void iniPath_data();
  void iniPath();
  void commandLineAnswer_data();
  void commandLineAnswer();
  void answersWithoutDisplay_data();
  void answersWithoutDisplay();
  void timer3Interval_data();
  void timer3Interval();
  void maxListCount_data();
  void maxListCount();
  void groupColorsItem_data();
  void groupColorsItem();
  void prepareSettings();
  void prepareSettingsWithoutFile();
};

void TstStartUp::iniPath_data() {
  QTest::addColumn<QString>("folder");
  QTest::addColumn<QStringList>("arguments");  // as main() gets them
  QTest::addColumn<QString>("path");
  const QString program = QStringLiteral("/opt/lookout/lookout");
  QTest::newRow("no argument") << "/opt/lookout" << QStringList{program}
                               << "/opt/lookout/overseer.ini";
  QTest::newRow("name") << "/opt/lookout" << QStringList{program, QStringLiteral("site2.ini")}
                        << "/opt/lookout/site2.ini";
  QTest::newRow("name with blanks around")
      << "/opt/lookout" << QStringList{program, QStringLiteral("  site2.ini \t")}
      << "/opt/lookout/site2.ini";
  QTest::newRow("blank argument") << "/opt/lookout" << QStringList{program, QStringLiteral("  ")}
                                  << "/opt/lookout/overseer.ini";
  QTest::newRow("absolute path as it is")
      << "/opt/lookout" << QStringList{program, QStringLiteral("/etc/lookout/site2.ini")}
      << "/etc/lookout/site2.ini";
  QTest::newRow("absolute path with blanks around")
      << "/opt/lookout" << QStringList{program, QStringLiteral(" /etc/lookout/site2.ini ")}
      << "/etc/lookout/site2.ini";
  QTest::newRow("relative path with a folder")
      << "/opt/lookout" << QStringList{program, QStringLiteral("sites/north.ini")}
      << "/opt/lookout/sites/north.ini";
  // The comparison is on plain text, so the path must keep its "./" and not be normalized.
  QTest::newRow("dot-relative path stays in the folder")
      << "/opt/lookout" << QStringList{program, QStringLiteral("./north.ini")}
      << "/opt/lookout/./north.ini";
  // An option counts only when it stands alone. With a second word the two are joined into the
  // file name "--help x", and the matching row in commandLineAnswer_data expects no answer.
  QTest::newRow("option with a further word is a file name")
      << "/opt/lookout" << QStringList{program, QStringLiteral("--help"), QStringLiteral("x")}
      << "/opt/lookout/--help x";
  QTest::newRow("words joined by a blank")
      << "/opt/lookout" << QStringList{program, QStringLiteral("north"), QStringLiteral("site.ini")}
      << "/opt/lookout/north site.ini";
  // Together with the root folder row this pins the joining: a folder that already ends in a slash
  // must not give a double one.
  QTest::newRow("folder with a trailing slash")
      << "/opt/lookout/" << QStringList{program} << "/opt/lookout/overseer.ini";
  QTest::newRow("root folder") << "/" << QStringList{program} << "/overseer.ini";
}

void TstStartUp::iniPath() {
  QFETCH(QString, folder);
  QFETCH(QStringList, arguments);
  QFETCH(QString, path);
  // The two functions are tested as a chain, so a row shows the combined result and not which of
  // them trims the blanks or joins the words.
  QCOMPARE(IniPathFor(folder, CommandLineArgument(arguments)), path);
}

void TstStartUp::commandLineAnswer_data() {
  QTest::addColumn<QStringList>("arguments");  // without the program itself
  QTest::addColumn<QString>("answer");         // expected at the start; empty: no answer
  const QString version = QStringLiteral("lookout %1\n").arg(HostInfo::VersionText());
  const QString usage = QStringLiteral("Usage: lookout [INIFILE]\n");
  QTest::newRow("version") << QStringList{QStringLiteral("--version")} << version;
  QTest::newRow("help") << QStringList{QStringLiteral("--help")} << usage;
  QTest::newRow("help with blanks around") << QStringList{QStringLiteral(" --help\t")} << usage;
  QTest::newRow("no argument") << QStringList{} << QString();
  QTest::newRow("file name") << QStringList{QStringLiteral("site2.ini")} << QString();
  QTest::newRow("help and a word")
      << QStringList{QStringLiteral("--help"), QStringLiteral("x")} << QString();
  QTest::newRow("version with a value") << QStringList{QStringLiteral("--version=2")} << QString();
  QTest::newRow("other case") << QStringList{QStringLiteral("--Help")} << QString();
}

void TstStartUp::commandLineAnswer() {
  QFETCH(QStringList, arguments);
  QFETCH(QString, answer);
  // The rows leave out the program path, so it is put in front here to give the list the form
  // main() gets.
  const auto got =
      CommandLineAnswer(QStringList{QStringLiteral("/opt/lookout/lookout")} + arguments,
                        QStringLiteral("/opt/lookout"));
  // An empty expectation stands for no answer. The return matters, because the checks below
  // dereference got; value_or only supplies the failure message if an answer came after all.
  if (answer.isEmpty()) {
    QVERIFY2(!got, qPrintable(got.value_or(QString())));
    return;
  }
  QVERIFY(got);
  QVERIFY2(got->startsWith(answer), qPrintable(*got));
  QVERIFY(got->endsWith(QLatin1Char('\n')));
  // The row with no argument has already returned above, so first() has an element here. Help must
  // also name the default settings file in the given folder.
  if (arguments.first().contains(QLatin1String("help")))
    QVERIFY2(got->contains(QLatin1String("/opt/lookout/overseer.ini")), qPrintable(*got));
}

// The program itself, with no display of any kind: the answer on standard
// output, nothing on standard error, status 0.
void TstStartUp::answersWithoutDisplay_data() {
  QTest::addColumn<QString>("argument");
  QTest::addColumn<QByteArray>("start");
  QTest::newRow("version") << QStringLiteral("--version")
                           << (QByteArray("lookout ") + HostInfo::VersionText().toLatin1() + '\n');
  QTest::newRow("help") << QStringLiteral("--help") << QByteArray("Usage: lookout [INIFILE]\n");
}

void TstStartUp::answersWithoutDisplay() {
  QFETCH(QString, argument);
  QFETCH(QByteArray, start);
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Without these variables the child can find no display, and no platform choice such as
  // offscreen is inherited that could hide a need for one.
  for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    env.remove(QString::fromLatin1(name));
  p.setProcessEnvironment(env);
  // LOOKOUT_PROGRAM must be defined by the build as a string literal, since QStringLiteral accepts
  // nothing else.
  p.start(QStringLiteral(LOOKOUT_PROGRAM), {argument});
  // False if the program could not be started or still runs after 20 seconds.
  QVERIFY(p.waitForFinished(20000));
  // Checked before the exit code, which means something only after a normal exit.
  QCOMPARE(p.exitStatus(), QProcess::NormalExit);
  const QByteArray out = p.readAllStandardOutput();
  QVERIFY2(out.startsWith(start), out.constData());
  QCOMPARE(p.readAllStandardError(), QByteArray());
  QCOMPARE(p.exitCode(), 0);
}

void TstStartUp::timer3Interval_data() {
  QTest::addColumn<int>("watchdogTo");
  QTest::addColumn<OptInt>("interval");
  QTest::newRow("default") << 150 << OptInt(1500);
  QTest::newRow("one tick") << 1 << OptInt(10);
  // The result is ten times the setting and must fit in 16 bits: 3276 gives 32760, below the top
  // of 32767, while 3277 would give 32770 and so has no interval.
  QTest::newRow("largest") << 3276 << OptInt(32760);
  QTest::newRow("tenfold overflows") << 3277 << OptInt();
  QTest::newRow("16-bit top") << 32767 << OptInt();
  QTest::newRow("zero") << 0 << OptInt();
  QTest::newRow("negative") << -5 << OptInt();
}

void TstStartUp::timer3Interval() {
  QFETCH(int, watchdogTo);
  QFETCH(OptInt, interval);
  // The cast would wrap a larger number silently, so rows must stay within the qint16 range.
  QCOMPARE(Timer3IntervalFor(static_cast<qint16>(watchdogTo)), interval);
}

void TstStartUp::maxListCount_data() {
  QTest::addColumn<QString>("maxAlarms");
  QTest::addColumn<OptText>("text");
  QTest::newRow("absent") << "" << OptText();
  QTest::newRow("zero") << "0" << OptText();
  QTest::newRow("letters") << "many" << OptText();
  QTest::newRow("number") << "300" << OptText(QStringLiteral("300"));
  // The result is the setting's own text, not a number formatted again, so the inner blank
  // survives. Zero and plain letters give no value at all.
  QTest::newRow("text kept as it is") << "2 50" << OptText(QStringLiteral("2 50"));
  QTest::newRow("negative") << "-5" << OptText(QStringLiteral("-5"));
}

void TstStartUp::maxListCount() {
  QFETCH(QString, maxAlarms);
  QFETCH(OptText, text);
  QCOMPARE(MaxListCountFor(maxAlarms), text);
}

void TstStartUp::groupColorsItem_data() {
  QTest::addColumn<double>("groupColor");
  QTest::addColumn<OptInt>("item");
  QTest::newRow("default 3 checks nothing") << 3.0 << OptInt();
  QTest::newRow("scroll a color") << 1.0 << OptInt(1);
  QTest::newRow("no color") << 0.0 << OptInt(0);
  // A half goes to the even neighbour: 0.5 becomes 0, a valid item, but 1.5 becomes 2, which like
  // 3 selects nothing.
  QTest::newRow("half to even") << 0.5 << OptInt(0);
  QTest::newRow("rounds up") << 0.6 << OptInt(1);
  QTest::newRow("one and a half is 2") << 1.5 << OptInt();
  // Far above 32767: the expected result is no item, not a wrapped number or an error.
  QTest::newRow("beyond 16 bits") << 1e10 << OptInt();
}

void TstStartUp::groupColorsItem() {
  QFETCH(double, groupColor);
  QFETCH(OptInt, item);
  QCOMPARE(GroupColorsItemFor(groupColor), item);
}

void TstStartUp::prepareSettings() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  // The blank inside the name must survive, while those around the argument passed below are
  // trimmed.
  QFile ini(dir.filePath(QStringLiteral("site 2.ini")));
  QVERIFY(ini.open(QIODevice::WriteOnly));
  // The file is opened without text mode, so the CR LF line ends reach the disk exactly as
  // written.
  ini.write("TCP, 1\r\nRELAY_TCP_PORT, 5000\r\n");
  // Closing flushes the buffer; otherwise the lines might not be on disk when PrepareSettings
  // reads them.
  ini.close();

  Settings s;
  // Neither value is the default and the file mentions neither, so finding 3 and 150 afterwards
  // shows that PrepareSettings set them itself.
  s.GroupColor = 0;
  s.WatchdogTo = 7;
  QVERIFY(PrepareSettings(dir.path(), QStringLiteral(" site 2.ini "), QStringLiteral("ws-07"), s));
  QCOMPARE(s.IniPath, dir.filePath(QStringLiteral("site 2.ini")));
  QCOMPARE(s.LogFilePath, dir.filePath(QStringLiteral("Monitor.Log")));
  QCOMPARE(s.ComputerName, QStringLiteral("ws-07"));
  QCOMPARE(s.GroupColor, 3.0);
  QCOMPARE(s.WatchdogTo, qint16(150));
  QCOMPARE(s.RelayProtocol, qint16(0));
  QCOMPARE(s.RelayTcpPort, qint16(5000));
}

void TstStartUp::prepareSettingsWithoutFile() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  Settings s;
  // The folder is empty, so the call must fail, yet it still has to fill in IniPath, because the
  // message below is built from it.
  QVERIFY(!PrepareSettings(dir.path(), QString(), QStringLiteral("ws-07"), s));
  QCOMPARE(IniNotFoundMessage(s.IniPath),
           QStringLiteral("INI file not found at ") + dir.filePath(QStringLiteral("overseer.ini")));
}

// No application object is created, so a test here cannot count on an event loop; the child
// process test waits by blocking instead.
QTEST_APPLESS_MAIN(TstStartUp)
#include "tst_startup.moc"
