// "&Make &ini file with current settings": backup, new file, editor.

#include <QTemporaryDir>
#include <QtTest>

#include "app/MakeIniFile.h"
#include "platform/RecordingLauncher.h"

// Runs MakeIniFile against a real temporary folder and checks both of its effects: the files left
// on disk and the calls made to the launcher. A RecordingLauncher stands in for the desktop, so
// the editor rows compare a recorded call list with the expected one. Qt Test runs init() before
// each test function and again before each data row, so no row sees files from another.
class TstMakeIniFile : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void editor_data();
  void editor();
  void backupAndNewFile();

 private:
  std::unique_ptr<QTemporaryDir> dir_;
  QString iniPath_;
};

// The new folder replaces the old pointer, whose destructor deletes the previous folder. The
// blanks in both the folder and file name make any splitting of the path show up in the results.
void TstMakeIniFile::init() {
  dir_ = std::make_unique<QTemporaryDir>();
  QVERIFY(dir_->isValid());
  QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("my configs")));
  iniPath_ = dir_->filePath(QStringLiteral("my configs/north site.ini"));
}

void TstMakeIniFile::editor_data() {
  QTest::addColumn<QString>("textEditor");  // "@" stands for the test folder
  QTest::addColumn<bool>("editorStarts");
  QTest::addColumn<QStringList>("expected");  // "start PROGRAM ARGS..." / "open PATH", "|" between

  QTest::newRow("desktop default") << "" << true << QStringList{QStringLiteral("open|INI")};
  QTest::newRow("editor program") << "/usr/bin/mousepad" << true
                                  << QStringList{QStringLiteral("start|/usr/bin/mousepad|INI")};
  QTest::newRow("editor with its own arguments")
      << "emacsclient -c" << true << QStringList{QStringLiteral("start|emacsclient|-c|INI")};
  // The blanks here belong to the path, so the whole text is expected as the program, unlike the
  // row above, where "-c" becomes an argument.
  QTest::newRow("editor whose path has blanks")
      << "@/my configs/ed it" << true
      << QStringList{QStringLiteral("start|@/my configs/ed it|INI")};
  // Both calls are expected in this order: the failed start first, then the open.
  QTest::newRow("editor that cannot start falls back")
      << "/nonexistent/editor" << false
      << QStringList{QStringLiteral("start|/nonexistent/editor|INI"), QStringLiteral("open|INI")};
}

void TstMakeIniFile::editor() {
  QFETCH(QString, textEditor);
  QFETCH(bool, editorStarts);
  QFETCH(QStringList, expected);
  // An executable file whose path has blanks, for the row that names it.
  QFile script(dir_->filePath(QStringLiteral("my configs/ed it")));
  QVERIFY(script.open(QIODevice::WriteOnly));
  script.close();
  // The execute permission is what makes this empty file count as a program.
  QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

  Settings s;
  s.IniPath = iniPath_;
  s.TextEditor = textEditor.replace(QLatin1Char('@'), dir_->path());
  RecordingLauncher launcher;
  launcher.setResult(editorStarts);
  MakeIniFile(s, IniWindowStateFrom(s), launcher);

  QStringList calls;
  for (const RecordingLauncher::Call &call : launcher.calls()) {
    QStringList parts{call.isOpen ? QStringLiteral("open") : QStringLiteral("start")};
    if (!call.isOpen) parts << call.program;
    // An open call carries its path in program, so that becomes the only part after "open".
    parts << (call.isOpen ? QStringList{call.program} : call.arguments);
    calls << parts.join(QLatin1Char('|'));
  }
  // INI goes first: the random folder name put in for "@" could itself contain those letters and
  // would then be replaced too.
  for (QString &e : expected) {
    e.replace(QStringLiteral("INI"), iniPath_);
    e.replace(QLatin1Char('@'), dir_->path());
  }
  QCOMPARE(calls, expected);
}

void TstMakeIniFile::backupAndNewFile() {
  QFile previous(iniPath_);
  QVERIFY(previous.open(QIODevice::WriteOnly));
  previous.write("TITLE, \"before\"\r\n");
  // Closing flushes the text to disk before MakeIniFile reads or moves the file.
  previous.close();

  Settings s;
  s.IniPath = iniPath_;
  s.WindowTitle = QStringLiteral("after");
  RecordingLauncher launcher;
  QVERIFY(MakeIniFile(s, IniWindowStateFrom(s), launcher));

  QFile backup(iniPath_ + QStringLiteral(".old"));
  QVERIFY(backup.open(QIODevice::ReadOnly));
  QCOMPARE(backup.readAll(), QByteArray("TITLE, \"before\"\r\n"));
  QFile written(iniPath_);
  QVERIFY(written.open(QIODevice::ReadOnly));
  // Only one line is looked for, because the new file holds other settings as well.
  QVERIFY(written.readAll().contains("TITLE, \"after\"\r\n"));
  QCOMPARE(launcher.calls().size(), 1);
}

QTEST_APPLESS_MAIN(TstMakeIniFile)
#include "tst_makeinifile.moc"
