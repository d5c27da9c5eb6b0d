// The program's start: a missing configuration file ends it with one message
// and no main window; a present one leads to the shown window with the
// window settings applied in order.

#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

#include "app/Settings.h"
#include "common/ShortRelayWaits.h"
#include "main_window/MainWindowView.h"
#include "main_window/MonitorSession.h"
#include "main_window/MonitorStartUp.h"
#include "platform/RecordingLauncher.h"
#include "platform/ScriptedDialogs.h"
#include "platform/Twips.h"
#include "preferences/Preferences.h"
#include "relay/RelayLink.h"
#include "tools/DebugInfo.h"
#include "tools/frmAbout.h"

// Qt Test runs each private slot as a test, and a slot named like another plus _data fills that
// test's table first. The tests share no state: each builds its own Run, puts files in its folder,
// calls StartUp and then inspects what the context holds.
class TestMonitorStartUp : public QObject {
  Q_OBJECT
 private slots:
  // Qt Test calls this once before the first test, so the windows built below find the dpi already
  // set to 96.
  void initTestCase() { Twips::setDpi(96); }
  void missingIniFile_data();
  void missingIniFile();
  void windowSettings_data();
  void windowSettings();
  void splashEndsWithLoad();
  void unusablePreferencesFile_data();
  void unusablePreferencesFile();
  void programIcon();
  void makeIniFileMenu_data();
  void makeIniFileMenu();

 private:
  // One start with everything it touches. The context refers to the members above it, so it must
  // stay last: it is then built after them and destroyed first, taking the main window down while
  // settings, dialogs and launcher still exist. The lambda holds this, so a Run must stay where it
  // was built.
  struct Run {
    QTemporaryDir folder;
    Settings settings;
    ScriptedDialogs dialogs;
    RecordingLauncher launcher;
    // Statuses handed to the end-of-program callback, in order; empty means that nobody has asked
    // the program to end.
    QList<int> ended;
    // Initialised by position, so the order must match the fields of StartUpContext. The folder
    // path is where the configuration file is looked for, and the WS-17 text later appears as
    // ComputerName in the settings.
    StartUpContext ctx{settings,
                       dialogs,
                       folder.path(),
                       QStringLiteral("WS-17"),
                       [this](int status) { ended << status; },
                       shortRelayWaits,
                       &launcher,
                       {},
                       {},
                       {},
                       {},
                       {},
                       {}};
  };
};

void TestMonitorStartUp::missingIniFile_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QString>("file");

  // The first list element is the program's name, as in argv. Without a second one the start falls
  // back to overseer.ini.
  QTest::newRow("no argument") << QStringList{QStringLiteral("lookout")} << "overseer.ini";
  QTest::newRow("site2.ini") << QStringList{QStringLiteral("lookout"), QStringLiteral("site2.ini")}
                             << "site2.ini";
  // Blanks around the argument are dropped before the path is built, so the message must name the
  // file without them.
  QTest::newRow("blanks around") << QStringList{QStringLiteral("lookout"),
                                                QStringLiteral("  site2.ini ")}
                                 << "site2.ini";
}

void TestMonitorStartUp::missingIniFile() {
  QFETCH(QStringList, arguments);
  QFETCH(QString, file);

  Run run;
  QVERIFY(run.folder.isValid());
  // Announced beforehand because the message comes up inside StartUp, before the call returns.
  run.dialogs.expectMessage();
  // The result tells the two outcomes apart: a value is the exit status of a start that failed, an
  // empty optional means the window is up and the program goes on.
  const std::optional<int> status = StartUp(arguments, run.ctx);

  QVERIFY(status.has_value());
  QVERIFY(*status != 0);
  QCOMPARE(run.dialogs.asked().size(), 1);
  QCOMPARE(run.dialogs.asked().first().kind, ScriptedDialogs::Kind::Message);
  QCOMPARE(run.dialogs.asked().first().text,
           QStringLiteral("INI file not found at ") + run.folder.path() + QLatin1Char('/') + file);
  QVERIFY(run.ctx.main == nullptr);
  QVERIFY(run.ctx.splash == nullptr);
  // A failed start reports through its return value alone; the callback must not fire as well.
  QVERIFY(run.ended.isEmpty());
}

void TestMonitorStartUp::windowSettings_data() {
  QTest::addColumn<QByteArray>("ini");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<bool>("sounds");
  QTest::addColumn<bool>("pager");
  QTest::addColumn<QString>("maxCount");
  QTest::addColumn<int>("groupColorItem");  // -1: none checked
  // Expected interval of Timer3 in milliseconds.
  QTest::addColumn<int>("timer3");

  // The caption when no TITLE is given. Its trailing blank counts, as the test compares the whole
  // string.
  const QString design = QStringLiteral("Monitor ");
  const QString limit = QStringLiteral("200");
  // The baseline. The rows below set one line each and repeat these values in the other columns,
  // so a setting that leaks into another control shows up.
  QTest::newRow("empty file") << QByteArray() << design << false << false << limit << -1 << 1500;
  // The comma inside the quotes belongs to the value and must not split it.
  QTest::newRow("TITLE") << QByteArray("TITLE, \"North, exchange\"\r\n") << "North, exchange"
                         << false << false << limit << -1 << 1500;
  QTest::newRow("PLAY_SOUND") << QByteArray("PLAY_SOUND, 1\r\n") << design << true << false << limit
                              << -1 << 1500;
  QTest::newRow("MAIL_PAGEES") << QByteArray("MAIL_PAGEES, \"a@b\"\r\n") << design << false << true
                               << limit << -1 << 1500;
  QTest::newRow("MAX_ALARMS 250") << QByteArray("MAX_ALARMS, 250\r\n") << design << false << false
                                  << "250" << -1 << 1500;
  // Zero is not taken as a limit; the list keeps its 200.
  QTest::newRow("MAX_ALARMS 0") << QByteArray("MAX_ALARMS, 0\r\n") << design << false << false
                                << limit << -1 << 1500;
  QTest::newRow("GROUP_COLOR 1") << QByteArray("GROUP_COLOR, 1\r\n") << design << false << false
                                 << limit << 1 << 1500;
  // Halves round to the even neighbour: 0.5 becomes 0 and checks item 0, where rounding up would
  // check item 1.
  QTest::newRow("GROUP_COLOR 0.5 rounds to 0")
      << QByteArray("GROUP_COLOR, 0.5\r\n") << design << false << false << limit << 0 << 1500;
  // 1.5 becomes 2, but the items are 0 and 1, so neither is checked.
  QTest::newRow("GROUP_COLOR 1.5 rounds to 2, no item")
      << QByteArray("GROUP_COLOR, 1.5\r\n") << design << false << false << limit << -1 << 1500;
  // The interval is ten times the value: 200 gives 2000 ms.
  QTest::newRow("WATCHDOG_TO 200")
      << QByteArray("WATCHDOG_TO, 200\r\n") << design << false << false << limit << -1 << 2000;
  // Ten times 3500 is 35000, above the signed 16-bit maximum of 32767. The start must survive this
  // and leave the timer at 1500 ms.
  QTest::newRow("WATCHDOG_TO 3500 overflows")
      << QByteArray("WATCHDOG_TO, 3500\r\n") << design << false << false << limit << -1 << 1500;
  QTest::newRow("WATCHDOG_TO 0") << QByteArray("WATCHDOG_TO, 0\r\n") << design << false << false
                                 << limit << -1 << 1500;
}

void TestMonitorStartUp::windowSettings() {
  QFETCH(QByteArray, ini);
  QFETCH(QString, caption);
  QFETCH(bool, sounds);
  QFETCH(bool, pager);
  QFETCH(QString, maxCount);
  QFETCH(int, groupColorItem);
  QFETCH(int, timer3);

  Run run;
  QFile file(run.folder.filePath(QStringLiteral("site.ini")));
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(ini);
  // Closing flushes the bytes to disk; StartUp opens the file by its name and would otherwise see
  // it empty.
  file.close();

  const std::optional<int> status =
      StartUp({QStringLiteral("lookout"), QStringLiteral("site.ini")}, run.ctx);
  QVERIFY(!status.has_value());
  QCOMPARE(run.dialogs.asked().size(), 0);
  MonitorMain *w = run.ctx.main.get();
  QVERIFY(w != nullptr);
  QVERIFY(w->isVisible());
  QCOMPARE(run.settings.IniPath, run.folder.filePath(QStringLiteral("site.ini")));
  QCOMPARE(run.settings.ComputerName, QStringLiteral("WS-17"));

  QCOMPARE(w->windowTitle(), caption);
  QCOMPARE(w->AllowSounds->isChecked(), sounds);
  QCOMPARE(w->EnablePager->isChecked(), pager);
  // The address prompt follows the pager, whereas the three mask actions below stay enabled in
  // every row.
  QCOMPARE(w->PromptAddresses->isEnabled(), pager);
  for (QAction *mask : {w->PageNumberMask, w->PageStrAllow, w->PageStringMask})
    QVERIFY(mask->isEnabled());
  QCOMPARE(w->MaxListCount->text(), maxCount);
  // With -1 the comparison is false for both indexes, so both items must be unchecked.
  for (int i = 0; i < 2; ++i)
    QCOMPARE(w->GroupColors[static_cast<size_t>(i)]->isChecked(), i == groupColorItem);
  QCOMPARE(w->Timer3.interval(), timer3);
  QVERIFY(run.ended.isEmpty());
}

void TestMonitorStartUp::splashEndsWithLoad() {
  Run run;
  QFile file(run.folder.filePath(QStringLiteral("overseer.ini")));
  QVERIFY(file.open(QIODevice::WriteOnly));
  // The named picture does not exist in the folder; the start has to reach the main window all the
  // same.
  file.write("LOGO_PATH, \"missing.png\"\r\n");
  file.close();

  QVERIFY(!StartUp({QStringLiteral("lookout")}, run.ctx).has_value());
  QVERIFY(run.ctx.splash == nullptr);
  QCOMPARE(run.ctx.main->AlarmsList->count(), 1);
  QVERIFY(run.ctx.main->Timer2.isActive());

  // The end-of-program path given to the start is the one the window uses.
  run.ctx.main->close();
  // close() delivers its event before it returns, so the status is already there. Comparing the
  // whole list also catches a second call.
  QCOMPARE(run.ended, QList<int>{0});
}

// What is at lookout.conf is no file (a FIFO would block its reader for
// good): the start goes on with the default choices and says so once.
void TestMonitorStartUp::unusablePreferencesFile_data() {
  QTest::addColumn<QString>("kind");
  QTest::newRow("a FIFO") << "fifo";
  QTest::newRow("a folder") << "folder";
}

void TestMonitorStartUp::unusablePreferencesFile() {
  QFETCH(QString, kind);
  Run run;
  QFile file(run.folder.filePath(QStringLiteral("overseer.ini")));
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("TITLE, \"choices\"\r\n");
  file.close();
  const QString prefs = run.folder.filePath(QStringLiteral("lookout.conf"));
  if (kind == QLatin1String("fifo"))
    QVERIFY(mkfifo(QFile::encodeName(prefs).constData(), 0600) == 0);
  else
    QVERIFY(QDir().mkpath(prefs));
  // Has to be set before StartUp, which reads the preferences while it runs.
  run.ctx.preferencesPath = prefs;

  QVERIFY(!StartUp({QStringLiteral("lookout")}, run.ctx).has_value());
  MonitorMain *w = run.ctx.main.get();
  QVERIFY(w != nullptr && w->isVisible());
  QCOMPARE(run.dialogs.asked().size(), 0);
  // An empty path shows that the window's preferences are not bound to the unusable entry.
  QVERIFY(w->preferences().path().isEmpty());
  DebugInfo *debug = w->session().view().debugWindow();
  QVERIFY(debug != nullptr);
  const QString said = debug->collectedText();
  // Counting, rather than just searching, catches a notice that is repeated.
  QCOMPARE(said.count(QStringLiteral("running with the default choices")), 1);
  QVERIFY(said.contains(prefs));
}

// The start gives the program its icon: the main window carries it and the
// about box shows it. The picture is the program's own (a cell of the SVG's
// top row is green), not some stand-in.
void TestMonitorStartUp::programIcon() {
  Run run;
  QFile file(run.folder.filePath(QStringLiteral("overseer.ini")));
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("TITLE, \"Icon\"\r\n");
  file.close();
  QVERIFY(!StartUp({QStringLiteral("lookout")}, run.ctx).has_value());
  MonitorMain &w = *run.ctx.main;

  const QImage drawn = w.windowIcon().pixmap(QSize(64, 64)).toImage();
  // Checked first so that the pixel positions below are inside the image and refer to a 64 by 64
  // drawing.
  QCOMPARE(drawn.size(), QSize(64, 64));
  QCOMPARE(drawn.pixelColor(13, 15), QColor(0x00, 0xc0, 0x00));
  QCOMPARE(drawn.pixelColor(0, 0).alpha(), 0);  // rounded corner: transparent

  w.About->trigger();
  const frmAbout *about = w.session().aboutBox();
  QVERIFY(about);
  const QPixmap shown = about->picIcon->pixmap();
  QVERIFY(!shown.isNull());
  // The application icon is rendered at the size of the shown picture, since images of different
  // sizes never compare equal.
  QCOMPARE(shown.toImage(), QApplication::windowIcon().pixmap(shown.size()).toImage());
  run.ctx.main->close();
}

void TestMonitorStartUp::makeIniFileMenu_data() {
  QTest::addColumn<bool>("changeWindow");
  QTest::addColumn<QStringList>("present");         // whole lines
  QTest::addColumn<QStringList>("absentPrefixes");  // no line starts so

  // The values match the file, so no line may be commented out. MAX_ALARMS is written anew without
  // the blank after the comma, hence a different spelling from the input.
  QTest::newRow("as started") << false
                              << QStringList{QStringLiteral("TCP, 1"),
                                             QStringLiteral("PLAY_SOUND, 1"),
                                             QStringLiteral("MAIL_PAGEES, \"a@b\""),
                                             QStringLiteral("WATCHDOG_TO, 200"),
                                             QStringLiteral("MAX_ALARMS,250")}
                              << QStringList{QStringLiteral(";")};
  // The operator unchecked the sounds and the pager, set the alarm limit and
  // the watchdog went back to 1500 ms: the file follows the window.
  QTest::newRow("changed while running")
      << true
      << QStringList{QStringLiteral("TCP, 1"), QStringLiteral(";MAIL_PAGEES, \"a@b\""),
                     QStringLiteral("MAX_ALARMS,300 ")}
      << QStringList{QStringLiteral("PLAY_SOUND"), QStringLiteral("MAIL_"),
                     QStringLiteral("WATCHDOG_TO")};
}

void TestMonitorStartUp::makeIniFileMenu() {
  QFETCH(bool, changeWindow);
  QFETCH(QStringList, present);
  QFETCH(QStringList, absentPrefixes);

  Run run;
  // Kept in a variable because the backup is later compared with it byte for byte.
  const QByteArray original =
      "TCP, 1\r\nPLAY_SOUND, 1\r\nMAIL_PAGEES, \"a@b\"\r\nWATCHDOG_TO, 200\r\n"
      "MAX_ALARMS, 250\r\n";
  const QString iniPath = run.folder.filePath(QStringLiteral("overseer.ini"));
  QFile file(iniPath);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(original);
  file.close();
  QVERIFY(!StartUp({QStringLiteral("lookout")}, run.ctx).has_value());
  MonitorMain *w = run.ctx.main.get();

  if (changeWindow) {
    w->AllowSounds->setChecked(false);
    w->EnablePager->setChecked(false);
    // The trailing blank is deliberate: the text goes into the file as typed, giving
    // "MAX_ALARMS,300 ".
    w->MaxListCount->setText(QStringLiteral("300 "));
    w->Timer3.setInterval(1500);
  }
  w->MakeIniFile->trigger();

  QFile backup(iniPath + QStringLiteral(".old"));
  QVERIFY(backup.open(QIODevice::ReadOnly));
  QCOMPARE(backup.readAll(), original);
  QVERIFY(file.open(QIODevice::ReadOnly));
  // Splitting at CR LF keeps trailing blanks, so contains() demands the exact line. A final line
  // end only adds an empty string, which starts with none of the prefixes.
  const QStringList lines = QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
  for (const QString &line : present) QVERIFY2(lines.contains(line), qPrintable(line));
  for (const QString &prefix : absentPrefixes) {
    // Prefixes are matched at the line's start, so ";MAIL_PAGEES" passes the check for "MAIL_": a
    // commented-out line counts as absent.
    for (const QString &line : lines) QVERIFY2(!line.startsWith(prefix), qPrintable(line));
  }
  // The editor gets the file, its path as one argument; nothing is asked.
  QCOMPARE(run.launcher.calls().size(), 1);
  QCOMPARE(run.launcher.calls().first().program, iniPath);
  QCOMPARE(run.dialogs.asked().size(), 0);
}

// Supplies main() with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestMonitorStartUp)
#include "tst_monitorstartup.moc"
