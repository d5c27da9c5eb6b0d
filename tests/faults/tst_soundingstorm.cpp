// An alarm storm with sounds allowed, the whole monitor recording against a
// loopback relay: 40 unmasked alarms amid 20,000 other messages, passed on
// as a relay would over about a second. The melodies sound on a device
// that takes each tone's full time, as a sound card does. The window keeps
// up: the keep-alive goes at its pace and is acknowledged in time, the
// relay is never marked down and the link never reopened, every message is
// taken in order, every alarm is listed, and the sound ends soon after the
// storm with whole melodies only.

#include <QAction>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>

#include "alarms/AlarmSubsystem.h"
#include "alarms/ToneTable.h"
#include "app/RunState.h"
#include "common/LoopbackRelay.h"
#include "common/RecordingMonitor.h"
#include "platform/AlsaTone.h"
#include "platform/RecordingTone.h"

namespace {

constexpr int kWaitMs = RecordingMonitor::kWaitMs;
constexpr int kAlarms = 40;
constexpr int kTrafficPerAlarm = 500;  // 20,000 in all
constexpr int kHeartbeatEvery = 250;   // the gateway's "W" among them
constexpr int kChunkEveryMs = 25;
// The relay's acknowledgement is due within a second (Timer3 of 20 ms).
constexpr qint64 kAckDeadlineMs = 1000;

// Records each tone and lasts its duration, on ALSA's null device.
class LastingTone final : public Tone {
 public:
  void play(qint32 frequencyHz, qint32 durationMs) override {
    sounding_ = true;
    record_.play(frequencyHz, durationMs);
    device_.play(frequencyHz, durationMs);
    endedAt_ = Clock::now().time_since_epoch().count();
    sounding_ = false;
  }
  QList<RecordingTone::Played> played() const { return record_.played(); }
  // No tone sounding, and none for at least ms.
  bool quietFor(std::chrono::milliseconds ms) const {
    return !sounding_ && Clock::now() - Clock::time_point(Clock::duration(endedAt_)) >= ms;
  }

 private:
  using Clock = std::chrono::steady_clock;
  RecordingTone record_;
  AlsaTone device_{"null"};
  std::atomic<bool> sounding_ = false;
  std::atomic<Clock::rep> endedAt_ = 0;
};

}  // namespace

class TestSoundingStorm : public QObject {
  Q_OBJECT

 private slots:
  void alarmStormKeepsTheLink();
};

void TestSoundingStorm::alarmStormKeepsTheLink() {
  LastingTone tone;  // outlives the monitor that sounds into it
  LoopbackRelay relay;
  QVERIFY(relay.listen());
  RecordingMonitor m(relay.port());
  m.start();
  m.s().alarms().setTone(tone);
  m.w().AllowSounds->setChecked(true);
  QTRY_VERIFY_WITH_TIMEOUT(m.s().state().StartupDone && relay.connected(), kWaitMs);
  // The keep-alive phase is under way at its short interval.
  QTRY_VERIFY_WITH_TIMEOUT(relay.keepAlivesAt().size() >= 4, kWaitMs);
  const int connections = relay.accepted();

  // Whether the watchdog ever marks the relay down, seen each time the
  // window's events run.
  bool markedDown = false;
  QTimer watch;
  connect(&watch, &QTimer::timeout, [&] { markedDown |= m.s().state().RelayDown; });
  watch.start(5);

  // The storm: a chunk of 500 messages with an alarm in its middle every
  // 25 ms of the relay's own clock. The relay does not wait for the window:
  // chunks that came due while the window was busy go out together.
  QList<QList<QByteArray>> chunks;
  QStringList alarmTexts;
  for (int a = 0; a < kAlarms; ++a) {
    QList<QByteArray> chunk;
    for (int i = 0; i < kTrafficPerAlarm; ++i) {
      const int n = a * kTrafficPerAlarm + i;
      chunk << (n % kHeartbeatEvery == 0 ? QByteArray("W") : "Itraffic " + QByteArray::number(n));
    }
    const QByteArray alarm = "#5 storm alarm " + QByteArray::number(a);
    chunk.insert(kTrafficPerAlarm / 2, "A" + alarm);
    alarmTexts << QString::fromLatin1(alarm);
    chunks << chunk;
  }
  const qsizetype stormFrom = relay.keepAlivesAt().size();
  QList<QByteArray> sent;
  QElapsedTimer relayClock;
  relayClock.start();
  for (qsizetype next = 0; next < chunks.size();) {
    const qint64 due = std::min<qint64>(relayClock.elapsed() / kChunkEveryMs + 1, chunks.size());
    for (; next < due; ++next) {
      relay.send(chunks[next]);
      sent += chunks[next];
    }
    QTest::qWait(1);
  }
  const bool taken = m.waitLogged({sent.last()});
  const int tonesAtStormEnd = static_cast<int>(tone.played().size());

  // The relay was never taken for down, the link stayed the one, and the
  // storm was taken whole, in order, nothing doubled.
  QVERIFY(!markedDown);
  QCOMPARE(relay.accepted(), connections);
  QVERIFY(relay.connected());
  QVERIFY(taken);
  QCOMPARE(Without(m.logged()), sent);

  // The keep-alive went at its pace through the storm: no gap as long as the
  // acknowledgement's deadline.
  const QList<qint64> at = relay.keepAlivesAt();
  QVERIFY(at.size() > stormFrom + 1);
  qint64 widest = 0;
  for (qsizetype i = stormFrom; i < at.size(); ++i) widest = std::max(widest, at[i] - at[i - 1]);
  qInfo("keep-alives %lld ms apart at most through the storm", widest);
  QVERIFY2(widest < kAckDeadlineMs, qPrintable(QStringLiteral("%1 ms").arg(widest)));

  // Every alarm listed, in order.
  QStringList listed;
  for (int i = 0; i < m.w().AlarmsList->count(); ++i) {
    const QString line = m.w().AlarmsList->item(i)->text();
    if (line.contains(QLatin1String("storm alarm"))) listed << line;
  }
  QCOMPARE(listed.size(), kAlarms);
  for (int i = 0; i < kAlarms; ++i)
    QVERIFY2(listed[i].endsWith(QStringLiteral("---") + alarmTexts[i]), qPrintable(listed[i]));

  // The sound: whole alarm melodies, far fewer than the alarms, and no more
  // than a few of them left to sound once the storm was taken.
  QTRY_VERIFY_WITH_TIMEOUT(tone.quietFor(std::chrono::milliseconds(200)), kWaitMs);
  const QList<RecordingTone::Played> played = tone.played();
  qInfo("%lld tones sounded, %lld of them after the storm was taken", played.size(),
        played.size() - tonesAtStormEnd);
  const auto melodyTones = static_cast<int>(tones::kAlarmMelody.size());
  QCOMPARE(played.size() % melodyTones, 0);
  for (qsizetype i = 0; i < played.size(); ++i) {
    const ToneSpec &want = tones::kAlarmMelody[static_cast<std::size_t>(i % melodyTones)];
    QCOMPARE(played[i], (RecordingTone::Played{want.Frec, want.Duration}));
  }
  QVERIFY(!played.isEmpty());
  QVERIFY2(played.size() < kAlarms * melodyTones, qPrintable(QString::number(played.size())));
  QVERIFY2(
      played.size() - tonesAtStormEnd <= 4 * melodyTones,
      qPrintable(QStringLiteral("%1 tones after the storm").arg(played.size() - tonesAtStormEnd)));
  QVERIFY(m.answers());
}

QTEST_MAIN(TestSoundingStorm)
#include "tst_soundingstorm.moc"
