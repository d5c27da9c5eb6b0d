// The debug text rule (newest on top, separator, size limit) and the debug
// file rule (every text whole, in arrival order; clear and cuts write nothing).

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "tools/DebugLog.h"

namespace {

// Two characters, and both count against the size limit and can be split by it, as the "cut inside
// CR LF" row shows.
const QString kCrLf = QStringLiteral("\r\n");

// Returns "<missing>" when the file cannot be opened, so a failed comparison tells an absent file
// from an empty one.
QByteArray readAll(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "<missing>";
  return file.readAll();
}

}  // namespace

// Each rule is a table of rows plus a test that runs one row on a fresh DebugLog. The kept text is
// also compared with a simple string model over thousands of steps, and the last two tests check
// that file trouble never costs the kept text.
class TestDebugLog : public QObject {
  Q_OBJECT

 private slots:
  void textRule_data();
  void textRule();
  void matchesPlainStringModel();
  void fileReceivesEveryText_data();
  void fileReceivesEveryText();
  void fileNameRule_data();
  void fileNameRule();
  void fileThatCannotBeCreated();
  void fileThatCannotBeWritten();
};

// The expected text is what remains after the last print, since the limit is applied at each one.
// lastMsg follows a different rule: it is never cut, and it carries CR LF in new line mode but no
// tab in tab mode.
void TestDebugLog::textRule_data() {
  QTest::addColumn<bool>("tabs");
  QTest::addColumn<QString>("sizeText");
  QTest::addColumn<QStringList>("texts");
  QTest::addColumn<QString>("expected");
  QTest::addColumn<QString>("lastMsg");

  const QStringList three{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")};
  QTest::newRow("tabs: one line, newest first")
      << true << QStringLiteral("5000") << three << QStringLiteral("three\ttwo\tone\t")
      << QStringLiteral("three");
  QTest::newRow("new line: newest on top")
      << false << QStringLiteral("5000") << three << QStringLiteral("three\r\ntwo\r\none\r\n")
      << QStringLiteral("three\r\n");

  const QStringList long3{QStringLiteral("aaaaaaaaaaaaaaaaaaaa"),  // 20 characters each
                          QStringLiteral("bbbbbbbbbbbbbbbbbbbb"),
                          QStringLiteral("cccccccccccccccccccc")};
  // Separators count towards the limit: 20 + 2 for the c line and 20 + 2 for the b line make 44,
  // which leaves 6 characters of the oldest text.
  QTest::newRow("size 50 drops the oldest")
      << false << QStringLiteral("50") << long3
      << QStringLiteral("cccccccccccccccccccc\r\nbbbbbbbbbbbbbbbbbbbb\r\naaaaaa")
      << QStringLiteral("cccccccccccccccccccc\r\n");
  // The cut keeps the front of the text, so the tab that follows "abcdefgh" is lost along with
  // "fgh".
  QTest::newRow("one text longer than the limit")
      << true << QStringLiteral("5") << QStringList{QStringLiteral("abcdefgh")}
      << QStringLiteral("abcde") << QStringLiteral("abcdefgh");
  // "ab" plus CR LF is 4 characters. A limit of 3 leaves a lone CR, because the cut counts
  // characters and does not treat the pair as one unit.
  QTest::newRow("cut inside CR LF")
      << false << QStringLiteral("3") << QStringList{QStringLiteral("ab")} << QStringLiteral("ab\r")
      << QStringLiteral("ab\r\n");
  // A tie goes to the even neighbour: 2.5 gives 2 here and 3.5 gives 4 in the next row. Rounding
  // halves up would give 3 here, and plain truncation would give 3 there.
  QTest::newRow("half rounds to even (down)")
      << true << QStringLiteral("2.5") << three << QStringLiteral("th") << QStringLiteral("three");
  QTest::newRow("half rounds to even (up)") << true << QStringLiteral("3.5") << three
                                            << QStringLiteral("thre") << QStringLiteral("three");
  // The leading blank is passed over and reading stops at " bytes", giving 7: five letters, one
  // tab and the first letter of "two".
  QTest::newRow("leading number of the size text")
      << true << QStringLiteral(" 7 bytes") << three << QStringLiteral("three\tt")
      << QStringLiteral("three");
  // Text without a leading number counts as 0, so nothing is kept, yet LastMsg() still returns the
  // newest text with its CR LF.
  QTest::newRow("size without a number empties")
      << false << QStringLiteral("lots") << three << QString() << QStringLiteral("three\r\n");
  QTest::newRow("empty size empties")
      << false << QString() << three << QString() << QStringLiteral("three\r\n");
  QTest::newRow("negative size empties")
      << true << QStringLiteral("-20") << three << QString() << QStringLiteral("three");
  QTest::newRow("huge size keeps everything")
      << true << QStringLiteral("1e300") << three << QStringLiteral("three\ttwo\tone\t")
      << QStringLiteral("three");
  // An empty text is still an entry: two of them leave two tabs, while LastMsg() is empty because
  // tab mode adds nothing to it.
  QTest::newRow("empty texts still get separators")
      << true << QStringLiteral("5000") << QStringList{QString(), QString()}
      << QStringLiteral("\t\t") << QString();
}

void TestDebugLog::textRule() {
  QFETCH(bool, tabs);
  QFETCH(QString, sizeText);
  QFETCH(QStringList, texts);
  QFETCH(QString, expected);
  QFETCH(QString, lastMsg);

  DebugLog log;
  for (const QString &text : texts)
    QVERIFY(log.DebugPrint(text, tabs ? DebugSeparator::Tab : DebugSeparator::NewLine, sizeText));
  QCOMPARE(log.text(), expected);
  QCOMPARE(log.length(), expected.size());
  QCOMPARE(log.LastMsg(), lastMsg);
}

// Thousands of texts with changing limits: the pieces kept must always read
// as the plain rule "text = msg + separator + text, then its first N".
void TestDebugLog::matchesPlainStringModel() {
  // Whole, fractional, zero, negative and non-numeric limits are mixed, so the kept text shrinks
  // to nothing and grows again several times in one run.
  const QStringList sizes{QStringLiteral("5000"),  QStringLiteral("37"), QStringLiteral("0"),
                          QStringLiteral("120.5"), QStringLiteral("x"),  QStringLiteral("-3"),
                          QStringLiteral("400"),   QStringLiteral("1")};
  DebugLog log;
  QString model;
  // A fixed seed makes every run produce the same sequence, so a reported index can be reproduced.
  quint32 seed = 12345;
  for (int i = 0; i < 5000; ++i) {
    // Unsigned arithmetic wraps modulo 2^32, which is well defined in C++. The low bits of such a
    // generator repeat quickly, so the values below are taken from bits 8 and 12 upwards.
    seed = seed * 1103515245u + 12345u;
    const bool tabs = (seed >> 8) % 3 == 0;
    // Lengths run from 0 to 59, so empty texts occur too. The letter changes with each step, which
    // makes pieces that are out of order show up.
    const QString msg = QString(static_cast<qsizetype>((seed >> 12) % 60),
                                QChar(u'a' + static_cast<char16_t>(i % 26)));
    // The limit changes every 250 texts, and the eight limits repeat after 2000, so the 5000 steps
    // go through the list two and a half times.
    const QString &size = sizes[static_cast<qsizetype>((i / 250) % sizes.size())];
    log.DebugPrint(msg, tabs ? DebugSeparator::Tab : DebugSeparator::NewLine, size);
    model = msg + (tabs ? QStringLiteral("\t") : kCrLf) + model;
    // The model takes its length from DebugKeptLength, so this test checks joining and cutting.
    // The number rule itself is pinned by the fixed strings in textRule_data.
    model.truncate(DebugKeptLength(size, model.size()));
    if (log.text() != model) QFAIL(qPrintable(QStringLiteral("differs after text %1").arg(i)));
    // This is also true at i = 0, so the log is cleared right after its first text, and then at
    // 700, 1400 and so on, in the middle of a run with one limit.
    if (i % 700 == 0) {
      log.clear();
      model.clear();
    }
  }
}

// Steps: a text is added; ">open", ">close" and ">clear" act on the log.
void TestDebugLog::fileReceivesEveryText_data() {
  QTest::addColumn<bool>("tabs");
  QTest::addColumn<QString>("sizeText");
  QTest::addColumn<QStringList>("steps");
  QTest::addColumn<QByteArray>("expected");

  const QString open = QStringLiteral(">open");
  const QString one = QStringLiteral("one"), two = QStringLiteral("two"),
                three = QStringLiteral("three");
  QTest::newRow("new line: arrival order, each ending CR LF")
      << false << QStringLiteral("5000") << QStringList{open, one, two, three}
      << QByteArray("one\r\ntwo\r\nthree\r\n");
  // Tabs separate texts only in the kept text. The file gets the bare texts, so their borders
  // cannot be recovered from it.
  QTest::newRow("tabs: nothing between")
      << true << QStringLiteral("5000") << QStringList{open, one, two, three}
      << QByteArray("onetwothree");
  // The string has 31 characters, so the three lines in the next row take 33 + 36 + 36 = 105
  // bytes. All of them must be in the file although the kept text stops at 50.
  const QString thirty = QStringLiteral("0123456789012345678901234567890");
  QTest::newRow("size 50: every text whole")
      << false << QStringLiteral("50") << QStringList{open, thirty, thirty + one, thirty + two}
      << (thirty + kCrLf + thirty + one + kCrLf + thirty + two + kCrLf).toLatin1();
  QTest::newRow("size without a number: every text whole")
      << false << QStringLiteral("none") << QStringList{open, one, two}
      << QByteArray("one\r\ntwo\r\n");
  QTest::newRow("clear writes nothing")
      << false << QStringLiteral("5000") << QStringList{open, one, QStringLiteral(">clear"), two}
      << QByteArray("one\r\ntwo\r\n");
  // Opening starts from an empty file: neither the two texts already kept nor the bytes the test
  // put there beforehand may appear.
  QTest::newRow("texts before the file are not written, file emptied")
      << false << QStringLiteral("5000") << QStringList{one, two, open, three}
      << QByteArray("three\r\n");
  QTest::newRow("a repeated text is written again")
      << false << QStringLiteral("5000") << QStringList{one, open, one, one}
      << QByteArray("one\r\none\r\n");
  QTest::newRow("nothing after close")
      << false << QStringLiteral("5000") << QStringList{open, one, QStringLiteral(">close"), two}
      << QByteArray("one\r\n");
  QTest::newRow("reopening creates the file anew")
      << false << QStringLiteral("5000")
      << QStringList{open, one, QStringLiteral(">close"), two, open, three}
      << QByteArray("three\r\n");
  // Each character up to U+00FF becomes one byte, so U+00E9 is E9 and not the UTF-8 pair C3 A9. In
  // the expected literal, the blank and the backslash end the hex escapes.
  QTest::newRow("single-byte text kept byte for byte")
      << false << QStringLiteral("5000") << QStringList{open, QStringLiteral("caf\u00e9 \u00ff")}
      << QByteArray("caf\xe9 \xff\r\n");
}

void TestDebugLog::fileReceivesEveryText() {
  QFETCH(bool, tabs);
  QFETCH(QString, sizeText);
  QFETCH(QStringList, steps);
  QFETCH(QByteArray, expected);

  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("trace.dbg"));
  {
    // The inner scope closes this file before the log opens the same path, so the old bytes are on
    // disk and would show up if opening did not empty it.
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("left from before\r\n");
  }

  DebugLog log;
  for (const QString &step : steps) {
    if (step == QLatin1String(">open")) {
      QVERIFY(log.openFile(path));
    } else if (step == QLatin1String(">close")) {
      log.closeFile();
    } else if (step == QLatin1String(">clear")) {
      log.clear();
    } else {
      QVERIFY(log.DebugPrint(step, tabs ? DebugSeparator::Tab : DebugSeparator::NewLine, sizeText));
    }
    // Readable while still open.
    if (log.isFileOpen()) QVERIFY(QFile::exists(path));
  }
  // In rows without a closing step the log still has the file open here, so each text must have
  // reached the file by the end of its DebugPrint call.
  QCOMPARE(readAll(path), expected);
}

// A name is accepted when it has a dot at index 2 or later. "a.dbg" has it at 1 and fails;
// "ab.dbg" has it at 2 and passes.
void TestDebugLog::fileNameRule_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<bool>("accepted");
  QTest::newRow("the pattern") << QStringLiteral("*.dbg") << false;
  QTest::newRow("no dot") << QStringLiteral("/tmp/debuglog") << false;
  QTest::newRow("empty") << QString() << false;
  QTest::newRow("dot second") << QStringLiteral("a.dbg") << false;
  QTest::newRow("dot third") << QStringLiteral("ab.dbg") << true;
  QTest::newRow("full path") << QStringLiteral("/tmp/trace.dbg") << true;
  // The dot at index 7 belongs to a folder, and the name still passes: the rule looks at the whole
  // string, not at the file part or its extension.
  QTest::newRow("dot in a folder name") << QStringLiteral("/home/a.b/trace") << true;
}

void TestDebugLog::fileNameRule() {
  QFETCH(QString, name);
  QFETCH(bool, accepted);
  QCOMPARE(DebugFileNameAccepted(name), accepted);
}

// A failed open leaves the log without a file but with an error text, and printing goes on in
// memory.
void TestDebugLog::fileThatCannotBeCreated() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  DebugLog log;
  QVERIFY(!log.openFile(dir.filePath(QStringLiteral("missing/trace.dbg"))));
  QVERIFY(!log.isFileOpen());
  QVERIFY(!log.fileError().isEmpty());
  QVERIFY(!log.openFile(dir.path()));  // a folder
  QVERIFY(!log.isFileOpen());
  // With no file open there is nothing that can fail to be written, so DebugPrint returns true
  // even after two failed opens.
  QVERIFY(log.DebugPrint(QStringLiteral("still collected"), DebugSeparator::Tab,
                         QStringLiteral("5000")));
  QCOMPARE(log.text(), QStringLiteral("still collected\t"));
}

// /dev/full can be opened, but writes to it fail with "no space left", which gives a write error
// without filling a disk.
void TestDebugLog::fileThatCannotBeWritten() {
  if (!QFile::exists(QStringLiteral("/dev/full"))) QSKIP("no /dev/full");
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("full.dbg"));
  QVERIFY(QFile::link(QStringLiteral("/dev/full"), path));

  DebugLog log;
  QVERIFY(log.openFile(path));
  // The error must surface in this very call, so the text has to be pushed out to the device here
  // and not left in a buffer.
  QVERIFY(!log.DebugPrint(QStringLiteral("lost"), DebugSeparator::NewLine, QStringLiteral("5000")));
  QVERIFY(!log.isFileOpen());
  QVERIFY(!log.fileError().isEmpty());
  // The text is kept although its write failed.
  QCOMPARE(log.text(), QStringLiteral("lost\r\n"));
  // The failed write closed the file, so the next text goes to memory only and succeeds.
  QVERIFY(log.DebugPrint(QStringLiteral("next"), DebugSeparator::NewLine, QStringLiteral("5000")));
}

// No application object is created, as these tests need neither an event loop nor widgets.
QTEST_APPLESS_MAIN(TestDebugLog)
#include "tst_debuglog.moc"
