// The message log: record bytes, reading records back (quotes, commas, line
// ends, damaged lines), the playback pace, and recording and playback driven
// through the menu items against a real file, with the timers ticked by the
// test.

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/RunState.h"
#include "app/Settings.h"
#include "platform/Clock.h"
#include "platform/ScriptedDialogs.h"
#include "relay/MessageRing.h"
#include "tools/MessageLog.h"
#include "tools/MessageLogControl.h"

using messagelog::Record;

namespace {

// Writes a log file; false when it cannot be written.
bool writeFile(const QString &path, const QByteArray &bytes) {
  // The file is closed when f goes out of scope, so callers can hand the path on as soon as this
  // returns.
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// If the file cannot be written or opened, *skipped keeps the caller's value. readBack starts it
// at -1, which no row expects, so such a failure cannot pass as "nothing skipped".
QList<Record> readAllRecords(const QByteArray &bytes, int *skipped = nullptr) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("x.log"));
  if (!writeFile(path, bytes)) return {};
  messagelog::Reader reader;
  QList<Record> out;
  if (!reader.open(path)) return out;
  while (const auto r = reader.next()) out << *r;
  // Read only after next() has run dry, so that a damaged last line is counted too.
  if (skipped) *skipped = reader.skipped();
  return out;
}

// Takes everything out of the ring, so each check sees just the messages fed since the previous
// one.
QList<QByteArray> drain(MessageRing &ring) {
  QList<QByteArray> out;
  QByteArray text;
  while (ring.take(text)) out << text;
  return out;
}

// The main window's log controls, a ring, and a link that counts.
struct Fixture {
  QAction LogMsgs;
  QAction PlayLog;
  QLabel Recording;
  QTimer BlinkTimer;
  QTimer LogPlayTimer;
  Settings settings;
  RunState state;
  MessageRing ring;
  ScriptedDialogs dialogs;
  ManualClock clock;
  int closes = 0;
  int connects = 0;
  // Declared last because members are built in declaration order: the control receives pointers
  // and references to those above, and it is destroyed before them.
  MessageLogControl control;

  // The comma expression stores the path first and then yields settings, so LogFilePath is in
  // place when the control is built. The callbacks capture this, which ties them to this one
  // object.
  explicit Fixture(const QString &logPath)
      : control(
            {&LogMsgs, &PlayLog, &Recording, &BlinkTimer, &LogPlayTimer},
            (settings.LogFilePath = logPath, settings), state, ring, dialogs, clock,
            {[this] { ++closes; }, [this] { ++connects; }}) {
    // trigger() flips the checked state only of a checkable action, so without this the menu items
    // could not act as on/off switches.
    LogMsgs.setCheckable(true);
    PlayLog.setCheckable(true);
    Recording.hide();
  }
};

}  // namespace

// The record format and the pace are tested on their own first. The menu tests then trigger the
// actions of a Fixture and call the tick methods by hand, so almost no test has to wait for real
// time.
class TestMessageLog : public QObject {
  Q_OBJECT

 private slots:
  void recordBytes();
  void readBack_data();
  void readBack();
  void longFileReadInChunks();
  void pace();
  void recordingThroughMenu();
  void eraseQuestionAnsweredNo();
  void recordingFileCannotBeCreated();
  void playbackPace();
  void playbackOfOneRecord();
  void playbackWithoutFile_data();
  void playbackWithoutFile();
  void sameMillisecondGoesInTogether();
};

// A record is the offset, a comma, the message between quotes, and CR LF. Commas and quotes inside
// the message are not escaped.
void TestMessageLog::recordBytes() {
  QCOMPARE(messagelog::record(15, "W"), QByteArray("15,\"W\"\r\n"));
  QCOMPARE(messagelog::record(-3, "t1,2"), QByteArray("-3,\"t1,2\"\r\n"));
  QCOMPARE(messagelog::record(0, ""), QByteArray("0,\"\"\r\n"));
}

void TestMessageLog::readBack_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<QList<qint32>>("offsets");
  QTest::addColumn<QList<QByteArray>>("messages");
  QTest::addColumn<int>("skipped");

  QTest::newRow("commas kept") << QByteArray("0,\"t417,30170,10,5,0\"\r\n20,\"W\"\r\n")
                               << QList<qint32>{0, 20}
                               << QList<QByteArray>{"t417,30170,10,5,0", "W"} << 0;
  // Only the outermost quotes are removed. The four quotes of the second record give a message of
  // two, so inner pairs are not folded into one.
  QTest::newRow("quotes kept") << QByteArray("5,\"Ahe said \"hi\", then\"\r\n6,\"\"\"\"\r\n")
                               << QList<qint32>{5, 6}
                               << QList<QByteArray>{"Ahe said \"hi\", then", "\"\""} << 0;
  QTest::newRow("LF line ends and no last line end")
      << QByteArray("1,\"a\"\n2,\"b\"") << QList<qint32>{1, 2} << QList<QByteArray>{"a", "b"}
      << 0;
  // A CR or LF ends a record only after a closing quote. Here both follow or precede letters, so
  // they belong to the message.
  QTest::newRow("bare CR and LF inside a message")
      << QByteArray("1,\"a\rb\nc\"\r\n") << QList<qint32>{1} << QList<QByteArray>{"a\rb\nc"}
      << 0;
  QTest::newRow("negative offset") << QByteArray("-2147483648,\"x\"\r\n")
                                   << QList<qint32>{std::numeric_limits<qint32>::min()}
                                   << QList<QByteArray>{"x"} << 0;
  // Six are skipped: "junk", the blank line, an offset one above the 32-bit maximum, a non-numeric
  // offset, a message without quotes, and one whose closing quote is absent. The good record
  // between them must still be found.
  QTest::newRow("damaged lines skipped")
      << QByteArray("junk\r\n\r\n2147483648,\"big\"\r\nabc,\"x\"\r\n7,\"ok\"\r\n8,noquote\r\n"
                    "9,\"cut short")
      << QList<qint32>{7} << QList<QByteArray>{"ok"} << 6;
  QTest::newRow("empty file") << QByteArray() << QList<qint32>{} << QList<QByteArray>{} << 0;
}

void TestMessageLog::readBack() {
  QFETCH(QByteArray, file);
  QFETCH(QList<qint32>, offsets);
  QFETCH(QList<QByteArray>, messages);
  QFETCH(int, skipped);
  // Differs from every expected count, so a count that was never filled in fails the last
  // comparison.
  int gotSkipped = -1;
  const QList<Record> got = readAllRecords(file, &gotSkipped);
  QList<qint32> gotOffsets;
  QList<QByteArray> gotMessages;
  for (const Record &r : got) {
    gotOffsets << r.offsetMs;
    gotMessages << r.message;
  }
  QCOMPARE(gotOffsets, offsets);
  QCOMPARE(gotMessages, messages);
  QCOMPARE(gotSkipped, skipped);
}

void TestMessageLog::longFileReadInChunks() {
  // Records larger than one read and many records across read boundaries
  // come back whole and in order.
  QByteArray file;
  QList<QByteArray> written;
  for (int i = 0; i < 20000; ++i) {
    // The padding runs from 0 to 96 bytes, so record borders fall at ever different places within
    // the reads. The quotes and commas inside test that a border near them is not taken for the
    // end of a record.
    QByteArray m = "t" + QByteArray::number(i) + ",\"q\"," + QByteArray(i % 97, 'x');
    if (i == 777) m += QByteArray(700 * 1024, 'y');
    written << m;
    file += messagelog::record(i, m);
  }
  const QList<Record> got = readAllRecords(file);
  // The sizes must match before the loop, which indexes both lists with the same i.
  QCOMPARE(got.size(), written.size());
  for (int i = 0; i < got.size(); ++i) {
    QCOMPARE(got[i].offsetMs, i);
    QCOMPARE(got[i].message, written[i]);
  }
}

// nextInterval takes the offset of the coming message and returns the wait before it. Traced: 100
// - 20 = 80, then 60150 - 100 = 60050, which modulo 60000 is 50.
void TestMessageLog::pace() {
  messagelog::PlaybackPace p;
  // A fresh run: the second message one second after the first, then the
  // recorded gaps modulo one minute.
  QCOMPARE(p.nextInterval(20), 1000);
  QCOMPARE(p.nextInterval(100), 80);
  QCOMPARE(p.nextInterval(60150), 50);
  QCOMPARE(p.nextInterval(60150), 0);
  // A step backwards (a second recording in the same run) counts one second.
  QCOMPARE(p.nextInterval(5), 1000);
  QCOMPARE(p.PrevLogOffset, 5);
}

void TestMessageLog::recordingThroughMenu() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Monitor.Log"));
  QVERIFY(writeFile(path, "old contents\r\n"));
  Fixture f(path);
  // Close to the top of the 32-bit range, to show that the start tick is stored unchanged there.
  f.clock.setTick(std::numeric_limits<qint32>::max() - 5);
  // The answer is prepared first because trigger() asks the question before it returns.
  f.dialogs.answerYesNo(true);
  f.LogMsgs.trigger();
  QCOMPARE(f.dialogs.asked().at(0).text,
           QStringLiteral("This will erase ") + path + QStringLiteral(" Proceed?"));
  QVERIFY(f.control.recording());
  QVERIFY(!f.PlayLog.isEnabled());
  QVERIFY(f.BlinkTimer.isActive());
  QCOMPARE(f.Recording.text(), QStringLiteral("Recording"));
  QCOMPARE(f.state.RecordStartTick, std::numeric_limits<qint32>::max() - 5);

  // The offsets in the file are the ones passed here, 0 and 15; they are not worked out from the
  // clock.
  f.control.record(0, "W");
  f.control.record(15, "t1,\"2\"");
  // One tick hides the label and the next shows it again, so it was visible when recording began.
  f.control.BlinkTimerTick();
  QVERIFY(f.Recording.isHidden());
  f.control.BlinkTimerTick();
  QVERIFY(f.Recording.isVisible());

  f.LogMsgs.trigger();  // stop
  QVERIFY(!f.control.recording());
  QVERIFY(f.PlayLog.isEnabled());
  QVERIFY(!f.BlinkTimer.isActive());
  QVERIFY(f.Recording.isHidden());
  // Read after the stop. The old contents are gone and the file holds just the two records, with
  // the inner quotes unescaped.
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadOnly));
  QCOMPARE(file.readAll(), QByteArray("0,\"W\"\r\n15,\"t1,\"2\"\"\r\n"));
}

void TestMessageLog::eraseQuestionAnsweredNo() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Monitor.Log"));
  QVERIFY(writeFile(path, "1,\"W\"\r\n"));
  Fixture f(path);
  f.dialogs.answerYesNo(false);
  f.LogMsgs.trigger();
  QVERIFY(!f.control.recording());
  // trigger() has already checked the item, so the control must uncheck it when the answer is no;
  // otherwise the next click would mean "stop".
  QVERIFY(!f.LogMsgs.isChecked());
  QVERIFY(f.PlayLog.isEnabled());
  // Outside a recording this call does nothing, so the file compared below keeps its old record.
  f.control.record(3, "x");
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadOnly));
  QCOMPARE(file.readAll(), QByteArray("1,\"W\"\r\n"));
}

void TestMessageLog::recordingFileCannotBeCreated() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("no/such/folder/Monitor.Log"));
  Fixture f(path);
  f.dialogs.answerYesNo(true);
  f.dialogs.expectMessage();
  f.LogMsgs.trigger();
  // The last entry is taken because the list of dialogs may also hold a question asked earlier.
  QCOMPARE(f.dialogs.asked().last().text, QStringLiteral("Cannot create ") + path);
  QVERIFY(!f.control.recording());
  QVERIFY(f.Recording.isHidden());
}

void TestMessageLog::playbackPace() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Monitor.Log"));
  QVERIFY(writeFile(path, "0,\"a\"\r\n20,\"b\"\r\n100,\"c\"\r\n60150,\"d\"\r\n"));
  Fixture f(path);
  f.PlayLog.trigger();
  QVERIFY(f.control.playing());
  // The link is closed when playback begins and connected again when it ends, so live messages do
  // not mix with recorded ones.
  QCOMPARE(f.closes, 1);
  QVERIFY(!f.LogMsgs.isEnabled());
  QCOMPARE(f.Recording.text(), QStringLiteral("Play Back"));
  QVERIFY(f.Recording.isVisible());
  QVERIFY(f.LogPlayTimer.isActive());

  // Each tick feeds one message and sets the wait before the next one:
  // the messages enter at 10, 1010, 1090 and 1140 ms.
  QCOMPARE(f.LogPlayTimer.interval(), 10);
  // The first wait is the fixed 1000 ms, not the recorded 20. The others are the gaps 100 - 20 and
  // (60150 - 100) modulo 60000.
  const QList<int> waits{1000, 80, 50};
  const QList<QByteArray> fed{"a", "b", "c"};
  for (int i = 0; i < 3; ++i) {
    f.control.LogPlayTimerTick();
    QCOMPARE(drain(f.ring), QList<QByteArray>{fed[i]});
    QCOMPARE(f.LogPlayTimer.interval(), waits[i]);
  }
  // The tick that feeds the last record also ends the playback and shows the message, so the
  // message is announced before it.
  f.dialogs.expectMessage();
  f.control.LogPlayTimerTick();
  QCOMPARE(drain(f.ring), QList<QByteArray>{"d"});
  QCOMPARE(f.dialogs.asked().last().text,
           QStringLiteral("End Of Play Back of Log File ") + path);
  QVERIFY(!f.control.playing());
  QVERIFY(!f.LogPlayTimer.isActive());
  QVERIFY(f.LogMsgs.isEnabled());
  QVERIFY(f.Recording.isHidden());
  QCOMPARE(f.connects, 1);
}

void TestMessageLog::playbackOfOneRecord() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("one.log"));
  QVERIFY(writeFile(path, "42,\"W\"\r\n"));
  Fixture f(path);
  f.PlayLog.trigger();
  // Early enough, since trigger() only starts the timer here; the end message comes with the tick,
  // once the event loop runs.
  f.dialogs.expectMessage();
  // This macro runs the event loop while it waits. The recorded offset of 42 adds no delay,
  // because a first message waits only for the timer's opening interval.
  QTRY_VERIFY_WITH_TIMEOUT(!f.control.playing(), 2000);  // the real 10 ms timer
  QCOMPARE(drain(f.ring), QList<QByteArray>{"W"});
  QCOMPARE(f.connects, 1);
}

// An absent file, an empty one and one without a single valid record all give the same "No Log
// File" message.
void TestMessageLog::playbackWithoutFile_data() {
  QTest::addColumn<QByteArray>("contents");
  QTest::addColumn<bool>("create");
  QTest::newRow("no file") << QByteArray() << false;
  QTest::newRow("empty file") << QByteArray() << true;
  QTest::newRow("no record") << QByteArray("garbage\r\n") << true;
}

void TestMessageLog::playbackWithoutFile() {
  QFETCH(QByteArray, contents);
  QFETCH(bool, create);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Monitor.Log"));
  if (create) QVERIFY(writeFile(path, contents));
  Fixture f(path);
  // Unlike in playbackOfOneRecord, this comes before trigger(), because the message appears during
  // that call.
  f.dialogs.expectMessage();
  f.PlayLog.trigger();
  QCOMPARE(f.dialogs.asked().last().text, QStringLiteral("No Log File"));
  QVERIFY(!f.control.playing());
  QVERIFY(f.LogMsgs.isEnabled());
  QVERIFY(!f.LogPlayTimer.isActive());
  // The link is connected again even though nothing was played.
  QCOMPARE(f.connects, 1);
}

void TestMessageLog::sameMillisecondGoesInTogether() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Monitor.Log"));
  QVERIFY(writeFile(path, "0,\"a\"\r\n500,\"b\"\r\n500,\"c\"\r\n500,\"d\"\r\n700,\"e\"\r\n"));
  Fixture f(path);
  f.PlayLog.trigger();
  f.control.LogPlayTimerTick();
  QCOMPARE(drain(f.ring), QList<QByteArray>{"a"});
  f.control.LogPlayTimerTick();  // b, c and d were recorded in one millisecond
  // A gap of 0 is not waited for, so the records at 500 enter in one tick. The extra parentheses
  // keep the macro from splitting its argument at the commas in the braces.
  QCOMPARE(drain(f.ring), (QList<QByteArray>{"b", "c", "d"}));
  // The wait runs from the last message fed to the next one: 700 - 500.
  QCOMPARE(f.LogPlayTimer.interval(), 200);
}

QTEST_MAIN(TestMessageLog)
#include "tst_messagelog.moc"
