// Start-up rules: configuration file path, settings before the window, and
// the values start-up applies to the main window.

#include <QTemporaryDir>
#include <QtTest>

#include "app/StartUp.h"

using OptInt = std::optional<int>;
using OptText = std::optional<QString>;

// Checks the start-up rules as plain functions, without a main window. Four table-driven tests
// each pair a _data() function, which fills the rows, with a function of the same name that runs
// once per row. An empty optional in a row means that start-up has no value to apply. The last two
// tests run PrepareSettings on a temporary folder, with and without a configuration file.
class TstStartUp : public QObject {
  Q_OBJECT

 private slots:
  void iniPath_data();
  void iniPath();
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
  // The first argument is the program itself and must not become part of the file name.
  QTest::newRow("no argument") << "/opt/lookout" << QStringList{program}
                               << "/opt/lookout/overseer.ini";
  QTest::newRow("name") << "/opt/lookout" << QStringList{program, QStringLiteral("site2.ini")}
                        << "/opt/lookout/site2.ini";
  QTest::newRow("name with blanks around")
      << "/opt/lookout" << QStringList{program, QStringLiteral("  site2.ini \t")}
      << "/opt/lookout/site2.ini";
  QTest::newRow("blank argument") << "/opt/lookout" << QStringList{program, QStringLiteral("  ")}
                                  << "/opt/lookout/overseer.ini";
  // The argument is appended even when it starts with a slash: "/opt/lookout" + "/" +
  // "/etc/lookout/site2.ini" gives the double slash.
  QTest::newRow("full path still after the folder")
      << "/opt/lookout" << QStringList{program, QStringLiteral("/etc/lookout/site2.ini")}
      << "/opt/lookout//etc/lookout/site2.ini";
  QTest::newRow("words joined by a blank")
      << "/opt/lookout" << QStringList{program, QStringLiteral("north"), QStringLiteral("site.ini")}
      << "/opt/lookout/north site.ini";
  // A separator is added only when the folder lacks one, which also keeps the root folder below
  // from giving "//overseer.ini".
  QTest::newRow("folder with a trailing slash")
      << "/opt/lookout/" << QStringList{program} << "/opt/lookout/overseer.ini";
  QTest::newRow("root folder") << "/" << QStringList{program} << "/overseer.ini";
}

void TstStartUp::iniPath() {
  QFETCH(QString, folder);
  QFETCH(QStringList, arguments);
  QFETCH(QString, path);
  // The arguments are first joined into one text, then combined with the folder, so each row
  // covers both steps.
  QCOMPARE(IniPathFor(folder, CommandLineArgument(arguments)), path);
}

void TstStartUp::timer3Interval_data() {
  QTest::addColumn<int>("watchdogTo");
  QTest::addColumn<OptInt>("interval");
  QTest::newRow("default") << 150 << OptInt(1500);
  QTest::newRow("one tick") << 1 << OptInt(10);
  // The interval is ten times the setting and must fit 16 bits: 3276 * 10 = 32760 is within 32767,
  // while 3277 * 10 = 32770 in the next row is not and gives no interval.
  QTest::newRow("largest") << 3276 << OptInt(32760);
  QTest::newRow("tenfold overflows") << 3277 << OptInt();
  QTest::newRow("16-bit top") << 32767 << OptInt();
  QTest::newRow("zero") << 0 << OptInt();
  QTest::newRow("negative") << -5 << OptInt();
}

void TstStartUp::timer3Interval() {
  QFETCH(int, watchdogTo);
  QFETCH(OptInt, interval);
  // The column is int for easy row entry; every row value fits qint16, so the cast changes none of
  // them.
  QCOMPARE(Timer3IntervalFor(static_cast<qint16>(watchdogTo)), interval);
}

void TstStartUp::maxListCount_data() {
  QTest::addColumn<QString>("maxAlarms");
  QTest::addColumn<OptText>("text");
  QTest::newRow("absent") << "" << OptText();
  QTest::newRow("zero") << "0" << OptText();
  QTest::newRow("letters") << "many" << OptText();
  QTest::newRow("number") << "300" << OptText(QStringLiteral("300"));
  // The blank inside survives: the text is handed on unchanged, not rebuilt from a parsed number.
  QTest::newRow("text kept as it is") << "2 50" << OptText(QStringLiteral("2 50"));
  // Negative numbers pass; among numbers, the rows show only zero being turned down.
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
  // Ties go to the even neighbour, so 0.5 becomes 0, where rounding half up would give 1. By the
  // same rule 1.5 becomes 2, which has no item.
  QTest::newRow("half to even") << 0.5 << OptInt(0);
  QTest::newRow("rounds up") << 0.6 << OptInt(1);
  QTest::newRow("one and a half is 2") << 1.5 << OptInt();
  // A value too large for 16 bits must give no item, not wrap round to a valid one.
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
  QFile ini(dir.filePath(QStringLiteral("site 2.ini")));
  QVERIFY(ini.open(QIODevice::WriteOnly));
  ini.write("TCP, 1\r\nRELAY_TCP_PORT, 5000\r\n");
  ini.close();

  Settings s;
  // These two values differ from the defaults and are absent from the file, so finding 3 and 150
  // afterwards proves that PrepareSettings resets old values instead of keeping them.
  s.GroupColor = 0;
  s.WatchdogTo = 7;
  // The blanks around the name must be trimmed while the one inside stays, or the file would not
  // be found.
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
  // Even on failure IniPath has to be filled in, since the message below is built from it.
  QVERIFY(!PrepareSettings(dir.path(), QString(), QStringLiteral("ws-07"), s));
  QCOMPARE(IniNotFoundMessage(s.IniPath),
           QStringLiteral("INI file not found at ") + dir.filePath(QStringLiteral("overseer.ini")));
}

// This main creates no application object, so the functions tested here must work without one.
QTEST_APPLESS_MAIN(TstStartUp)
#include "tst_startup.moc"
