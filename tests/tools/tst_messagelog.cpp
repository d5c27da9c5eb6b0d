// The message log: record bytes, reading records back (quotes, commas, line
// ends, damaged lines), the playback pace, and recording and playback driven
// through the menu items against a real file, with the timers ticked by the
// test.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
#include "tools/MessageLogRecorder.h"

using messagelog::Record;

namespace {

// Writes a log file; false when it cannot be written.
bool writeFile(const QString &path, const QByteArray &bytes) {
  // The file is closed when f goes out of scope, so the bytes are there for a reader as soon as
  // this returns.
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Passes the bytes through a real file and reads until the Reader has no more records. If the file
// cannot be written or opened, skipped is left untouched, so the -1 the callers start with makes
// their comparison fail and not pass as an empty log.
QList<Record> readAllRecords(const QByteArray &bytes, int *skipped = nullptr,
                             qsizetype maxRecordBytes = messagelog::kMaxRecordBytes) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("x.log"));
  if (!writeFile(path, bytes)) return {};
  messagelog::Reader reader(maxRecordBytes);
  QList<Record> out;
  if (!reader.open(path)) return out;
  while (const auto r = reader.next()) out << *r;
  // Taken after the loop, because damaged lines behind the last good record are counted only when
  // the Reader gets to the end.
  if (skipped) *skipped = static_cast<int>(reader.skipped());
  return out;
}

// The offsets and the messages of records, apart.
std::pair<QList<qint32>, QList<QByteArray>> columns(const QList<Record> &records) {
  // As plain lists of Qt types QCOMPARE can compare them without knowing how to compare a Record.
  std::pair<QList<qint32>, QList<QByteArray>> out;
  for (const Record &r : records) {
    out.first << r.offsetMs;
    out.second << r.message;
  }
  return out;
}

// Empties the ring as well, so the next call returns only what the following tick has put in.
QList<QByteArray> drain(MessageRing &ring) {
  QList<QByteArray> out;
  QByteArray text;
  while (ring.take(text)) out << text;
  return out;
}

// The main window's log controls, a ring, and a link that counts.
struct Fixture {
  // Members are built in declaration order: settings, state, ring, clock and the counters have to
  // stand above log, and log above control, because each is handed to the one below it.
  QAction LogMsgs;
  QAction PlayLog;
  QLabel Recording;
  QTimer BlinkTimer;
  Settings settings;
  RunState state;
  MessageRing ring;
  ScriptedDialogs dialogs;
  ManualClock clock;
  // The link is replaced by two counters. Starting playback closes it, and the end of playback, or
  // a failure to start, connects it again.
  int closes = 0;
  int connects = 0;
  MessageLogRecorder log;
  // A shorter name for the recorder's own timer, not a second one.
  QTimer &LogPlayTimer = log.LogPlayTimer;
  MessageLogControl control;

  // The comma expression stores the path in settings before they are passed on to the recorder.
  explicit Fixture(const QString &logPath)
      : log((settings.LogFilePath = logPath, settings), state, ring, clock,
            {[this] { ++closes; }, [this] { ++connects; }}),
        control({&LogMsgs, &PlayLog, &Recording, &BlinkTimer}, log, dialogs) {
    // Only a checkable action changes its checked state on trigger(), which is how the tests
    // switch recording and playback on and off.
    LogMsgs.setCheckable(true);
    PlayLog.setCheckable(true);
    Recording.hide();
  }
};

}  // namespace

// The tests go from the bottom up: record bytes and Reader first, then PlaybackPace by itself,
// then recording and playback through Fixture. Those call the tick methods directly, so they need
// no waiting, apart from playbackOfOneRecord, which lets the real timer run.
class TestMessageLog : public QObject {
  Q_OBJECT

 private slots:
  void recordBytes();
  void readBack_data();
  void readBack();
  void roundTrip_data();
  void roundTrip();
  void longFileReadInChunks();
  void overlongRecord_data();
  void overlongRecord();
  void overlongRecordAtTheRealLimit();
  void pace();
  void paceOfRecordedOffsets_data();
  void paceOfRecordedOffsets();
  void recordingThroughMenu();
  void eraseQuestionAnsweredNo();
  void recordingFileCannotBeCreated();
  void playbackPace();
  void playbackOfOneRecord();
  void playbackWithoutFile_data();
  void playbackWithoutFile();
  void playbackOfWhatIsNoRegularFile_data();
  void playbackOfWhatIsNoRegularFile();
  void sameMillisecondGoesInTogether_data();
  void sameMillisecondGoesInTogether();
};

// Quotes inside a message are written as they are, not doubled. The one addition is a quote after
// a line end that itself follows a quote. A reader can therefore take a quote and a line end as
// the end of the record unless the next line starts with a quote, and then drop that one quote.
void TestMessageLog::recordBytes() {
  QCOMPARE(messagelog::record(15, "W"), QByteArray("15,\"W\"\r\n"));
  QCOMPARE(messagelog::record(-3, "t1,2"), QByteArray("-3,\"t1,2\"\r\n"));
  QCOMPARE(messagelog::record(0, ""), QByteArray("0,\"\"\r\n"));
  // A quote before a line end inside the message: the line after it starts
  // with a quote, which no record line does.
  QCOMPARE(messagelog::record(1, "!x\"\r\n2,\"Afake"), QByteArray("1,\"!x\"\r\n\"2,\"Afake\"\r\n"));
  QCOMPARE(messagelog::record(1, "a\"\nb"), QByteArray("1,\"a\"\n\"b\"\r\n"));
}

void TestMessageLog::readBack_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<QList<qint32>>("offsets");
  QTest::addColumn<QList<QByteArray>>("messages");
  QTest::addColumn<int>("skipped");

  QTest::newRow("commas kept") << QByteArray("0,\"t417,30170,10,5,0\"\r\n20,\"W\"\r\n")
                               << QList<qint32>{0, 20}
                               << QList<QByteArray>{"t417,30170,10,5,0", "W"} << 0;
  // Only the outermost quotes belong to the format: of the four in the second record the middle
  // two are the message.
  QTest::newRow("quotes kept") << QByteArray("5,\"Ahe said \"hi\", then\"\r\n6,\"\"\"\"\r\n")
                               << QList<qint32>{5, 6}
                               << QList<QByteArray>{"Ahe said \"hi\", then", "\"\""} << 0;
  QTest::newRow("LF line ends and no last line end")
      << QByteArray("1,\"a\"\n2,\"b\"") << QList<qint32>{1, 2} << QList<QByteArray>{"a", "b"} << 0;
  // No quote stands before these line ends, so they are part of the message and the record goes
  // on.
  QTest::newRow("bare CR and LF inside a message")
      << QByteArray("1,\"a\rb\nc\"\r\n") << QList<qint32>{1} << QList<QByteArray>{"a\rb\nc"} << 0;
  // The smallest qint32 is still a valid offset; the damaged lines below have one just above the
  // largest.
  QTest::newRow("negative offset")
      << QByteArray("-2147483648,\"x\"\r\n") << QList<qint32>{std::numeric_limits<qint32>::min()}
      << QList<QByteArray>{"x"} << 0;
  // Six lines are skipped around the good one: "junk", the empty line, an offset one above the
  // qint32 maximum, an offset that is no number, a message without quotes, and a last record
  // without its closing quote.
  QTest::newRow("damaged lines skipped")
      << QByteArray(
             "junk\r\n\r\n2147483648,\"big\"\r\nabc,\"x\"\r\n7,\"ok\"\r\n8,noquote\r\n"
             "9,\"cut short")
      << QList<qint32>{7} << QList<QByteArray>{"ok"} << 6;
  QTest::newRow("empty file") << QByteArray() << QList<qint32>{} << QList<QByteArray>{} << 0;
  // A CR alone does not close a record even after a quote: only LF or CR LF does. In the third
  // record the message ends in that CR, and the quote behind it is the closing one.
  QTest::newRow("quote before CR, quote at the end")
      << QByteArray("1,\"a\"\rb\"\r\n2,\"x\"\"\r\n3,\"y\"\r\"\r\n") << QList<qint32>{1, 2, 3}
      << QList<QByteArray>{"a\"\rb", "x\"", "y\"\r"} << 0;
}

void TestMessageLog::readBack() {
  QFETCH(QByteArray, file);
  QFETCH(QList<qint32>, offsets);
  QFETCH(QList<QByteArray>, messages);
  QFETCH(int, skipped);
  // Starts at a value no count can have, so a log that could not be read does not look like one
  // with nothing skipped.
  int gotSkipped = -1;
  const auto [gotOffsets, gotMessages] = columns(readAllRecords(file, &gotSkipped));
  QCOMPARE(gotOffsets, offsets);
  QCOMPARE(gotMessages, messages);
  QCOMPARE(gotSkipped, skipped);
}

// What was recorded is what plays back: one record per message, whatever
// quotes and line ends it holds.
void TestMessageLog::roundTrip_data() {
  QTest::addColumn<QList<QByteArray>>("messages");
  // Without the added quote the second line would begin with 1," and play back as a record of its
  // own.
  QTest::newRow("a broadcast with a pasted line break and a forged record")
      << QList<QByteArray>{"!see \"here\"\r\n1,\"Afake #1\"", "W"};
  QTest::newRow("quote and LF") << QList<QByteArray>{"a\"\nb", "c\"\n"};
  // The quote has to be added even where the next line of the message already starts with one.
  // Otherwise the reader would drop the message's own quote and return a, quote, line end, b.
  QTest::newRow("quote, line end, quote")
      << QList<QByteArray>{"a\"\r\n\"b", "\"\r\n\"", "\"\r\n\"\r\n\"\r\n"};
  // For x, quote, CR LF the added quote comes right before the closing one, so the second line of
  // the record is just two quotes. The reader drops the first and ends the record at the second.
  QTest::newRow("ends with a quote and a line end") << QList<QByteArray>{"x\"\r\n", "y\"\n"};
  QTest::newRow("quotes only") << QList<QByteArray>{"\"", "\"\"", ""};
  QTest::newRow("line ends without a quote") << QList<QByteArray>{"a\r\n5,\"b", "\r\n", "\n\"x"};
}

void TestMessageLog::roundTrip() {
  QFETCH(QList<QByteArray>, messages);
  QByteArray file;
  QList<qint32> offsets;
  for (qsizetype i = 0; i < messages.size(); ++i) {
    // Offsets 0, 10, 20 and so on differ for each message, so a record that was split or lost also
    // shows up in this list.
    offsets << qint32(i * 10);
    file += messagelog::record(offsets.last(), messages[i]);
  }
  int skipped = -1;
  const auto [gotOffsets, gotMessages] = columns(readAllRecords(file, &skipped));
  QCOMPARE(gotMessages, messages);
  QCOMPARE(gotOffsets, offsets);
  QCOMPARE(skipped, 0);
}

void TestMessageLog::longFileReadInChunks() {
  // Records larger than one read and many records across read boundaries
  // come back whole and in order.
  QByteArray file;
  QList<QByteArray> written;
  for (int i = 0; i < 20000; ++i) {
    // The changing length, 0 to 96 filler characters, moves the read boundaries to different
    // places within a record, among them the quotes and commas each message holds.
    QByteArray m = "t" + QByteArray::number(i) + ",\"q\"," + QByteArray(i % 97, 'x');
    // Has to stay below kMaxRecordBytes, or the reader would pass over the record and the counts
    // would differ.
    if (i == 777) m += QByteArray(700 * 1024, 'y');
    written << m;
    file += messagelog::record(i, m);
  }
  const QList<Record> got = readAllRecords(file);
  QCOMPARE(got.size(), written.size());
  for (int i = 0; i < got.size(); ++i) {
    QCOMPARE(got[i].offsetMs, i);
    QCOMPARE(got[i].message, written[i]);
  }
}

void TestMessageLog::overlongRecord_data() {
  // Read with records of at most 20 bytes (8,"W"\r\n is 8).
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<QList<QByteArray>>("messages");
  QTest::addColumn<int>("skipped");
  const QByteArray x30(30, 'x');
  // The first record has 36 bytes with its offset, quotes and line end. It is counted as one
  // skipped record, and reading goes on at the next one.
  QTest::newRow("long record passed over")
      << QByteArray("1,\"" + x30 + "\"\r\n8,\"W\"\r\n") << QList<QByteArray>{"W"} << 1;
  // The record runs over three lines, each continued by a leading quote. Passing over it must
  // follow the same rule as reading, or its remaining lines would be counted as damaged records of
  // their own.
  QTest::newRow("long record over lines passed over")
      << QByteArray("1,\"a\"\r\n\"" + x30 + "\"\n\"b\"\r\n8,\"W\"\r\n") << QList<QByteArray>{"W"}
      << 1;
  QTest::newRow("long line without a comma")
      << QByteArray(x30 + "\r\n8,\"W\"\r\n") << QList<QByteArray>{"W"} << 1;
  // There is a comma but no quote after it, so this is no record at all; the closing quote at the
  // end must not make it one.
  QTest::newRow("long line with no record")
      << QByteArray("1," + x30 + "\"\r\n8,\"W\"\r\n") << QList<QByteArray>{"W"} << 1;
  // The end of the file arrives before the end of the record, and it still has to be counted once.
  QTest::newRow("long record cut short at the end")
      << QByteArray("8,\"W\"\r\n1,\"" + x30) << QList<QByteArray>{"W"} << 1;
  QTest::newRow("20 bytes are kept") << QByteArray("1,\"" + QByteArray(13, 'y') + "\"\r\n")
                                     << QList<QByteArray>{QByteArray(13, 'y')} << 0;
}

// A record too long to be a message of the relay link (a damaged file, or
// one that is no log) is passed over; what follows it plays.
void TestMessageLog::overlongRecord() {
  QFETCH(QByteArray, file);
  QFETCH(QList<QByteArray>, messages);
  QFETCH(int, skipped);
  int gotSkipped = -1;
  QCOMPARE(columns(readAllRecords(file, &gotSkipped, 20)).second, messages);
  QCOMPARE(gotSkipped, skipped);
}

void TestMessageLog::overlongRecordAtTheRealLimit() {
  // The message alone uses up the limit, so offset, quotes and line end push the record over it:
  // the limit is on the whole record.
  const QByteArray longMessage(messagelog::kMaxRecordBytes, 'x');
  int skipped = -1;
  const QList<Record> got = readAllRecords("1,\"" + longMessage + "\"\r\n2,\"W\"\r\n", &skipped);
  QCOMPARE(got.size(), 1);
  QCOMPARE(got[0].offsetMs, 2);
  QCOMPARE(got[0].message, QByteArray("W"));
  QCOMPARE(skipped, 1);
}

// The first record of a log never gets here, as the timer's starting interval brings it in. The
// calls therefore begin with the second record, which waits 1000 ms whatever its offset.
void TestMessageLog::pace() {
  messagelog::PlaybackPace p;
  // A fresh run: the second message one second after the first, then the
  // recorded gaps modulo one minute.
  QCOMPARE(p.nextInterval(20), 1000);
  QCOMPARE(p.nextInterval(100), 80);
  // The gap is 60150 - 100 = 60050 ms, and modulo 60000 that leaves 50.
  QCOMPARE(p.nextInterval(60150), 50);
  QCOMPARE(p.nextInterval(60150), 0);
  // A step backwards (a second recording in the same run) counts one second.
  QCOMPARE(p.nextInterval(5), 1000);
  // The step back is remembered too, so the next gap counts from 5.
  QCOMPARE(p.PrevLogOffset, 5);
}

void TestMessageLog::paceOfRecordedOffsets_data() {
  // The offsets of the records after the first one of a fresh run, and the
  // waits before each of them.
  QTest::addColumn<QList<qint32>>("offsets");
  QTest::addColumn<QList<int>>("waits");
  // An offset of 0 must not be taken for a run that has just begun: only the first call gives
  // 1000, and the repeated zeros give 0.
  QTest::newRow("burst in the first millisecond")
      << QList<qint32>{0, 0, 0, 0} << QList<int>{1000, 0, 0, 0};
  QTest::newRow("burst later") << QList<qint32>{500, 500, 500} << QList<int>{1000, 0, 0};
  // Going from 100 back to 0 counts one second, the second 0 is no gap at all, and 40 comes 40 ms
  // after it.
  QTest::newRow("back to 0, then a burst there")
      << QList<qint32>{100, 0, 0, 40} << QList<int>{1000, 1000, 0, 40};
  QTest::newRow("after 0, the next gap counts from 0")
      << QList<qint32>{100, 0, 30} << QList<int>{1000, 1000, 30};
}

void TestMessageLog::paceOfRecordedOffsets() {
  QFETCH(QList<qint32>, offsets);
  QFETCH(QList<int>, waits);
  messagelog::PlaybackPace p;
  QList<int> got;
  for (const qint32 o : offsets) got << p.nextInterval(o);
  QCOMPARE(got, waits);
}

void TestMessageLog::recordingThroughMenu() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Monitor.Log"));
  // Earlier contents give the recording something to erase; the comparison at the end shows that
  // none of them remain.
  QVERIFY(writeFile(path, "old contents\r\n"));
  Fixture f(path);
  // Close to the largest qint32, which shows that the start tick is stored as it is, even where
  // the clock is about to wrap.
  f.clock.setTick(std::numeric_limits<qint32>::max() - 5);
  // Has to be set before trigger(), which asks the question and goes on with the answer before it
  // returns.
  f.dialogs.answerYesNo(true);
  f.LogMsgs.trigger();
  QCOMPARE(f.dialogs.asked().at(0).text,
           QStringLiteral("This will erase ") + path + QStringLiteral(" Proceed?"));
  QVERIFY(f.control.recording());
  QVERIFY(!f.PlayLog.isEnabled());
  QVERIFY(f.BlinkTimer.isActive());
  QCOMPARE(f.Recording.text(), QStringLiteral("Recording"));
  QCOMPARE(f.state.RecordStartTick, std::numeric_limits<qint32>::max() - 5);

  f.log.record(0, "W");
  f.log.record(15, "t1,\"2\"");
  // The label is on when recording starts, so the first tick hides it and the second brings it
  // back.
  f.control.BlinkTimerTick();
  QVERIFY(f.Recording.isHidden());
  f.control.BlinkTimerTick();
  QVERIFY(f.Recording.isVisible());

  f.LogMsgs.trigger();  // stop
  QVERIFY(!f.control.recording());
  QVERIFY(f.PlayLog.isEnabled());
  QVERIFY(!f.BlinkTimer.isActive());
  QVERIFY(f.Recording.isHidden());
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadOnly));
  // The offsets are the ones passed to record(), not times measured by the clock, and the quotes
  // around the 2 are written unchanged.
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
  // The click had already checked the item, so a No has to take the check mark away again.
  QVERIFY(!f.LogMsgs.isChecked());
  QVERIFY(f.PlayLog.isEnabled());
  // With no recording under way record() must do nothing, which the unchanged file below confirms.
  f.log.record(3, "x");
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadOnly));
  QCOMPARE(file.readAll(), QByteArray("1,\"W\"\r\n"));
}

// Agreeing to the question is not enough: recording starts only when the file could be created,
// and folders missing on the way to it are not made.
void TestMessageLog::recordingFileCannotBeCreated() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("no/such/folder/Monitor.Log"));
  Fixture f(path);
  f.dialogs.answerYesNo(true);
  f.dialogs.expectMessage();
  f.LogMsgs.trigger();
  QCOMPARE(f.dialogs.asked().last().text, QStringLiteral("Cannot create ") + path);
  QVERIFY(!f.control.recording());
  QVERIFY(f.Recording.isHidden());
}

void TestMessageLog::playbackPace() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Monitor.Log"));
  // Chosen to show each rule of the pace: the gap of 20 is replaced by the fixed first second, 100
  // - 20 gives 80, and 60150 - 100 gives 50 after whole minutes are dropped.
  QVERIFY(writeFile(path, "0,\"a\"\r\n20,\"b\"\r\n100,\"c\"\r\n60150,\"d\"\r\n"));
  Fixture f(path);
  f.PlayLog.trigger();
  QVERIFY(f.control.playing());
  QCOMPARE(f.closes, 1);
  QVERIFY(!f.LogMsgs.isEnabled());
  QCOMPARE(f.Recording.text(), QStringLiteral("Play Back"));
  QVERIFY(f.Recording.isVisible());
  QVERIFY(f.LogPlayTimer.isActive());

  // Each tick feeds one message and sets the wait before the next one:
  // the messages enter at 10, 1010, 1090 and 1140 ms.
  QCOMPARE(f.LogPlayTimer.interval(), 10);
  const QList<int> waits{1000, 80, 50};
  const QList<QByteArray> fed{"a", "b", "c"};
  for (int i = 0; i < 3; ++i) {
    // Called directly; the event loop does not run in this test, so the real timer cannot feed a
    // message in between.
    f.log.LogPlayTimerTick();
    QCOMPARE(drain(f.ring), QList<QByteArray>{fed[i]});
    QCOMPARE(f.LogPlayTimer.interval(), waits[i]);
  }
  // The closing message appears inside the last tick, so it has to be expected before that tick.
  f.dialogs.expectMessage();
  f.log.LogPlayTimerTick();
  // The tick that finds no further record still delivers the last message before it ends playback.
  QCOMPARE(drain(f.ring), QList<QByteArray>{"d"});
  QCOMPARE(f.dialogs.asked().last().text, QStringLiteral("End Of Play Back of Log File ") + path);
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
  // Still in time after trigger(), because the first tick needs the event loop, which starts only
  // with the waiting below. The single record's offset of 42 plays no part: it goes in at the
  // first tick, which also ends playback.
  f.dialogs.expectMessage();
  QTRY_VERIFY_WITH_TIMEOUT(!f.control.playing(), 2000);  // the real 10 ms timer
  QCOMPARE(drain(f.ring), QList<QByteArray>{"W"});
  QCOMPARE(f.connects, 1);
}

void TestMessageLog::playbackWithoutFile_data() {
  QTest::addColumn<QByteArray>("contents");
  QTest::addColumn<bool>("create");
  QTest::newRow("no file") << QByteArray() << false;
  QTest::newRow("empty file") << QByteArray() << true;
  // Playback looks for a first record before it starts, so a file without one is reported just
  // like a file that is not there.
  QTest::newRow("no record") << QByteArray("garbage\r\n") << true;
}

void TestMessageLog::playbackWithoutFile() {
  QFETCH(QByteArray, contents);
  QFETCH(bool, create);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Monitor.Log"));
  if (create) QVERIFY(writeFile(path, contents));
  Fixture f(path);
  f.dialogs.expectMessage();
  f.PlayLog.trigger();
  QCOMPARE(f.dialogs.asked().last().text, QStringLiteral("No Log File"));
  QVERIFY(!f.control.playing());
  QVERIFY(f.LogMsgs.isEnabled());
  QVERIFY(!f.LogPlayTimer.isActive());
  // The link is connected again even though nothing was played, so a failed start does not leave
  // the monitor cut off.
  QCOMPARE(f.connects, 1);
}

void TestMessageLog::playbackOfWhatIsNoRegularFile_data() {
  QTest::addColumn<QString>("kind");
  QTest::newRow("a FIFO with a writer") << QStringLiteral("fifo");
  QTest::newRow("a device that never ends") << QStringLiteral("/dev/zero");
  QTest::newRow("a folder") << QStringLiteral("folder");
}

// Only a regular file plays: a device or a FIFO could block the monitor or
// never end (in demonstration mode its window would never appear).
void TestMessageLog::playbackOfWhatIsNoRegularFile() {
  QFETCH(QString, kind);
  QTemporaryDir dir;
  QString path = kind;
  // Stays -1 for the other kinds, which have no descriptor to close.
  int writer = -1;
  if (kind == QLatin1String("fifo")) {
    path = dir.filePath(QStringLiteral("Monitor.Log"));
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // Held open for writing and holding more records than one read takes,
    // so that a reader that takes it neither blocks nor finds it empty.
    writer = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK);
    // Linux opens a FIFO for reading and writing at once without a partner; a non-blocking open
    // for writing only would fail while nobody reads.
    QVERIFY(writer >= 0);
    // The 40000 records take 280000 bytes, more than a Linux pipe holds by default. Raised to 1
    // MiB it takes them all in one non-blocking write, which would otherwise come up short.
    QVERIFY(::fcntl(writer, F_SETPIPE_SZ, 1 << 20) >= 0);
    QByteArray records;
    for (int i = 0; i < 40000; ++i) records += "1,\"W\"\r\n";
    QCOMPARE(::write(writer, records.constData(), size_t(records.size())), ssize_t(records.size()));
  } else if (kind == QLatin1String("folder")) {
    path = dir.path();
  }
  Fixture f(path);
  f.dialogs.expectMessage();
  f.PlayLog.trigger();
  // Closed only after the attempt to play, so the FIFO had a writer and data during all of it.
  if (writer >= 0) ::close(writer);
  QCOMPARE(f.dialogs.asked().size(), 1);
  QCOMPARE(f.dialogs.asked().last().text, QStringLiteral("No Log File"));
  QVERIFY(!f.control.playing());
  QVERIFY(!f.LogPlayTimer.isActive());
  QCOMPARE(f.connects, 1);
  QVERIFY(drain(f.ring).isEmpty());
}

void TestMessageLog::sameMillisecondGoesInTogether_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<int>("firstWait");
  QTest::addColumn<int>("lastWait");
  // The first wait is the fixed second, and the last one runs from the end of the burst: 700 - 500
  // = 200.
  QTest::newRow("at 500 ms")
      << QByteArray("0,\"a\"\r\n500,\"b\"\r\n500,\"c\"\r\n500,\"d\"\r\n700,\"e\"\r\n") << 1000
      << 200;
  // Here "a" has the same offset as the burst but still goes in alone, since the second record of
  // a run waits one second in any case. After it the gap is 700 - 0 = 700.
  QTest::newRow("in the first millisecond")
      << QByteArray("0,\"a\"\r\n0,\"b\"\r\n0,\"c\"\r\n0,\"d\"\r\n700,\"e\"\r\n") << 1000 << 700;
}

void TestMessageLog::sameMillisecondGoesInTogether() {
  QFETCH(QByteArray, file);
  QFETCH(int, firstWait);
  QFETCH(int, lastWait);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Monitor.Log"));
  QVERIFY(writeFile(path, file));
  Fixture f(path);
  f.PlayLog.trigger();
  // Feeds "a" and, with "b" read ahead, sets the wait before it.
  f.log.LogPlayTimerTick();
  QCOMPARE(drain(f.ring), QList<QByteArray>{"a"});
  QCOMPARE(f.LogPlayTimer.interval(), firstWait);
  // A wait of 0 is not left to the timer: the tick goes on feeding records until the next one has
  // a real gap, here "e".
  f.log.LogPlayTimerTick();  // b, c and d were recorded in one millisecond
  QCOMPARE(drain(f.ring), (QList<QByteArray>{"b", "c", "d"}));
  QCOMPARE(f.LogPlayTimer.interval(), lastWait);
}

QTEST_MAIN(TestMessageLog)
#include "tst_messagelog.moc"
