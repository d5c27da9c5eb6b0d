// The process-wide services of a process whose relay sessions live in
// threads of their own, called from many threads at once. One Preferences:
// sessions read their choices (and turn switches) while the window's thread
// changes others, in memory and with a file; every read sees a value that
// was set, nothing is lost, and a change made on one thread reaches a
// receiver in another queued into that receiver's thread. One tone player:
// every request is played, merged or dropped, none lost. One process
// control: one call at a time reaches it. One mail transport per session.

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <thread>
#include <vector>

#include "fleet_host/FleetServices.h"
#include "platform/Clock.h"
#include "platform/Mailer.h"
#include "platform/RecordingProcessControl.h"
#include "platform/RecordingTone.h"
#include "platform/TonePlayer.h"
#include "preferences/Preferences.h"

class TestFleetServices : public QObject {
  Q_OBJECT

 private slots:
  void readsWhileAnotherThreadWrites_data();
  void readsWhileAnotherThreadWrites();
  void changedReachesAReceiverInItsOwnThread();
  void oneTonePlayerForEveryThread();
  void processControlOneCallAtATime();
  void mailTransportPerSession();
};

namespace {

constexpr int kThreads = 8;

// Runs work(thread index) on kThreads threads at once.
template <typename Work>
void onManyThreads(Work work) {
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) threads.emplace_back([&work, t] { work(t); });
  for (std::thread &t : threads) t.join();
}

}  // namespace

void TestFleetServices::readsWhileAnotherThreadWrites_data() {
  QTest::addColumn<bool>("withFile");
  QTest::newRow("in memory") << false;
  QTest::newRow("lookout.conf") << true;
}

void TestFleetServices::readsWhileAnotherThreadWrites() {
  QFETCH(bool, withFile);
  QTemporaryDir dir;
  Preferences preferences;
  if (withFile) preferences.useFile(dir.filePath(QStringLiteral("lookout/lookout.conf")));
  // Enough keys that the tables behind them grow while they are read.
  const int keys = withFile ? 60 : 3000;
  std::atomic<bool> done = false;
  std::atomic<int> wrong = 0;
  std::vector<std::thread> readers;
  for (int r = 0; r < 4; ++r) {
    readers.emplace_back([&, r] {
      // Each reader turns a switch of its own on and off as it reads.
      const QString own = QStringLiteral("fleet/reader%1").arg(r);
      bool on = false;
      while (!done.load()) {
        for (int k = 0; k < keys && !done.load(); k += 7) {
          const QString text = preferences.value(QStringLiteral("fleet/k%1").arg(k)).toString();
          if (!text.isEmpty() && text != QStringLiteral("v%1").arg(k)) ++wrong;
        }
        on = !on;
        preferences.setValue(own, on);
        if (preferences.isOn(own) != on) ++wrong;
      }
    });
  }
  for (int k = 0; k < keys; ++k)
    preferences.setValue(QStringLiteral("fleet/k%1").arg(k), QStringLiteral("v%1").arg(k));
  done.store(true);
  for (std::thread &t : readers) t.join();
  QCOMPARE(wrong.load(), 0);
  for (int k = 0; k < keys; ++k)
    QCOMPARE(preferences.value(QStringLiteral("fleet/k%1").arg(k)).toString(),
             QStringLiteral("v%1").arg(k));
  if (withFile) {
    // Every change of every thread is in the file.
    Preferences again;
    again.useFile(dir.filePath(QStringLiteral("lookout/lookout.conf")));
    QCOMPARE(again.fileProblem(), QString());
    for (int k = 0; k < keys; ++k)
      QCOMPARE(again.value(QStringLiteral("fleet/k%1").arg(k)).toString(),
               QStringLiteral("v%1").arg(k));
  }
}

void TestFleetServices::changedReachesAReceiverInItsOwnThread() {
  Preferences preferences;
  QThread thread;
  QObject receiver;
  receiver.moveToThread(&thread);
  std::atomic<QThread *> ranOn = nullptr;
  std::atomic<bool> sawValue = false;
  connect(&preferences, &Preferences::changed, &receiver, [&](const QString &key) {
    ranOn.store(QThread::currentThread());
    // Reading the choice back from the receiver's thread.
    sawValue.store(key == QLatin1String("alarms/acknowledge") &&
                   preferences.isOn(QStringLiteral("alarms/acknowledge")));
  });
  thread.start();
  preferences.setValue(QStringLiteral("alarms/acknowledge"), true);
  QTRY_VERIFY(ranOn.load() != nullptr);
  QCOMPARE(ranOn.load(), &thread);
  QVERIFY(sawValue.load());
  thread.quit();
  thread.wait();
}

void TestFleetServices::oneTonePlayerForEveryThread() {
  SystemClock clock;
  RecordingProcessControl processControl;
  Preferences preferences;
  RecordingTone device;
  FleetServices services(preferences, clock, processControl, QStringLiteral("DESK-7"), &device);
  QVERIFY(services.tonePlayer() != nullptr);
  Tone *tone = services.forSession({}, nullptr).tone;
  QCOMPARE(tone, services.tonePlayer());
  constexpr int kAsks = 200;
  onManyThreads([tone](int t) {
    for (int i = 0; i < kAsks; ++i) {
      // Each thread a melody of its own, asked over and over as a storm does.
      const ToneSpec melody[] = {{400 + t, 1}, {800 + t, 1}};
      tone->playMelody(melody);
    }
  });
  QVERIFY(services.tonePlayer()->waitIdle(std::chrono::seconds(20)));
  const TonePlayer::Counts counts = services.tonePlayer()->counts();
  QCOMPARE(counts.played + counts.merged + counts.dropped, qint64{kThreads * kAsks});
  QCOMPARE(device.played().size(), counts.played * 2);
}

void TestFleetServices::processControlOneCallAtATime() {
  SystemClock clock;
  RecordingProcessControl processControl;  // no lock of its own
  Preferences preferences;
  FleetServices services(preferences, clock, processControl, QStringLiteral("DESK-7"));
  ProcessControl &shared = services.forSession({}, nullptr).processControl;
  constexpr int kCalls = 2000;
  onManyThreads([&shared](int t) {
    for (int i = 0; i < kCalls; ++i)
      shared.terminateByWindowTitle(QStringLiteral("Monitor %1").arg(t));
  });
  QCOMPARE(processControl.titles().size(), kThreads * kCalls);
}

void TestFleetServices::mailTransportPerSession() {
  SystemClock clock;
  RecordingProcessControl processControl;
  Preferences preferences;
  FleetServices services(preferences, clock, processControl, QStringLiteral("DESK-7"));
  int asked = 0;
  auto config = [&asked] {
    ++asked;
    return SmtpConfig{};
  };
  const std::unique_ptr<Mailer> one = services.makeMailer(config);
  const std::unique_ptr<Mailer> other = services.makeMailer(config);
  QVERIFY(one && other && one.get() != other.get());
  // No server set: nowhere to send, and the session's own settings asked.
  QCOMPARE(one->signOn().number, Mailer::kNoServer);
  QCOMPARE(asked, 1);
  one->signOff();
  // A host's own transport instead.
  int made = 0;
  services.setMailerFactory([&made](std::function<SmtpConfig()>) -> std::unique_ptr<Mailer> {
    ++made;
    return nullptr;
  });
  QVERIFY(!services.makeMailer(config));
  QCOMPARE(made, 1);
}

QTEST_GUILESS_MAIN(TestFleetServices)
#include "tst_fleetservices.moc"
