// The message log's recording and playback without any widget: what the
// recorder feeds, the state it reports and the notices it gives.

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "app/RunState.h"
#include "app/Settings.h"
#include "platform/Clock.h"
#include "relay/MessageRing.h"
#include "tools/MessageLogRecorder.h"

namespace {

using Notice = MessageLogRecorder::Notice;

// A recorder over a ring, with a link that counts and the notices it gave.
struct Fixture {
  Settings settings;
  RunState state;
  MessageRing ring;
  ManualClock clock;
  int closes = 0;
  int connects = 0;
  QList<Notice> kinds;
  QStringList texts;
  // Set by a test: what the one told does with the playback.
  std::function<void()> whenTold;
  // Must stay below the members above it: members are built in declaration order, and the
  // constructor passes settings, state, ring and clock to this one. Destruction runs the other
  // way, so the log goes before everything it was given.
  MessageLogRecorder log;

  // The comma expression stores the path in settings first and then yields settings itself, so the
  // recorder's constructor already sees the path. The two lambdas stand in for closing and
  // connecting the link and only count.
  explicit Fixture(const QString &logPath)
      : log((settings.LogFilePath = logPath, settings), state, ring, clock,
            {[this] { ++closes; }, [this] { ++connects; }}) {
    // The handler runs inside the emit when the notice comes from the same thread, so whenTold can
    // look at or call the recorder in the middle of its own call.
    QObject::connect(&log, &MessageLogRecorder::notice, &log,
                     [this](Notice kind, const QString &text) {
                       kinds << kind;
                       texts << text;
                       if (whenTold) whenTold();
                     });
  }

  // Empties the ring, so each call returns only what was fed since the last one, and an empty list
  // when nothing was.
  QList<QByteArray> drain() {
    QList<QByteArray> out;
    QByteArray text;
    while (ring.take(text)) out << text;
    return out;
  }
};

// Returns false if the file cannot be opened or takes fewer bytes than given. The QFile closes on
// return, so a playback started afterwards reads the contents from disk.
bool writeFile(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

}  // namespace

// QTest runs the private slots in order and calls nothingToPlay once for each row of
// nothingToPlay_data. Each test builds its own Fixture, so no counts or notices carry over.
class TestMessageLogRecorder : public QObject {
  Q_OBJECT

 private slots:
  void recordThenPlayBack();
  void nothingToPlay_data();
  void nothingToPlay();
  void cannotCreate();
  void writeFailureToldAfterTheCall();
  void stoppedWhileTold();
  void driverPlays();
};

void TestMessageLogRecorder::recordThenPlayBack() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Monitor.Log"));
  Fixture f(path);
  QSignalSpy recording(&f.log, &MessageLogRecorder::recordingChanged);
  QSignalSpy playing(&f.log, &MessageLogRecorder::playingChanged);
  QSignalSpy started(&f.log, &MessageLogRecorder::playbackStarted);

  // Set before the start, because startRecording() takes RecordStartTick from the clock.
  f.clock.setTick(777);
  QVERIFY(f.log.startRecording());
  QVERIFY(f.log.recording());
  QCOMPARE(f.state.RecordStartTick, 777);
  // The second message holds a comma and quotes, which the log format itself uses around a
  // message, so it has to survive the round trip unchanged.
  const QList<QByteArray> messages = {"W", "t1,\"2\"", "A3,Card down", "D4"};
  const QList<qint32> offsets = {0, 15, 15, 40};
  for (int i = 0; i < messages.size(); ++i) f.log.record(offsets[i], messages[i]);
  f.log.stopRecording();
  QVERIFY(!f.log.recording());
  QCOMPARE(recording.size(), 2);
  QCOMPARE(recording.at(0).at(0).toBool(), true);
  QCOMPARE(recording.at(1).at(0).toBool(), false);

  f.log.startPlayback();
  QVERIFY(f.log.playing());
  QCOMPARE(f.closes, 1);
  QCOMPARE(started.size(), 1);
  QVERIFY(f.log.LogPlayTimer.isActive());
  QCOMPARE(f.log.LogPlayTimer.interval(), 10);
  // One tick a recorded millisecond: the two of offset 15 go in together.
  QList<QList<QByteArray>> fed;
  // The ticks are called by hand, as no event loop runs here to fire the timer. The limit of 20
  // makes a playback that never ends fail the comparison below instead of hanging. The offsets 0,
  // 15, 15 and 40 take three ticks, and the third both feeds the last message and ends the
  // playback; a later end would add an empty list.
  for (int ticks = 0; f.log.playing() && ticks < 20; ++ticks) {
    f.log.LogPlayTimerTick();
    fed << f.drain();
  }
  QCOMPARE(fed,
           (QList<QList<QByteArray>>{{messages[0]}, {messages[1], messages[2]}, {messages[3]}}));
  QVERIFY(!f.log.playing());
  QVERIFY(!f.log.LogPlayTimer.isActive());
  QCOMPARE(f.kinds, QList<Notice>{Notice::EndOfPlayback});
  QCOMPARE(f.texts, QStringList{QStringLiteral("End Of Play Back of Log File ") + path});
  QCOMPARE(f.connects, 1);
  QCOMPARE(playing.size(), 2);
  QCOMPARE(playing.at(1).at(0).toBool(), false);
}

void TestMessageLogRecorder::nothingToPlay_data() {
  QTest::addColumn<bool>("exists");
  QTest::addColumn<QByteArray>("contents");
  QTest::addColumn<bool>("driven");

  QTest::newRow("no file") << false << QByteArray() << false;
  QTest::newRow("empty file") << true << QByteArray() << false;
  // The quote is never closed, so the file has bytes but no record, and it must be treated like an
  // empty one.
  QTest::newRow("no whole record") << true << QByteArray("12,\"unterminated") << false;
  QTest::newRow("driver finds none") << true << QByteArray() << true;
}

void TestMessageLogRecorder::nothingToPlay() {
  QFETCH(bool, exists);
  QFETCH(QByteArray, contents);
  QFETCH(bool, driven);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Monitor.Log"));
  if (exists) QVERIFY(writeFile(path, contents));
  Fixture f(path);
  // The first function starts the playback and returns whether there is anything to play; the
  // second stops it.
  if (driven) f.log.setDriver({[](const QString &) { return false; }, [] {}});
  QSignalSpy playing(&f.log, &MessageLogRecorder::playingChanged);
  QSignalSpy started(&f.log, &MessageLogRecorder::playbackStarted);
  // While the operator is told, the log counts as playing and the link is
  // closed; afterwards both are back.
  bool playingWhenTold = false;
  // Has to be in place before startPlayback(), which gives the notice before it returns.
  f.whenTold = [&] { playingWhenTold = f.log.playing() && f.closes == 1 && f.connects == 0; };

  f.log.startPlayback();
  QCOMPARE(f.kinds, QList<Notice>{Notice::NoLogFile});
  QCOMPARE(f.texts, QStringList{QStringLiteral("No Log File")});
  QVERIFY(playingWhenTold);
  QVERIFY(!f.log.playing());
  QCOMPARE(started.size(), 0);
  // Playing goes on and off again even though playbackStarted is never emitted.
  QCOMPARE(playing.size(), 2);
  QCOMPARE(f.connects, 1);
  QVERIFY(!f.log.LogPlayTimer.isActive());
  QVERIFY(f.drain().isEmpty());
}

void TestMessageLogRecorder::cannotCreate() {
  QTemporaryDir dir;
  // The directory "missing" is never made, so the file cannot be created in it.
  const QString path = dir.filePath(QStringLiteral("missing/Monitor.Log"));
  Fixture f(path);
  QSignalSpy recording(&f.log, &MessageLogRecorder::recordingChanged);
  // The 5 differs from the clock's 99, so a failed start that still stamped the tick would show.
  f.state.RecordStartTick = 5;
  f.clock.setTick(99);
  QVERIFY(!f.log.startRecording());
  QVERIFY(!f.log.recording());
  QCOMPARE(recording.size(), 0);
  QCOMPARE(f.state.RecordStartTick, 5);
  QCOMPARE(f.kinds, QList<Notice>{Notice::CannotCreate});
  QCOMPARE(f.texts, QStringList{QStringLiteral("Cannot create ") + path});
}

void TestMessageLogRecorder::writeFailureToldAfterTheCall() {
  // On Linux this device opens normally but fails each write for lack of space, so the start
  // succeeds and the failure comes only with the data.
  if (!QFile::exists(QStringLiteral("/dev/full"))) QSKIP("no /dev/full here");
  Fixture f(QStringLiteral("/dev/full"));
  QSignalSpy recording(&f.log, &MessageLogRecorder::recordingChanged);
  QVERIFY(f.log.startRecording());
  f.log.record(0, "W");
  f.log.flush();
  // The recording has stopped at once, the operator is told from the event
  // loop, not from inside the writer's caller.
  QVERIFY(!f.log.recording());
  QCOMPARE(recording.size(), 2);
  QVERIFY(f.kinds.isEmpty());
  QTRY_COMPARE_WITH_TIMEOUT(f.kinds.size(), 1, 2000);
  QCOMPARE(f.kinds.first(), Notice::WriteFailed);
  QVERIFY(
      f.texts.first().startsWith(QStringLiteral("Cannot write /dev/full, recording stopped.\n")));
  // Later records write nothing and tell nothing more.
  f.log.record(1, "X");
  f.log.flush();
  // Gives a queued second notice the chance to arrive; without it the count would stay 1 either
  // way.
  QCoreApplication::processEvents();
  QCOMPARE(f.kinds.size(), 1);
}

void TestMessageLogRecorder::stoppedWhileTold() {
  // The operator stops the playback while the end of the log is shown: the
  // playback ends once, the link is connected once.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Monitor.Log"));
  // A single record at offset 0, so one tick both feeds it and reaches the end.
  QVERIFY(writeFile(path, "0,\"W\"\r\n"));
  Fixture f(path);
  QSignalSpy playing(&f.log, &MessageLogRecorder::playingChanged);
  // Calls back into the recorder from within its own notice, while the tick that gave it is still
  // running.
  f.whenTold = [&] { f.log.stopPlayback(); };
  f.log.startPlayback();
  f.log.LogPlayTimerTick();
  QCOMPARE(f.drain(), QList<QByteArray>{"W"});
  QCOMPARE(f.kinds, QList<Notice>{Notice::EndOfPlayback});
  QVERIFY(!f.log.playing());
  QCOMPARE(playing.size(), 2);
  QCOMPARE(f.connects, 1);
  // A tick that was already queued feeds nothing.
  f.log.LogPlayTimerTick();
  QVERIFY(f.drain().isEmpty());
}

void TestMessageLogRecorder::driverPlays() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Monitor.Log"));
  Fixture f(path);
  QStringList startedWith;
  int stops = 0;
  // Returning true means the driver has taken over the playback: the recorder's own timer stays
  // off, and the end is reported through endOfLog().
  f.log.setDriver({[&](const QString &p) {
                     startedWith << p;
                     return true;
                   },
                   [&] { ++stops; }});
  QSignalSpy started(&f.log, &MessageLogRecorder::playbackStarted);
  f.log.startPlayback();
  QCOMPARE(startedWith, QStringList{path});
  QCOMPARE(started.size(), 1);
  QVERIFY(!f.log.LogPlayTimer.isActive());
  f.log.endOfLog();
  QCOMPARE(f.kinds, QList<Notice>{Notice::EndOfPlayback});
  QCOMPARE(stops, 1);
  QVERIFY(!f.log.playing());
  f.log.endOfLog();  // not playing: nothing
  QCOMPARE(f.kinds.size(), 1);
  QCOMPARE(stops, 1);
}

// Makes a QCoreApplication without any GUI, which the queued write failure notice needs for its
// event loop.
QTEST_GUILESS_MAIN(TestMessageLogRecorder)
#include "tst_messagelogrecorder.moc"
