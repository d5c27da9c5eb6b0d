// systemd's notifications on a notify socket of the test's own (a Unix
// datagram socket in a temporary folder, NOTIFY_SOCKET naming it): READY=1
// with its status, WATCHDOG=1 pings at half of WATCHDOG_USEC from the event
// loop, STOPPING=1 ending the pings; and nothing at all without the socket
// or when the watchdog is meant for another process.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "service/SystemdNotifier.h"

using namespace std::chrono_literals;

namespace {

// The listening end of NOTIFY_SOCKET.
class NotifySocket {
 public:
  NotifySocket() {
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    path_ = dir_.filePath(QStringLiteral("notify")).toLocal8Bit();
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (fd_ < 0 || path_.size() >= qsizetype(sizeof addr.sun_path)) return;
    std::memcpy(addr.sun_path, path_.constData(), static_cast<size_t>(path_.size()));
    bound_ = ::bind(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    if (bound_) qputenv("NOTIFY_SOCKET", path_);
  }
  ~NotifySocket() {
    qunsetenv("NOTIFY_SOCKET");
    if (fd_ >= 0) ::close(fd_);
  }
  NotifySocket(const NotifySocket &) = delete;
  NotifySocket &operator=(const NotifySocket &) = delete;

  bool bound() const { return bound_; }

  // The datagrams that arrived so far, one text each.
  QList<QByteArray> take() {
    QList<QByteArray> out;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::recv(fd_, buffer, sizeof buffer, 0)) > 0) out << QByteArray(buffer, n);
    return out;
  }

 private:
  QTemporaryDir dir_;
  QByteArray path_;
  int fd_ = -1;
  bool bound_ = false;
};

struct WatchdogEnvironment {
  WatchdogEnvironment(const QByteArray &usec, const QByteArray &pid) {
    if (!usec.isNull()) qputenv("WATCHDOG_USEC", usec);
    if (!pid.isNull()) qputenv("WATCHDOG_PID", pid);
  }
  ~WatchdogEnvironment() {
    qunsetenv("WATCHDOG_USEC");
    qunsetenv("WATCHDOG_PID");
  }
};

QByteArray ownPid() { return QByteArray::number(::getpid()); }

}  // namespace

class TestSystemdNotifier : public QObject {
  Q_OBJECT

 private slots:
  void lifeCycle();
  void watchdogInterval_data();
  void watchdogInterval();
  void statusIsOneAssignment();
  void nothingWithoutTheSocket();
};

void TestSystemdNotifier::lifeCycle() {
  NotifySocket socket;
  QVERIFY(socket.bound());
  WatchdogEnvironment env("100000", ownPid());  // 100 ms: pings every 50 ms
  SystemdNotifier notifier;
  QVERIFY(notifier.enabled());
  QVERIFY(notifier.ready(QStringLiteral("watching North at 127.0.0.1:5000")));
  QCOMPARE(socket.take(), QList<QByteArray>{"READY=1\nSTATUS=watching North at 127.0.0.1:5000"});

  // The pings come from the event loop, not from a thread of their own: a
  // loop that does not run sends none.
  ::usleep(120000);
  QCOMPARE(socket.take(), QList<QByteArray>{});
  QSignalSpy pings(&notifier, &SystemdNotifier::watchdogPinged);
  QTRY_VERIFY_WITH_TIMEOUT(pings.size() >= 2, 5000);
  const QList<QByteArray> sent = socket.take();
  QVERIFY(sent.size() >= 2);
  for (const QByteArray &d : sent) QCOMPARE(d, QByteArray("WATCHDOG=1"));

  QVERIFY(notifier.stopping());
  QCOMPARE(socket.take(), QList<QByteArray>{"STOPPING=1"});
  QTest::qWait(150);  // three intervals: no ping after the stop
  QCOMPARE(socket.take(), QList<QByteArray>{});
}

void TestSystemdNotifier::watchdogInterval_data() {
  QTest::addColumn<QByteArray>("usec");
  QTest::addColumn<QByteArray>("pid");  // "own", another number, or none
  QTest::addColumn<int>("intervalMs");
  QTest::newRow("WatchdogSec=30") << QByteArray("30000000") << QByteArray("own") << 15000;
  QTest::newRow("for this process, no pid given") << QByteArray("2000000") << QByteArray() << 1000;
  QTest::newRow("meant for another process") << QByteArray("2000000") << QByteArray("1") << 0;
  QTest::newRow("no watchdog") << QByteArray() << QByteArray() << 0;
  QTest::newRow("zero") << QByteArray("0") << QByteArray("own") << 0;
  QTest::newRow("not a number") << QByteArray("soon") << QByteArray("own") << 0;
  QTest::newRow("below two milliseconds still pings")
      << QByteArray("1500") << QByteArray("own") << 1;
}

void TestSystemdNotifier::watchdogInterval() {
  QFETCH(QByteArray, usec);
  QFETCH(QByteArray, pid);
  QFETCH(int, intervalMs);
  NotifySocket socket;
  QVERIFY(socket.bound());
  WatchdogEnvironment env(usec, pid == "own" ? ownPid() : pid);
  SystemdNotifier notifier;
  QCOMPARE(notifier.watchdogInterval(), std::chrono::milliseconds(intervalMs));
  if (intervalMs == 0) {
    QTest::qWait(30);
    QCOMPARE(socket.take(), QList<QByteArray>{});
  }
}

void TestSystemdNotifier::statusIsOneAssignment() {
  NotifySocket socket;
  QVERIFY(socket.bound());
  SystemdNotifier notifier;
  QVERIFY(notifier.status(QStringLiteral("relay down\nREADY=1")));
  QVERIFY(notifier.stopping(QStringLiteral("stopping\r\nnow")));
  QCOMPARE(socket.take(),
           (QList<QByteArray>{"STATUS=relay down READY=1", "STOPPING=1\nSTATUS=stopping  now"}));
}

void TestSystemdNotifier::nothingWithoutTheSocket() {
  qunsetenv("NOTIFY_SOCKET");
  WatchdogEnvironment env("100000", ownPid());
  SystemdNotifier notifier;
  QVERIFY(!notifier.enabled());
  QCOMPARE(notifier.watchdogInterval(), 0ms);
  QSignalSpy pings(&notifier, &SystemdNotifier::watchdogPinged);
  QVERIFY(!notifier.ready());
  QVERIFY(!notifier.status(QStringLiteral("x")));
  QVERIFY(!notifier.stopping());
  QTest::qWait(120);
  QCOMPARE(pings.size(), 0);
}

QTEST_GUILESS_MAIN(TestSystemdNotifier)
#include "tst_systemdnotifier.moc"
