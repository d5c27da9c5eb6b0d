// One Preferences for a process whose relay sessions live in threads of
// their own: sessions read their choices (and turn switches) while the
// window's thread changes others, in memory and with a file; every read sees
// a value that was set, nothing is lost, and a change made on one thread
// reaches a receiver in another queued into that receiver's thread.

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <thread>
#include <vector>

#include "preferences/Preferences.h"

class TestSharedPreferences : public QObject {
  Q_OBJECT

 private slots:
  void readsWhileAnotherThreadWrites_data();
  void readsWhileAnotherThreadWrites();
  void changedReachesAReceiverInItsOwnThread();
};

void TestSharedPreferences::readsWhileAnotherThreadWrites_data() {
  QTest::addColumn<bool>("withFile");
  QTest::newRow("in memory") << false;
  QTest::newRow("lookout.conf") << true;
}

void TestSharedPreferences::readsWhileAnotherThreadWrites() {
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

void TestSharedPreferences::changedReachesAReceiverInItsOwnThread() {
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

QTEST_GUILESS_MAIN(TestSharedPreferences)
#include "tst_sharedpreferences.moc"
