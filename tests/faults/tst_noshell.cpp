// No path of the monitor hands a command line to a shell: the text editor
// of "Make ini file", the desktop opener and the browser of the manual get
// texts full of shell syntax as plain arguments. Stand-ins for xdg-open,
// x-www-browser and the editor, first on PATH, write down the arguments
// they were given; a shell would instead have run the commands hidden in
// them, which leave files behind.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "app/IniFile.h"
#include "app/MakeIniFile.h"
#include "app/Settings.h"
#include "common/RecordingMonitor.h"
#include "platform/ProcessLauncher.h"

namespace {

constexpr int kWaitMs = 20000;

// Commands a shell would run; each leaves a file named "ran-N" behind.
const QString kInjected = QStringLiteral(
    "x $(touch ran-1) `touch ran-2`; touch ran-3 | touch ran-4 && touch ran-5 > ran-6 'q' \"d\"");

}  // namespace

class TestNoShell : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void argumentsArriveAsWritten_data();
  void argumentsArriveAsWritten();

 private:
  QTemporaryDir dir_;
  QByteArray oldPath_;
  QString oldCwd_;
};

void TestNoShell::initTestCase() {
  QVERIFY(dir_.isValid());
  const QString bin = dir_.filePath(QStringLiteral("bin"));
  QVERIFY(QDir().mkpath(bin));
  // Each stand-in writes its arguments, one per line, to NAME.args.
  for (const QString &name :
       {QStringLiteral("xdg-open"), QStringLiteral("x-www-browser"), QStringLiteral("editor")}) {
    QFile f(QDir(bin).filePath(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(
        "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args.tmp\"\n"
        "mv \"$0.args.tmp\" \"$0.args\"\n");
    f.close();
    QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  }
  oldPath_ = qgetenv("PATH");
  qputenv("PATH", QFile::encodeName(bin) + ':' + oldPath_);
  oldCwd_ = QDir::currentPath();
  QVERIFY(QDir::setCurrent(dir_.path()));
}

void TestNoShell::cleanupTestCase() {
  qputenv("PATH", oldPath_);
  QDir::setCurrent(oldCwd_);
}

void TestNoShell::argumentsArriveAsWritten_data() {
  QTest::addColumn<QString>("path");  // "editor", "opener", "manual"
  QTest::addColumn<QString>("program");
  QTest::newRow("text editor on the ini file") << "editor"
                                               << "editor";
  QTest::newRow("desktop opener on the ini file") << "opener"
                                                  << "xdg-open";
  QTest::newRow("browser on the manual's address") << "manual"
                                                   << "xdg-open";
}

void TestNoShell::argumentsArriveAsWritten() {
  QFETCH(QString, path);
  QFETCH(QString, program);
  const QString argsFile =
      dir_.filePath(QStringLiteral("bin/") + program + QStringLiteral(".args"));
  QFile::remove(argsFile);
  ProcessLauncher launcher;
  QStringList expected;

  if (path == QLatin1String("manual")) {
    RecordingMonitor m(0);
    m.settings.ManualUrl = QStringLiteral("http://manual.invalid/") + kInjected;
    m.start(false);
    m.s().setLauncher(&launcher);
    m.w().OpenManual->trigger();
    expected << m.settings.ManualUrl;
  } else {
    Settings settings;
    settings.IniPath = dir_.filePath(kInjected + QStringLiteral(".ini"));
    if (path == QLatin1String("editor"))
      settings.TextEditor = QStringLiteral("editor --new-window ") + kInjected;
    QVERIFY(MakeIniFile(settings, IniWindowStateFrom(settings), launcher));
    QVERIFY(QFile::exists(settings.IniPath));
    if (path == QLatin1String("editor"))
      expected << QStringLiteral("--new-window") << QProcess::splitCommand(kInjected);
    expected << settings.IniPath;
  }

  QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(argsFile), kWaitMs);
  QFile args(argsFile);
  QVERIFY(args.open(QIODevice::ReadOnly));
  QCOMPARE(QString::fromUtf8(args.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
           expected);
  const QStringList ran =
      QDir(dir_.path()).entryList({QStringLiteral("ran-*")}, QDir::Files | QDir::Hidden);
  QVERIFY2(ran.isEmpty(), qPrintable(ran.join(QLatin1Char(' '))));
}

QTEST_MAIN(TestNoShell)
#include "tst_noshell.moc"
