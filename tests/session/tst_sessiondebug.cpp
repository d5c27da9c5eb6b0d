// The debug texts of a relay session with no window, under QCoreApplication:
// the session's own texts and the relay's "I" are kept newest first, cut to
// the limit, with the separator and stamp a window would choose, written to
// a debug file while one is open (a failing one closed and reported), and a
// view is called once per batch of texts, not once per text.

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "platform/Clock.h"
#include "platform/RecordingProcessControl.h"
#include "platform/Yield.h"
#include "preferences/Preferences.h"
#include "session/RelaySession.h"
#include "session/SessionView.h"
#include "tools/DebugTexts.h"

namespace {

struct Services {
  SystemClock clock;
  RecordingProcessControl processControl;
  Preferences preferences;
  SessionServices services{clock, [](int ms) { Yield(ms); }, processControl, preferences,
                           QStringLiteral("DESK-7")};
};

QString L(const char *text) { return QString::fromLatin1(text); }

}  // namespace

class TestSessionDebug : public QObject {
  Q_OBJECT

 private slots:
  void keptWithoutAWindow_data();
  void keptWithoutAWindow();
  void viewCalledOncePerBatch();
  void debugFile_data();
  void debugFile();

 private:
  Services s_;
};

// Texts "a" and "b" come from the host, "c" as the relay's "I".
void TestSessionDebug::keptWithoutAWindow_data() {
  QTest::addColumn<bool>("tabs");
  QTest::addColumn<QString>("size");
  QTest::addColumn<QString>("stamp");
  QTest::addColumn<QString>("expected");
  QTest::newRow("as a window starts") << false << L("5000") << QString() << L("c\r\nb\r\na\r\n");
  QTest::newRow("tabs") << true << L("5000") << QString() << L("c\tb\ta\t");
  QTest::newRow("cut to the limit") << false << L("5.4") << QString() << L("c\r\nb\r");
  QTest::newRow("no number keeps nothing") << false << L("x") << QString() << QString();
  QTest::newRow("stamped") << false << L("5000") << L("09:00:01 ")
                           << L("09:00:01 c\r\n09:00:01 b\r\n09:00:01 a\r\n");
}

void TestSessionDebug::keptWithoutAWindow() {
  QFETCH(bool, tabs);
  QFETCH(QString, size);
  QFETCH(QString, stamp);
  QFETCH(QString, expected);
  RelaySession session(Settings{}, s_.services);
  DebugTexts &texts = session.debugTexts();
  if (tabs) texts.setSeparator(DebugSeparator::Tab);
  texts.setSizeText(size);
  if (!stamp.isEmpty()) texts.stamp = [stamp] { return stamp; };

  session.debugPrint(L("a"));
  session.debugPrint(L("b"));
  session.view().debugPrint(L("c"));
  QCOMPARE(texts.log().text(), expected);
}

void TestSessionDebug::viewCalledOncePerBatch() {
  RelaySession session(Settings{}, s_.services);
  DebugTexts &texts = session.debugTexts();
  QSignalSpy waiting(&texts, &DebugTexts::waiting);
  for (int i = 0; i < 500; ++i) session.debugPrint(QStringLiteral("flood %1").arg(i));
  QCOMPARE(waiting.count(), 1);
  texts.shown();
  session.debugPrint(L("after the frame"));
  session.debugPrint(L("and another"));
  QCOMPARE(waiting.count(), 2);
  QVERIFY(texts.log().text().startsWith(L("and another\r\nafter the frame\r\nflood 499\r\n")));
}

void TestSessionDebug::debugFile_data() {
  QTest::addColumn<bool>("full");
  QTest::newRow("written in arrival order") << false;
  QTest::newRow("a full disk closes the file and is reported") << true;
}

void TestSessionDebug::debugFile() {
  QFETCH(bool, full);
  if (full && !QFile::exists(QStringLiteral("/dev/full"))) QSKIP("no /dev/full");
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("trace.dbg"));
  if (full) QVERIFY(QFile::link(QStringLiteral("/dev/full"), path));

  RelaySession session(Settings{}, s_.services);
  DebugTexts &texts = session.debugTexts();
  QSignalSpy failed(&texts, &DebugTexts::fileWriteFailed);
  QVERIFY(texts.log().openFile(path));
  session.debugPrint(L("one"));
  session.debugPrint(L("two"));
  QCOMPARE(texts.log().text(), L("two\r\none\r\n"));
  QCOMPARE(texts.log().isFileOpen(), !full);
  QCOMPARE(failed.count(), full ? 1 : 0);
  if (full) {
    QCOMPARE(failed.at(0).at(0).toString(), path);
    QVERIFY(!failed.at(0).at(1).toString().isEmpty());
    return;
  }
  texts.log().closeFile();
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadOnly));
  QCOMPARE(file.readAll(), QByteArray("one\r\ntwo\r\n"));
}

QTEST_GUILESS_MAIN(TestSessionDebug)
#include "tst_sessiondebug.moc"
