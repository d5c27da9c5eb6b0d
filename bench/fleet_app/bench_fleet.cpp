// The fleet program as an operator runs it (FleetMonitor: one relay session
// per gateway, each in a thread of its own; the wall and the alarm console
// shown) against ONE relay-sim playing every gateway at the busy hour.
//
//   bench_fleet [--gateways 64] [--seconds 10] [--changes 20] [--alarms 10000]
//               [--pages 3] [--isolation | --memory-only]
//               [--hide-wall] [--hide-console]
//
// Without --isolation: the time until every gateway is through its start-up
// conversation, the wall thread's stalls while all run, the messages the
// sessions take, peak memory with no gateway window open, the keep-alive
// gaps as the relay sees them, pages to a loopback SMTP sink, the time from
// a change on a relay to the wall's model and to its tile's paint, and a
// burst of alarms into the console.
//
// With --isolation: the last gateway's relay never answers, and the second
// gateway's own window is open with a modal box on it, while the keep-alive
// gaps of every other gateway and the pages of the third are measured.
//
// With --memory-only: start-up, stalls, messages and memory only (for the
// cost per gateway at several fleet sizes).
//
// Each figure is printed with its goal beside it.

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QListView>
#include <QMessageBox>
#include <QPaintEvent>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "common/SmtpSinkProcess.h"
#include "fleet/AlarmConsole.h"
#include "fleet/AlarmConsoleModel.h"
#include "fleet/FleetTileGrid.h"
#include "fleet/FleetWall.h"
#include "fleet/FleetWallModel.h"
#include "fleet_app/FleetMonitor.h"
#include "main_window/MonitorMain.h"
#include "platform/QtDialogs.h"
#include "preferences/Preferences.h"
#include "relay/Dispatcher.h"
#include "session/RelaySession.h"

namespace {

// WATCHDOG_TO of every gateway: Timer3 every 200 ms, so a keep-alive every
// 10 ticks, 2 s, and a run of seconds shows several gaps of each gateway.
constexpr int kWatchdogTo = 20;
constexpr qint64 kKeepAliveMs = 10LL * kWatchdogTo * 10;
// relay-sim's gateway numbers (from 1) of the special gateways.
constexpr int kWindowGateway = 2;
constexpr int kPagingGateway = 3;

long statusKiB(const char *field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray &line : status.readAll().split('\n'))
    if (line.startsWith(field))
      return line.mid(static_cast<qsizetype>(qstrlen(field))).trimmed().split(' ').first().toLong();
  return -1;
}

int option(const QStringList &args, const QString &name, int fallback) {
  const qsizetype i = args.indexOf(name);
  return i >= 0 && i + 1 < args.size() ? args.at(i + 1).toInt() : fallback;
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const auto i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

const char *verdict(bool met) { return met ? "met" : "MISSED"; }

// The lateness of a 1 ms timer on the window's thread: its event loop's
// stalls.
class StallMeter {
 public:
  StallMeter() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(1);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
      const qint64 now = clock_.nsecsElapsed();
      late_.push_back(std::max(0.0, static_cast<double>(now - last_) / 1e6 - 1.0));
      last_ = now;
    });
  }
  void start() {
    late_.clear();
    clock_.start();
    last_ = 0;
    timer_.start();
  }
  // Prints p50/p99/max against the wall's goals; true when they are met.
  bool report(const char *what) {
    timer_.stop();
    const double p99 = percentile(late_, 0.99), max = percentile(late_, 1.0);
    const bool met = p99 <= 16.0 && max <= 50.0;
    std::printf(
        "%s: wall stall p50 %.2f / p99 %.2f / max %.2f ms (%zu ticks)"
        "   goal p99 <= 16, max <= 50: %s\n",
        what, percentile(late_, 0.5), p99, max, late_.size(), verdict(met));
    return met;
  }
  // Only the p99 counts (the burst's goal).
  bool reportP99(const char *what) {
    timer_.stop();
    const double p99 = percentile(late_, 0.99);
    std::printf(
        "%s: wall stall p50 %.2f / p99 %.2f / max %.2f ms (%zu ticks)   goal p99 <= 16: %s\n", what,
        percentile(late_, 0.5), p99, percentile(late_, 1.0), late_.size(), verdict(p99 <= 16.0));
    return p99 <= 16.0;
  }

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 last_ = 0;
  std::vector<double> late_;
};

// Counts the messages one session's dispatcher takes (on the session's
// thread, or the window's while the session is lent to it).
class CountingTap final : public DispatchTap {
 public:
  void taken(char) override { messages.fetch_add(1, std::memory_order_relaxed); }
  std::atomic<qint64> messages = 0;
};

// One relay-sim with --gateways N: its ports, and what each gateway received
// (the keep-alives' times on the simulator's clock, the registrations).
class FleetSim {
 public:
  std::vector<quint16> tcpPorts;
  std::vector<std::vector<qint64>> keepAlives;  // by gateway, from 0
  std::vector<int> registrations;               // "$" commands, by gateway

  bool start(int gateways, const QStringList &options) {
    process_.setProgram(QStringLiteral(RELAY_SIM));
    process_.setArguments(QStringList{QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                                      QStringLiteral("--gateways"), QString::number(gateways)} +
                          options);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start();
    if (!process_.waitForStarted(5000)) return false;
    tcpPorts.assign(static_cast<size_t>(gateways), 0);
    keepAlives.assign(static_cast<size_t>(gateways), {});
    registrations.assign(static_cast<size_t>(gateways), 0);
    static const QRegularExpression gateway(QStringLiteral("^gateway (\\d+) tcp (\\d+) udp"));
    static const QRegularExpression single(QStringLiteral("^listening tcp (\\d+) udp"));
    while (process_.waitForReadyRead(10000) || process_.canReadLine()) {
      while (process_.canReadLine()) {
        const QString line = QString::fromLatin1(process_.readLine()).trimmed();
        if (const auto m = gateway.match(line); m.hasMatch()) {
          const int k = m.captured(1).toInt();
          if (k >= 1 && k <= gateways)
            tcpPorts[static_cast<size_t>(k - 1)] = static_cast<quint16>(m.captured(2).toUInt());
        } else if (const auto s = single.match(line); s.hasMatch()) {
          if (gateways == 1) tcpPorts[0] = static_cast<quint16>(s.captured(1).toUInt());
          QObject::connect(&process_, &QProcess::readyReadStandardOutput, &process_,
                           [this] { readLines(); });
          return std::find(tcpPorts.begin(), tcpPorts.end(), 0) == tcpPorts.end();
        }
      }
    }
    return false;
  }

  void command(const QByteArray &line) { process_.write(line + '\n'); }

  ~FleetSim() {
    if (process_.state() == QProcess::NotRunning) return;
    command("quit");
    if (!process_.waitForFinished(5000)) {
      process_.kill();
      process_.waitForFinished(3000);
    }
  }

 private:
  // "@K recv MS tcp TEXT" (or without "@K " for a single gateway).
  void readLines() {
    while (process_.canReadLine()) {
      QByteArray line = process_.readLine();
      if (log_) std::fputs(line.constData(), log_);
      line.chop(1);
      int k = 1;
      if (line.startsWith('@')) {
        const qsizetype space = line.indexOf(' ');
        k = line.mid(1, space - 1).toInt();
        line = line.mid(space + 1);
      }
      if (k < 1 || k > static_cast<int>(keepAlives.size()) || !line.startsWith("recv ")) continue;
      const QList<QByteArray> parts = line.split(' ');
      if (parts.size() < 4) continue;
      const QByteArray text = line.mid(parts[0].size() + parts[1].size() + parts[2].size() + 3);
      if (text == "W")
        keepAlives[static_cast<size_t>(k - 1)].push_back(parts[1].toLongLong());
      else if (text.startsWith('$'))
        ++registrations[static_cast<size_t>(k - 1)];
    }
  }

  QProcess process_;
  // BENCH_FLEET_SIM_LOG names a file for every line the simulator printed.
  FILE *log_ = qEnvironmentVariableIsEmpty("BENCH_FLEET_SIM_LOG")
                   ? nullptr
                   : std::fopen(qgetenv("BENCH_FLEET_SIM_LOG").constData(), "w");
};

// Calls back at each paint event of the widget it filters, with its region.
class PaintWatch final : public QObject {
 public:
  std::function<void(const QRegion &)> painted;

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Paint && painted)
      painted(static_cast<QPaintEvent *>(event)->region());
    return QObject::eventFilter(watched, event);
  }
};

// Runs events until done() holds or ms have passed; whether it holds.
bool waitUntil(const std::function<bool()> &done, int ms) {
  if (done()) return true;
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
  poll.start(10);
  limit.start(ms);
  loop.exec();
  return done();
}

void writeFile(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    std::exit(1);
  }
  f.write(bytes);
}

// The keep-alive gaps of the gateways not in `skip`, from the index each
// list had at the phase's start: how far each gap is off the interval.
void reportKeepAlives(const char *what, const FleetSim &sim, const std::vector<size_t> &from,
                      const std::vector<int> &skip) {
  std::vector<double> late;
  qint64 shortest = -1, longest = -1;
  int worstGateway = 0;
  for (size_t g = 0; g < sim.keepAlives.size(); ++g) {
    if (std::find(skip.begin(), skip.end(), static_cast<int>(g) + 1) != skip.end()) continue;
    const auto &times = sim.keepAlives[g];
    for (size_t i = std::max<size_t>(from[g], 1); i < times.size(); ++i) {
      const qint64 gap = times[i] - times[i - 1];
      late.push_back(static_cast<double>(std::abs(gap - kKeepAliveMs)));
      if (shortest < 0 || gap < shortest) shortest = gap;
      if (gap > longest) {
        longest = gap;
        worstGateway = static_cast<int>(g) + 1;
      }
    }
  }
  const double max = percentile(late, 1.0);
  std::printf(
      "%s: %zu keep-alive gaps, %lld to %lld ms (interval %lld; longest gateway %d), "
      "off the interval p99 %.0f / max %.0f ms   goal max <= 100: %s\n",
      what, late.size(), static_cast<long long>(shortest), static_cast<long long>(longest),
      static_cast<long long>(kKeepAliveMs), worstGateway, percentile(late, 0.99), max,
      verdict(!late.empty() && max <= 100.0));
}

}  // namespace

int main(int argc, char **argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  const int gateways = std::max(1, option(args, QStringLiteral("--gateways"), 64));
  const int seconds = option(args, QStringLiteral("--seconds"), 10);
  const bool isolation = args.contains(QStringLiteral("--isolation"));
  // Only start-up, the stalls, the messages taken and the memory.
  const bool memoryOnly = !isolation && args.contains(QStringLiteral("--memory-only"));
  const int changes = isolation || memoryOnly ? 0 : option(args, QStringLiteral("--changes"), 20);
  const int alarms = isolation || memoryOnly ? 0 : option(args, QStringLiteral("--alarms"), 10000);
  const int pages =
      gateways >= kPagingGateway && !memoryOnly ? option(args, QStringLiteral("--pages"), 3) : 0;
  if (isolation && gateways < 4) {
    std::fprintf(stderr, "--isolation needs 4 gateways at least\n");
    return 2;
  }
  const int muteGateway = isolation ? gateways : 0;
  const int live = gateways - (isolation ? 1 : 0);

  SmtpSinkProcess smtp;
  if (pages > 0 && !smtp.start()) {
    std::fprintf(stderr, "the SMTP sink did not start\n");
    return 1;
  }
  QStringList simOptions{
      QStringLiteral("--spans"), QStringLiteral("16"),        QStringLiteral("--span-type"),
      QStringLiteral("e1"),      QStringLiteral("--traffic"), QStringLiteral("--clock"),
      QStringLiteral("10:40"),   QStringLiteral("--seed"),    QStringLiteral("1")};
  if (isolation)
    simOptions << QStringLiteral("--gateway-option") << QStringLiteral("%1:mute").arg(muteGateway);
  FleetSim sim;
  if (!sim.start(gateways, simOptions)) {
    std::fprintf(stderr, "relay-sim did not start\n");
    return 1;
  }

  QTemporaryDir dir;
  QByteArray relays;
  for (int k = 1; k <= gateways; ++k) {
    QByteArray ini = "TCP, 1\r\nRELAY_IP, \"127.0.0.1\"\r\nRELAY_TCP_PORT, " +
                     QByteArray::number(static_cast<qint16>(sim.tcpPorts[size_t(k - 1)])) +
                     "\r\nRELAY_UDP_PORT, 0\r\nTITLE, \"Gateway " + QByteArray::number(k) +
                     "\"\r\nWATCHDOG_TO, " + QByteArray::number(kWatchdogTo) + "\r\n";
    if (k == kPagingGateway && pages > 0)
      ini += "MAIL_PAGEES, \"ops@example.net\"\r\nMAIL_SMTP, \"" + smtp.url().toUtf8() +
             "\"\r\nMAIL_FROM, \"lookout@example.net\"\r\n";
    const QString name = QStringLiteral("gw%1.ini").arg(k);
    writeFile(dir.filePath(name), ini);
    relays += name.toUtf8() + '\n';
  }
  writeFile(dir.filePath(QStringLiteral("relays.txt")), relays);
  QString error;
  auto file = RelaysFile::read(dir.filePath(QStringLiteral("relays.txt")), dir.path(),
                               QStringLiteral("BENCH"), &error);
  if (!file) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
  }

  std::printf("%d gateways of 16 E1 spans (%d DS0s) from one relay-sim --traffic at 10:40%s\n",
              gateways, gateways * 16 * 31,
              isolation ? qPrintable(QStringLiteral(", gateway %1 mute, gateway %2's window open "
                                                    "with a modal box")
                                         .arg(muteGateway)
                                         .arg(kWindowGateway))
                        : "");
  const long rssBefore = statusKiB("VmRSS:");

  std::vector<std::unique_ptr<CountingTap>> taps;
  for (int k = 0; k < gateways; ++k) taps.push_back(std::make_unique<CountingTap>());
  auto takenTotal = [&] {
    qint64 n = 0;
    for (const auto &t : taps) n += t->messages.load(std::memory_order_relaxed);
    return n;
  };
  Preferences preferences;
  QtDialogs dialogs;
  auto monitor = std::make_unique<FleetMonitor>(
      std::move(*file), preferences, QStringLiteral("BENCH"), [&taps](RelaySession &session) {
        const int k = session.settings().WindowTitle.mid(8).toInt();
        if (k >= 1 && k <= static_cast<int>(taps.size()))
          session.dispatcher().setTap(taps[static_cast<size_t>(k - 1)].get());
      });
  FleetMonitor &m = *monitor;
  m.setWindowFactory([&m, &dialogs](RelaySession &session) -> QWidget * {
    auto *w = new MonitorMain(session, m.desktop(), dialogs);
    w->ShowRunningSession();
    return w;
  });

  std::vector<GatewayLink> links(static_cast<size_t>(gateways), GatewayLink::Starting);
  int connected = 0;
  int fellSilent = 0;
  QObject::connect(&m.runtime(), &FleetRuntime::snapshot, &app, [&](const GatewaySnapshot &s) {
    GatewayLink &link = links[static_cast<size_t>(s.index)];
    if (link != GatewayLink::Connected && s.link == GatewayLink::Connected) ++connected;
    if (link == GatewayLink::Connected && s.link != GatewayLink::Connected) {
      --connected;
      ++fellSilent;
    }
    link = s.link;
  });
  qint64 burstLines = 0;
  QObject::connect(&m.runtime(), &FleetRuntime::alarmLine, &app, [&](const GatewayAlarmLine &l) {
    if (!l.acknowledged && l.text.contains(QLatin1String("burst alarm"))) ++burstLines;
  });
  // A change awaited on the wall's model: the gateway's first span down, or
  // no longer down.
  struct Awaited {
    int index = -1;
    bool down = true;
    QElapsedTimer since;
    double ms = -1;         // until the wall's model held it
    double paintedMs = -1;  // until a paint of its tile began
  } awaited;
  PaintWatch paintWatch;
  FleetTileGrid *grid = m.wall().findChild<FleetTileGrid *>();
  auto tileOf = [&](int index) {
    const int row = m.wallModel().rowOf(index);
    return grid && row >= 0 ? grid->tileRect(row) : QRect();
  };
  paintWatch.painted = [&](const QRegion &region) {
    if (awaited.index >= 0 && awaited.ms >= 0 && awaited.paintedMs < 0 &&
        region.intersects(tileOf(awaited.index)))
      awaited.paintedMs = static_cast<double>(awaited.since.nsecsElapsed()) / 1e6;
  };
  if (grid) grid->installEventFilter(&paintWatch);
  QObject::connect(&m.wallModel(), &QAbstractItemModel::dataChanged, &app,
                   [&](const QModelIndex &from, const QModelIndex &to) {
                     if (awaited.index < 0 || awaited.ms >= 0) return;
                     for (int row = from.row(); row <= to.row(); ++row) {
                       const auto &shot = m.wallModel().entryAt(row).snapshot;
                       if (shot.index != awaited.index || shot.spans.isEmpty()) continue;
                       if ((shot.spans.first() == SpanCondition::Down) == awaited.down)
                         awaited.ms = static_cast<double>(awaited.since.nsecsElapsed()) / 1e6;
                     }
                   });

  StallMeter stalls;
  QElapsedTimer sinceStart;
  stalls.start();
  sinceStart.start();
  m.start();
  // --hide-wall / --hide-console: to see which window a stall comes from.
  if (args.contains(QStringLiteral("--hide-wall"))) m.wall().hide();
  if (!args.contains(QStringLiteral("--hide-console"))) m.console().show();

  // Start-up.
  const bool allIn = waitUntil([&] { return connected >= live; }, 30000);
  const qint64 startMs = sinceStart.elapsed();
  if (!allIn) {
    std::printf("only %d of %d gateways through start-up after 30 s\n", connected, live);
    return 1;
  }
  std::printf(
      "all %d connected and through the start-up conversation in %lld ms   goal <= 5000: "
      "%s\n",
      live, static_cast<long long>(startMs), verdict(startMs <= 5000));
  stalls.report("start-up");
  // The keep-alive phase settled on every live gateway: the first keep-alive
  // has no acknowledgement deadline before it, so it refreshes the link (a
  // second registration); the next comes on start-up's 5 s interval, and
  // from then on every kKeepAliveMs.
  if (!memoryOnly) {
    waitUntil(
        [&] {
          for (int k = 1; k <= gateways; ++k)
            if (k != muteGateway && sim.keepAlives[size_t(k - 1)].size() < 3) return false;
          return true;
        },
        30000);
    std::printf("keep-alive phase settled on every live gateway after %lld ms\n",
                static_cast<long long>(sinceStart.elapsed()));
  }

  // Pages: an alarm emitted on the paging gateway's relay, until its mail is
  // in the sink.
  std::vector<double> pageMs;
  std::map<int, QElapsedTimer> pageAsked;
  QTimer mailPoll;
  QObject::connect(&mailPoll, &QTimer::timeout, &app, [&] {
    for (const auto &mail : smtp.mails())
      for (auto it = pageAsked.begin(); it != pageAsked.end();) {
        if (mail.body.contains(QStringLiteral("bench page %1 end").arg(it->first))) {
          pageMs.push_back(static_cast<double>(it->second.nsecsElapsed()) / 1e6);
          it = pageAsked.erase(it);
        } else {
          ++it;
        }
      }
  });
  std::vector<std::unique_ptr<QTimer>> pageTimers;
  auto schedulePages = [&] {
    if (pages <= 0) return;
    mailPoll.start(5);
    for (int i = 0; i < pages; ++i) {
      auto t = std::make_unique<QTimer>();
      t->setSingleShot(true);
      QObject::connect(t.get(), &QTimer::timeout, &app, [&, i] {
        pageAsked[i].start();
        sim.command("@" + QByteArray::number(kPagingGateway) +
                    " emit A#4 Gateway temperature high bench page " + QByteArray::number(i) +
                    " end");
      });
      t->start(1000 + 3000 * i);
      pageTimers.push_back(std::move(t));
    }
  };
  auto reportPages = [&](const char *what) {
    if (pages <= 0) return;
    waitUntil([&] { return pageAsked.empty() && static_cast<int>(pageMs.size()) >= pages; }, 10000);
    mailPoll.stop();
    std::printf("%s: %zu of %d pages of gateway %d mailed, alarm to mail min %.1f / max %.1f ms\n",
                what, pageMs.size(), pages, kPagingGateway, percentile(pageMs, 0),
                percentile(pageMs, 1.0));
  };
  std::vector<size_t> keepAliveFrom(static_cast<size_t>(gateways));
  std::vector<int> registrationsBefore;
  auto markKeepAlives = [&] {
    for (size_t g = 0; g < keepAliveFrom.size(); ++g) keepAliveFrom[g] = sim.keepAlives[g].size();
    registrationsBefore = sim.registrations;
  };

  if (isolation) {
    // The second gateway's own window over its session, lent to this thread.
    QWidget *window = nullptr;
    QObject::connect(&m.gatewayWindows(), &GatewayWindows::opened, &app,
                     [&](int, QWidget *w) { window = w; });
    m.gatewayWindows().open(kWindowGateway - 1);
    if (!waitUntil([&] { return window != nullptr; }, 10000)) {
      std::printf("gateway %d's window did not open\n", kWindowGateway);
      return 1;
    }
    markKeepAlives();
    stalls.start();
    schedulePages();
    // A modal box on it from a timer (as its About box or a notice is), shown
    // for the whole phase; every box still open at the end is answered.
    bool boxDone = false;
    QTimer::singleShot(200, window, [&, window] {
      QMessageBox box(QMessageBox::Information, QStringLiteral("Lookout"),
                      QStringLiteral("A notice the operator has not answered yet."),
                      QMessageBox::Ok, window);
      box.exec();
      boxDone = true;
    });
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, &app, [] {
      for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible()) d->reject();
    });
    QTimer::singleShot(seconds * 1000, &app, [&] { answer.start(100); });
    waitUntil([&] { return boxDone; }, seconds * 1000 + 20000);
    answer.stop();
    stalls.report("isolation, window with a box open");
    reportKeepAlives("other gateways", sim, keepAliveFrom, {kWindowGateway, muteGateway});
    reportKeepAlives("the windowed gateway", sim, keepAliveFrom, [&] {
      std::vector<int> all;
      for (int k = 1; k <= gateways; ++k)
        if (k != kWindowGateway) all.push_back(k);
      return all;
    }());
    reportPages("isolation");
    std::printf("mute gateway %d: %s\n", muteGateway,
                links[size_t(muteGateway - 1)] == GatewayLink::Connected ? "connected (?)"
                                                                         : "still starting");
  } else {
    // Every gateway running, no gateway window open.
    markKeepAlives();
    const qint64 takenBefore = takenTotal();
    stalls.start();
    schedulePages();
    QElapsedTimer steady;
    steady.start();
    waitUntil([] { return false; }, seconds * 1000);
    const double steadyS = static_cast<double>(steady.nsecsElapsed()) / 1e9;
    stalls.report("running");
    std::printf("messages taken by the sessions: %.0f a second (%.1f a gateway)\n",
                static_cast<double>(takenTotal() - takenBefore) / steadyS,
                static_cast<double>(takenTotal() - takenBefore) / steadyS / gateways);
    if (!memoryOnly) reportKeepAlives("keep-alives", sim, keepAliveFrom, {});
    reportPages("running");
    const long hwm = statusKiB("VmHWM:");
    std::printf(
        "peak RSS %ld KiB (%.1f MiB), %ld KiB before the fleet was made, "
        "%.0f KiB a gateway above that   goal <= 250 MB: %s\n",
        hwm, static_cast<double>(hwm) / 1024.0, rssBefore,
        static_cast<double>(hwm - rssBefore) / gateways,
        verdict(static_cast<double>(hwm) * 1024.0 <= 250e6));

    // A change on a relay until the wall's model shows it.
    std::vector<double> changeMs, paintedMs;
    int missed = 0;
    int offView = 0;  // changes of tiles scrolled out of the wall's view: never painted
    for (int i = 0; i < changes; ++i) {
      const int k = (i * gateways / std::max(1, changes)) % gateways + 1;
      for (const bool down : {true, false}) {
        awaited.index = k - 1;
        awaited.down = down;
        awaited.ms = -1;
        awaited.paintedMs = -1;
        awaited.since.start();
        sim.command("@" + QByteArray::number(k) + (down ? " span 1 down" : " span 1 up"));
        const bool inView = grid && grid->visibleRegion().intersects(tileOf(k - 1));
        if (!inView) ++offView;
        if (waitUntil([&] { return inView ? awaited.paintedMs >= 0 : awaited.ms >= 0; }, 5000)) {
          changeMs.push_back(awaited.ms);
          if (inView) paintedMs.push_back(awaited.paintedMs);
        } else {
          ++missed;
        }
      }
    }
    awaited.index = -1;
    if (changes > 0) {
      std::printf(
          "span down/up on the relay to the wall's model: p50 %.1f / p99 %.1f / max %.1f ms "
          "(%zu changes, %d not shown in 5 s)\n",
          percentile(changeMs, 0.5), percentile(changeMs, 0.99), percentile(changeMs, 1.0),
          changeMs.size(), missed);
      std::printf(
          "span down/up on the relay to its tile's paint: p50 %.1f / p99 %.1f / max %.1f ms "
          "(%zu tiles in view, %d scrolled out)   goal <= 250: %s\n",
          percentile(paintedMs, 0.5), percentile(paintedMs, 0.99), percentile(paintedMs, 1.0),
          paintedMs.size(), offView,
          verdict(missed == 0 && percentile(paintedMs, 1.0) <= 250.0 &&
                  percentile(changeMs, 1.0) <= 250.0));
    }

    // A burst of alarms spread over every gateway, into the console.
    if (alarms > 0) {
      const qint64 takenBeforeBurst = takenTotal();
      burstLines = 0;
      stalls.start();
      QElapsedTimer burst;
      burst.start();
      for (int k = 1; k <= gateways; ++k) {
        const int n = alarms / gateways + (k - 1 < alarms % gateways ? 1 : 0);
        if (n > 0)
          sim.command("@" + QByteArray::number(k) + " burst " + QByteArray::number(n) +
                      " A#99 burst alarm ");
      }
      double allInMs = -1;
      const bool shown = waitUntil(
          [&] {
            if (burstLines < alarms) return false;
            if (allInMs < 0) allInMs = static_cast<double>(burst.nsecsElapsed()) / 1e6;
            const AlarmConsoleModel &model = m.consoleModel();
            const int n = model.rowCount();
            if (model.pending() > 0 || n == 0 ||
                !model.lineAt(n - 1).text.contains(QLatin1String("burst alarm")))
              return false;
            const QScrollBar *bar = m.console().lines().verticalScrollBar();
            return bar->value() == bar->maximum();
          },
          60000);
      std::printf(
          "alarm burst: %lld of %d lines in after %.0f ms, the console at its last line "
          "after %.0f ms (%d rows, %lld older dropped at the console's cap); %lld messages taken "
          "meanwhile   none lost: %s\n",
          static_cast<long long>(burstLines), alarms, allInMs,
          static_cast<double>(burst.nsecsElapsed()) / 1e6, m.consoleModel().rowCount(),
          static_cast<long long>(m.consoleModel().dropped()),
          static_cast<long long>(takenTotal() - takenBeforeBurst),
          verdict(shown && burstLines == alarms));
      stalls.reportP99("alarm burst");
      std::printf("peak RSS after the burst %ld KiB\n", statusKiB("VmHWM:"));
    }
  }

  // No gateway's link was opened again once measuring began (nothing in
  // flight can have been dropped by a reconnection) and none fell from
  // connected.
  int reconnected = 0;
  for (size_t g = 0; g < registrationsBefore.size(); ++g)
    if (static_cast<int>(g) + 1 != muteGateway && sim.registrations[g] != registrationsBefore[g])
      ++reconnected;
  std::printf(
      "links: %d of %d live gateways registered again while measured, %d fell "
      "from connected   goal none: %s\n",
      reconnected, live, fellSilent, verdict(reconnected == 0 && fellSilent == 0));

  QElapsedTimer stopping;
  stopping.start();
  monitor.reset();
  std::printf("stopped all in %lld ms\n", static_cast<long long>(stopping.elapsed()));
  return 0;
}
