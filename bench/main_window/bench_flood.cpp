// The real main window under a flood of relay messages.
//
// A loopback peer (a thread of this program with a plain socket) plays the
// relay: it answers the window's refresh, then writes N messages, mostly "t"
// and "c" over 16 spans, in one burst. The window takes them through its
// relay link, ring, dispatcher, channel table and panel, and paints on the
// screen it runs on (offscreen, or an X server under xvfb-run).
//
// One run prints, side by side:
//   - messages per second from the burst's first byte to its last message
//     dispatched, and whether every message arrived;
//   - the same with one message per DataRec tick at a 1 ms interval;
//   - a raw reader that only receives and splits the same stream;
//   - how late a 5 ms probe timer fired during the flood (the event loop's
//     stall), window repaints and panel paints per second, peak RSS;
//   - a full 16-span refresh (496 "t" + 496 "c"): its last byte to the panel
//     painted.
//
// Usage: bench_flood [--messages N] [--paced N] [--refreshes N]

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QLabel>
#include <QPaintEvent>
#include <QScreen>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "app/Settings.h"
#include "gateway_view/ChannelPanel.h"
#include "gateway_view/ChannelTable.h"
#include "main_window/MonitorMain.h"
#include "main_window/MonitorSession.h"
#include "main_window/RepaintPacer.h"
#include "platform/ScriptedDialogs.h"
#include "platform/Twips.h"
#include "relay/Dispatcher.h"
#include "relay/MessageRing.h"
#include "relay/RelayLink.h"
#include "relay/TcpFramer.h"

namespace {

using Clock = std::chrono::steady_clock;
using TimePoint = Clock::time_point;

double secondsBetween(TimePoint a, TimePoint b) {
  return std::chrono::duration<double>(b - a).count();
}
double msBetween(TimePoint a, TimePoint b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

constexpr int kSpans = 16;
constexpr int kDs0s = 31;

// The burst: per 100 messages 55 "t", 41 "c", 2 "W", 1 "T", 1 "+W", every
// one changing what a cell or a label shows. The last message is a call
// text that marks the end of the burst.
struct Burst {
  QByteArray bytes;
  int messages = 0;
  int statuses = 0;
  int callTexts = 0;
  QByteArray lastClock;
};

QByteArray channelOf(int i) {
  const int span = 1 + i % kSpans;
  const int ds0 = 1 + (i / kSpans) % kDs0s;
  return QByteArray::number(span * 100 + ds0);
}

Burst makeBurst(int n, const QByteArray &endMark) {
  Burst b;
  b.bytes.reserve(qsizetype(n) * 40);
  for (int i = 0; i < n - 1; ++i) {
    const int k = i % 100;
    const QByteArray ch = channelOf(i);
    if (k < 55) {
      const int state = (i / 7) % 3 == 0 ? 1 : ((i / 3) % 2 ? 10 : 2);
      b.bytes += 't' + ch + ',' + QByteArray::number(30000 + i % 40) + ',' +
                 QByteArray::number(state) + ',' + QByteArray::number(i % 9) + ',' +
                 QByteArray::number((i / 9) % 7) + '|';
      ++b.statuses;
    } else if (k < 96) {
      b.bytes += 'c' + ch + " -> 10.1.2." + QByteArray::number(i % 250) + " 5551" +
                 QByteArray::number(i % 10000) + " G711|";
      ++b.callTexts;
    } else if (k < 98) {
      b.bytes += "W|";
    } else if (k < 99) {
      b.lastClock = "12/15/26 10:" + QByteArray::number(10 + i % 50) + ':' +
                    QByteArray::number(10 + i % 50) + ' ' + QByteArray::number(i);
      b.bytes += 'T' + b.lastClock + '|';
    } else {
      b.bytes += "+W|";
    }
    ++b.messages;
  }
  b.bytes += 'c' + endMark + '|';
  ++b.messages;
  ++b.callTexts;
  return b;
}

// A full refresh of 16 spans: every channel's call text and status, the
// status last, so the refresh ends with the status of channel 1631; variant
// changes every cell.
Burst makeRefresh(int variant) {
  Burst b;
  for (int s = 1; s <= kSpans; ++s)
    for (int d = 1; d <= kDs0s; ++d) {
      const QByteArray ch = QByteArray::number(s * 100 + d);
      b.bytes += 'c' + ch + " refresh " + QByteArray::number(variant) + '|';
      const int state = (variant + d) % 3 == 0 ? 1 : (variant % 2 == 0 ? 10 : 2);
      b.bytes += 't' + ch + ',' + QByteArray::number(30000 + d) + ',' + QByteArray::number(state) +
                 ',' + QByteArray::number((d + variant) % 9) + ',' +
                 QByteArray::number((d * 3 + variant) % 7) + '|';
      b.statuses += 1;
      b.callTexts += 1;
      b.messages += 2;
    }
  return b;
}

// Whether a status of channel 1631 (the last of a refresh) was handled.
bool isLastOfRefresh(qint16 span, qint16 ds0) { return span == kSpans && ds0 == kDs0s; }

// The relay: accepts one connection, answers the refresh ("SSSSS" with a
// status, "CCCCC" with "+C"), then writes whatever it is given, each burst
// in one go, noting when its first byte went out and its last.
class Peer {
 public:
  Peer() {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    if (::bind(listen_, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
        ::listen(listen_, 1) != 0) {
      std::perror("peer");
      std::exit(1);
    }
    socklen_t len = sizeof a;
    ::getsockname(listen_, reinterpret_cast<sockaddr *>(&a), &len);
    port = ntohs(a.sin_port);
    thread_ = std::thread([this] { run(); });
  }
  ~Peer() {
    {
      std::lock_guard lock(m_);
      quit_ = true;
    }
    cv_.notify_all();
    ::shutdown(listen_, SHUT_RDWR);
    thread_.join();
    ::close(listen_);
  }

  // Whether the refresh conversation was answered.
  std::atomic<bool> answered{false};
  quint16 port = 0;

  struct Sent {
    TimePoint first;
    TimePoint last;
  };
  // Writes bytes after the refresh was answered; returns when all are sent.
  Sent write(const QByteArray &bytes) {
    std::unique_lock lock(m_);
    jobs_.push_back(bytes);
    cv_.notify_all();
    cv_.wait(lock, [this] { return !sent_.empty(); });
    const Sent s = sent_.front();
    sent_.pop_front();
    return s;
  }
  // Writes bytes without waiting (the caller runs its event loop meanwhile).
  void post(const QByteArray &bytes) {
    std::lock_guard lock(m_);
    jobs_.push_back(bytes);
    cv_.notify_all();
  }
  bool takeSent(Sent &s) {
    std::lock_guard lock(m_);
    if (sent_.empty()) return false;
    s = sent_.front();
    sent_.pop_front();
    return true;
  }

 private:
  static bool writeAll(int fd, const char *p, qsizetype n) {
    while (n > 0) {
      const ssize_t w = ::send(fd, p, static_cast<size_t>(n), MSG_NOSIGNAL);
      if (w <= 0) return false;
      p += w;
      n -= w;
    }
    return true;
  }

  void run() {
    const int fd = ::accept(listen_, nullptr, nullptr);
    if (fd < 0) return;
    QByteArray in;
    char buf[4096];
    bool statusAnswered = false;
    while (!answered) {
      const ssize_t r = ::recv(fd, buf, sizeof buf, 0);
      if (r <= 0) break;
      in.append(buf, r);
      if (!statusAnswered && in.contains("SSSSS|")) {
        writeAll(fd, "SBenchRelay,0,1.0,eth0,100000|", 30);
        statusAnswered = true;
      }
      if (statusAnswered && in.contains("CCCCC|")) {
        writeAll(fd, "+C0|", 4);
        answered = true;
      }
    }
    for (;;) {
      QByteArray job;
      {
        std::unique_lock lock(m_);
        cv_.wait(lock, [this] { return quit_ || !jobs_.empty(); });
        if (quit_) break;
        job = jobs_.front();
        jobs_.pop_front();
      }
      Sent s;
      s.first = Clock::now();
      writeAll(fd, job.constData(), job.size());
      s.last = Clock::now();
      {
        std::lock_guard lock(m_);
        sent_.push_back(s);
      }
      cv_.notify_all();
    }
    ::close(fd);
  }

  int listen_ = -1;
  std::thread thread_;
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<QByteArray> jobs_;
  std::deque<Sent> sent_;
  bool quit_ = false;
};

// The event loop's stall: a 5 ms timer's lateness.
class StallProbe : public QObject {
 public:
  StallProbe() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, [this] {
      const TimePoint now = Clock::now();
      lateMs_.push_back(std::max(0.0, msBetween(last_, now) - 5.0));
      last_ = now;
    });
  }
  void start() {
    lateMs_.clear();
    last_ = Clock::now();
    timer_.start();
  }
  void stop() { timer_.stop(); }
  double percentile(double p) const {
    if (lateMs_.empty()) return 0;
    std::vector<double> v = lateMs_;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
  }

 private:
  QTimer timer_;
  TimePoint last_;
  std::vector<double> lateMs_;
};

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget *w) { w->installEventFilter(this); }
  qint64 paints = 0;

 protected:
  bool eventFilter(QObject *, QEvent *e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// CPU time this thread has used.
double threadCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

long peakRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

struct FloodResult {
  double seconds = 0;
  double cpuSeconds = 0;  // the window's thread, during the flood
  int expected = 0;
  int statuses = 0;
  int callTexts = 0;
  bool clockShown = false;
  double stallP50 = 0, stallP99 = 0, stallMax = 0;
  qint64 repaints = 0;
  qint64 panelPaints = 0;
  bool complete() const { return statuses == 0 && callTexts == 0 && clockShown; }
};

// Runs one monitor window against a peer: the flood with the given pacing,
// then `refreshes` full refreshes.
struct Run {
  FloodResult flood;
  std::vector<double> refreshMs;
  int idleWakeups = -1;  // event-loop wake-ups in kIdleMs with nothing arriving
};

constexpr int kIdleMs = 3000;

Run runWindow(int messages, Dispatcher::Pacing pacing, int refreshes) {
  Peer peer;
  Settings settings;
  settings.RelayProtocol = 0;
  settings.RelayIp = QStringLiteral("127.0.0.1");
  settings.RelayTcpPort = static_cast<qint16>(peer.port);
  settings.WindowTitle = QStringLiteral("Bench");
  settings.ComputerName = QStringLiteral("BENCH");
  ScriptedDialogs dialogs;
  MonitorMain w(settings, dialogs);
  w.EndProgram = [](int) {};
  MonitorSession &s = w.session();
  RelayLink::Timing timing;
  timing.replyPassMs = 10;
  s.link().setTiming(timing);
  s.dispatcher().setPacing(pacing);
  w.Load({});
  w.show();

  Run run;
  QElapsedTimer guard;
  guard.start();
  while (!peer.answered && guard.elapsed() < 10000) QApplication::processEvents();

  // Lay out all 16 spans first, so the flood measures traffic, not the
  // window growing.
  peer.post(makeRefresh(99).bytes);
  bool done = false;
  auto conn = QObject::connect(&s.table(), &ChannelTable::callDetailLineColoured, &w,
                               [&](qint16 span, qint16 ds0, TextColours) {
                                 if (isLastOfRefresh(span, ds0)) done = true;
                               });
  while (!done && guard.elapsed() < 20000)
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  QObject::disconnect(conn);
  Peer::Sent ignored;
  while (!peer.takeSent(ignored)) QApplication::processEvents();
  // Let the window settle.
  for (QElapsedTimer t; !t.isValid() || t.elapsed() < 300;) {
    if (!t.isValid()) t.start();
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }

  // --- The flood -------------------------------------------------------------------
  const QByteArray endMark = "1631 burst end";
  const Burst burst = makeBurst(messages, endMark);
  FloodResult &r = run.flood;
  r.expected = burst.messages;
  r.statuses = burst.statuses;
  r.callTexts = burst.callTexts;
  TimePoint lastDispatched{};
  bool ended = false;
  // Every "t" recolours the call detail line of its channel, every "c"
  // sets its text: both are counted down to zero.
  auto c1 = QObject::connect(&s.table(), &ChannelTable::callDetailLineColoured, &w,
                             [&](qint16, qint16, TextColours) { --r.statuses; });
  auto c2 = QObject::connect(&s.table(), &ChannelTable::callDetailLineText, &w,
                             [&](qint16, qint16, const QString &t) {
                               --r.callTexts;
                               if (t == QLatin1String(endMark)) {
                                 lastDispatched = Clock::now();
                                 ended = true;
                               }
                             });
  PaintCounter panelPaints(&s.panel());
  const qint64 repaints0 = s.pacer().repaints();
  StallProbe probe;
  probe.start();
  const double cpu0 = threadCpuSeconds();
  peer.post(burst.bytes);
  const qint64 limitMs = pacing == Dispatcher::Pacing::Batches ? 600000 : 1200000;
  QElapsedTimer floodClock;
  floodClock.start();
  while (!ended && floodClock.elapsed() < limitMs)
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  r.cpuSeconds = threadCpuSeconds() - cpu0;
  probe.stop();
  Peer::Sent sent{};
  while (!peer.takeSent(sent)) QApplication::processEvents();
  r.seconds = secondsBetween(sent.first, lastDispatched);
  r.stallP50 = probe.percentile(0.50);
  r.stallP99 = probe.percentile(0.99);
  r.stallMax = probe.percentile(1.0);
  r.repaints = s.pacer().repaints() - repaints0;
  r.panelPaints = panelPaints.paints;
  r.clockShown = w.BoxClock->text() == QString::fromLatin1(burst.lastClock);
  QObject::disconnect(c1);
  QObject::disconnect(c2);

  // --- Full refreshes: last byte to the panel painted ----------------------------
  for (int i = 0; i < refreshes; ++i) {
    for (QElapsedTimer t; !t.isValid() || t.elapsed() < 100;) {
      if (!t.isValid()) t.start();
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    PaintCounter counter(&s.panel());
    qint64 paintsAtHandled = -1;
    auto c3 = QObject::connect(&s.table(), &ChannelTable::callDetailLineColoured, &w,
                               [&](qint16 span, qint16 ds0, TextColours) {
                                 if (isLastOfRefresh(span, ds0)) paintsAtHandled = counter.paints;
                               });
    peer.post(makeRefresh(i).bytes);
    TimePoint paintedAt{};
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 5000) {
      QApplication::processEvents(QEventLoop::WaitForMoreEvents);
      // A panel paint after the last message was handled has been painted
      // and flushed to the screen within the pass that just ended.
      if (paintsAtHandled >= 0 && counter.paints > paintsAtHandled) {
        paintedAt = Clock::now();
        break;
      }
    }
    QObject::disconnect(c3);
    Peer::Sent rs{};
    while (!peer.takeSent(rs)) QApplication::processEvents();
    if (paintedAt != TimePoint{}) run.refreshMs.push_back(msBetween(rs.last, paintedAt));
  }
  // --- Idle: how often the event loop wakes while nothing arrives ------------------
  if (refreshes > 0) {
    for (QElapsedTimer t; !t.isValid() || t.elapsed() < 500;) {
      if (!t.isValid()) t.start();
      QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    bool over = false;
    QTimer::singleShot(kIdleMs, [&] { over = true; });
    run.idleWakeups = 0;
    while (!over) {
      QApplication::processEvents(QEventLoop::WaitForMoreEvents);
      ++run.idleWakeups;
    }
  }
  w.close();
  return run;
}

// The loopback limit: a socket that only receives the burst and cuts it into
// messages.
double rawReader(int messages, int &got, double &cpuSeconds) {
  Peer peer;
  QTcpSocket socket;
  TcpFramer framer;
  MessageRing ring;
  got = 0;
  bool answered = false;
  QObject::connect(&socket, &QTcpSocket::readyRead, [&] {
    framer.receive(socket.readAll(), ring);
    QByteArray text;
    while (ring.take(text)) ++got;
  });
  socket.connectToHost(QHostAddress::LocalHost, peer.port);
  socket.waitForConnected(5000);
  socket.write("SSSSS|CCCCC|");
  QElapsedTimer guard;
  guard.start();
  while (!peer.answered && guard.elapsed() < 5000) QApplication::processEvents();
  while (got < 2 && guard.elapsed() < 5000) QApplication::processEvents();
  answered = got == 2;
  got = 0;
  const Burst burst = makeBurst(messages, "1631 burst end");
  TimePoint lastAt{};
  const double cpu0 = threadCpuSeconds();
  peer.post(burst.bytes);
  while (got < burst.messages && guard.elapsed() < 60000) {
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    lastAt = Clock::now();
  }
  cpuSeconds = threadCpuSeconds() - cpu0;
  Peer::Sent sent{};
  while (!peer.takeSent(sent)) QApplication::processEvents();
  if (!answered) std::fprintf(stderr, "raw reader: the peer did not answer\n");
  return secondsBetween(sent.first, lastAt);
}

}  // namespace

int main(int argc, char *argv[]) {
  QApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  parser.addOption({QStringLiteral("messages"), QStringLiteral("Messages in the burst."),
                    QStringLiteral("N"), QStringLiteral("300000")});
  parser.addOption({QStringLiteral("paced"),
                    QStringLiteral("Messages for the one-per-millisecond run (0 skips it)."),
                    QStringLiteral("N"), QStringLiteral("3000")});
  parser.addOption({QStringLiteral("refreshes"),
                    QStringLiteral("Full 16-span refreshes measured after the flood."),
                    QStringLiteral("N"), QStringLiteral("20")});
  parser.process(app);
  const int messages = qMax(100, parser.value(QStringLiteral("messages")).toInt());
  const int paced = parser.value(QStringLiteral("paced")).toInt();
  const int refreshes = parser.value(QStringLiteral("refreshes")).toInt();
  if (const QScreen *screen = QGuiApplication::primaryScreen())
    Twips::setDpi(screen->logicalDotsPerInch());

  std::printf("platform %s, %d messages (55%% t, 41%% c, 2%% W, 1%% T, 1%% +W) over %d spans\n",
              qPrintable(QGuiApplication::platformName()), messages, kSpans);

  const Run batched = runWindow(messages, Dispatcher::Pacing::Batches, refreshes);
  const FloodResult &f = batched.flood;
  const double rate = f.expected / f.seconds;

  int rawGot = 0;
  double rawCpu = 0;
  const double rawSeconds = rawReader(messages, rawGot, rawCpu);
  const double rawRate = rawGot / rawSeconds;

  double pacedRate = 0;
  bool pacedComplete = true;
  if (paced > 0) {
    const Run p = runWindow(paced, Dispatcher::Pacing::OnePerMillisecond, 0);
    pacedRate = p.flood.expected / p.flood.seconds;
    pacedComplete = p.flood.complete();
  }

  std::printf("\n%-44s %14s\n", "figure", "value");
  std::printf("%-44s %14.0f\n", "flood: messages/s (first byte to last taken)", rate);
  std::printf("%-44s %14.3f\n", "flood: seconds", f.seconds);
  std::printf("%-44s %14s\n", "flood: every message arrived", f.complete() ? "yes" : "NO");
  std::printf("%-44s %14.3f\n", "flood: CPU seconds of the window's thread", f.cpuSeconds);
  std::printf("%-44s %14.0f\n", "flood: messages per CPU second", f.expected / f.cpuSeconds);
  std::printf("%-44s %14.2f\n", "flood: share of a CPU the thread got", f.cpuSeconds / f.seconds);
  if (paced > 0) {
    std::printf("%-44s %14.0f\n", "1 ms pacing: messages/s", pacedRate);
    std::printf("%-44s %14s\n", "1 ms pacing: every message arrived", pacedComplete ? "yes" : "NO");
    std::printf("%-44s %14.1f\n", "ratio flood / 1 ms pacing", rate / pacedRate);
  }
  std::printf("%-44s %14.0f\n", "raw reader: messages/s", rawRate);
  std::printf("%-44s %14s\n", "raw reader: every message arrived",
              rawGot == f.expected ? "yes" : "NO");
  std::printf("%-44s %14.2f\n", "ratio raw reader / flood", rawRate / rate);
  std::printf("%-44s %14.0f\n", "raw reader: messages per CPU second", rawGot / rawCpu);
  std::printf("%-44s %14.2f\n", "ratio per CPU second raw / flood",
              (rawGot / rawCpu) / (f.expected / f.cpuSeconds));
  std::printf("%-44s %14.2f\n", "stall p50 (ms late, 5 ms probe)", f.stallP50);
  std::printf("%-44s %14.2f\n", "stall p99 (ms)", f.stallP99);
  std::printf("%-44s %14.2f\n", "stall max (ms)", f.stallMax);
  std::printf("%-44s %14.1f\n", "window repaints/s during the flood",
              static_cast<double>(f.repaints) / f.seconds);
  std::printf("%-44s %14.1f\n", "panel paints/s during the flood",
              static_cast<double>(f.panelPaints) / f.seconds);
  std::printf("%-44s %14ld\n", "peak RSS (KiB)", peakRssKb());
  if (!batched.refreshMs.empty()) {
    std::vector<double> v = batched.refreshMs;
    std::sort(v.begin(), v.end());
    std::printf("%-44s %14.2f\n", "16-span refresh: last byte to painted, p50 ms", v[v.size() / 2]);
    std::printf("%-44s %14.2f\n", "16-span refresh: max ms", v.back());
    std::printf("%-44s %14zu\n", "16-span refreshes measured", v.size());
  }
  if (batched.idleWakeups >= 0)
    std::printf("%-44s %14d\n", "idle: event-loop wake-ups in 3 s", batched.idleWakeups);
  return f.complete() ? 0 : 1;
}
