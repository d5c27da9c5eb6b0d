// N gateways (one relay-sim process each, with traffic) run by one
// FleetRuntime under QCoreApplication: how long until every one is through
// its start-up conversation, how long the runtime's own thread (the window's
// in the program) stalls meanwhile and afterwards, how many snapshots and
// alarm lines reach it, and the resident memory the gateways add.
//
//   bench_fleet_startup [--gateways N] [--spans S] [--seconds T]

#include <sys/resource.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "common/RelaySimProcess.h"
#include "fleet_host/FleetRuntime.h"
#include "fleet_host/FleetServices.h"
#include "platform/Clock.h"
#include "platform/ProcessControl.h"
#include "preferences/Preferences.h"

namespace {

// Builds a fleet on loopback, runs it and prints what it cost. main() starts one simulator process
// for each gateway, writes an ini file for each and a list naming them, and has RelaysFile::read
// turn these into the input of FleetRuntime. Two event loop runs follow: the first ends when the
// snapshot handler counts every gateway connected, the second lasts the chosen seconds. The
// handlers and StallMeter run on the main thread, so their counters need no lock.
class NoProcessControl final : public ProcessControl {
 public:
  Result terminateByWindowTitle(const QString &) override { return Result::NoWindow; }
};

// The line reads like "VmRSS:  12345 kB": cutting six characters and trimming leaves "12345 kB",
// and the part before the space is the figure. Gives -1 when the file or the line is missing.
long residentKiB() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray &line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
  return -1;
}

// CPU time of the whole process (every gateway's thread), in ms.
double cpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

// The value is the argument after the name. A name that is absent or comes last gives the
// fallback, but text that is no number gives 0.
int option(const QStringList &args, const QString &name, int fallback) {
  const qsizetype i = args.indexOf(name);
  return i >= 0 && i + 1 < args.size() ? args.at(i + 1).toInt() : fallback;
}

// The lateness of a 1 ms timer on the runtime's thread: its event loop's
// stalls.
struct StallMeter {
  QTimer timer;
  QElapsedTimer since;
  std::vector<qint64> gaps;
  StallMeter() {
    timer.setTimerType(Qt::PreciseTimer);
    // restart() returns the time since the last tick and begins the next gap at once. A gap
    // includes the nominal 1 ms: a tick 8 ms after the last one is stored as 8.
    QObject::connect(&timer, &QTimer::timeout, &timer, [this] { gaps.push_back(since.restart()); });
  }
  void start() {
    gaps.clear();
    since.start();
    timer.start(1);
  }
  void report(const char *what) {
    timer.stop();
    if (gaps.empty()) return;
    std::sort(gaps.begin(), gaps.end());
    // 1000 gaps give index 990. The index stays below the size for any count above zero; with 50
    // gaps it is 49, the maximum.
    const qint64 p99 = gaps[gaps.size() * 99 / 100];
    std::printf("%s: event loop stall p99 %lld ms, max %lld ms (%zu ticks)\n", what,
                static_cast<long long>(p99), static_cast<long long>(gaps.back()), gaps.size());
  }
};

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  const int gateways = option(args, QStringLiteral("--gateways"), 64);
  const int spans = option(args, QStringLiteral("--spans"), 16);
  const int seconds = option(args, QStringLiteral("--seconds"), 5);

  QTemporaryDir dir;
  std::vector<std::unique_ptr<RelaySimProcess>> sims;
  QByteArray relays;
  for (int i = 0; i < gateways; ++i) {
    auto sim = std::make_unique<RelaySimProcess>();
    if (!sim->start({QStringLiteral("--spans"), QString::number(spans), QStringLiteral("--traffic"),
                     QStringLiteral("--heartbeat"), QStringLiteral("1000"),
                     QStringLiteral("--seed"), QString::number(i + 1)})) {
      std::fprintf(stderr, "relay-sim %d did not start\n", i);
      return 1;
    }
    const QString name = QStringLiteral("gw%1.ini").arg(i);
    QFile ini(dir.filePath(name));
    if (!ini.open(QIODevice::WriteOnly)) return 1;
    // The port is written as a signed 16-bit number, so 40000 appears as -25536.
    ini.write("TCP, 1\r\nRELAY_IP, \"127.0.0.1\"\r\nRELAY_TCP_PORT, " +
              QByteArray::number(static_cast<qint16>(sim->tcpPort)) + "\r\nTITLE, \"Gateway " +
              QByteArray::number(i) + "\"\r\n");
    relays += name.toUtf8() + '\n';
    sims.push_back(std::move(sim));
  }
  QFile list(dir.filePath(QStringLiteral("relays.txt")));
  if (!list.open(QIODevice::WriteOnly)) return 1;
  list.write(relays);
  // This QFile lives until main() ends, so it is closed here to get its buffered bytes to disk
  // before the list is read back by name.
  list.close();

  QString error;
  const auto file = RelaysFile::read(list.fileName(), dir.path(), QStringLiteral("BENCH"), &error);
  if (!file) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
  }
  SystemClock clock;
  NoProcessControl processControl;
  Preferences preferences;
  FleetServices services(preferences, clock, processControl, QStringLiteral("BENCH"));
  // Taken before the runtime exists. The simulators are separate processes and do not count in
  // either reading.
  const long before = residentKiB();

  std::vector<GatewayLink> links(static_cast<size_t>(gateways), GatewayLink::Starting);
  qint64 snapshots = 0;
  qint64 alarmLines = 0;
  int connected = 0;
  QElapsedTimer sinceStart;
  qint64 allConnectedMs = -1;
  StallMeter stalls;
  FleetRuntime runtime(*file, services);
  QObject::connect(&runtime, &FleetRuntime::snapshot, &app, [&](const GatewaySnapshot &s) {
    ++snapshots;
    GatewayLink &link = links[static_cast<size_t>(s.index)];
    // Only a change of state moves the count: repeated Connected snapshots count once, and a lost
    // link is taken off again. So the total is reached only while all are connected together.
    if (link != GatewayLink::Connected && s.link == GatewayLink::Connected) ++connected;
    if (link == GatewayLink::Connected && s.link != GatewayLink::Connected) --connected;
    link = s.link;
    // The time is set once. Without that check, a gateway reconnecting in the second run would end
    // it early.
    if (connected == gateways && allConnectedMs < 0) {
      allConnectedMs = sinceStart.elapsed();
      QCoreApplication::exit(0);
    }
  });
  QObject::connect(&runtime, &FleetRuntime::alarmLine, &app,
                   [&](const GatewayAlarmLine &) { ++alarmLines; });

  std::printf("%d gateways of %d E1 spans (%d DS0s), one relay-sim each with --traffic\n", gateways,
              spans, gateways * spans * 31);
  // Both clocks start before the runtime, so time spent inside its start() counts too.
  stalls.start();
  sinceStart.start();
  runtime.start();
  QTimer::singleShot(60000, &app, [] { QCoreApplication::exit(1); });
  if (app.exec() != 0) {
    std::printf("only %d of %d gateways through start-up after 60 s\n", connected, gateways);
    return 1;
  }
  std::printf("all %d connected and through the start-up conversation in %lld ms\n", gateways,
              static_cast<long long>(allConnectedMs));
  stalls.report("start-up");

  const qint64 snapshotsBefore = snapshots;
  const double cpuBefore = cpuMs();
  stalls.start();
  QTimer::singleShot(seconds * 1000, &app, [] { QCoreApplication::exit(0); });
  app.exec();
  stalls.report("running");
  // CPU ms over elapsed ms, times 100, shortens to a division by seconds * 10: 2500 ms in 5 s is
  // 50 %. Several busy threads can exceed 100 %.
  std::printf("CPU while running: %.1f %% of one core (%.2f %% a gateway)\n",
              (cpuMs() - cpuBefore) / (seconds * 10.0),
              (cpuMs() - cpuBefore) / (seconds * 10.0) / gateways);
  // Read before stop(), while the gateways still hold their memory.
  const long after = residentKiB();
  std::printf("snapshots while running: %.1f a second (%.2f a gateway), alarm lines %lld\n",
              static_cast<double>(snapshots - snapshotsBefore) / seconds,
              static_cast<double>(snapshots - snapshotsBefore) / seconds / gateways,
              static_cast<long long>(alarmLines));
  std::printf("resident memory: %ld KiB before, %ld KiB running: %.0f KiB a gateway\n", before,
              after, static_cast<double>(after - before) / gateways);

  QElapsedTimer stopping;
  stopping.start();
  runtime.stop();
  std::printf("stopped all in %lld ms\n", static_cast<long long>(stopping.elapsed()));
  return 0;
}
