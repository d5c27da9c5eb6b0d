// The ALSA tone: a sine of the asked frequency and length, measured by sox
// in the file a file device wrote; and a call that lasts the tone's length
// when the device is missing or the frequency cannot sound.

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "platform/AlsaTone.h"

// Plays tones through a blocking call and judges them from two sides: the samples written to a
// file are measured by an external program, and the call itself is timed. The slots work in pairs,
// the one ending in _data supplying the rows on which its partner runs. No state is shared, since
// each row builds its own tone object.
class TestAlsaTone : public QObject {
  Q_OBJECT

 private slots:
  void sineOfTheGivenFrequencyAndLength_data();
  void sineOfTheGivenFrequencyAndLength();
  void lastsTheDurationWithoutADevice_data();
  void lastsTheDurationWithoutADevice();
};

void TestAlsaTone::sineOfTheGivenFrequencyAndLength_data() {
  QTest::addColumn<int>("frequency");
  QTest::addColumn<int>("duration");
  QTest::newRow("alarm 880 Hz") << 880 << 100;
  QTest::newRow("watchdog 2500 Hz") << 2500 << 400;
  QTest::newRow("no channel 100 Hz") << 100 << 300;
}

void TestAlsaTone::sineOfTheGivenFrequencyAndLength() {
  QFETCH(int, frequency);
  QFETCH(int, duration);
  QTemporaryDir dir;
  const QString wav = dir.filePath(QStringLiteral("tone.wav"));
  // The ALSA device string names its output file, so the samples can be examined without a sound
  // card.
  AlsaTone tone(QStringLiteral("file:FILE=%1,FORMAT=wav").arg(wav).toLatin1());
  QElapsedTimer elapsed;
  elapsed.start();
  tone.play(frequency, duration);
  QVERIFY(elapsed.elapsed() >= duration);

  QProcess sox;
  // The tone object is still alive here, so play must have left a complete file behind when it
  // returned. The stat effect reports on standard error, which is why that channel is read below.
  sox.start(QStringLiteral("/usr/bin/sox"), {wav, QStringLiteral("-n"), QStringLiteral("stat")});
  QVERIFY(sox.waitForFinished(10000));
  const QString stat = QString::fromLatin1(sox.readAllStandardError());
  const auto length = QRegularExpression(QStringLiteral("Length \\(seconds\\):\\s+([0-9.]+)")).match(stat);
  const auto rough = QRegularExpression(QStringLiteral("Rough\\s+frequency:\\s+([0-9]+)")).match(stat);
  QVERIFY2(length.hasMatch() && rough.hasMatch(), qPrintable(stat));
  QCOMPARE(qRound(length.captured(1).toDouble() * 1000), duration);
  // The frequency is an estimate, so 5 percent either way is allowed: 836 to 924 for 880 Hz.
  QVERIFY2(std::abs(rough.captured(1).toInt() - frequency) <= frequency / 20, qPrintable(stat));
}

void TestAlsaTone::lastsTheDurationWithoutADevice_data() {
  QTest::addColumn<QByteArray>("device");
  QTest::addColumn<int>("frequency");
  QTest::addColumn<int>("duration");
  QTest::newRow("missing device") << QByteArray("no_such_device") << 880 << 150;
  QTest::newRow("frequency zero") << QByteArray("null") << 0 << 150;
  QTest::newRow("above half the rate") << QByteArray("null") << 100000 << 150;
  QTest::newRow("no duration") << QByteArray("null") << 880 << 0;
  QTest::newRow("negative duration") << QByteArray("null") << 880 << -5;
}

void TestAlsaTone::lastsTheDurationWithoutADevice() {
  QFETCH(QByteArray, device);
  QFETCH(int, frequency);
  QFETCH(int, duration);
  AlsaTone tone(device);
  QElapsedTimer elapsed;
  elapsed.start();
  tone.play(frequency, duration);
  const qint64 ms = elapsed.elapsed();
  // A negative duration counts as zero, so -5 must return within 0 to 299 ms, and 150 within 150
  // to 449.
  QVERIFY2(ms >= std::max(duration, 0) && ms < std::max(duration, 0) + 300,
           qPrintable(QString::number(ms)));
}

QTEST_APPLESS_MAIN(TestAlsaTone)
#include "tst_alsatone.moc"
