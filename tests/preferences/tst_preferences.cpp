// The operator's choices beyond the classic console: read from a file the
// operator may have edited by hand, saved at once, announced once per real
// change, and never lost for the run when the file cannot be written; the
// file is one Qt's own settings class reads and writes alike, and what is no
// file of choices (a FIFO, a folder, a file out of all measure) is left alone.

#include <sys/stat.h>

#include <QDir>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "preferences/Preferences.h"
#include "preferences/PreferencesFile.h"

// Checks the preferences store from both ends: the Preferences object with its values, its changed
// signal and its save status, and the bytes of the INI file behind it. Tests that need a file work
// in a temporary folder of their own, so none depends on another or touches the user's settings.
// The usual path is to write a file by hand or through QSettings, load it with useFile(), change a
// value with setValue(), and read the result with a fresh object, which can know only what reached
// the disk. The parser and writer in prefsfile are also tested directly, without a file.
class TestPreferences : public QObject {
  Q_OBJECT

 private slots:
  void readsAHandEditedFile_data();
  void readsAHandEditedFile();
  void savesAndAnnouncesChanges();
  void unwritableFileKeepsTheChoiceForTheRun();
  void keepsWhatWasEditedMeanwhile();
  void sharesTheFileWithQSettings_data();
  void sharesTheFileWithQSettings();
  void handEditsWrittenBackAsTheyRead_data();
  void handEditsWrittenBackAsTheyRead();
  void leavesAloneWhatIsNoFileOfChoices_data();
  void leavesAloneWhatIsNoFileOfChoices();
  void defaultPathFollowsXdgConfigHome();
};

// Every line is read twice, as a switch and as a number, and whatever does not fit the asked kind
// falls back: off for the switch, 60 for the number.
void TestPreferences::readsAHandEditedFile_data() {
  QTest::addColumn<QByteArray>("line");  // under [alarms]
  QTest::addColumn<bool>("on");          // alarms/x as a switch
  QTest::addColumn<int>("number");       // alarms/x in [1, 3600], 60 otherwise

  QTest::newRow("unset") << QByteArray() << false << 60;
  QTest::newRow("true") << QByteArray("x=true") << true << 60;
  QTest::newRow("True, spaced") << QByteArray("x = True ") << true << 60;
  // The one text here that is good as both: on as a switch, 1 as a number.
  QTest::newRow("1") << QByteArray("x=1") << true << 1;
  QTest::newRow("false") << QByteArray("x=false") << false << 60;
  QTest::newRow("yes is not a switch") << QByteArray("x=yes") << false << 60;
  QTest::newRow("a number") << QByteArray("x=90") << false << 90;
  QTest::newRow("below the range") << QByteArray("x=0") << false << 60;
  // A number out of range gives the default, not the nearest bound: 3601 reads as 60, not 3600.
  QTest::newRow("above the range") << QByteArray("x=3601") << false << 60;
  // The last character is the letter O. The whole text must be a number; the leading 9 alone does
  // not count.
  QTest::newRow("not a number") << QByteArray("x=9O") << false << 60;
  QTest::newRow("empty") << QByteArray("x=") << false << 60;
}

void TestPreferences::readsAHandEditedFile() {
  QFETCH(QByteArray, line);
  QFETCH(bool, on);
  QFETCH(int, number);

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("lookout.conf"));
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("[alarms]\n" + line + "\n");
  // Closing flushes the buffered bytes; without it useFile() could find an empty file.
  file.close();

  Preferences prefs;
  prefs.useFile(path);
  QCOMPARE(prefs.isOn(QStringLiteral("alarms/x")), on);
  QCOMPARE(prefs.number(QStringLiteral("alarms/x"), 60, 1, 3600), number);
}

void TestPreferences::savesAndAnnouncesChanges() {
  QTemporaryDir dir;
  // The folder sub does not exist yet, so the first save has to create it.
  const QString path = dir.filePath(QStringLiteral("sub/lookout.conf"));
  {
    Preferences prefs;
    QVERIFY(!prefs.isOn(QStringLiteral("aids/on")));
    prefs.setValue(QStringLiteral("aids/on"), true);  // in memory, dropped by useFile
    // The spy starts after the first setValue, so only what useFile() announces is counted next.
    QSignalSpy changed(&prefs, &Preferences::changed);
    prefs.useFile(path);
    QCOMPARE(changed.size(), 1);
    // An empty key tells listeners that any value may have changed. takeFirst() also empties the
    // spy, so the counts below start from zero.
    QCOMPARE(changed.takeFirst().at(0).toString(), QString());
    QVERIFY(!prefs.isOn(QStringLiteral("aids/on")));

    prefs.setValue(QStringLiteral("aids/on"), true);
    // The second identical call must stay silent: three calls, two announcements.
    prefs.setValue(QStringLiteral("aids/on"), true);
    prefs.setValue(QStringLiteral("alarms/repeatSeconds"), 90);
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("aids/on"));
    QCOMPARE(changed.at(1).at(0).toString(), QStringLiteral("alarms/repeatSeconds"));
    QVERIFY(!prefs.lastSaveFailed());
  }
  // A new run reads what the last one saved; the same value again, now read
  // back as text, is no change.
  Preferences prefs;
  prefs.useFile(path);
  // Attached after useFile(), whose own announcement would spoil the count of zero below.
  QSignalSpy changed(&prefs, &Preferences::changed);
  QVERIFY(prefs.isOn(QStringLiteral("aids/on")));
  QCOMPARE(prefs.number(QStringLiteral("alarms/repeatSeconds"), 60, 1, 3600), 90);
  // The file gives back the text "true" while a bool is set here; comparing the variants by type
  // would announce a change where there is none.
  prefs.setValue(QStringLiteral("aids/on"), true);
  prefs.setValue(QStringLiteral("alarms/repeatSeconds"), 90);
  QCOMPARE(changed.size(), 0);
  prefs.setValue(QStringLiteral("aids/on"), false);
  QCOMPARE(changed.size(), 1);
  QVERIFY(!prefs.isOn(QStringLiteral("aids/on")));
}

// A plain file stands where the folder should be. No folder can be made there, whatever rights the
// user has, so the save fails even for root.
void TestPreferences::unwritableFileKeepsTheChoiceForTheRun() {
  QTemporaryDir dir;
  QFile blocker(dir.filePath(QStringLiteral("not-a-folder")));
  QVERIFY(blocker.open(QIODevice::WriteOnly));
  blocker.close();

  Preferences prefs;
  prefs.useFile(blocker.fileName() + QStringLiteral("/lookout.conf"));
  prefs.setValue(QStringLiteral("alarms/acknowledge"), true);
  // The failure is reported, but the value stays in memory and is read back from there.
  QVERIFY(prefs.lastSaveFailed());
  QVERIFY(prefs.isOn(QStringLiteral("alarms/acknowledge")));
}

// The operator edits the file while the monitor runs: a later change keeps
// the edit, except where this run chose otherwise.
void TestPreferences::keepsWhatWasEditedMeanwhile() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("lookout.conf"));
  Preferences prefs;
  prefs.useFile(path);
  prefs.setValue(QStringLiteral("aids/on"), true);
  prefs.setValue(QStringLiteral("alarms/gone"), 5);
  // An invalid QVariant removes the key. The removal is a choice of this run too and has to win
  // over the gone=7 written below.
  prefs.setValue(QStringLiteral("alarms/gone"), QVariant());
  {
    QFile file(path);
    // WriteOnly truncates, so the edit replaces everything saved so far. The block ends before the
    // next setValue, which closes the file and puts the edit on disk.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[aids]\non=false\nfreshnessSeconds=30\n[alarms]\ngone=7\n");
  }
  // Changing an unrelated key triggers the save that has to merge the edited file with the choices
  // of this run.
  prefs.setValue(QStringLiteral("metrics/on"), true);
  QVERIFY(!prefs.lastSaveFailed());
  Preferences again;
  again.useFile(path);
  // The file said on=false, but this run had chosen true, and its choice wins. freshnessSeconds
  // was never touched by the run, so the edited 30 survives.
  QVERIFY(again.isOn(QStringLiteral("aids/on")));
  QCOMPARE(again.number(QStringLiteral("aids/freshnessSeconds"), 0, 1, 3600), 30);
  QVERIFY(!again.value(QStringLiteral("alarms/gone")).isValid());
  QVERIFY(again.isOn(QStringLiteral("metrics/on")));
}

void TestPreferences::sharesTheFileWithQSettings_data() {
  QTest::addColumn<QString>("key");
  QTest::addColumn<QString>("value");

  QTest::newRow("a switch") << "aids/on"
                            << "true";
  QTest::newRow("a folder with spaces") << "export/folder"
                                        << "/home/op/My Exports";
  // QSettings reads an unquoted comma as a list separator, and the value would come back as a
  // list, not as one text. The writer has to quote it.
  QTest::newRow("a place: a comma") << "aids/place/Alarm List"
                                    << "120,-40";
  QTest::newRow("semicolon and equals") << "alarms/note"
                                        << "a;b=c";
  QTest::newRow("quotes and backslashes") << "alarms/note"
                                          << "say \"hi\" \\ there";
  QTest::newRow("spaces at both ends") << "alarms/note"
                                       << "  padded  ";
  // Control characters are written as hex escapes, and a hex digit right after one could be read
  // as part of it. The literals are split for the same reason in C++.
  QTest::newRow("control characters, then digits") << "alarms/note"
                                                   << QStringLiteral(
                                                          "tab\there\nline\x01"
                                                          "1\x7f"
                                                          "f");
  QTest::newRow("beyond ASCII") << "alarms/note"
                                << QStringLiteral("\u00e9t\u00e9 \u20ac \U0001F514");
  // QSettings marks typed values with a leading @, so a plain text that starts with one must be
  // escaped.
  QTest::newRow("starting with @") << "alarms/note"
                                   << "@home";
  // An empty value is not a missing key. Its text would look the same, but the count of keys below
  // tells them apart.
  QTest::newRow("empty") << "alarms/note"
                         << "";
  // QSettings keeps keys without a group under [General], so a group really named General, as in
  // the next row, needs another spelling in the file.
  QTest::newRow("no group") << "top"
                            << "level";
  QTest::newRow("a group named General") << "General/x"
                                         << "7";
  QTest::newRow("a key beyond Latin-1") << QStringLiteral("aids/\u20ac") << "euro";
}

void TestPreferences::sharesTheFileWithQSettings() {
  QFETCH(QString, key);
  QFETCH(QString, value);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("lookout.conf"));
  const QString other = QStringLiteral("metrics/port");
  {
    QSettings written(path, QSettings::IniFormat);
    written.setValue(key, value);
    // sync() writes at once, so that status() can report an error before the file is read by the
    // other side.
    written.sync();
    QCOMPARE(written.status(), QSettings::NoError);
  }
  // Read as written...
  Preferences prefs;
  prefs.useFile(path);
  QCOMPARE(prefs.value(key).toString(), value);
  // ... and written back so that QSettings reads both values.
  prefs.setValue(other, 9464);
  QVERIFY(!prefs.lastSaveFailed());
  QSettings read(path, QSettings::IniFormat);
  QCOMPARE(read.value(key).toString(), value);
  QCOMPARE(read.value(other).toString(), QStringLiteral("9464"));
  // Exactly the two keys: nothing doubled under another spelling and nothing added.
  QCOMPARE(read.allKeys().size(), 2);
  // A new run reads them as well.
  Preferences again;
  again.useFile(path);
  QCOMPARE(again.value(key).toString(), value);
  QCOMPARE(again.number(other, 0, 1, 65535), 9464);
}

// A hand-edited file: what is read is written so that it reads the same.
void TestPreferences::handEditsWrittenBackAsTheyRead_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<QString>("key");
  QTest::addColumn<QString>("value");
  QTest::newRow("slashes around a group") << QByteArray("[/aids//]\non=true\n") << "aids/on"
                                          << "true";
  // The file holds two backslashes before the line end, which make one literal backslash. The line
  // ends there, and y=2 stays a key of its own.
  QTest::newRow("an escaped backslash ends the line") << QByteArray("[a]\nx=C:\\\\\ny=2\n") << "a/x"
                                                      << "C:\\";
  // A single backslash at the line end joins the next line to the value: "one " and "two" become
  // "one two".
  QTest::newRow("a backslash of its own goes on") << QByteArray("[a]\nx=one \\\ntwo\n") << "a/x"
                                                  << "one two";
  // Keys escape 16-bit units, so a character beyond them takes two escapes, D83D and DD14, to be
  // joined into U+1F514.
  QTest::newRow("a character beyond 16 bits, escaped")
      << QByteArray("[a]\n%UD83D%UDD14=bell\n") << QStringLiteral("a/\U0001F514") << "bell";
  // D800 without its second half is no character and becomes U+FFFD. The z is no hex digit, so it
  // ends the escape and stays.
  QTest::newRow("half of a pair alone")
      << QByteArray("[a]\nx=\\xD800z\n") << "a/x" << QStringLiteral("\uFFFDz");
  // C2 A0 is the UTF-8 form of U+00A0. Trimming that takes every Unicode space would lose it when
  // the value is written and read again.
  QTest::newRow("a no-break space first")
      << QByteArray("[a]\nx=\"\xC2\xA0y\"\n") << "a/x" << QStringLiteral("\u00A0y");
  QTest::newRow("a group named like the keys without one, in other case")
      << QByteArray("[%GENERAL]\nx=1\n") << "GENERAL/x"
      << "1";
}

void TestPreferences::handEditsWrittenBackAsTheyRead() {
  QFETCH(QByteArray, file);
  QFETCH(QString, key);
  QFETCH(QString, value);
  const prefsfile::Values read = prefsfile::parse(file);
  QCOMPARE(read.value(key), value);
  const QByteArray written = prefsfile::text(read);
  // The written bytes may differ from what was typed by hand, but they must parse to the same
  // values.
  QCOMPARE(prefsfile::parse(written), read);
  // Writing a second time gives the same bytes, so the form settles after one save and repeated
  // saves do not keep altering the file.
  QCOMPARE(prefsfile::text(prefsfile::parse(written)), written);
}

void TestPreferences::leavesAloneWhatIsNoFileOfChoices_data() {
  QTest::addColumn<QString>("kind");
  QTest::newRow("a FIFO") << "fifo";
  QTest::newRow("a folder") << "folder";
  QTest::newRow("a file over 1 MB") << "large";
}

void TestPreferences::leavesAloneWhatIsNoFileOfChoices() {
  QFETCH(QString, kind);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("lookout.conf"));
  QByteArray large;
  if (kind == QLatin1String("fifo")) {
    // Opening a FIFO for reading normally blocks until a writer comes, so a loader that did not
    // look at the kind of file first would hang here.
    QVERIFY(mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
  } else if (kind == QLatin1String("folder")) {
    QVERIFY(QDir().mkpath(path));
  } else {
    // A valid file a hand (or a runaway script) made far too long.
    large = "[aids]\non=true\n";
    while (large.size() <= prefsfile::kMaxFileBytes) large += "; padding padding padding\n";
    // The loop above stops just past kMaxFileBytes. The content is otherwise valid and switches
    // aids/on on, so a loader that read it anyway would be caught below.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(large);
  }

  Preferences prefs;
  QSignalSpy changed(&prefs, &Preferences::changed);
  prefs.useFile(path);
  // Even a refused file is announced once, because useFile() replaces the values held before.
  QCOMPARE(changed.size(), 1);
  QVERIFY2(prefs.fileProblem().contains(path), qPrintable(prefs.fileProblem()));
  // An empty path means that no file is in use, which is why the later setValue counts as no
  // failed save.
  QVERIFY(prefs.path().isEmpty());
  QVERIFY(!prefs.isOn(QStringLiteral("aids/on")));
  // The run goes on with its choices in memory; nothing is written there.
  prefs.setValue(QStringLiteral("aids/on"), true);
  QVERIFY(prefs.isOn(QStringLiteral("aids/on")));
  QVERIFY(!prefs.lastSaveFailed());
  const QFileInfo info(path);
  if (kind == QLatin1String("fifo")) {
    // lstat looks at the entry itself without following a link, so the test sees whether the FIFO
    // was replaced.
    struct stat st {};
    QVERIFY(::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
  } else if (kind == QLatin1String("folder")) {
    QVERIFY(info.isDir());
    QVERIFY(QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
  } else {
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Compared byte for byte: neither the setting made above nor a shortened copy may have reached
    // the file.
    QVERIFY(file.readAll() == large);
  }
  // Nothing may be left beside the entry either, such as a temporary file. Hidden covers names
  // with a leading dot, and System is needed for the FIFO to be listed at all.
  QCOMPARE(QDir(dir.path())
               .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
           QStringList{QStringLiteral("lookout.conf")});
}

void TestPreferences::defaultPathFollowsXdgConfigHome() {
  QTemporaryDir dir;
  const QByteArray old = qgetenv("XDG_CONFIG_HOME");
  // Changes the environment of the whole process, so the path is fetched right away and the
  // variable set back before comparing; a failing QCOMPARE would return and leave it changed.
  qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
  const QString path = Preferences::defaultPath();
  qputenv("XDG_CONFIG_HOME", old);
  QCOMPARE(path, dir.path() + QStringLiteral("/lookout/lookout.conf"));
}

// A core application is enough for these tests, so they run without a display.
QTEST_GUILESS_MAIN(TestPreferences)
#include "tst_preferences.moc"
