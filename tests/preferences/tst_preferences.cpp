// The operator's choices beyond the classic console: read from a file the
// operator may have edited by hand, saved at once, announced once per real
// change, and never lost for the run when the file cannot be written.

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "preferences/Preferences.h"

class TestPreferences : public QObject {
  Q_OBJECT

 private slots:
  void readsAHandEditedFile_data();
  void readsAHandEditedFile();
  void savesAndAnnouncesChanges();
  void unwritableFileKeepsTheChoiceForTheRun();
  void defaultPathFollowsXdgConfigHome();
};

void TestPreferences::readsAHandEditedFile_data() {
  QTest::addColumn<QByteArray>("line");  // under [alarms]
  QTest::addColumn<bool>("on");          // alarms/x as a switch
  QTest::addColumn<int>("number");       // alarms/x in [1, 3600], 60 otherwise

  QTest::newRow("unset") << QByteArray() << false << 60;
  QTest::newRow("true") << QByteArray("x=true") << true << 60;
  QTest::newRow("True, spaced") << QByteArray("x = True ") << true << 60;
  QTest::newRow("1") << QByteArray("x=1") << true << 1;
  QTest::newRow("false") << QByteArray("x=false") << false << 60;
  QTest::newRow("yes is not a switch") << QByteArray("x=yes") << false << 60;
  QTest::newRow("a number") << QByteArray("x=90") << false << 90;
  QTest::newRow("below the range") << QByteArray("x=0") << false << 60;
  QTest::newRow("above the range") << QByteArray("x=3601") << false << 60;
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
  file.close();

  Preferences prefs;
  prefs.useFile(path);
  QCOMPARE(prefs.isOn(QStringLiteral("alarms/x")), on);
  QCOMPARE(prefs.number(QStringLiteral("alarms/x"), 60, 1, 3600), number);
}

void TestPreferences::savesAndAnnouncesChanges() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("sub/lookout.conf"));
  {
    Preferences prefs;
    QVERIFY(!prefs.isOn(QStringLiteral("aids/on")));
    prefs.setValue(QStringLiteral("aids/on"), true);  // in memory, dropped by useFile
    QSignalSpy changed(&prefs, &Preferences::changed);
    prefs.useFile(path);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.takeFirst().at(0).toString(), QString());
    QVERIFY(!prefs.isOn(QStringLiteral("aids/on")));

    prefs.setValue(QStringLiteral("aids/on"), true);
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
  QSignalSpy changed(&prefs, &Preferences::changed);
  QVERIFY(prefs.isOn(QStringLiteral("aids/on")));
  QCOMPARE(prefs.number(QStringLiteral("alarms/repeatSeconds"), 60, 1, 3600), 90);
  prefs.setValue(QStringLiteral("aids/on"), true);
  prefs.setValue(QStringLiteral("alarms/repeatSeconds"), 90);
  QCOMPARE(changed.size(), 0);
  prefs.setValue(QStringLiteral("aids/on"), false);
  QCOMPARE(changed.size(), 1);
  QVERIFY(!prefs.isOn(QStringLiteral("aids/on")));
}

void TestPreferences::unwritableFileKeepsTheChoiceForTheRun() {
  QTemporaryDir dir;
  QFile blocker(dir.filePath(QStringLiteral("not-a-folder")));
  QVERIFY(blocker.open(QIODevice::WriteOnly));
  blocker.close();

  Preferences prefs;
  prefs.useFile(blocker.fileName() + QStringLiteral("/lookout.conf"));
  prefs.setValue(QStringLiteral("alarms/acknowledge"), true);
  QVERIFY(prefs.lastSaveFailed());
  QVERIFY(prefs.isOn(QStringLiteral("alarms/acknowledge")));
}

void TestPreferences::defaultPathFollowsXdgConfigHome() {
  QTemporaryDir dir;
  const QByteArray old = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
  const QString path = Preferences::defaultPath();
  qputenv("XDG_CONFIG_HOME", old);
  QCOMPARE(path, dir.path() + QStringLiteral("/lookout/lookout.conf"));
}

QTEST_GUILESS_MAIN(TestPreferences)
#include "tst_preferences.moc"
