// What peers that attack the metrics page cost the monitor. This process
// plays the monitor: the metrics server on loopback with the page of 16 full
// E1 spans (built on this, the window's, thread), a relay link over TCP and
// a 5 ms probe timer, under the file limit of a desktop session (1024). A
// second process of the same program plays the relay and the attacker, so
// that its sockets and memory are not counted here. Per attack:
//
//   idle       1,100 connections opened and held, silent
//   pipelined  6.8 MB of scrapes sent ahead on one connection, none read
//   header     a request whose header runs on for up to 400 MB
//
// it prints the growth of this process's memory (the peak of VmRSS over
// the attack against before it), the worst lateness of the probe timer (how
// long the window did not answer), the CPU this process used meanwhile (of
// one core), how long the relay link took to reconnect a second after the
// relay dropped while the attack held, and what a plain scrape got once the
// attacker had gone (status and bytes).
//
// Usage: bench_metrics_attacks [ATTACK...] [--hold SECONDS]

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "../common/NullView.h"
#include "app/Settings.h"
#include "gateway_view/ChannelTable.h"
#include "metrics/ChannelCensus.h"
#include "metrics/MetricsRegistry.h"
#include "metrics/MetricsServer.h"
#include "platform/Clock.h"
#include "relay/AckIndicator.h"
#include "relay/MessageRing.h"
#include "relay/RelayLink.h"

namespace {

constexpr int kIdleConnections = 1100;
constexpr qint64 kPipelinedBytes = 6800 * 1000;
constexpr qint64 kHeaderBytes = 400LL * 1000 * 1000;
constexpr int kProbeMs = 5;

// ---- the attacker's side ------------------------------------------------

int connectTo(quint16 port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 && errno != EINPROGRESS) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Sends until all is sent, the peer ends or answers, or the time is up.
qint64 sendFor(int fd, const QByteArray &chunk, qint64 total, int ms, bool *answered) {
  QDeadlineTimer deadline(ms);
  qint64 sent = 0;
  while (sent < total && !deadline.hasExpired()) {
    if (answered) {
      char c;
      const ssize_t got = ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
      if (got > 0 || got == 0) {
        *answered = got > 0;
        break;
      }
    }
    const size_t len = static_cast<size_t>(std::min<qint64>(chunk.size(), total - sent));
    const ssize_t n = ::send(fd, chunk.constData(), len, MSG_NOSIGNAL);
    if (n > 0) {
      sent += n;
    } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOTCONN) {
      break;
    } else {
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, 10);
    }
  }
  return sent;
}

// A plain scrape: the status code, 0 when none came within 5 s.
int plainScrape(quint16 port, qint64 *bytes) {
  QTcpSocket s;
  s.connectToHost(QHostAddress::LocalHost, port);
  if (!s.waitForConnected(5000)) return 0;
  s.write("GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
  QByteArray got;
  QDeadlineTimer deadline(5000);
  while (!deadline.hasExpired() && s.state() == QAbstractSocket::ConnectedState &&
         s.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime()))))
    got += s.readAll();
  got += s.readAll();
  *bytes = got.size();
  const QList<QByteArray> status = got.left(got.indexOf('\r')).split(' ');
  return status.size() > 1 ? status.at(1).toInt() : 0;
}

void say(const QByteArray &line) {
  std::fprintf(stdout, "%s\n", line.constData());
  std::fflush(stdout);
}

QByteArray hear() {
  char line[256];
  if (!std::fgets(line, sizeof line, stdin)) return {};
  return QByteArray(line).trimmed();
}

// The second process: the relay (a listening socket: the kernel completes
// the link's connections, and the relay says nothing) and the attacker of
// the metrics port.
int runPeer(const QByteArray &attack, quint16 metricsPort) {
  QTcpServer relay;
  if (!relay.listen(QHostAddress::LocalHost, 0)) return 2;
  say("relay " + QByteArray::number(relay.serverPort()));

  if (hear() != "attack") return 2;
  std::vector<int> fds;
  QByteArray detail;
  if (attack == "idle") {
    for (int i = 0; i < kIdleConnections; ++i)
      if (const int fd = connectTo(metricsPort); fd >= 0) fds.push_back(fd);
    QThread::msleep(1000);
    int established = 0;
    for (const int fd : fds) {
      pollfd p{fd, POLLOUT, 0};
      int err = 0;
      socklen_t len = sizeof err;
      if (::poll(&p, 1, 0) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && !err)
        ++established;
    }
    detail = QByteArray::number(established) + " of " + QByteArray::number(kIdleConnections) +
             " connections established";
  } else if (attack == "pipelined") {
    const int fd = connectTo(metricsPort);
    fds.push_back(fd);
    const QByteArray chunk =
        QByteArray("GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n").repeated(1000);
    const qint64 sent = sendFor(fd, chunk, kPipelinedBytes, 10000, nullptr);
    detail = QByteArray::number(sent) + " bytes of scrapes sent ahead";
  } else if (attack == "header") {
    const int fd = connectTo(metricsPort);
    fds.push_back(fd);
    const QByteArray head("GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Filler: ");
    sendFor(fd, head, head.size(), 5000, nullptr);
    bool answered = false;
    const qint64 sent = sendFor(fd, QByteArray(1 << 20, 'a'), kHeaderBytes, 60000, &answered);
    QByteArray status;
    if (answered) {
      char buf[64] = {};
      ::recv(fd, buf, sizeof buf - 1, MSG_DONTWAIT);
      status = QByteArray(buf).left(QByteArray(buf).indexOf('\r'));
    }
    detail = QByteArray::number(sent) + " header bytes sent" +
             (answered ? ", answered \"" + status + "\"" : QByteArray(", no answer"));
  }
  say("ready " + detail);

  if (hear() != "release") return 2;
  for (const int fd : fds) ::close(fd);
  qint64 bytes = 0;
  const int status = plainScrape(metricsPort, &bytes);
  say("after " + QByteArray::number(status) + " " + QByteArray::number(bytes));
  return 0;
}

// ---- the monitor's side -------------------------------------------------

class ZeroClock : public Clock {
 public:
  QDateTime now() const override { return {}; }
  qint32 tickMs() const override { return 0; }
};

qint64 rssKb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray &line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLongLong();
  return -1;
}

// User and system CPU of this process, in clock ticks.
qint64 cpuTicks() {
  QFile stat(QStringLiteral("/proc/self/stat"));
  if (!stat.open(QIODevice::ReadOnly)) return 0;
  const QByteArray text = stat.readAll();
  const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
  return fields.size() > 12 ? fields.at(11).toLongLong() + fields.at(12).toLongLong() : 0;
}

// Watches the window's thread: how late the probe fires, and the peak RSS.
class Probe : public QObject {
 public:
  qint64 worstLateMs = 0;
  qint64 peakRssKb = 0;

  Probe() {
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] {
      const qint64 late = since_.restart() - kProbeMs;
      worstLateMs = std::max(worstLateMs, late);
      peakRssKb = std::max(peakRssKb, rssKb());
    });
  }
  void start() {
    worstLateMs = 0;
    peakRssKb = rssKb();
    since_.start();
    timer_.start(kProbeMs);
  }
  void stop() { timer_.stop(); }

 private:
  QTimer timer_;
  QElapsedTimer since_;
};

// Runs this thread's events until done() or ms have passed, sleeping in
// the event loop rather than spinning, so that the CPU measured is the
// monitor's own.
bool runEventsUntil(const std::function<bool()> &done, int ms) {
  QDeadlineTimer deadline(ms);
  QEventLoop loop;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
    if (done() || deadline.hasExpired()) loop.quit();
  });
  tick.start(kProbeMs);
  if (!done()) loop.exec();
  return done();
}

void runEvents(int ms) {
  runEventsUntil([] { return false; }, ms);
}

// A line from the peer, while this thread's events run.
QByteArray lineFrom(QProcess &peer, int ms) {
  runEventsUntil([&] { return peer.canReadLine() || peer.state() != QProcess::Running; }, ms);
  return peer.canReadLine() ? peer.readLine().trimmed() : QByteArray();
}

struct Figures {
  QByteArray attack;
  qint64 rssGrowthKb = 0;
  qint64 worstStallMs = 0;
  double cpuPercent = 0;
  qint64 reconnectMs = -1;  // -1: not connected within 3 s
  QString relayError;
  QByteArray detail;
  QByteArray after;
};

Figures runAttack(const QByteArray &attack, int holdMs, MetricsServer &server, Probe &probe) {
  Figures f;
  f.attack = attack;
  QProcess peer;
  peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  peer.start(
      QCoreApplication::applicationFilePath(),
      {QStringLiteral("--peer"), QString::fromLatin1(attack), QString::number(server.port())});
  const QByteArray relayLine = peer.waitForStarted(5000) ? lineFrom(peer, 5000) : QByteArray();
  if (!relayLine.startsWith("relay ")) {
    f.detail = "the peer did not start";
    peer.kill();
    peer.waitForFinished(5000);
    return f;
  }
  Settings settings;
  settings.RelayProtocol = 0;
  settings.RelayIp = QStringLiteral("127.0.0.1");
  settings.RelayTcpPort = static_cast<qint16>(relayLine.mid(6).toInt());
  MessageRing ring;
  AckIndicator ack;
  NullView view;
  RelayLink link(settings, ring, ack, view);
  RelayLink::Timing timing;
  timing.connectPassMs = 1;
  link.setTiming(timing);
  link.setWait(runEvents);
  link.ConnectRelay();

  runEvents(200);
  const qint64 rssBefore = rssKb();
  const qint64 cpuBefore = cpuTicks();
  QElapsedTimer wall;
  wall.start();
  probe.start();
  peer.write("attack\n");
  f.detail = lineFrom(peer, 120000).mid(6);
  runEvents(holdMs);

  // The relay drops while the attack holds, and the link reconnects a
  // second later (the file the link let go of is free meanwhile).
  link.CloseRelay();
  runEvents(1000);
  QElapsedTimer reconnect;
  reconnect.start();
  link.ConnectRelay();
  runEventsUntil([&] { return link.state() == LinkState::Connected; }, 3000);
  if (link.state() == LinkState::Connected)
    f.reconnectMs = reconnect.elapsed();
  else
    f.relayError = link.errorText();
  probe.stop();
  const double seconds = static_cast<double>(wall.elapsed()) / 1000.0;
  f.cpuPercent = 100.0 * static_cast<double>(std::max<qint64>(0, cpuTicks() - cpuBefore)) /
                 static_cast<double>(sysconf(_SC_CLK_TCK)) / seconds;
  f.rssGrowthKb = probe.peakRssKb - rssBefore;
  f.worstStallMs = probe.worstLateMs;

  peer.write("release\n");
  f.after = lineFrom(peer, 30000).mid(6);
  peer.closeWriteChannel();
  if (!peer.waitForFinished(10000)) peer.kill();
  link.CloseRelay();
  runEvents(200);
  return f;
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  if (args.size() == 3 && args.at(0) == QLatin1String("--peer"))
    return runPeer(args.at(1).toLatin1(), static_cast<quint16>(args.at(2).toInt()));

  int holdMs = 3000;
  QByteArrayList attacks;
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (args.at(i) == QLatin1String("--hold") && i + 1 < args.size())
      holdMs = static_cast<int>(args.at(++i).toDouble() * 1000);
    else
      attacks << args.at(i).toLatin1();
  }
  if (attacks.isEmpty()) attacks = {"idle", "pipelined", "header"};

  // The file limit of a desktop session.
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = std::min<rlim_t>(files.rlim_max, 1024);
  setrlimit(RLIMIT_NOFILE, &files);

  // The page of 16 full E1 spans, as in bench_metrics.
  double groupColor = 3.0;
  ChannelTable table(groupColor);
  const qint16 states[] = {0, 2, 10, 3, 11, 2, 10, 22};
  for (int span = 1; span <= 16; ++span)
    for (int ds0 = 1; ds0 <= 31; ++ds0)
      table.UpdateChannel(static_cast<qint16>(span * 100 + ds0), states[ds0 % 8], 1000 + ds0 % 8, 5,
                          0);
  ZeroClock clock;
  MetricsRegistry registry(clock);
  for (const char t : QByteArrayLiteral("tcWAGSIp+-")) registry.taken(t);
  MetricsServer server([&] {
    MetricsRegistry::Snapshot now;
    now.channels = TakeCensus(table);
    return registry.page(now);
  });
  QString error;
  if (!server.listen(QHostAddress::LocalHost, 0, &error)) {
    std::fprintf(stderr, "cannot listen: %s\n", qPrintable(error));
    return 1;
  }
  Probe probe;

  std::printf("file limit %llu, hold %.1f s, probe every %d ms\n",
              static_cast<unsigned long long>(files.rlim_cur), holdMs / 1000.0, kProbeMs);
  std::printf("%-10s %12s %14s %9s %16s %14s  %s\n", "attack", "rss_growth", "window_stall", "cpu",
              "relay_reconnect", "scrape_after", "attacker");
  for (const QByteArray &attack : attacks) {
    const Figures f = runAttack(attack, holdMs, server, probe);
    const QByteArray relay =
        f.reconnectMs >= 0 ? QByteArray::number(f.reconnectMs) + " ms" : QByteArray("failed");
    std::printf("%-10s %9.1f MB %11lld ms %7.0f %% %16s %14s  %s%s%s\n", f.attack.constData(),
                static_cast<double>(f.rssGrowthKb) / 1024.0, static_cast<long long>(f.worstStallMs),
                f.cpuPercent, relay.constData(), f.after.constData(), f.detail.constData(),
                f.relayError.isEmpty() ? "" : "; relay: ", qPrintable(f.relayError));
    std::fflush(stdout);
  }
  return 0;
}
