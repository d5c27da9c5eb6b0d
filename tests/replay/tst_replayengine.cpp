// The replay engine with a manual clock: the pace at each speed, pause and
// resume, one step, a speed change within a gap, as fast as possible against
// the monitor's backlog, seeks by time and by alarm (forwards through the
// rebuild hook, backwards from the start or from a state kept on the way),
// "◀ Alarm" pressed again and again while playing, loop and the end; a
// damaged stretch before the first record, read past poll by poll and not
// again when going back; the export of an incident, played back by Play Log
// File; Play Log File run by a driver. Seeks in slices reach the state of
// the one-shot seeks, a cancelled one stops where it had reached; the index
// given up on; an export cancelled leaves its destination as it was.

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <limits>

#include "app/RunState.h"
#include "app/Settings.h"
#include "platform/Clock.h"
#include "platform/ScriptedDialogs.h"
#include "relay/MessageRing.h"
#include "replay/ReplayEngine.h"
#include "tools/MessageLog.h"
#include "tools/MessageLogControl.h"
#include "tools/MessageLogRecorder.h"

using replay::ReplayEngine;

namespace {

struct Rec {
  qint32 offset;
  QByteArray message;
};

QString writeLog(const QTemporaryDir &dir, const QList<Rec> &records,
                 const QString &name = QStringLiteral("r.Log")) {
  const QString path = dir.filePath(name);
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return {};
  for (const Rec &r : records) f.write(messagelog::record(r.offset, r.message));
  return path;
}

// Records every tenth of a second, with alarms at records 5, 12 and 30.
QList<Rec> tenPerSecond(int n) {
  QList<Rec> out;
  for (int i = 0; i < n; ++i) {
    const QByteArray m = (i == 5 || i == 12 || i == 30)
                             ? "A#" + QByteArray::number(i) + " alarm"
                             : "t" + QByteArray::number(101 + i) + ",1,0,0,0";
    out << Rec{i * 100, m};
  }
  return out;
}

// An engine whose played and rebuilt messages are kept, with the tick of the
// manual clock at which each one was played. With keepStates, the state the
// engine keeps and puts back is the list of every message handled since the
// start, in order.
struct Fixture {
  ManualClock clock{QDateTime(QDate(2001, 3, 3), QTime(14, 5, 17)), 5000};
  QList<QByteArray> played;
  QList<qint32> playedAt;
  QList<QByteArray> rebuilt;
  QList<QByteArray> handled;
  int resets = 0;
  int putBacks = 0;
  bool seeking = false;   // between the seeking hook's true and false
  qsizetype backlog = 0;  // grows with every message played while counted
  bool countBacklog = true;
  ReplayEngine engine;

  static ReplayEngine::Hooks hooks(Fixture &f, bool keepStates) {
    ReplayEngine::Hooks h;
    h.play = [&f](const QByteArray &m) {
      f.played << m;
      f.playedAt << f.clock.tickMs() - 5000;
      f.handled << m;
      if (f.countBacklog) ++f.backlog;
    };
    h.rebuild = [&f](const QByteArray &m) {
      f.rebuilt << m;
      f.handled << m;
    };
    h.reset = [&f] {
      ++f.resets;
      f.played.clear();
      f.rebuilt.clear();
      f.handled.clear();
    };
    h.backlog = [&f] { return f.backlog; };
    h.seeking = [&f](bool on) { f.seeking = on; };
    if (keepStates) {
      h.keep = [&f] { return std::any(f.handled); };
      h.putBack = [&f](const std::any &state) {
        ++f.putBacks;
        f.handled = std::any_cast<QList<QByteArray>>(state);
      };
    }
    return h;
  }

  explicit Fixture(bool keepStates = false) : engine(clock, hooks(*this, keepStates)) {}

  // Moves time on in steps of 1 ms up to ms after the start.
  void runTo(qint32 ms) {
    while (clock.tickMs() - 5000 < ms) {
      clock.advance(1);
      engine.poll();
    }
  }
  // Runs the sliced seek begun to its end; the slices it took.
  int runSlices() {
    int slices = 1;  // the first ran when it began
    while (engine.seekRunning()) {
      engine.runSlice();
      ++slices;
    }
    return slices;
  }
  bool waitForIndex() {
    if (engine.index()) return true;
    QSignalSpy ready(&engine, &ReplayEngine::indexReady);
    return ready.wait(10000);
  }
};

}  // namespace

class TestReplayEngine : public QObject {
  Q_OBJECT

 private slots:
  void pace_data();
  void pace();
  void pauseAndResume();
  void stepWhilePaused();
  void speedChangeWithinAGap();
  void asFastAsPossibleKeepsToTheBacklog();
  void seekByTime_data();
  void seekByTime();
  void alarmJumps();
  void previousAlarmWhilePlaying();
  void backFromKeptState_data();
  void backFromKeptState();
  void damagedStart_data();
  void damagedStart();
  void loopAndEnd();
  void noRecord();
  void exportPlaysBack_data();
  void exportPlaysBack();
  void exportRefused();
  void driverRunsPlayLog();
  void slicedSeekMatchesOneShot_data();
  void slicedSeekMatchesOneShot();
  void cancelledSeekStopsWhereItReached();
  void indexingCancelled();
  void exportCancelled_data();
  void exportCancelled();
};

void TestReplayEngine::pace_data() {
  QTest::addColumn<double>("speed");
  QTest::addColumn<QList<qint32>>("at");
  // Offsets 0, 20, 100 and 60150: gaps of 1000 (the first of a run), 80 and
  // 60050 cut to 50, divided by the speed; the first message after 10 ms.
  QTest::newRow("1x") << 1.0 << QList<qint32>{10, 1010, 1090, 1140};
  QTest::newRow("2x") << 2.0 << QList<qint32>{10, 510, 550, 575};
  QTest::newRow("0.25x") << 0.25 << QList<qint32>{10, 4010, 4330, 4530};
  QTest::newRow("64x") << 64.0 << QList<qint32>{10, 26, 27, 28};
}

void TestReplayEngine::pace() {
  QFETCH(double, speed);
  QFETCH(QList<qint32>, at);
  QTemporaryDir dir;
  const QString path =
      writeLog(dir, {{0, "W"}, {20, "t101,1,0,0,0"}, {100, "A#1 x"}, {60150, "W"}});
  Fixture f;
  f.engine.setSpeed(speed);
  QVERIFY(f.engine.open(path));
  QSignalSpy finished(&f.engine, &ReplayEngine::finished);
  f.runTo(at.last() + 100);
  QCOMPARE(f.playedAt, at);
  QCOMPARE(f.played.size(), 4);
  QCOMPARE(finished.size(), 1);  // once, however often it is polled after
}

void TestReplayEngine::pauseAndResume() {
  QTemporaryDir dir;
  const QString path = writeLog(dir, tenPerSecond(5));
  Fixture f;
  QVERIFY(f.engine.open(path));
  f.runTo(500);  // the first at 10, the second due at 1010
  QCOMPARE(f.played.size(), 1);
  f.engine.pause();
  QVERIFY(f.engine.paused());
  f.runTo(20000);
  QCOMPARE(f.played.size(), 1);
  f.engine.resume();
  f.runTo(20509);
  QCOMPARE(f.played.size(), 1);
  f.runTo(20510);  // the 510 ms left of the gap
  QCOMPARE(f.played.size(), 2);
  QCOMPARE(f.playedAt.last(), 20510);
  f.runTo(20610);
  QCOMPARE(f.played.size(), 3);
}

void TestReplayEngine::stepWhilePaused() {
  QTemporaryDir dir;
  const auto recs = tenPerSecond(3);
  const QString path = writeLog(dir, recs);
  Fixture f;
  QVERIFY(f.engine.open(path));
  QVERIFY(f.engine.step());
  QVERIFY(f.engine.paused());
  f.runTo(10000);
  QCOMPARE(f.played, QList<QByteArray>{recs[0].message});
  QVERIFY(f.engine.step());
  QVERIFY(f.engine.step());
  QCOMPARE(f.played.size(), 3);
  QCOMPARE(f.engine.fed(), 3);
  QCOMPARE(f.engine.positionMs(), 200);
  QVERIFY(f.engine.atEnd());
  QVERIFY(!f.engine.step());
}

void TestReplayEngine::speedChangeWithinAGap() {
  QTemporaryDir dir;
  const QString path = writeLog(dir, {{0, "W"}, {1000, "W"}, {5000, "W"}});
  Fixture f;
  QVERIFY(f.engine.open(path));
  f.runTo(1010);  // second at 1010; third due 4000 later
  QCOMPARE(f.played.size(), 2);
  f.runTo(2010);         // 3000 left at 1x
  f.engine.setSpeed(4);  // 750 left
  f.runTo(2759);
  QCOMPARE(f.played.size(), 2);
  f.runTo(2760);
  QCOMPARE(f.played.size(), 3);
}

void TestReplayEngine::asFastAsPossibleKeepsToTheBacklog() {
  QTemporaryDir dir;
  QList<Rec> recs;
  for (int i = 0; i < 2500; ++i) recs << Rec{i * 1000, "W"};
  const QString path = writeLog(dir, recs);
  Fixture f;
  f.engine.setSpeed(ReplayEngine::kAsFastAsPossible);
  QVERIFY(f.engine.open(path));
  f.backlog = ReplayEngine::kBatch - 10;
  f.engine.poll();
  QCOMPARE(f.played.size(), 10);  // up to the backlog kept
  f.engine.poll();
  QCOMPARE(f.played.size(), 10);
  f.backlog = 0;  // the monitor caught up
  f.engine.poll();
  QCOMPARE(f.played.size(), 10 + ReplayEngine::kBatch);
  // The timer runs it to the end while the monitor keeps up.
  f.backlog = 0;
  f.countBacklog = false;
  QSignalSpy finished(&f.engine, &ReplayEngine::finished);
  QVERIFY(finished.wait(5000));
  QCOMPARE(f.played.size(), 2500);
}

void TestReplayEngine::seekByTime_data() {
  QTest::addColumn<qint32>("playTo");  // played first, clock time
  QTest::addColumn<qint32>("seekTo");  // offset
  QTest::addColumn<int>("resets");
  QTest::addColumn<int>("rebuilt");
  QTest::addColumn<qint64>("fed");
  // Records at 0, 100, ..., 3900; the second played at 1010, later ones 100 ms apart.
  QTest::newRow("forward from the start") << 0 << 1250 << 0 << 13 << qint64(13);
  QTest::newRow("onto a record") << 0 << 1200 << 0 << 13 << qint64(13);
  QTest::newRow("forward after playing") << 1210 << 2000 << 0 << 17 << qint64(21);
  QTest::newRow("back") << 1510 << 450 << 1 << 5 << qint64(5);
  QTest::newRow("before the first") << 1510 << -10 << 1 << 0 << qint64(0);
  QTest::newRow("past the end") << 0 << 99999 << 0 << 40 << qint64(40);
}

void TestReplayEngine::seekByTime() {
  QFETCH(qint32, playTo);
  QFETCH(qint32, seekTo);
  QFETCH(int, resets);
  QFETCH(int, rebuilt);
  QFETCH(qint64, fed);
  QTemporaryDir dir;
  const auto recs = tenPerSecond(40);
  const QString path = writeLog(dir, recs);
  Fixture f;
  QVERIFY(f.engine.open(path));
  f.runTo(playTo);
  const qsizetype playedBefore = f.played.size();
  QVERIFY(f.engine.seekTo(seekTo));
  QCOMPARE(f.resets, resets);
  QCOMPARE(f.rebuilt.size(), rebuilt);
  QCOMPARE(f.engine.fed(), fed);
  // Played and rebuilt since the last reset are the log's first records.
  const QList<QByteArray> all =
      (resets ? QList<QByteArray>{} : f.played.mid(0, playedBefore)) + f.rebuilt;
  QCOMPARE(all.size(), fed);
  for (qsizetype i = 0; i < all.size(); ++i) QCOMPARE(all[i], recs[i].message);
  if (fed < recs.size()) {
    // Playing goes on with the next record after its gap.
    f.played.clear();
    const qint32 now = f.clock.tickMs() - 5000;
    f.runTo(now + 1001);
    QVERIFY(!f.played.isEmpty());
    QCOMPARE(f.played.first(), recs[fed].message);
  }
}

void TestReplayEngine::alarmJumps() {
  QTemporaryDir dir;
  const auto recs = tenPerSecond(40);
  const QString path = writeLog(dir, recs);
  Fixture f;
  QVERIFY(!f.engine.nextAlarm());  // nothing open
  QVERIFY(f.engine.open(path));
  f.engine.pause();
  QVERIFY(f.waitForIndex());
  QCOMPARE(f.engine.index()->recordCount(), 40);

  QVERIFY(f.engine.nextAlarm());
  QCOMPARE(f.engine.fed(), 6);  // the alarm, record 5, handled last
  QCOMPARE(f.rebuilt.last(), recs[5].message);
  QVERIFY(f.engine.nextAlarm());
  QCOMPARE(f.engine.fed(), 13);
  QVERIFY(f.engine.nextAlarm());
  QCOMPARE(f.engine.fed(), 31);
  QVERIFY(!f.engine.nextAlarm());
  QCOMPARE(f.engine.fed(), 31);
  QCOMPARE(f.resets, 0);

  QVERIFY(f.engine.previousAlarm());
  QCOMPARE(f.engine.fed(), 13);
  QCOMPARE(f.resets, 1);
  QCOMPARE(f.rebuilt.size(), 13);
  QVERIFY(f.engine.previousAlarm());
  QCOMPARE(f.engine.fed(), 6);
  QVERIFY(!f.engine.previousAlarm());
  QCOMPARE(f.engine.fed(), 6);
  QVERIFY(f.engine.paused());  // jumps leave the pause as it was
}

void TestReplayEngine::previousAlarmWhilePlaying() {
  QTemporaryDir dir;
  const QString path = writeLog(dir, tenPerSecond(40));  // alarms at 5, 12 and 30
  Fixture f;
  QVERIFY(f.engine.open(path));
  f.engine.pause();
  QVERIFY(f.waitForIndex());
  QVERIFY(f.engine.seekToRecord(35));
  f.engine.resume();
  auto playOn = [&f] {
    const qint64 before = f.engine.fed();
    f.runTo(f.clock.tickMs() - 5000 + 250);
    QVERIFY(f.engine.fed() > before);
  };
  playOn();
  QVERIFY(f.engine.previousAlarm());  // the alarm just passed
  QCOMPARE(f.engine.fed(), 31);
  // Played on past it, each press goes further back.
  playOn();
  QVERIFY(f.engine.previousAlarm());
  QCOMPARE(f.engine.fed(), 13);
  playOn();
  QVERIFY(f.engine.previousAlarm());
  QCOMPARE(f.engine.fed(), 6);
  playOn();
  const qint64 at = f.engine.fed();
  QVERIFY(!f.engine.previousAlarm());  // none before the first
  QCOMPARE(f.engine.fed(), at);
  // Back from where the next alarm jump landed, the same.
  QVERIFY(f.engine.nextAlarm());
  QCOMPARE(f.engine.fed(), 13);
  playOn();
  QVERIFY(f.engine.previousAlarm());
  QCOMPARE(f.engine.fed(), 6);
  // An alarm the playback passed by itself is the one to go back to.
  f.runTo(f.clock.tickMs() - 5000 + 1000);
  QVERIFY(f.engine.fed() > 13);
  QVERIFY(f.engine.fed() < 30);
  QVERIFY(f.engine.previousAlarm());
  QCOMPARE(f.engine.fed(), 13);
  QVERIFY(!f.engine.paused());
}

void TestReplayEngine::backFromKeptState_data() {
  QTest::addColumn<bool>("played");  // there by playing, or by a seek
  QTest::addColumn<QString>("back");
  QTest::addColumn<int>("resets");
  for (const bool played : {false, true}) {
    const char *how = played ? "played" : "sought";
    QTest::addRow("%s, previous alarm", how) << played << "alarm" << 0;
    QTest::addRow("%s, back by time", how) << played << "time" << 0;
    QTest::addRow("%s, back by records", how) << played << "records" << 0;
    QTest::addRow("%s, back before every state kept", how) << played << "start" << 1;
  }
}

void TestReplayEngine::backFromKeptState() {
  QFETCH(bool, played);
  QFETCH(QString, back);
  QFETCH(int, resets);
  const qint64 k = ReplayEngine::kKeepEvery;
  QTemporaryDir dir;
  QList<Rec> recs;
  for (qint64 i = 0; i < 12 * k; ++i)
    recs << Rec{static_cast<qint32>(i * 100), i % 3001 == 1500 ? "A#" + QByteArray::number(i)
                                                               : "t" + QByteArray::number(101 + i)};
  const QString path = writeLog(dir, recs);
  Fixture f(true);
  f.countBacklog = false;  // the monitor keeps up
  QVERIFY(f.engine.open(path));
  f.engine.pause();
  QVERIFY(f.waitForIndex());
  const qint64 there = 11 * k + k / 2;
  if (played) {
    f.engine.setSpeed(ReplayEngine::kAsFastAsPossible);
    f.engine.resume();
    while (f.engine.fed() < there) f.engine.poll();
    f.engine.pause();
  } else {
    QVERIFY(f.engine.seekToRecord(there));
  }
  QVERIFY(f.engine.keptCount() > 0);
  QVERIFY(f.engine.keptCount() <= ReplayEngine::kMaxKept);
  const qint64 from = f.engine.fed();
  const qsizetype rebuiltBefore = f.rebuilt.size();

  if (back == u"alarm") {
    QVERIFY(f.engine.previousAlarm());
    QCOMPARE((f.engine.fed() - 1) % 3001, 1500);
  } else if (back == u"time") {
    QVERIFY(f.engine.seekTo(f.engine.positionMs() - 30000));
    QCOMPARE(f.engine.fed(), from - 300);
  } else if (back == u"records") {
    QVERIFY(f.engine.seekToRecord(from - 5000));
  } else {
    QVERIFY(f.engine.seekToRecord(100));
  }
  QVERIFY(f.engine.fed() < from);
  QCOMPARE(f.resets, resets);
  // What was handled is what playing from the start to there handles.
  QCOMPARE(f.handled.size(), f.engine.fed());
  for (qsizetype i = 0; i < f.handled.size(); ++i) QCOMPARE(f.handled[i], recs[i].message);
  // From a state near the target, not from the first record.
  if (resets == 0) {
    QCOMPARE(f.putBacks, 1);
    QVERIFY2(f.rebuilt.size() - rebuiltBefore < 2 * k,
             qPrintable(QString::number(f.rebuilt.size() - rebuiltBefore)));
  }

  // The states kept before the target still hold: to the end and back again.
  QVERIFY(f.engine.seekToRecord(12 * k));
  QVERIFY(f.engine.seekToRecord(3 * k + 17));
  QCOMPARE(f.handled.size(), 3 * k + 17);
  for (qsizetype i = 0; i < f.handled.size(); ++i) QCOMPARE(f.handled[i], recs[i].message);
}

void TestReplayEngine::damagedStart_data() {
  QTest::addColumn<int>("records");
  QTest::addRow("damage, then records") << 5;
  QTest::addRow("damage only") << 0;
}

void TestReplayEngine::damagedStart() {
  QFETCH(int, records);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("damaged.Log"));
  {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QByteArray damage;
    while (damage.size() < 3 * ReplayEngine::kSearchBytes) damage += "t101,30170,10,5,0\r\n";
    file.write(damage);  // records whose quotes were lost
    for (const Rec &r : tenPerSecond(records)) file.write(messagelog::record(r.offset, r.message));
  }
  Fixture f;
  f.engine.setLoop(true);
  QSignalSpy finished(&f.engine, &ReplayEngine::finished);
  // open() does not read through the damage: the polls do, a part each.
  QVERIFY(f.engine.open(path));
  QVERIFY(f.engine.searching());
  QVERIFY(!f.engine.atEnd());
  QCOMPARE(f.engine.fed(), 0);
  int polls = 0;
  while (f.engine.searching() && polls < 100) {
    QVERIFY(f.played.isEmpty());
    f.clock.advance(1);
    f.engine.poll();
    ++polls;
  }
  QVERIFY2(polls >= 2, qPrintable(QString::number(polls)));
  if (records == 0) {
    // The end, told once; nothing to loop over.
    QVERIFY(f.engine.atEnd());
    QCOMPARE(finished.size(), 1);
    f.runTo(f.clock.tickMs() - 5000 + 100);
    QCOMPARE(f.resets, 0);
    return;
  }
  const qint32 found = f.clock.tickMs() - 5000;
  QCOMPARE(f.engine.positionMs(), 0);
  f.runTo(found + 10);
  QCOMPARE(f.played.size(), 1);
  // Looping and going back start from the first record at once.
  while (f.resets == 0 && f.clock.tickMs() - 5000 < found + 10000) {
    f.clock.advance(1);
    f.engine.poll();
  }
  QCOMPARE(f.resets, 1);
  QVERIFY(!f.engine.searching());
  QVERIFY(f.engine.seekToRecord(3));
  QVERIFY(f.engine.seekToRecord(1));
  QVERIFY(!f.engine.searching());
  QCOMPARE(f.resets, 2);
  QCOMPARE(f.rebuilt, QList<QByteArray>{tenPerSecond(1).first().message});
  QCOMPARE(finished.size(), 0);
}

void TestReplayEngine::loopAndEnd() {
  QTemporaryDir dir;
  const QString path = writeLog(dir, {{0, "a"}, {100, "b"}});
  Fixture f;
  f.engine.setLoop(true);
  QVERIFY(f.engine.open(path));
  QSignalSpy finished(&f.engine, &ReplayEngine::finished);
  f.runTo(1010);  // a at 10, b at 1010, the start again
  QCOMPARE(f.resets, 1);
  f.runTo(3030);  // a at 1020, b at 2020, a at 2030, b at 3030
  QCOMPARE(finished.size(), 0);
  QCOMPARE(f.resets, 3);
  f.engine.setLoop(false);
  f.runTo(5000);
  QCOMPARE(f.played, (QList<QByteArray>{"a", "b"}));
  QCOMPARE(finished.size(), 1);
  QVERIFY(f.engine.atEnd());
}

void TestReplayEngine::noRecord() {
  QTemporaryDir dir;
  Fixture f;
  QVERIFY(!f.engine.open(dir.filePath(QStringLiteral("none.Log"))));
  QVERIFY(!f.engine.open(writeLog(dir, {})));
  QVERIFY(!f.engine.isOpen());
  f.engine.poll();
  QVERIFY(f.played.isEmpty());
}

void TestReplayEngine::exportPlaysBack_data() {
  QTest::addColumn<bool>("indexed");
  QTest::addColumn<qint32>("from");
  QTest::addColumn<qint32>("to");
  QTest::addColumn<int>("first");
  QTest::addColumn<int>("last");
  // 10000 records 100 ms apart: strides at 409.6 s, 819.2 s.
  QTest::newRow("within a stride") << true << 150 << 420 << 2 << 4;
  QTest::newRow("across strides, indexed") << true << 409500 << 900000 << 4095 << 9000;
  QTest::newRow("across strides, no index") << false << 409500 << 900000 << 4095 << 9000;
  QTest::newRow("bounds on records") << true << 819200 << 819300 << 8192 << 8193;
  QTest::newRow("the whole log") << true << -1000 << 2000000 << 0 << 9999;
}

void TestReplayEngine::exportPlaysBack() {
  QFETCH(bool, indexed);
  QFETCH(qint32, from);
  QFETCH(qint32, to);
  QFETCH(int, first);
  QFETCH(int, last);
  QTemporaryDir dir;
  QList<Rec> recs;
  for (int i = 0; i < 10000; ++i)
    recs << Rec{i * 100, i % 3 ? "t" + QByteArray::number(101 + i % 900) + ",1,0,0,0"
                               : "A#" + QByteArray::number(i) + " \"a\"\r\n\"b\", c"};
  const QString source = writeLog(dir, recs);
  const auto index = replay::LogIndex::build(source);
  QVERIFY(index);
  const QString dest = dir.filePath(QStringLiteral("incident.Log"));
  QString error;
  const auto n =
      replay::exportIncident(source, indexed ? &*index : nullptr, from, to, dest, &error);
  QVERIFY2(n, qPrintable(error));
  QCOMPARE(*n, qint64(last - first + 1));

  // Play Log File on the incident feeds exactly those messages.
  QAction LogMsgs, PlayLog;
  LogMsgs.setCheckable(true);
  PlayLog.setCheckable(true);
  QLabel Recording;
  QTimer BlinkTimer;
  Settings settings;
  settings.LogFilePath = dest;
  RunState state;
  MessageRing ring;
  ScriptedDialogs dialogs;
  ManualClock clock;
  MessageLogRecorder log(settings, state, ring, clock, {});
  MessageLogControl control({&LogMsgs, &PlayLog, &Recording, &BlinkTimer}, log, dialogs);
  dialogs.expectMessage();
  control.PlayLogClicked();
  QVERIFY(control.playing());
  QList<QByteArray> got;
  while (control.playing()) {
    log.LogPlayTimerTick();
    QByteArray text;
    while (ring.take(text)) got << text;
  }
  QCOMPARE(dialogs.asked().last().text, QStringLiteral("End Of Play Back of Log File ") + dest);
  QCOMPARE(got.size(), last - first + 1);
  for (int i = first; i <= last; ++i) QCOMPARE(got[i - first], recs[i].message);
  // The offsets are the recorded ones.
  messagelog::Reader reader;
  QVERIFY(reader.open(dest));
  QCOMPARE(reader.next()->offsetMs, recs[first].offset);
}

void TestReplayEngine::exportRefused() {
  QTemporaryDir dir;
  const QString source = writeLog(dir, tenPerSecond(5));
  QString error;
  QVERIFY(!replay::exportIncident(source, nullptr, 300, 200, dir.filePath(QStringLiteral("a.Log")),
                                  &error));
  QVERIFY(!error.isEmpty());
  QVERIFY(!replay::exportIncident(dir.filePath(QStringLiteral("none.Log")), nullptr, 0, 200,
                                  dir.filePath(QStringLiteral("b.Log")), &error));
  QVERIFY(error.contains(QStringLiteral("none.Log")));
  QVERIFY(!replay::exportIncident(source, nullptr, 0, 200,
                                  dir.filePath(QStringLiteral("no/such/c.Log")), &error));
  QVERIFY(error.startsWith(QStringLiteral("Cannot create")));
}

void TestReplayEngine::driverRunsPlayLog() {
  QTemporaryDir dir;
  const QString path = writeLog(dir, tenPerSecond(3));
  QAction LogMsgs, PlayLog;
  LogMsgs.setCheckable(true);
  PlayLog.setCheckable(true);
  QLabel Recording;
  QTimer BlinkTimer;
  Settings settings;
  settings.LogFilePath = path;
  RunState state;
  MessageRing ring;
  ScriptedDialogs dialogs;
  ManualClock clock;
  int closes = 0, connects = 0;
  MessageLogRecorder log(settings, state, ring, clock, {[&] { ++closes; }, [&] { ++connects; }});
  QTimer &LogPlayTimer = log.LogPlayTimer;
  MessageLogControl control({&LogMsgs, &PlayLog, &Recording, &BlinkTimer}, log, dialogs);
  QStringList started;
  int stops = 0;
  bool hasRecord = true;
  log.setDriver({[&](const QString &p) {
                   started << p;
                   return hasRecord;
                 },
                 [&] { ++stops; }});

  control.PlayLogClicked();
  QCOMPARE(started, QStringList{path});
  QVERIFY(control.playing());
  QVERIFY(!LogMsgs.isEnabled());
  QCOMPARE(closes, 1);
  QVERIFY(!LogPlayTimer.isActive());  // the driver plays
  QVERIFY(BlinkTimer.isActive());
  QCOMPARE(Recording.text(), QStringLiteral("Play Back"));

  dialogs.expectMessage();
  log.endOfLog();
  QCOMPARE(dialogs.asked().last().text, QStringLiteral("End Of Play Back of Log File ") + path);
  QVERIFY(!control.playing());
  QCOMPARE(stops, 1);
  QCOMPARE(connects, 1);
  QVERIFY(LogMsgs.isEnabled());
  log.endOfLog();  // not playing: nothing
  QCOMPARE(dialogs.asked().size(), 1);

  // Stopped by the menu item.
  control.PlayLogClicked();
  control.PlayLogClicked();
  QCOMPARE(stops, 2);

  // A log without a record.
  hasRecord = false;
  dialogs.expectMessage();
  control.PlayLogClicked();
  QCOMPARE(dialogs.asked().last().text, QStringLiteral("No Log File"));
  QVERIFY(!control.playing());
  QCOMPARE(stops, 3);

  // Without a driver, the timer plays.
  log.setDriver({});
  control.PlayLogClicked();
  QVERIFY(LogPlayTimer.isActive());
  QCOMPARE(started.size(), 3);
}

namespace {
// Four strides of records a tenth of a second apart, an alarm every 1000.
QList<Rec> fourStrides() {
  QList<Rec> recs;
  for (qint64 i = 0; i < 4 * ReplayEngine::kKeepEvery; ++i)
    recs << Rec{static_cast<qint32>(i * 100),
                i % 1000 == 500 ? "A#" + QByteArray::number(i) : "t" + QByteArray::number(101 + i)};
  return recs;
}
}  // namespace

void TestReplayEngine::slicedSeekMatchesOneShot_data() {
  QTest::addColumn<QString>("seek");
  QTest::addColumn<qint64>("from");  // record reached by a one-shot seek first
  const qint64 k = ReplayEngine::kKeepEvery;
  QTest::addRow("to the middle") << "middle" << qint64(0);
  QTest::addRow("to the end") << "end" << qint64(17);
  QTest::addRow("backwards from a kept state") << "back" << 3 * k + 500;
  QTest::addRow("backwards to the start") << "start" << 2 * k;
  QTest::addRow("previous alarm twice") << "previous" << 4 * k;
  QTest::addRow("next alarm twice") << "next" << k;
}

void TestReplayEngine::slicedSeekMatchesOneShot() {
  QFETCH(QString, seek);
  QFETCH(qint64, from);
  QTemporaryDir dir;
  const QList<Rec> recs = fourStrides();
  const QString path = writeLog(dir, recs);
  Fixture oneShot(true);
  Fixture sliced(true);
  for (Fixture *f : {&oneShot, &sliced}) {
    f->countBacklog = false;
    QVERIFY(f->engine.open(path));
    QVERIFY(f->waitForIndex());
    QVERIFY(f->engine.seekToRecord(from));
  }
  sliced.engine.setSliceRecords(250);
  const qint32 middle = recs[recs.size() / 2].offset + 50;
  const qint32 back = sliced.engine.positionMs() - 200000;
  const int presses = seek == u"previous" || seek == u"next" ? 2 : 1;
  int slices = 0;
  for (int press = 0; press < presses; ++press) {
    if (seek == u"middle") {
      QVERIFY(oneShot.engine.seekTo(middle));
      sliced.engine.beginSeekTo(middle);
    } else if (seek == u"end") {
      QVERIFY(oneShot.engine.seekToRecord(recs.size()));
      sliced.engine.beginSeekToRecord(recs.size());
    } else if (seek == u"back") {
      QVERIFY(oneShot.engine.seekTo(back));
      sliced.engine.beginSeekTo(back);
    } else if (seek == u"start") {
      QVERIFY(oneShot.engine.seekToRecord(3));
      sliced.engine.beginSeekToRecord(3);
    } else if (seek == u"previous") {
      QVERIFY(oneShot.engine.previousAlarm());
      QVERIFY(sliced.engine.beginPreviousAlarm());
    } else {
      QVERIFY(oneShot.engine.nextAlarm());
      QVERIFY(sliced.engine.beginNextAlarm());
    }
    // Playback waits while the seek runs: time going by plays nothing.
    const qsizetype played = sliced.played.size();
    if (sliced.engine.seekRunning()) {
      QVERIFY(sliced.seeking);
      sliced.runTo(sliced.clock.tickMs() - 5000 + 500);
      QCOMPARE(sliced.played.size(), played);
      QVERIFY(sliced.seeking);
    }
    const bool running = sliced.engine.seekRunning();
    QSignalSpy ended(&sliced.engine, &ReplayEngine::seekEnded);
    slices += sliced.runSlices();
    QVERIFY(!sliced.seeking);
    if (running) {
      QCOMPARE(ended.size(), 1);
      QCOMPARE(ended.first().first().toBool(), true);
    }
  }
  if (seek != u"start") QVERIFY2(slices > presses + 1, qPrintable(QString::number(slices)));
  QCOMPARE(sliced.engine.fed(), oneShot.engine.fed());
  QCOMPARE(sliced.engine.positionMs(), oneShot.engine.positionMs());
  QCOMPARE(sliced.engine.keptCount(), oneShot.engine.keptCount());
  QCOMPARE(sliced.resets, oneShot.resets);
  QCOMPARE(sliced.putBacks, oneShot.putBacks);
  QCOMPARE(sliced.handled, oneShot.handled);
  for (qsizetype i = 0; i < sliced.handled.size(); ++i)
    QCOMPARE(sliced.handled[i], recs[i].message);
  // Both play on from there alike.
  for (Fixture *f : {&oneShot, &sliced}) {
    f->played.clear();
    f->runTo(f->clock.tickMs() - 5000 + 3000);
  }
  QCOMPARE(sliced.played, oneShot.played);
}

void TestReplayEngine::cancelledSeekStopsWhereItReached() {
  QTemporaryDir dir;
  const QList<Rec> recs = fourStrides();
  const QString path = writeLog(dir, recs);
  Fixture f(true);
  f.countBacklog = false;
  QVERIFY(f.engine.open(path));
  QVERIFY(f.waitForIndex());
  f.engine.setSliceRecords(300);
  QSignalSpy ended(&f.engine, &ReplayEngine::seekEnded);
  f.engine.beginSeekToRecord(recs.size());
  QVERIFY(f.engine.seekRunning());
  QCOMPARE(f.engine.fed(), qint64(300));
  f.engine.runSlice();
  f.engine.runSlice();
  QCOMPARE(f.engine.seekProgress(), 900.0 / double(recs.size()));
  f.engine.cancelSeek();
  QVERIFY(!f.engine.seekRunning());
  QVERIFY(!f.seeking);
  QCOMPARE(ended.size(), 1);
  QCOMPARE(ended.first().first().toBool(), false);
  // Where it had reached, every record fed handled, no slice to come.
  QCOMPARE(f.engine.fed(), qint64(900));
  QCOMPARE(f.engine.positionMs(), recs[899].offset);
  QCOMPARE(f.handled.size(), qsizetype(900));
  QCoreApplication::processEvents();
  QCOMPARE(f.engine.fed(), qint64(900));
  // It plays on from there.
  f.runTo(f.clock.tickMs() - 5000 + 1000);
  QVERIFY(!f.played.isEmpty());
  QCOMPARE(f.played.first(), recs[900].message);

  // A new seek after it, and one begun while another runs: it goes on from
  // where the first one reached, to the last target.
  f.engine.beginSeekToRecord(3 * ReplayEngine::kKeepEvery);
  f.engine.runSlice();
  const qint64 reached = f.engine.fed();
  QVERIFY(reached < 3 * ReplayEngine::kKeepEvery);
  f.engine.beginSeekTo(recs[400].offset);
  f.runSlices();
  QCOMPARE(f.engine.fed(), qint64(401));
  QCOMPARE(f.handled.size(), qsizetype(401));
  for (qsizetype i = 0; i < f.handled.size(); ++i) QCOMPARE(f.handled[i], recs[i].message);
  // The zero timer drives a seek from the event loop too.
  f.engine.beginSeekToRecord(2000);
  QTRY_VERIFY(!f.engine.seekRunning());
  QCOMPARE(f.engine.fed(), qint64(2000));
  // A one-shot seek or a step takes over from a sliced one.
  f.engine.beginSeekToRecord(3000);
  QVERIFY(f.engine.seekRunning());
  QVERIFY(f.engine.step());
  QVERIFY(!f.engine.seekRunning());
  QCOMPARE(f.engine.fed(), qint64(2301));
  QCOMPARE(f.handled.size(), qsizetype(2301));
}

void TestReplayEngine::indexingCancelled() {
  QTemporaryDir dir;
  const QString path = writeLog(dir, fourStrides());
  Fixture f;
  QSignalSpy ready(&f.engine, &ReplayEngine::indexReady);
  QVERIFY(f.engine.open(path));
  QVERIFY(f.engine.indexing());
  f.engine.cancelIndexing();
  QVERIFY(!f.engine.indexing());
  QCoreApplication::processEvents();  // a result already queued is dropped
  QVERIFY(!f.engine.index());
  QCOMPARE(ready.size(), 0);
  // The log plays and seeks by time without it; the alarm jumps wait for one.
  QVERIFY(!f.engine.previousAlarm());
  QVERIFY(f.engine.seekTo(100000));
  QCOMPARE(f.engine.fed(), qint64(1001));
  // Opened again, it is indexed again.
  QVERIFY(f.engine.open(path));
  QVERIFY(f.waitForIndex());
  QCOMPARE(f.engine.index()->recordCount(), 4 * ReplayEngine::kKeepEvery);
}

void TestReplayEngine::exportCancelled_data() {
  QTest::addColumn<bool>("destExists");
  QTest::addColumn<bool>("onTheWay");  // cancelled after the writing began, or before
  QTest::addRow("over a file, on the way") << true << true;
  QTest::addRow("over a file, at once") << true << false;
  QTest::addRow("a new file, on the way") << false << true;
}

void TestReplayEngine::exportCancelled() {
  QFETCH(bool, destExists);
  QFETCH(bool, onTheWay);
  QTemporaryDir dir;
  const QString source = writeLog(dir, fourStrides());
  const QString dest = dir.filePath(QStringLiteral("incident.Log"));
  const QByteArray old = messagelog::record(7, "old incident");
  if (destExists) {
    QFile f(dest);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(old);
  }
  const QStringList before = QDir(dir.path()).entryList(QDir::Files);
  std::atomic_bool cancel{!onTheWay};
  QList<qint64> told;
  QString error;
  const auto n = replay::exportIncident(
      source, nullptr, 0, std::numeric_limits<qint32>::max(), dest, &error,
      [&](qint64 done, qint64) {
        told << done;
        if (done > 0) cancel = true;
      },
      &cancel);
  QVERIFY(!n);
  QVERIFY(!error.isEmpty());
  if (onTheWay) QVERIFY(told.size() >= 2);
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files), before);  // nothing left beside it
  if (destExists) {
    QFile f(dest);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), old);
  }
  // Not cancelled, the same export is written whole.
  cancel = false;
  const auto all = replay::exportIncident(source, nullptr, 0, std::numeric_limits<qint32>::max(),
                                          dest, &error, {}, &cancel);
  QVERIFY2(all, qPrintable(error));
  QCOMPARE(*all, 4 * ReplayEngine::kKeepEvery);
}

QTEST_MAIN(TestReplayEngine)
#include "tst_replayengine.moc"
