// The relays file: one configuration a line, comments and blanks skipped,
// names relative to the file's folder, a configuration that cannot be read
// an entry with its reason among the others, the same one named twice run
// once, and a relays file that cannot be read an error for the caller.

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "fleet_host/RelaysFile.h"

namespace {

// Makes the parent folders first, so names such as "room/far/east.ini" need no folder prepared by
// the caller. The QFile closes as it goes out of scope, so the bytes are on disk before the caller
// reads them back.
void writeFile(const QString &path, const QByteArray &bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// One gateway's configuration with its title.
QByteArray ini(const QString &title) {
  // Ends in a line break so that messageLogOfItsOwn() can append further settings. The port is
  // what entries() expects of each entry that runs.
  return "TCP, 1\r\nRELAY_IP, \"127.0.0.1\"\r\nRELAY_TCP_PORT, 5000\r\nTITLE, \"" + title.toUtf8() +
         "\"\r\n";
}

// An entry as the table expects it: its name, then either its title or the
// beginning of its problem, "!" first.
QString described(const RelaysEntry &e) {
  // Only the problem's text before its first colon is kept, so a row can state the reason without
  // the path of a temporary folder that differs on each run.
  return e.name + QStringLiteral(" = ") +
         (e.runs() ? e.title() : QStringLiteral("!") + e.problem.section(QLatin1Char(':'), 0, 0));
}

QStringList texts(std::initializer_list<const char *> list) {
  QStringList out;
  for (const char *t : list) out << QString::fromUtf8(t);
  return out;
}

}  // namespace

// Qt Test calls each slot once for every row its "_data" namesake adds, or once if it has none.
class TestRelaysFile : public QObject {
  Q_OBJECT

 private slots:
  void entries_data();
  void entries();
  void relativeToTheFilesFolderNotTheProgramsOrTheCurrentOne();
  void duplicatePointsAtTheFirst();
  void relaysFileThatCannotBeRead_data();
  void relaysFileThatCannotBeRead();
  void messageLogOfItsOwn_data();
  void messageLogOfItsOwn();
};

// The names in these rows are files that entries() creates afresh for each row; "missing.ini" is
// deliberately not among them.
void TestRelaysFile::entries_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<QStringList>("expected");  // described(), in order
  QTest::addColumn<QList<int>>("lines");      // their line numbers

  QTest::newRow("one a line") << QByteArray("north.ini\nsouth.ini\n")
                              << texts({"north.ini = North", "south.ini = South"})
                              << QList<int>{1, 2};
  QTest::newRow("blanks and comments skipped")
      << QByteArray("# the room\n\n   \nnorth.ini\n#south.ini\n  # east.ini\n\tsouth.ini\t\n")
      << texts({"north.ini = North", "south.ini = South"}) << QList<int>{4, 7};
  // A carriage return left on the name would make "north.ini" a file that does not exist.
  QTest::newRow("CR LF and no last line break")
      << QByteArray("north.ini\r\nsouth.ini") << texts({"north.ini = North", "south.ini = South"})
      << QList<int>{1, 2};
  QTest::newRow("a hash later in the name is part of it")
      << QByteArray("odd#name.ini\n") << texts({"odd#name.ini = Odd"}) << QList<int>{1};
  QTest::newRow("an unreadable one among others")
      << QByteArray("north.ini\nmissing.ini\nsouth.ini\n")
      << texts({"north.ini = North", "missing.ini = !no such file", "south.ini = South"})
      << QList<int>{1, 2, 3};
  QTest::newRow("a folder is no configuration")
      << QByteArray("sub\nnorth.ini\n")
      << texts({"sub = !a folder, not a configuration file", "north.ini = North"})
      << QList<int>{1, 2};
  QTest::newRow("same file twice, however written, runs once")
      << QByteArray("north.ini\n./north.ini\nsub/../north.ini\nsouth.ini\n")
      << texts({"north.ini = North", "./north.ini = !the same configuration as line 1",
                "sub/../north.ini = !the same configuration as line 1", "south.ini = South"})
      << QList<int>{1, 2, 3, 4};
  // The two paths differ even when tidied, so this row passes only if the link is followed to its
  // target.
  QTest::newRow("a link to a listed file is the same file")
      << QByteArray("north.ini\nnorth-link.ini\n")
      << texts({"north.ini = North", "north-link.ini = !the same configuration as line 1"})
      << QList<int>{1, 2};
  QTest::newRow("no title: the file's name")
      << QByteArray("untitled.ini\n") << texts({"untitled.ini = untitled.ini"}) << QList<int>{1};
  // A relays file without entries is still read successfully: the result is an empty list, not an
  // error.
  QTest::newRow("nothing but comments")
      << QByteArray("# none yet\n\n") << QStringList{} << QList<int>{};
  QTest::newRow("empty file") << QByteArray() << QStringList{} << QList<int>{};
}

void TestRelaysFile::entries() {
  QFETCH(QByteArray, text);
  QFETCH(QStringList, expected);
  QFETCH(QList<int>, lines);
  QTemporaryDir dir;
  writeFile(dir.filePath(QStringLiteral("north.ini")), ini(QStringLiteral("North")));
  writeFile(dir.filePath(QStringLiteral("south.ini")), ini(QStringLiteral("South")));
  writeFile(dir.filePath(QStringLiteral("odd#name.ini")), ini(QStringLiteral("Odd")));
  // No TITLE here, for the row that falls back to the name, but the port stays because it is
  // checked for every entry that runs.
  writeFile(dir.filePath(QStringLiteral("untitled.ini")), "TCP, 1\nRELAY_TCP_PORT, 5000\n");
  QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
  QVERIFY(QFile::link(dir.filePath(QStringLiteral("north.ini")),
                      dir.filePath(QStringLiteral("north-link.ini"))));
  const QString path = dir.filePath(QStringLiteral("relays.txt"));
  writeFile(path, text);

  QString error;
  // The program's folder differs from the temporary one, so the log path checked below shows which
  // of the two it was built from.
  const auto file =
      RelaysFile::read(path, QStringLiteral("/opt/lookout"), QStringLiteral("DESK-7"), &error);
  QVERIFY2(file, qPrintable(error));
  QStringList got;
  QList<int> gotLines;
  for (int i = 0; i < file->entries.size(); ++i) {
    const RelaysEntry &e = file->entries.at(i);
    QCOMPARE(e.index, i);
    got << described(e);
    gotLines << e.lineNumber;
    if (e.runs()) {
      // Each session's settings as the program's own argument gives them,
      // but for the message log: one of its own beside the program's.
      QCOMPARE(e.settings.ComputerName, QStringLiteral("DESK-7"));
      QCOMPARE(e.settings.IniPath, e.iniPath);
      // The default log takes the configuration's base name in the program's folder: "north.ini"
      // gives "/opt/lookout/north.Log".
      QCOMPARE(e.settings.LogFilePath, QStringLiteral("/opt/lookout/") +
                                           QFileInfo(e.iniPath).completeBaseName() +
                                           QStringLiteral(".Log"));
      QCOMPARE(e.settings.RelayTcpPort, qint16(5000));
    }
  }
  QCOMPARE(got, expected);
  QCOMPARE(gotLines, lines);
}

// A "north.ini" lies both in the room and in the folder that serves as program folder and current
// folder. Resolving against the wrong one therefore finds a file, and only the title gives it
// away.
void TestRelaysFile::relativeToTheFilesFolderNotTheProgramsOrTheCurrentOne() {
  QTemporaryDir dir;
  const QString room = dir.filePath(QStringLiteral("room"));
  writeFile(room + QStringLiteral("/north.ini"), ini(QStringLiteral("Room North")));
  writeFile(dir.filePath(QStringLiteral("north.ini")), ini(QStringLiteral("Program North")));
  writeFile(room + QStringLiteral("/far/east.ini"), ini(QStringLiteral("East")));
  const QString absolute = dir.filePath(QStringLiteral("north.ini"));
  writeFile(room + QStringLiteral("/relays.txt"),
            "north.ini\nfar/east.ini\n" + absolute.toUtf8() + "\n");
  const QString before = QDir::currentPath();
  // The current folder belongs to the whole process, so it is put back before the first check: a
  // failing check returns from the function at once.
  QDir::setCurrent(dir.path());
  QString error;
  const auto file = RelaysFile::read(QStringLiteral("room/relays.txt"), dir.path(),
                                     QStringLiteral("DESK-7"), &error);
  QDir::setCurrent(before);
  QVERIFY2(file, qPrintable(error));
  QCOMPARE(file->entries.size(), 3);
  QCOMPARE(file->entries.at(0).title(), QStringLiteral("Room North"));
  // The path is absolute although the relays file itself was named relative to the current folder.
  QCOMPARE(file->entries.at(0).iniPath, room + QStringLiteral("/north.ini"));
  QCOMPARE(file->entries.at(1).title(), QStringLiteral("East"));
  // An absolute name as it is.
  QCOMPARE(file->entries.at(2).title(), QStringLiteral("Program North"));
  QCOMPARE(file->entries.at(2).iniPath, absolute);
}

void TestRelaysFile::duplicatePointsAtTheFirst() {
  // parse() is handed the text, so the relays file need not exist; its path only supplies the
  // folder that "a" is looked up in.
  const RelaysFile file =
      RelaysFile::parse(QStringLiteral("/nonexistent/relays.txt"), QStringLiteral("a\n"),
                        QStringLiteral("/opt/lookout"), QStringLiteral("DESK-7"));
  QCOMPARE(file.entries.size(), 1);
  QCOMPARE(file.entries.at(0).duplicateOf, -1);
  QVERIFY(file.entries.at(0).problem.contains(QStringLiteral("/nonexistent/a")));

  QTemporaryDir dir;
  writeFile(dir.filePath(QStringLiteral("north.ini")), ini(QStringLiteral("North")));
  const RelaysFile twice = RelaysFile::parse(dir.filePath(QStringLiteral("relays.txt")),
                                             QStringLiteral("x.ini\nnorth.ini\nnorth.ini\n"),
                                             dir.path(), QStringLiteral("DESK-7"));
  QCOMPARE(twice.entries.size(), 3);
  QCOMPARE(twice.entries.at(2).duplicateOf, 1);
  QVERIFY(!twice.entries.at(2).runs());
  // An entry that does not run goes by its name, even though the file it names has the title
  // "North".
  QCOMPARE(twice.entries.at(2).title(), QStringLiteral("north.ini"));
}

void TestRelaysFile::relaysFileThatCannotBeRead_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("why");
  QTest::newRow("missing") << QStringLiteral("none.txt") << QStringLiteral("no such file");
  QTest::newRow("a folder") << QStringLiteral("folder") << QStringLiteral("not a regular file");
  QTest::newRow("too large") << QStringLiteral("large.txt") << QStringLiteral("larger than 1 MiB");
  QTest::newRow("a FIFO") << QStringLiteral("fifo") << QStringLiteral("not a regular file");
}

void TestRelaysFile::relaysFileThatCannotBeRead() {
  QFETCH(QString, name);
  QFETCH(QString, why);
  QTemporaryDir dir;
  QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
  // 1 << 20 is 1,048,576 bytes, so this is one byte over 1 MiB. Filled with '#', it would be a
  // single comment line, leaving its size as the only reason to refuse it.
  writeFile(dir.filePath(QStringLiteral("large.txt")), QByteArray((1 << 20) + 1, '#'));
  // Opening a FIFO for reading normally waits for a writer, and none comes here, so its type has
  // to be found out before such an open.
  QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo"))).constData(), 0600), 0);
  QString error;
  const auto file =
      RelaysFile::read(dir.filePath(name), dir.path(), QStringLiteral("DESK-7"), &error);
  QVERIFY(!file);
  QVERIFY2(error.startsWith(QStringLiteral("cannot read the relays file ") + dir.filePath(name)),
           qPrintable(error));
  QVERIFY2(error.endsWith(why), qPrintable(error));
}

// Where each gateway records its message log: never into the file another
// gateway records into.
void TestRelaysFile::messageLogOfItsOwn_data() {
  QTest::addColumn<QStringList>("files");     // "path=extra ini lines", in the folder
  QTest::addColumn<QByteArray>("relays");     // the relays file
  QTest::addColumn<QStringList>("expected");  // log file (from the folder) or "!" problem line
  QTest::newRow("no LOG_FILE: each its own beside the default")
      << texts({"north.ini=", "south.conf="}) << QByteArray("north.ini\nsouth.conf\n")
      << texts({"prog/north.Log", "prog/south.Log"});
  QTest::newRow("LOG_FILE of their own")
      << texts({"north.ini=LOG_FILE, \"@/n.log\"", "south.ini=LOG_FILE, \"@/s.log\""})
      << QByteArray("north.ini\nsouth.ini\n") << texts({"n.log", "s.log"});
  // Neither "sub" nor "one.log" is created, so the two spellings must be matched as paths, without
  // looking for an existing file. The entry between them still runs.
  QTest::newRow("the same LOG_FILE: the later does not run")
      << texts({"north.ini=LOG_FILE, \"@/one.log\"",
                "mid.ini=", "south.ini=LOG_FILE, \"@/sub/../one.log\""})
      << QByteArray("north.ini\nmid.ini\nsouth.ini\n") << texts({"one.log", "prog/mid.Log", "!1"});
  // The default name leaves out the configuration's folder, so both would record into
  // "prog/north.Log".
  QTest::newRow("one base name in two folders")
      << texts({"a/north.ini=", "b/north.ini="}) << QByteArray("a/north.ini\nb/north.ini\n")
      << texts({"prog/north.Log", "!1"});
  QTest::newRow("a LOG_FILE naming another's default")
      << texts({"north.ini=", "south.ini=LOG_FILE, \"@/prog/north.Log\""})
      << QByteArray("north.ini\nsouth.ini\n") << texts({"prog/north.Log", "!1"});
  // The exception to the rule: with DEMO set in both, sharing the file keeps neither from running.
  QTest::newRow("demonstrations may play one file")
      << texts({"north.ini=DEMO, 1\r\nLOG_FILE, \"@/demo.log\"",
                "south.ini=DEMO, 1\r\nLOG_FILE, \"@/demo.log\""})
      << QByteArray("north.ini\nsouth.ini\n") << texts({"demo.log", "demo.log"});
}

void TestRelaysFile::messageLogOfItsOwn() {
  QFETCH(QStringList, files);
  QFETCH(QByteArray, relays);
  QFETCH(QStringList, expected);
  QTemporaryDir dir;
  const QString root = dir.path() + QLatin1Char('/');
  for (const QString &f : files) {
    const QString name = f.section(QLatin1Char('='), 0, 0);
    // Everything after the first '=' is kept, so the extra text may itself hold one. "north.ini="
    // leaves it empty and only a blank line is appended.
    QString extra = f.section(QLatin1Char('='), 1);
    extra.replace(QLatin1Char('@'), dir.path());
    writeFile(root + name, ini(name) + extra.toUtf8() + "\r\n");
  }
  writeFile(root + QStringLiteral("relays.txt"), relays);
  QString error;
  const auto file =
      RelaysFile::read(root + QStringLiteral("relays.txt"), root + QStringLiteral("prog"),
                       QStringLiteral("DESK-7"), &error);
  QVERIFY2(file, qPrintable(error));
  QStringList seen;
  for (const RelaysEntry &e : file->entries) {
    if (e.runs()) {
      // Works on a copy, as remove() changes the string in place. The root ends in a slash, so
      // "prog/north.Log" is left.
      seen << QString(e.settings.LogFilePath).remove(root);
    } else {
      // Makes sure the entry was refused over its log; one that failed to load for another reason
      // must not pass as a clash.
      QVERIFY2(e.problem.contains(QStringLiteral("message log")), qPrintable(e.problem));
      seen << QStringLiteral("!") + QString::number(e.problem.section(QStringLiteral("line "), 1)
                                                        .section(QLatin1Char(':'), 0, 0)
                                                        .toInt());
    }
  }
  QCOMPARE(seen, expected);
}

// Runs on a core application without a GUI, so no display is needed.
QTEST_GUILESS_MAIN(TestRelaysFile)
#include "tst_relaysfile.moc"
