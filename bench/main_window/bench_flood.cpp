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
// With --whole the whole monitor runs: five call detail windows on spans 1
// to 5, five summary windows shown, the debug window shown with every span
// traced and every eighth channel marked, the alarm list at 10,000 lines,
// the message log recording, sounds and paging off; the mix adds "A", "G",
// "I" and "g", and every message must also be in the recording.
//
// With --storm N the window takes N "A" in one burst with paging on (an SMTP
// server on loopback, smtp_sink.py, two recipients) and sounds off; it
// prints the event loop's stall while the alarms are taken and paged, when
// the last page arrived, and whether the list, the banner and the pages hold
// every alarm. --melody times one alarm with sounds on.
//
// Usage: bench_flood [--messages N] [--paced N] [--refreshes N] [--whole]
//                    [--storm N] [--melody]
//
// With PERF_CTL_FIFO set to the control FIFO of `perf record --control
// fifo:CTL -D -1`, perf samples the flood alone (enabled as the burst is
// posted, disabled when its last message was taken).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPaintEvent>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "alarms/AlarmList.h"
#include "alarms/AlarmSubsystem.h"
#include "alarms/Pager.h"
#include "app/Settings.h"
#include "gateway_view/CallDetail.h"
#include "gateway_view/CallDetailWindows.h"
#include "gateway_view/ChannelPanel.h"
#include "gateway_view/ChannelTable.h"
#include "main_window/FittingLabel.h"
#include "main_window/MainWindowView.h"
#include "main_window/MonitorMain.h"
#include "main_window/MonitorSession.h"
#include "main_window/RepaintPacer.h"
#include "main_window/StandaloneMonitor.h"
#include "platform/LocalTimeZone.h"
#include "platform/ScriptedDialogs.h"
#include "platform/Twips.h"
#include "relay/Dispatcher.h"
#include "relay/MessageRing.h"
#include "relay/RelayLink.h"
#include "relay/TcpFramer.h"
#include "summary/ActivitySummary.h"
#include "summary/SummaryGraph.h"
#include "summary/SummaryWindows.h"
#include "tools/MessageLog.h"
#include "tools/MessageLogControl.h"
#include "tools/MessageLogRecorder.h"

namespace {

// Switches a `perf record -D -1 --control fifo:...` on or off.
void perfControl(const char *command) {
  const char *fifo = std::getenv("PERF_CTL_FIFO");
  if (!fifo || !*fifo) return;
  QFile ctl(QString::fromLocal8Bit(fifo));
  if (ctl.open(QIODevice::WriteOnly)) ctl.write(QByteArray(command) + '\n');
}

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
// one changing what a cell or a label shows. The whole monitor's mix takes
// 5 "t" and 5 "c" of them for 3 "A", 3 "G", 2 "I" and 2 "g". The last
// message is a call text that marks the end of the burst.
struct Burst {
  // A flood's bytes are in a file, written and read in slices: held whole,
  // they would add their size to the window's peak RSS.
  QByteArray bytes;
  std::shared_ptr<QTemporaryFile> file;
  int messages = 0;
  int statuses = 0;
  int callTexts = 0;
  QByteArray lastClock;
  QByteArray lastAlarm;
};

QByteArray channelOf(int i) {
  const int span = 1 + i % kSpans;
  const int ds0 = 1 + (i / kSpans) % kDs0s;
  return QByteArray::number(span * 100 + ds0);
}

// What one message of the burst is, from its place in every hundred.
enum class Kind {
  Status,
  CallText,
  KeepAlive,
  TimeOfDay,
  KeepAliveReply,
  Alarm,
  LinkLoad,
  Info,
  Row
};

Kind kindOf(int k, bool whole) {
  if (!whole) {
    if (k < 55) return Kind::Status;
    if (k < 96) return Kind::CallText;
    if (k < 98) return Kind::KeepAlive;
    return k < 99 ? Kind::TimeOfDay : Kind::KeepAliveReply;
  }
  if (k < 50) return Kind::Status;
  if (k < 86) return Kind::CallText;
  if (k < 88) return Kind::KeepAlive;
  if (k < 89) return Kind::TimeOfDay;
  if (k < 90) return Kind::KeepAliveReply;
  if (k < 93) return Kind::Alarm;
  if (k < 96) return Kind::LinkLoad;
  return k < 98 ? Kind::Info : Kind::Row;
}

Burst makeBurst(int n, const QByteArray &endMark, bool whole) {
  Burst b;
  b.file = std::make_shared<QTemporaryFile>();
  if (!b.file->open()) {
    std::perror("burst file");
    std::exit(1);
  }
  constexpr qsizetype kSlice = 1 << 20;
  b.bytes.reserve(kSlice + 256);
  int rows = 0;
  for (int i = 0; i < n - 1; ++i) {
    if (b.bytes.size() >= kSlice) {
      b.file->write(b.bytes);
      b.bytes.resize(0);
    }
    const QByteArray ch = channelOf(i);
    switch (kindOf(i % 100, whole)) {
      case Kind::Status: {
        const int state = (i / 7) % 3 == 0 ? 1 : ((i / 3) % 2 ? 10 : 2);
        b.bytes += 't' + ch + ',' + QByteArray::number(30000 + i % 40) + ',' +
                   QByteArray::number(state) + ',' + QByteArray::number(i % 9) + ',' +
                   QByteArray::number((i / 9) % 7) + '|';
        ++b.statuses;
        break;
      }
      case Kind::CallText:
        b.bytes += 'c' + ch + " -> 10.1.2." + QByteArray::number(i % 250) + " 5551" +
                   QByteArray::number(i % 10000) + " G711|";
        ++b.callTexts;
        break;
      case Kind::KeepAlive:
        b.bytes += "W|";
        break;
      case Kind::TimeOfDay:
        b.lastClock = "12/15/26 10:" + QByteArray::number(10 + i % 50) + ':' +
                      QByteArray::number(10 + i % 50) + ' ' + QByteArray::number(i);
        b.bytes += 'T' + b.lastClock + '|';
        break;
      case Kind::KeepAliveReply:
        b.bytes += "+W|";
        break;
      case Kind::Alarm:
        b.lastAlarm = "Span " + QByteArray::number(1 + i % kSpans) + " loss of signal " +
                      QByteArray::number(i);
        b.bytes += 'A' + b.lastAlarm + '|';
        break;
      case Kind::LinkLoad:
        b.bytes += "G00 00 2 11 " + QByteArray::number(10 + i % 50) + ",0,10," +
                   QByteArray::number(50000 + i % 7000) + ',' + QByteArray::number(5000 + i % 900) +
                   ',' + QByteArray::number(25000 + i % 5000) + ',' +
                   QByteArray::number(20000 + i % 3000) + ",0|";
        break;
      case Kind::Info:
        b.bytes += "Iinfo " + QByteArray::number(i) + " from the gateway|";
        break;
      case Kind::Row: {
        // Rows of a 24-hour summary, 0 to 47 over and over: every 48th row
        // completes it and the current summary window draws its graphs.
        const int row = rows++ % 48;
        b.bytes += 'g' + QByteArray::number(row) + ',' + QByteArray::number(80 + i % 20) + ',' +
                   QByteArray::number(100 + i % 60) + ',' + QByteArray::number(2000 + i % 500) +
                   ',' + QByteArray::number(10 + i % 30) + ',' + QByteArray::number(5 + i % 40) +
                   '|';
        break;
      }
    }
    ++b.messages;
  }
  b.bytes += 'c' + endMark + '|';
  ++b.messages;
  ++b.callTexts;
  b.file->write(b.bytes);
  b.file->flush();
  b.bytes = QByteArray();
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
    jobs_.push_back({bytes, {}});
    cv_.notify_all();
    cv_.wait(lock, [this] { return !sent_.empty(); });
    const Sent s = sent_.front();
    sent_.pop_front();
    return s;
  }
  // Writes bytes without waiting (the caller runs its event loop meanwhile).
  void post(const QByteArray &bytes) {
    std::lock_guard lock(m_);
    jobs_.push_back({bytes, {}});
    cv_.notify_all();
  }
  // Writes a burst, from its file when it has one.
  void post(const Burst &burst) {
    if (!burst.file) return post(burst.bytes);
    std::lock_guard lock(m_);
    jobs_.push_back({{}, burst.file->fileName()});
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
      Job job;
      {
        std::unique_lock lock(m_);
        cv_.wait(lock, [this] { return quit_ || !jobs_.empty(); });
        if (quit_) break;
        job = jobs_.front();
        jobs_.pop_front();
      }
      Sent s;
      s.first = Clock::now();
      if (job.path.isEmpty()) {
        writeAll(fd, job.bytes.constData(), job.bytes.size());
      } else {
        QFile source(job.path);
        std::vector<char> slice(256 * 1024);
        if (source.open(QIODevice::ReadOnly))
          for (qint64 got; (got = source.read(slice.data(), qint64(slice.size()))) > 0;)
            if (!writeAll(fd, slice.data(), got)) break;
      }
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
  struct Job {
    QByteArray bytes;
    QString path;  // a file to write instead, when set
  };
  std::deque<Job> jobs_;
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
  explicit PaintCounter(const std::vector<QWidget *> &ws) {
    for (QWidget *w : ws) w->installEventFilter(this);
  }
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
  qint64 detailLinePaints = 0;  // the whole monitor: all call detail lines
  qint64 summaryPaints = 0;     // the whole monitor: all summary graphs
  bool complete() const { return statuses == 0 && callTexts == 0 && clockShown; }
};

// Runs one monitor window against a peer: the flood with the given pacing,
// then `refreshes` full refreshes.
struct Run {
  FloodResult flood;
  // The whole monitor: records in the message log after the flood (-1 when
  // not recording), and whether the banner shows the last alarm.
  qint64 recorded = -1;
  bool lastAlarmShown = true;
  std::vector<double> refreshMs;
  int idleWakeups = -1;  // event-loop wake-ups in kIdleMs with nothing arriving
  long peakRssKb = 0;    // of the process when the window's run ended
};

constexpr int kIdleMs = 3000;
constexpr qint64 kStartLimitMs = 120000;

// The window's settings: TCP to the peer on loopback.
Settings settingsFor(const Peer &peer) {
  Settings settings;
  settings.RelayProtocol = 0;
  settings.RelayIp = QStringLiteral("127.0.0.1");
  settings.RelayTcpPort = static_cast<qint16>(peer.port);
  settings.WindowTitle = QStringLiteral("Bench");
  settings.ComputerName = QStringLiteral("BENCH");
  return settings;
}

// The monitor window of one run, its link's reply passes short as for a
// peer on loopback; `settings` must outlive it.
struct BenchWindow {
  explicit BenchWindow(Settings &settings) : w(settings, dialogs) {
    w.EndProgram = [](int) {};
    RelayLink::Timing timing;
    timing.replyPassMs = 10;
    w.session().link().setTiming(timing);
  }
  ScriptedDialogs dialogs;
  StandaloneMonitor w;
};

// Opens what an operator's room keeps open around the main window, after the
// spans are laid out.
void openWholeMonitor(MonitorMain &w, MonitorSession &s, ScriptedDialogs &dialogs) {
  for (int i = 0; i < 5; ++i) {
    CallDetail *detail = s.callDetails().Open();
    if (detail) detail->VScroll1->setValue((i + 1) * 100);
  }
  SummaryWindows &summaries = s.summaries();
  for (int i = 0; i < SummaryWindows::kSlots; ++i) {
    summaries.runRequest = [&summaries, i](SummaryRequest &) {
      summaries.ActivitySummaryPeer = QStringLiteral("peer%1").arg(i + 1);
    };
    summaries.Summary24Clicked();
    for (int row = 0; row < 48; ++row)
      summaries.summaryRow("" + QByteArray::number(row) + ",90,120,2100,20,12");
  }
  w.ShowDebug->setChecked(true);
  s.view().ShowDebugClicked();
  for (qint16 span = 1; span <= kSpans; ++span)
    if (QCheckBox *box = s.panel().Trace(span)) box->setChecked(true);
  for (qint16 span = 1; span <= kSpans; ++span)
    for (qint16 ds0 = 1; ds0 <= kDs0s; ds0 += 8)
      s.table().setMark(static_cast<qint16>(span * 100 + ds0), QStringLiteral("X"));
  w.AllowSounds->setChecked(false);
  w.EnablePager->setChecked(false);
  w.MaxListCount->setText(QStringLiteral("10000"));
  AlarmList &alarms = s.alarms().list();
  for (int i = 0; i < 10000; ++i)
    alarms.AlarmMessage("Span " + QByteArray::number(1 + i % kSpans) + " earlier alarm " +
                        QByteArray::number(i));
  dialogs.answerYesNo(true);
  s.messageLogControl().LogMsgsClicked();
}

qint64 recordsIn(const QString &path) {
  messagelog::Reader reader;
  if (!reader.open(path)) return 0;
  qint64 n = 0;
  while (reader.next()) ++n;
  return n;
}

Run runWindow(int messages, Dispatcher::Pacing pacing, int refreshes, bool whole) {
  Peer peer;
  QTemporaryDir logDir;
  Settings settings = settingsFor(peer);
  settings.LogFilePath = logDir.filePath(QStringLiteral("Monitor.Log"));
  BenchWindow window(settings);
  ScriptedDialogs &dialogs = window.dialogs;
  MonitorMain &w = window.w;
  MonitorSession &s = w.session();
  s.dispatcher().setPacing(pacing);
  w.Load({});
  w.show();

  Run run;
  QElapsedTimer guard;
  guard.start();
  // Generous limits: under callgrind on a loaded machine the start alone
  // takes many seconds.
  while (!peer.answered && guard.elapsed() < kStartLimitMs) QApplication::processEvents();

  // Lay out all 16 spans first, so the flood measures traffic, not the
  // window growing.
  peer.post(makeRefresh(99).bytes);
  bool done = false;
  auto conn = QObject::connect(&s.table(), &ChannelTable::callDetailLineColoured, &w,
                               [&](qint16 span, qint16 ds0, TextColours) {
                                 if (isLastOfRefresh(span, ds0)) done = true;
                               });
  while (!done && guard.elapsed() < 2 * kStartLimitMs)
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  QObject::disconnect(conn);
  Peer::Sent ignored;
  while (!peer.takeSent(ignored)) QApplication::processEvents();
  if (whole) openWholeMonitor(w, s, dialogs);
  // Let the window settle.
  for (QElapsedTimer t; !t.isValid() || t.elapsed() < 300;) {
    if (!t.isValid()) t.start();
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }

  // --- The flood -------------------------------------------------------------------
  const QByteArray endMark = "1631 burst end";
  const Burst burst = makeBurst(messages, endMark, whole);
  FloodResult &r = run.flood;
  r.expected = burst.messages;
  r.statuses = burst.statuses;
  r.callTexts = burst.callTexts;
  TimePoint lastDispatched{};
  // Counted as the dispatcher takes them, by type, through its tap (what
  // the metrics page uses): no receiver is added to the table's signals,
  // whose cost per message is what is measured.
  // The last message's moment is noted as it is taken (its handling, one
  // call text, is left out).
  struct Counts final : DispatchTap {
    int t = 0, c = 0, all = 0, expected = 0;
    TimePoint lastAt{};
    void taken(char type) override {
      if (type == 't') ++t;
      if (type == 'c') ++c;
      if (++all == expected) lastAt = Clock::now();
    }
  } counts;
  counts.expected = burst.messages;
  s.dispatcher().setTap(&counts);
  const qint16 endChannel = static_cast<qint16>(endMark.left(endMark.indexOf(' ')).toInt());
  auto endShown = [&] {
    const ChannelCell *cell = s.table().cell(endChannel);
    return cell && cell->Sh_State.tag == QLatin1String(endMark);
  };
  PaintCounter panelPaints(&s.panel());
  std::vector<const CallDetailLines *> detailLines;
  std::vector<QWidget *> graphs;
  if (whole) {
    for (int i = 0; CallDetail *d = s.callDetails().CallDetailWins(i); ++i)
      detailLines.push_back(d->lines());
    for (QWidget *top : QApplication::topLevelWidgets())
      if (auto *summary = qobject_cast<ActivitySummary *>(top))
        for (SummaryGraph *g : summary->Graph) graphs.push_back(g);
  }
  // Lines drawn, however many paints drew them.
  const auto detailLinesPainted = [&detailLines] {
    qint64 sum = 0;
    for (const CallDetailLines *l : detailLines) sum += l->linesPainted();
    return sum;
  };
  const qint64 detailLinePaints0 = detailLinesPainted();
  PaintCounter summaryPaints(graphs);
  const qint64 repaints0 = s.pacer().repaints();
  StallProbe probe;
  probe.start();
  const double cpu0 = threadCpuSeconds();
  perfControl("enable");
  peer.post(burst);
  const qint64 limitMs = pacing == Dispatcher::Pacing::Batches ? 3600000 : 1200000;
  QElapsedTimer floodClock;
  floodClock.start();
  bool ended = false;
  while (!ended && floodClock.elapsed() < limitMs) {
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (endShown()) {
      lastDispatched = counts.lastAt;
      ended = true;
    }
  }
  r.cpuSeconds = threadCpuSeconds() - cpu0;
  perfControl("disable");
  probe.stop();
  Peer::Sent sent{};
  while (!peer.takeSent(sent)) QApplication::processEvents();
  r.seconds = secondsBetween(sent.first, lastDispatched);
  r.stallP50 = probe.percentile(0.50);
  r.stallP99 = probe.percentile(0.99);
  r.stallMax = probe.percentile(1.0);
  r.repaints = s.pacer().repaints() - repaints0;
  r.panelPaints = panelPaints.paints;
  r.detailLinePaints = detailLinesPainted() - detailLinePaints0;
  r.summaryPaints = summaryPaints.paints;
  r.clockShown = w.BoxClock->text() == QString::fromLatin1(burst.lastClock);
  s.dispatcher().setTap(nullptr);
  r.statuses -= counts.t;
  r.callTexts -= counts.c;
  if (whole) {
    s.messageLog().flush();
    run.recorded = recordsIn(settings.LogFilePath);
    s.messageLogControl().LogMsgsClicked();  // recording ends before the refreshes
    run.lastAlarmShown = burst.lastAlarm.isEmpty() ||
                         w.LastAlarm->text().endsWith(QString::fromLatin1(burst.lastAlarm));
  }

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
  run.peakRssKb = peakRssKb();
  w.close();
  return run;
}

// The loopback limit: a socket that only receives the burst and cuts it into
// messages.
double rawReader(int messages, bool whole, int &got, double &cpuSeconds) {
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
  while (!peer.answered && guard.elapsed() < kStartLimitMs) QApplication::processEvents();
  while (got < 2 && guard.elapsed() < kStartLimitMs) QApplication::processEvents();
  answered = got == 2;
  got = 0;
  const Burst burst = makeBurst(messages, "1631 burst end", whole);
  TimePoint lastAt{};
  const double cpu0 = threadCpuSeconds();
  peer.post(burst);
  while (got < burst.messages && guard.elapsed() < 3600000) {
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    lastAt = Clock::now();
  }
  cpuSeconds = threadCpuSeconds() - cpu0;
  Peer::Sent sent{};
  while (!peer.takeSent(sent)) QApplication::processEvents();
  if (!answered) std::fprintf(stderr, "raw reader: the peer did not answer\n");
  return secondsBetween(sent.first, lastAt);
}

// --- Alarm storm ---------------------------------------------------------------------

// smtp_sink.py on a free loopback port, its mails written to a file (read
// only at the end, so that reading them costs the window nothing).
class Sink {
 public:
  explicit Sink(const QString &dir) : out_(dir + QStringLiteral("/mails.jsonl")) {
    process_.setProgram(QStringLiteral("/usr/bin/python3"));
    process_.setArguments({QString::fromUtf8(LOOKOUT_SMTP_SINK)});
    process_.setStandardOutputFile(out_);
    process_.start();
    process_.waitForStarted(5000);
    QElapsedTimer t;
    t.start();
    while (port == 0 && t.elapsed() < 10000) {
      QFile f(out_);
      if (f.open(QIODevice::ReadOnly)) {
        const QByteArray first = f.readLine().trimmed();
        if (first.startsWith("listening ")) port = static_cast<quint16>(first.mid(10).toUInt());
      }
      if (port == 0) QThread::msleep(20);
    }
  }
  ~Sink() {
    process_.closeWriteChannel();
    if (!process_.waitForFinished(3000)) {
      process_.kill();
      process_.waitForFinished(3000);
    }
  }
  quint16 port = 0;

  struct Mail {
    QString rcpt;
    QString body;
  };
  QList<Mail> mails() const {
    QList<Mail> list;
    QFile f(out_);
    if (!f.open(QIODevice::ReadOnly)) return list;
    f.readLine();  // "listening PORT"
    while (!f.atEnd()) {
      const QJsonObject o = QJsonDocument::fromJson(f.readLine()).object();
      const QJsonArray rcpt = o.value(QStringLiteral("rcpt")).toArray();
      list.push_back({rcpt.isEmpty() ? QString() : rcpt.first().toString(),
                      o.value(QStringLiteral("body")).toString()});
    }
    return list;
  }
  // Size of the server's file: it grows with every mail accepted.
  qint64 bytes() const { return QFileInfo(out_).size(); }
  // Mails written so far (lines after the first).
  int count() const {
    QFile f(out_);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    return static_cast<int>(f.readAll().count('\n')) - 1;
  }

 private:
  QString out_;
  QProcess process_;
};

struct StormResult {
  int alarms = 0;
  double takenMs = 0;      // first byte to the last alarm in the banner
  double pagedMs = 0;      // first byte to the pager done (its last wait ended)
  double deliveredMs = 0;  // first byte to the last mail written by the server
  double stallP50 = 0, stallP99 = 0, stallMax = 0;
  int pages = 0;
  int recipientsWithAll = 0;
  bool listRight = false;
  bool bannerRight = false;
  long peakRssKb = 0;
};

QByteArray stormText(int i) {
  // "#5": a priority the page filter lets through.
  return "#5 Span " + QByteArray::number(1 + i % kSpans) + " storm " + QByteArray::number(i);
}

StormResult runStorm(int alarms) {
  QTemporaryDir dir;
  Sink sink(dir.path());
  Peer peer;
  Settings settings = settingsFor(peer);
  settings.MailPagees = QStringLiteral(" ops@example.net ; noc@example.net");
  settings.MailSmtp = QStringLiteral("smtp://127.0.0.1:%1").arg(sink.port);
  settings.MailFrom = QStringLiteral("lookout@example.net");
  BenchWindow window(settings);
  MonitorMain &w = window.w;
  MonitorSession &s = w.session();
  w.AllowSounds->setChecked(false);
  w.EnablePager->setChecked(true);
  w.Load({});
  w.MaxListCount->setText(QString::number(alarms));
  w.show();
  StormResult r;
  r.alarms = alarms;
  QElapsedTimer guard;
  guard.start();
  // Generous limits: under callgrind on a loaded machine the start alone
  // takes many seconds.
  while (!peer.answered && guard.elapsed() < kStartLimitMs) QApplication::processEvents();
  for (QElapsedTimer t; !t.isValid() || t.elapsed() < 300;) {
    if (!t.isValid()) t.start();
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  w.AlarmsList->clear();

  QByteArray bytes;
  for (int i = 0; i < alarms; ++i) bytes += 'A' + stormText(i) + '|';
  const QString last = QString::fromLatin1(stormText(alarms - 1));
  StallProbe probe;
  probe.start();
  peer.post(bytes);
  const int recipients = 2;
  // The alarms are taken and paged inside the pager's waits (nested event
  // loops): a timer, which fires there too, notes when the banner shows the
  // last alarm and when the pager is done.
  TimePoint takenAt{}, pagedAt{}, deliveredAt{};
  // The server writes each mail it accepts to its file: the file's last
  // growth is the last mail's arrival (looked at every 10 ms, by its size).
  qint64 mailBytes = -1;
  int watchTicks = 0;
  QTimer watch;
  watch.setTimerType(Qt::PreciseTimer);
  watch.setInterval(1);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (takenAt == TimePoint{} && w.LastAlarm->text().endsWith(last)) takenAt = Clock::now();
    if (takenAt != TimePoint{} && pagedAt == TimePoint{} && !s.alarms().pager().pageInProgress())
      pagedAt = Clock::now();
    if (++watchTicks % 10 == 0) {
      if (const qint64 size = sink.bytes(); size != mailBytes) {
        if (mailBytes >= 0) deliveredAt = Clock::now();
        mailBytes = size;
      }
    }
  });
  watch.start();
  QElapsedTimer t;
  t.start();
  while (pagedAt == TimePoint{} && t.elapsed() < 600000)
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  watch.stop();
  // Every page is in the sink's file once the pager is done.
  while (sink.count() < recipients && t.elapsed() < 600000) QThread::msleep(20);
  probe.stop();
  Peer::Sent sent{};
  while (!peer.takeSent(sent)) QApplication::processEvents();
  // The last page's arrival: the sink has written it by the time the pager's
  // send returned.
  r.takenMs = takenAt == TimePoint{} ? -1 : msBetween(sent.first, takenAt);
  r.pagedMs = pagedAt == TimePoint{} ? -1 : msBetween(sent.first, pagedAt);
  r.deliveredMs = deliveredAt == TimePoint{} ? -1 : msBetween(sent.first, deliveredAt);
  r.stallP50 = probe.percentile(0.50);
  r.stallP99 = probe.percentile(0.99);
  r.stallMax = probe.percentile(1.0);
  r.peakRssKb = peakRssKb();

  // The list: every alarm, in order; the banner: the last one.
  r.bannerRight = w.LastAlarm->text().endsWith(last);
  r.listRight = w.AlarmsList->count() == alarms;
  for (int i = 0; r.listRight && i < alarms; ++i)
    r.listRight = w.AlarmsList->item(i)->text().endsWith(QString::fromLatin1("---" + stormText(i)));
  // The pages: every recipient got every alarm exactly once.
  const QList<Sink::Mail> mails = sink.mails();
  r.pages = static_cast<int>(mails.size());
  std::map<QString, std::multiset<QString>> got;
  for (const Sink::Mail &m : mails)
    for (const QString &line : m.body.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
      const qsizetype at = line.indexOf(QStringLiteral("---"));
      got[m.rcpt].insert(at < 0 ? line : line.mid(at + 3));
    }
  for (const auto &[rcpt, texts] : got) {
    bool all = static_cast<int>(texts.size()) == alarms;
    for (int i = 0; all && i < alarms; ++i)
      all = texts.count(QString::fromLatin1(stormText(i))) == 1;
    if (all) ++r.recipientsWithAll;
  }
  w.close();
  return r;
}

// One alarm with sounds on: how long the event loop is held by its melody.
double melodyMs() {
  Peer peer;
  Settings settings = settingsFor(peer);
  BenchWindow window(settings);
  MonitorMain &w = window.w;
  w.AllowSounds->setChecked(true);
  w.EnablePager->setChecked(false);
  w.Load({});
  const TimePoint a = Clock::now();
  w.session().alarms().list().AlarmMessage("#5 Span 1 one alarm");
  const TimePoint b = Clock::now();
  w.close();
  return msBetween(a, b);
}

int stormMain(int alarms, bool melody) {
  std::printf(
      "alarm storm, platform %s, %d \"A\" in one burst, paging on (2 recipients), "
      "sounds off\n",
      qPrintable(QGuiApplication::platformName()), alarms);
  const StormResult r = runStorm(alarms);
  std::printf("\n%-44s %14s\n", "figure", "value");
  std::printf("%-44s %14.0f\n", "storm: first byte to last alarm shown, ms", r.takenMs);
  std::printf("%-44s %14.0f\n", "storm: first byte to last mail received, ms", r.deliveredMs);
  std::printf("%-44s %14.0f\n", "storm: first byte to the pager done, ms", r.pagedMs);
  std::printf("%-44s %14d\n", "storm: pages received", r.pages);
  std::printf("%-44s %14d\n", "storm: recipients with every alarm once", r.recipientsWithAll);
  std::printf("%-44s %14s\n", "storm: list holds every alarm in order", r.listRight ? "yes" : "NO");
  std::printf("%-44s %14s\n", "storm: banner shows the last alarm", r.bannerRight ? "yes" : "NO");
  std::printf("%-44s %14.2f\n", "stall p50 (ms late, 5 ms probe)", r.stallP50);
  std::printf("%-44s %14.2f\n", "stall p99 (ms)", r.stallP99);
  std::printf("%-44s %14.2f\n", "stall max (ms)", r.stallMax);
  std::printf("%-44s %14ld\n", "peak RSS (KiB)", r.peakRssKb);
  if (melody) std::printf("%-44s %14.0f\n", "one alarm with sounds on, ms held", melodyMs());
  return r.listRight && r.bannerRight && r.recipientsWithAll == 2 ? 0 : 1;
}

}  // namespace

int main(int argc, char *argv[]) {
  PinLocalTimeZone();  // as the program's main() does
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
  parser.addOption(
      {QStringLiteral("whole"),
       QStringLiteral("The whole monitor: call detail, summary and debug windows open, "
                      "alarms, recording, and a mix with \"A\", \"G\", \"I\", \"g\".")});
  parser.addOption({QStringLiteral("storm"),
                    QStringLiteral("Only the alarm storm: N \"A\" with paging on."),
                    QStringLiteral("N"), QStringLiteral("0")});
  parser.addOption(
      {QStringLiteral("melody"), QStringLiteral("With --storm: also one alarm with sounds on.")});
  parser.addOption({QStringLiteral("raw-runs"),
                    QStringLiteral("Runs of the raw reader; the ratios use their median."),
                    QStringLiteral("N"), QStringLiteral("5")});
  parser.process(app);
  if (const int storm = parser.value(QStringLiteral("storm")).toInt(); storm > 0) {
    if (const QScreen *screen = QGuiApplication::primaryScreen())
      Twips::setDpi(screen->logicalDotsPerInch());
    return stormMain(storm, parser.isSet(QStringLiteral("melody")));
  }
  const bool whole = parser.isSet(QStringLiteral("whole"));
  const int messages = qMax(100, parser.value(QStringLiteral("messages")).toInt());
  const int paced = parser.value(QStringLiteral("paced")).toInt();
  const int refreshes = parser.value(QStringLiteral("refreshes")).toInt();
  if (const QScreen *screen = QGuiApplication::primaryScreen())
    Twips::setDpi(screen->logicalDotsPerInch());

  if (whole)
    std::printf(
        "whole monitor, platform %s, %d messages (50%% t, 36%% c, 2%% W, 1%% T, 1%% +W, 3%% A, "
        "3%% G, 2%% I, 2%% g) over %d spans\n",
        qPrintable(QGuiApplication::platformName()), messages, kSpans);
  else
    std::printf(
        "main window, platform %s, %d messages (55%% t, 41%% c, 2%% W, 1%% T, 1%% +W) over "
        "%d spans\n",
        qPrintable(QGuiApplication::platformName()), messages, kSpans);

  const Run batched = runWindow(messages, Dispatcher::Pacing::Batches, refreshes, whole);
  const FloodResult &f = batched.flood;
  const double rate = f.expected / f.seconds;

  // The raw reader's own speed moves by up to two to one between runs (how
  // the bytes happen to arrive decides how many reads it takes), so the
  // ratios use the median of several runs.
  const int rawRuns = qMax(1, parser.value(QStringLiteral("raw-runs")).toInt());
  std::vector<double> rawRates, rawCpuRates;
  bool rawComplete = true;
  for (int i = 0; i < rawRuns; ++i) {
    int got = 0;
    double cpu = 0;
    const double seconds = rawReader(messages, whole, got, cpu);
    rawComplete = rawComplete && got == f.expected;
    rawRates.push_back(got / seconds);
    rawCpuRates.push_back(got / cpu);
  }
  std::sort(rawRates.begin(), rawRates.end());
  std::sort(rawCpuRates.begin(), rawCpuRates.end());
  const double rawRate = rawRates[rawRates.size() / 2];
  const double rawCpuRate = rawCpuRates[rawCpuRates.size() / 2];

  double pacedRate = 0;
  bool pacedComplete = true;
  if (paced > 0) {
    const Run p = runWindow(paced, Dispatcher::Pacing::OnePerMillisecond, 0, whole);
    pacedRate = p.flood.expected / p.flood.seconds;
    pacedComplete = p.flood.complete();
  }

  std::printf("\n%-44s %14s\n", "figure", "value");
  std::printf("%-44s %14.0f\n", "flood: messages/s (first byte to last taken)", rate);
  std::printf("%-44s %14.3f\n", "flood: seconds", f.seconds);
  std::printf("%-44s %14s\n", "flood: every message arrived", f.complete() ? "yes" : "NO");
  if (whole) {
    std::printf("%-44s %14lld\n", "flood: messages in the recording",
                static_cast<long long>(batched.recorded));
    std::printf("%-44s %14s\n", "flood: banner shows the last alarm",
                batched.lastAlarmShown ? "yes" : "NO");
  }
  std::printf("%-44s %14.3f\n", "flood: CPU seconds of the window's thread", f.cpuSeconds);
  std::printf("%-44s %14.0f\n", "flood: messages per CPU second", f.expected / f.cpuSeconds);
  std::printf("%-44s %14.2f\n", "flood: share of a CPU the thread got", f.cpuSeconds / f.seconds);
  if (paced > 0) {
    std::printf("%-44s %14.0f\n", "1 ms pacing: messages/s", pacedRate);
    std::printf("%-44s %14s\n", "1 ms pacing: every message arrived", pacedComplete ? "yes" : "NO");
    std::printf("%-44s %14.1f\n", "ratio flood / 1 ms pacing", rate / pacedRate);
  }
  std::printf("%-44s %14.0f\n", "raw reader: messages/s (median)", rawRate);
  std::printf("%-44s %6.0f-%.0f\n", "raw reader: messages/s, min-max", rawRates.front(),
              rawRates.back());
  std::printf("%-44s %14d\n", "raw reader: runs", rawRuns);
  std::printf("%-44s %14s\n", "raw reader: every message arrived", rawComplete ? "yes" : "NO");
  std::printf("%-44s %14.2f\n", "ratio raw reader / flood", rawRate / rate);
  std::printf("%-44s %14.0f\n", "raw reader: messages per CPU second", rawCpuRate);
  std::printf("%-44s %14.2f\n", "ratio per CPU second raw / flood",
              rawCpuRate / (f.expected / f.cpuSeconds));
  std::printf("%-44s %14.2f\n", "stall p50 (ms late, 5 ms probe)", f.stallP50);
  std::printf("%-44s %14.2f\n", "stall p99 (ms)", f.stallP99);
  std::printf("%-44s %14.2f\n", "stall max (ms)", f.stallMax);
  std::printf("%-44s %14.1f\n", "window repaints/s during the flood",
              static_cast<double>(f.repaints) / f.seconds);
  std::printf("%-44s %14.1f\n", "panel paints/s during the flood",
              static_cast<double>(f.panelPaints) / f.seconds);
  if (whole) {
    std::printf("%-44s %14.1f\n", "call detail line paints/s (155 lines)",
                static_cast<double>(f.detailLinePaints) / f.seconds);
    std::printf("%-44s %14.1f\n", "summary graph paints/s (25 graphs)",
                static_cast<double>(f.summaryPaints) / f.seconds);
  }
  // Before the raw reader and the paced run: their bursts and buffers are
  // not the window's.
  std::printf("%-44s %14ld\n", "peak RSS (KiB)", batched.peakRssKb);
  if (!batched.refreshMs.empty()) {
    std::vector<double> v = batched.refreshMs;
    std::sort(v.begin(), v.end());
    std::printf("%-44s %14.2f\n", "16-span refresh: last byte to painted, p50 ms", v[v.size() / 2]);
    std::printf("%-44s %14.2f\n", "16-span refresh: max ms", v.back());
    std::printf("%-44s %14zu\n", "16-span refreshes measured", v.size());
  }
  if (batched.idleWakeups >= 0)
    std::printf("%-44s %14d\n", "idle: event-loop wake-ups in 3 s", batched.idleWakeups);
  const bool allThere =
      f.complete() && batched.lastAlarmShown && (!whole || batched.recorded == f.expected);
  return allThere ? 0 : 1;
}
