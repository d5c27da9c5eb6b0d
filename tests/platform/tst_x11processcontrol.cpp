// Process control by window title against a real X server: xmessage windows
// whose titles the test chooses (xmessage sets no _NET_WM_PID, and bare Xvfb
// has no window manager), and a window of this test itself. Ending a process
// that ignores SIGTERM waits out its grace with events running.

#include <QProcess>
#include <QWidget>
#include <QtTest>
#include <memory>
#include <unistd.h>

#include "platform/X11ProcessControl.h"

namespace {

using Result = ProcessControl::Result;

// The process has ended, whether it was reaped while the termination let
// events run or is reaped now.
bool finished(QProcess &p) { return p.state() == QProcess::NotRunning || p.waitForFinished(3000); }

// A title no other test run shares.
QString unique(const QString &title) {
  return title + QStringLiteral(" %1").arg(QCoreApplication::applicationPid());
}

}  // namespace

class TestX11ProcessControl : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanup();
  void terminateByTitle_data();
  void terminateByTitle();
  void neverItself();
  void eventsRunWhileWaiting();

 private:
  // Starts xmessage titled title and waits until its window is there.
  QProcess *startWindow(const QString &title);
  std::vector<std::unique_ptr<QProcess>> clients_;
};

void TestX11ProcessControl::initTestCase() {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) QSKIP("needs an X server (run under xvfb-run)");
  if (QStandardPaths::findExecutable(QStringLiteral("xmessage")).isEmpty())
    QSKIP("xmessage (x11-apps) is not installed");
}

void TestX11ProcessControl::cleanup() {
  for (auto &p : clients_) {
    if (p->state() != QProcess::NotRunning) {
      p->kill();
      p->waitForFinished(3000);
    }
  }
  clients_.clear();
}

QProcess *TestX11ProcessControl::startWindow(const QString &title) {
  auto p = std::make_unique<QProcess>();
  p->start(QStringLiteral("xmessage"), {QStringLiteral("-title"), title, QStringLiteral("watched")});
  if (!p->waitForStarted(5000)) return nullptr;
  clients_.push_back(std::move(p));
  return clients_.back().get();
}

void TestX11ProcessControl::terminateByTitle_data() {
  QTest::addColumn<QStringList>("windows");  // titles of the xmessage windows
  QTest::addColumn<QString>("title");        // the title looked for
  QTest::addColumn<int>("expected");
  QTest::addColumn<bool>("survive");  // the windows' processes still run afterwards
  const QString t = QStringLiteral("PortFerry");
  QTest::newRow("no window has the title") << QStringList{} << t << int(Result::NoWindow) << true;
  QTest::newRow("a longer title is not the title")
      << QStringList{t + QStringLiteral(" UDP")} << t << int(Result::NoWindow) << true;
  QTest::newRow("other letter case") << QStringList{QStringLiteral("portferry")} << t
                                     << int(Result::NoWindow) << true;
  QTest::newRow("one window") << QStringList{t} << t << int(Result::Terminated) << false;
  QTest::newRow("windows of two processes")
      << QStringList{t, t} << t << int(Result::Failed) << true;
}

void TestX11ProcessControl::terminateByTitle() {
  QFETCH(QStringList, windows);
  QFETCH(QString, title);
  QFETCH(int, expected);
  QFETCH(bool, survive);

  X11ProcessControl control;
  QList<QProcess *> started;
  for (const QString &w : windows) {
    QProcess *p = startWindow(unique(w));
    QVERIFY(p != nullptr);
    started << p;
  }
  // Every window is up, with the process that made it.
  for (const QString &w : QSet<QString>(windows.begin(), windows.end())) {
    const auto count = windows.count(w);
    QTRY_COMPARE_WITH_TIMEOUT(control.windowsTitled(unique(w)).size(), count, 5000);
  }
  if (windows.size() == 1) {
    const auto found = control.windowsTitled(unique(windows.first()));
    QCOMPARE(found.first().pid, started.first()->processId());
  }

  QCOMPARE(int(control.terminateByWindowTitle(unique(title))), expected);

  for (QProcess *p : started) {
    if (survive) {
      QVERIFY(!p->waitForFinished(200));
    } else {
      QVERIFY(finished(*p));
      QCOMPARE(p->exitStatus(), QProcess::CrashExit);  // ended by a signal
    }
  }
}

void TestX11ProcessControl::neverItself() {
  // A window of this program: found, and never terminated.
  X11ProcessControl control;
  QWidget own;
  const QString title = unique(QStringLiteral("own window"));
  own.setWindowTitle(title);
  own.show();
  QTRY_COMPARE_WITH_TIMEOUT(control.windowsTitled(title).size(), 1, 5000);
  QCOMPARE(control.windowsTitled(title).first().pid, QCoreApplication::applicationPid());
  QCOMPARE(control.terminateByWindowTitle(title), Result::Failed);

  QVERIFY(!X11ProcessControl::terminateProcess(1));
  QVERIFY(!X11ProcessControl::terminateProcess(0));
  QVERIFY(!X11ProcessControl::terminateProcess(-1));
  QVERIFY(!X11ProcessControl::terminateProcess(QCoreApplication::applicationPid()));
}

void TestX11ProcessControl::eventsRunWhileWaiting() {
  // A process that ignores SIGTERM: the grace runs out, then SIGKILL. The
  // window's timers keep ticking all the while.
  QProcess child;
  child.start(
      QStringLiteral("/usr/bin/python3"),
      {QStringLiteral("-c"), QStringLiteral("import signal, time\n"
                                            "signal.signal(signal.SIGTERM, signal.SIG_IGN)\n"
                                            "print('ready', flush=True)\n"
                                            "time.sleep(60)\n")});
  QVERIFY(child.waitForStarted(5000));
  QVERIFY(child.waitForReadyRead(5000));
  QCOMPARE(child.readLine().trimmed(), QByteArray("ready"));

  int ticks = 0;
  QTimer tick;
  connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
  tick.start(10);
  QVERIFY(X11ProcessControl::terminateProcess(child.processId(), 300));
  tick.stop();

  QVERIFY2(ticks > 0, "no event ran while the process was being ended");
  QVERIFY(finished(child));
  QCOMPARE(child.exitStatus(), QProcess::CrashExit);
}

QTEST_MAIN(TestX11ProcessControl)
#include "tst_x11processcontrol.moc"
