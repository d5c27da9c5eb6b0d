// The tone player: while its device is held in the first tone, whatever
// is asked returns at once and waits; once the device lets go, the melodies
// sound whole, in the order asked, with the exact frequencies and
// durations, at most three copies of one melody and eight melodies waiting,
// the rest merged or dropped. A player destroyed while it sounds finishes
// that tone and sounds nothing more.

#include <QTest>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/RecordingTone.h"
#include "platform/TonePlayer.h"

using namespace std::chrono_literals;
using Melody = QList<ToneSpec>;
Q_DECLARE_METATYPE(Melody)

namespace {

const Melody kAlarm{{880, 100}, {660, 100}, {880, 100}, {660, 100}, {880, 100}, {660, 100}};
const Melody kChime{{440, 50}, {622, 50}, {880, 50}};
const Melody kWatchdogOdd{{909, 400}};
const Melody kWatchdogEven{{918, 200}};
const Melody kWatchdogTop{{2500, 400}};
const Melody kTermination{{620, 250}};
const Melody kNoChannel{{100, 300}};

// Records every tone; once held, the next tone blocks its caller until
// released (at most ten seconds, so that a fault cannot hang the test).
class HeldTone final : public Tone {
 public:
  void play(qint32 frequencyHz, qint32 durationMs) override {
    record_.play(frequencyHz, durationMs);
    std::unique_lock lock(mutex_);
    if (!hold_) return;
    hold_ = false;
    holding_ = true;
    changed_.notify_all();
    changed_.wait_for(lock, 10s, [this] { return released_; });
    holding_ = false;
    released_ = false;
  }
  void hold() {
    const std::lock_guard lock(mutex_);
    hold_ = true;
  }
  // Waits until a tone is held; true when one is.
  bool waitHolding() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 10s, [this] { return holding_; });
  }
  bool holding() {
    const std::lock_guard lock(mutex_);
    return holding_;
  }
  void release() {
    const std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  Melody played() const {
    Melody out;
    for (const RecordingTone::Played &p : record_.played())
      out.append({p.frequencyHz, p.durationMs});
    return out;
  }

 private:
  RecordingTone record_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool hold_ = false;
  bool holding_ = false;
  bool released_ = false;
};

Melody times(const Melody &melody, int n) {
  Melody out;
  for (int i = 0; i < n; ++i) out += melody;
  return out;
}

QList<Melody> repeated(const Melody &melody, int n) { return QList<Melody>(n, melody); }

}  // namespace

class TestTonePlayer : public QObject {
  Q_OBJECT

 private slots:
  void queueAndMerge_data();
  void queueAndMerge();
  void destroyedWhileSounding();
};

void TestTonePlayer::queueAndMerge_data() {
  QTest::addColumn<QList<Melody>>("asked");  // while the first alarm melody sounds
  QTest::addColumn<Melody>("after");         // what sounds after that melody
  QTest::addColumn<int>("merged");
  QTest::addColumn<int>("dropped");

  QTest::newRow("every kind of tone, in order")
      << QList<Melody>{kChime,       kWatchdogOdd, kWatchdogEven, kWatchdogTop,
                       kTermination, kNoChannel,   kAlarm}
      << kChime + kWatchdogOdd + kWatchdogEven + kWatchdogTop + kTermination + kNoChannel + kAlarm
      << 0 << 0;
  QTest::newRow("a storm of one melody: three copies wait")
      << repeated(kAlarm, 40) << times(kAlarm, 3) << 37 << 0;
  QTest::newRow("merged copies leave room for the others, in order")
      << repeated(kAlarm, 10) + QList<Melody>{kChime} + repeated(kAlarm, 5) +
             QList<Melody>{kTermination}
      << times(kAlarm, 3) + kChime + kTermination << 12 << 0;
  QTest::newRow("three copies of each melody")
      << repeated(kChime, 5) + repeated(kWatchdogTop, 5) + repeated(kChime, 2)
      << times(kChime, 3) + times(kWatchdogTop, 3) << 6 << 0;
  QTest::newRow("eight wait in all, the rest dropped")
      << QList<Melody>{{{909, 400}}, {{918, 200}}, {{927, 400}}, {{936, 200}}, {{945, 400}},
                       {{954, 200}}, {{963, 400}}, {{972, 200}}, {{981, 400}}, {{990, 200}}}
      << Melody{{909, 400}, {918, 200}, {927, 400}, {936, 200},
                {945, 400}, {954, 200}, {963, 400}, {972, 200}}
      << 0 << 2;
  QTest::newRow("a full queue still merges a copy")
      << repeated(kAlarm, 3) +
             QList<Melody>{kChime, kWatchdogOdd, kWatchdogEven, kTermination, kNoChannel, kAlarm}
      << times(kAlarm, 3) + kChime + kWatchdogOdd + kWatchdogEven + kTermination + kNoChannel << 1
      << 0;
  QTest::newRow("an empty melody is nothing") << QList<Melody>{Melody{}} << Melody{} << 0 << 0;
}

void TestTonePlayer::queueAndMerge() {
  QFETCH(QList<Melody>, asked);
  QFETCH(Melody, after);
  QFETCH(int, merged);
  QFETCH(int, dropped);

  HeldTone device;
  TonePlayer player(device);
  device.hold();
  player.playMelody(kAlarm);
  QVERIFY(device.waitHolding());
  for (const Melody &m : asked) {
    if (m.size() == 1)
      player.play(m.first().Frec, m.first().Duration);
    else
      player.playMelody(m);
  }
  // None of the asking waited for the device.
  QVERIFY(device.holding());
  device.release();
  QVERIFY(player.waitIdle(10s));

  QCOMPARE(device.played(), kAlarm + after);
  const TonePlayer::Counts counts = player.counts();
  QCOMPARE(counts.merged, qint64(merged));
  QCOMPARE(counts.dropped, qint64(dropped));
  QCOMPARE(counts.waiting, 0);
  QVERIFY(!counts.sounding);
}

void TestTonePlayer::destroyedWhileSounding() {
  HeldTone device;
  std::thread releaser;
  {
    TonePlayer player(device);
    device.hold();
    player.playMelody(kAlarm);
    QVERIFY(device.waitHolding());
    player.playMelody(kChime);
    player.play(620, 250);
    // The device lets go of its tone while the player is being destroyed.
    releaser = std::thread([&device] {
      std::this_thread::sleep_for(200ms);
      device.release();
    });
  }
  releaser.join();
  QCOMPARE(device.played(), kAlarm.first(1));
}

QTEST_APPLESS_MAIN(TestTonePlayer)
#include "tst_toneplayer.moc"
