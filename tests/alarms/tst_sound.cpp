// PlaySound obeys AllowSounds; the tones that always sound do not; the
// alarm melody and the watchdog progress tones, recorded through the test
// double; a melody reaches the tone as one piece (the player merges and
// orders whole melodies).

#include <QTest>

#include "alarms/Sound.h"
#include "platform/RecordingTone.h"

using Played = RecordingTone::Played;
// Lets a data column carry an optional tone, where an empty one stands for silence.
Q_DECLARE_METATYPE(std::optional<ToneSpec>)

class TestSound : public QObject {
  Q_OBJECT

 private slots:
  void playSoundFollowsTheSwitch();
  void melodyGoesAsOnePiece();
  void watchdogProgress_data();
  void watchdogProgress();
};

void TestSound::playSoundFollowsTheSwitch() {
  RecordingTone tone;
  bool allow = false;
  // Captures the switch by reference and is asked again at later plays, so setting allow to true
  // below works on the same Sound.
  Sound sound(tone, [&allow] { return allow; });

  sound.PlaySounds(tones::kAlarmMelody);
  sound.PlaySounds(tones::kBroadcastChime);
  sound.PlaySound(440, 10);
  QVERIFY(tone.played().isEmpty());
  sound.PlayAlways(tones::kUdpProcessTerminated);
  sound.PlayAlways(tones::kNoChannelMarked);
  // Only the two PlayAlways tones are here, though the switch is off; nothing held back earlier is
  // played late.
  QCOMPARE(tone.played(), (QList<Played>{{620, 250}, {100, 300}}));

  tone.clear();
  allow = true;
  sound.PlaySounds(tones::kAlarmMelody);
  sound.PlaySounds(tones::kBroadcastChime);
  QCOMPARE(tone.played(), (QList<Played>{{880, 100}, {660, 100}, {880, 100}, {660, 100},
                                         {880, 100}, {660, 100}, {440, 50}, {622, 50}, {880, 50}}));
}

namespace {

// Records each call as a melody: a single tone as one of its own.
class MelodyRecorder final : public Tone {
 public:
  // Wrapping the single tone in a list of one makes both entry points comparable in one recording.
  void play(qint32 frequencyHz, qint32 durationMs) override {
    melodies.append({{frequencyHz, durationMs}});
  }
  // Copies the tones, since a span does not own what it points to.
  void playMelody(std::span<const ToneSpec> melody) override {
    melodies.append(QList<ToneSpec>(melody.begin(), melody.end()));
  }
  QList<QList<ToneSpec>> melodies;
};

}  // namespace

void TestSound::melodyGoesAsOnePiece() {
  MelodyRecorder tone;
  Sound sound(tone, [] { return true; });
  sound.PlaySounds(tones::kAlarmMelody);
  sound.PlaySound(909, 400);
  sound.PlayAlways(tones::kUdpProcessTerminated);
  const QList<ToneSpec> alarm(tones::kAlarmMelody.begin(), tones::kAlarmMelody.end());
  // Three calls must give three entries. A melody passed on tone by tone would show up as six
  // entries instead of one.
  QCOMPARE(tone.melodies, (QList<QList<ToneSpec>>{alarm, {{909, 400}}, {{620, 250}}}));
}

void TestSound::watchdogProgress_data() {
  QTest::addColumn<int>("n");
  QTest::addColumn<bool>("wdProgress");
  QTest::addColumn<std::optional<ToneSpec>>("tone");
  // 100 is the last silent count; the tones start at 101.
  QTest::newRow("100: silent") << 100 << true << std::optional<ToneSpec>();
  // The pitch is nine times the count, 101 x 9 = 909, and an odd count sounds for 400 ms, an even
  // one for 200.
  QTest::newRow("101 odd") << 101 << true << std::optional<ToneSpec>(ToneSpec{909, 400});
  QTest::newRow("102 even") << 102 << true << std::optional<ToneSpec>(ToneSpec{918, 200});
  // 300 x 9 would be 2700, above the limit of 2500.
  QTest::newRow("300 capped at 2500") << 300 << true << std::optional<ToneSpec>(ToneSpec{2500, 200});
  // Nine times this count does not fit in 32 bits, so the limit has to hold without an overflowing
  // product. The count is odd, hence 400 ms.
  QTest::newRow("huge count") << 2147483647 << true << std::optional<ToneSpec>(ToneSpec{2500, 400});
  QTest::newRow("WD_PROGRESS off") << 300 << false << std::optional<ToneSpec>();
}

void TestSound::watchdogProgress() {
  QFETCH(int, n);
  QFETCH(bool, wdProgress);
  QFETCH(std::optional<ToneSpec>, tone);
  // Calls the function directly, without a Sound, so AllowSounds plays no part in the result.
  QCOMPARE(tones::WatchdogProgress(n, wdProgress), tone);
}

QTEST_APPLESS_MAIN(TestSound)
#include "tst_sound.moc"
