// Start-up of the monitor against relay-sim, and its idle cost afterwards.
//
// The benchmark starts relay-sim (16 E1 spans, a heartbeat every second),
// writes a configuration file for it, and starts itself again as the
// monitor, N times. The monitor runs the program's own start (the splash,
// the configuration file, the main window's load with the start-up
// conversation, the main window shown) and notes, against the moment its
// parent started it:
//   - exec to main(), and main() to the application object made;
//   - exec to the splash painted and exec to the main window painted (the
//     first paint event of the window, which the same pass flushes);
//   - the time spent in the relay link's waits for replies before each, so
//     that the rest, our own time, is apart from the waits the conversation
//     prescribes (events dispatched inside a wait count as waiting);
//   - the CPU time of the whole process at main(), at the splash and at the
//     main window (waits take none of it), and over the
//     idle seconds after it (relay-sim's heartbeats still arrive).
//
// Usage: bench_startup [--runs N] [--idle-seconds S]
// Runs with whatever QT_QPA_PLATFORM says; bench/run-startup runs it
// offscreen and under Xvfb.

#include <sys/resource.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <vector>

#include "app/Settings.h"
#include "main_window/MonitorMain.h"
#include "main_window/MonitorSession.h"
#include "main_window/MonitorStartUp.h"
#include "platform/LocalTimeZone.h"
#include "platform/ScriptedDialogs.h"
#include "platform/Twips.h"
#include "platform/Yield.h"
#include "relay/RelayLink.h"
#include "warm_up/FontConfigWarmUp.h"

namespace {

qint64 monotonicNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return qint64{t.tv_sec} * 1000000000 + t.tv_nsec;
}

double processCpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e6 +
          static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec)) /
         1e3;
}

double ms(qint64 ns) { return static_cast<double>(ns) / 1e6; }

// Notes the first paint of a window (or of anything inside it).
class FirstPaint : public QObject {
 public:
  std::function<void(QWidget *window)> painted;

 protected:
  bool eventFilter(QObject *watched, QEvent *e) override {
    if (e->type() == QEvent::Paint && watched->isWidgetType() && painted)
      painted(static_cast<QWidget *>(watched)->window());
    return false;
  }
};

// --- The monitor (the child) -----------------------------------------------------

int monitor(int argc, char *argv[], const QString &ini, qint64 execNs, int idleSeconds) {
  const qint64 mainNs = monotonicNs();
  const double mainCpuMs = processCpuMs();
  PinLocalTimeZone();      // as the program's main() does
  FontConfigWarmUp fonts;  // likewise
  QApplication app(argc, argv);
  fonts.wait();
  if (const QScreen *screen = QGuiApplication::primaryScreen())
    Twips::setDpi(screen->logicalDotsPerInch());
  const qint64 appNs = monotonicNs();

  // Time inside the relay link's waits, also while one is under way.
  qint64 waitedNs = 0;
  qint64 waitStartNs = -1;
  auto waitedNow = [&] { return waitedNs + (waitStartNs >= 0 ? monotonicNs() - waitStartNs : 0); };

  qint64 splashNs = -1, splashWaitedNs = 0, shownNs = -1, shownWaitedNs = 0;
  double splashCpuMs = 0, shownCpuMs = 0;
  Settings settings;
  ScriptedDialogs dialogs;
  StartUpContext ctx{settings,
                     dialogs,
                     QFileInfo(ini).absolutePath(),
                     QStringLiteral("BENCH"),
                     [](int) {},
                     [&](MonitorMain &w) {
                       w.session().link().setWait([&](int waitMs) {
                         waitStartNs = monotonicNs();
                         Yield(waitMs);
                         waitedNs += monotonicNs() - waitStartNs;
                         waitStartNs = -1;
                       });
                     },
                     nullptr,
                     {},
                     {},
                     {},
                     {},
                     {},
                     {}};
  FirstPaint paints;
  paints.painted = [&](QWidget *window) {
    if (splashNs < 0 && ctx.splash && window == ctx.splash.get()) {
      splashNs = monotonicNs();
      splashWaitedNs = waitedNow();
      splashCpuMs = processCpuMs();
    } else if (shownNs < 0 && ctx.main && window == ctx.main.get() && ctx.main->isVisible()) {
      shownNs = monotonicNs();
      shownWaitedNs = waitedNow();
      shownCpuMs = processCpuMs();
    }
  };
  app.installEventFilter(&paints);

  if (const auto status = StartUp({QStringLiteral("lookout"), ini}, ctx)) return *status;
  while (shownNs < 0) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  app.removeEventFilter(&paints);

  // Idle: the event loop runs while only the relay's heartbeats arrive.
  const double cpu0 = processCpuMs();
  const qint64 idle0 = monotonicNs();
  QTimer::singleShot(idleSeconds * 1000, &app, &QCoreApplication::quit);
  QApplication::exec();
  const double idleCpuMs = processCpuMs() - cpu0;
  const double idleMs = ms(monotonicNs() - idle0);

  std::printf("exec_to_main %.2f\n", ms(mainNs - execNs));
  std::printf("main_to_app %.2f\n", ms(appNs - mainNs));
  std::printf("exec_to_splash %.2f\n", ms(splashNs - execNs));
  std::printf("splash_waits %.2f\n", ms(splashWaitedNs));
  std::printf("splash_own %.2f\n", ms(splashNs - execNs - splashWaitedNs));
  std::printf("exec_to_main_window %.2f\n", ms(shownNs - execNs));
  std::printf("main_window_waits %.2f\n", ms(shownWaitedNs));
  std::printf("main_window_own %.2f\n", ms(shownNs - execNs - shownWaitedNs));
  std::printf("cpu_at_main %.2f\n", mainCpuMs);
  std::printf("cpu_to_splash %.2f\n", splashCpuMs);
  std::printf("cpu_to_main_window %.2f\n", shownCpuMs);
  std::printf("idle_cpu_percent %.3f\n", 100.0 * idleCpuMs / idleMs);
  std::fflush(stdout);
  ctx.main->session().Unload();
  return 0;
}

// --- The parent: relay-sim, the configuration file, the runs ----------------------

struct RelaySim {
  QProcess process;
  quint16 tcp = 0, udp = 0;

  // The configuration file's ports are 16-bit: a few free ports below 32768
  // are tried in turn.
  bool start() {
    for (int attempt = 0; attempt < 20; ++attempt) {
      const quint16 port = static_cast<quint16>(20000 + QRandomGenerator::global()->bounded(12000));
      if (startOn(port)) return true;
    }
    return false;
  }
  bool startOn(quint16 port) {
    process.setProgram(QStringLiteral(RELAY_SIM));
    process.setArguments({QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                          QStringLiteral("--tcp-port"), QString::number(port),
                          QStringLiteral("--udp-port"), QString::number(port),
                          QStringLiteral("--spans"), QStringLiteral("16")});
    process.start();
    if (!process.waitForStarted(5000)) return false;
    static const QRegularExpression listening(QStringLiteral("^listening tcp (\\d+) udp (\\d+)$"));
    while (process.waitForReadyRead(5000) || process.canReadLine()) {
      while (process.canReadLine()) {
        const auto m = listening.match(QString::fromLatin1(process.readLine()).trimmed());
        if (m.hasMatch()) {
          tcp = static_cast<quint16>(m.captured(1).toUInt());
          udp = static_cast<quint16>(m.captured(2).toUInt());
          return true;
        }
      }
    }
    process.waitForFinished(3000);
    return false;
  }
  ~RelaySim() {
    process.closeWriteChannel();
    process.terminate();
    if (!process.waitForFinished(3000)) process.kill();
    process.waitForFinished(3000);
  }
};

const std::vector<std::pair<const char *, const char *>> kFigures = {
    {"exec_to_main", "exec to main() (loading the program), ms"},
    {"main_to_app", "main() to the application object, ms"},
    {"exec_to_splash", "exec to splash painted, ms"},
    {"splash_waits", "  of which waits for the relay, ms"},
    {"splash_own", "  our own time, ms"},
    {"exec_to_main_window", "exec to main window painted, ms"},
    {"main_window_waits", "  of which waits for the relay, ms"},
    {"main_window_own", "  our own time, ms (goal <= 60)"},
    {"cpu_at_main", "CPU time of the process: at main(), ms"},
    {"cpu_to_splash", "  at the splash painted, ms"},
    {"cpu_to_main_window", "  at the main window painted, ms"},
    {"idle_cpu_percent", "idle CPU after start-up, % (goal < 1)"},
};

int parent(int argc, char *argv[]) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  parser.addOption({QStringLiteral("runs"), QStringLiteral("Starts of the monitor."),
                    QStringLiteral("N"), QStringLiteral("5")});
  parser.addOption({QStringLiteral("idle-seconds"),
                    QStringLiteral("Seconds of idle after each start."), QStringLiteral("S"),
                    QStringLiteral("10")});
  parser.process(app);
  const int runs = std::max(1, parser.value(QStringLiteral("runs")).toInt());
  const int idleSeconds = std::max(1, parser.value(QStringLiteral("idle-seconds")).toInt());

  RelaySim sim;
  if (!sim.start()) {
    std::fprintf(stderr, "relay-sim did not start\n");
    return 1;
  }
  QTemporaryDir dir;
  const QString ini = dir.filePath(QStringLiteral("bench.ini"));
  QFile file(ini);
  if (!file.open(QIODevice::WriteOnly)) return 1;
  file.write("TCP, 1\r\nRELAY_TCP_PORT, " + QByteArray::number(sim.tcp) + "\r\nRELAY_UDP_PORT, " +
             QByteArray::number(sim.udp) + "\r\nRELAY_IP, \"127.0.0.1\"\r\nTITLE, \"Bench\"\r\n" +
             "LOG_FILE, \"" + dir.filePath(QStringLiteral("Monitor.Log")).toLocal8Bit() + "\"\r\n");
  file.close();

  std::printf(
      "start-up against relay-sim (16 E1 spans, heartbeat 1 s), platform %s, %d runs, "
      "%d s idle each\n\n",
      qPrintable(qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("default"))), runs,
      idleSeconds);
  std::map<QString, std::vector<double>> values;
  for (int r = 0; r < runs; ++r) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const qint64 execNs = monotonicNs();
    child.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--monitor"), ini, QString::number(execNs), QString::number(idleSeconds)});
    if (!child.waitForFinished((idleSeconds + 120) * 1000) || child.exitCode() != 0) {
      std::fprintf(stderr, "run %d: the monitor did not end well\n", r + 1);
      return 1;
    }
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
      const QList<QByteArray> kv = line.split(' ');
      if (kv.size() == 2) values[QString::fromLatin1(kv[0])].push_back(kv[1].toDouble());
    }
  }

  std::printf("%-48s %10s %10s %10s\n", "figure", "min", "median", "max");
  for (const auto &[key, label] : kFigures) {
    std::vector<double> v = values[QString::fromLatin1(key)];
    if (v.empty()) continue;
    std::sort(v.begin(), v.end());
    std::printf("%-48s %10.1f %10.1f %10.1f\n", label, v.front(), v[v.size() / 2], v.back());
  }
  return 0;
}

}  // namespace

int main(int argc, char *argv[]) {
  if (argc == 5 && qstrcmp(argv[1], "--monitor") == 0)
    return monitor(argc, argv, QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toLongLong(),
                   QByteArray(argv[4]).toInt());
  return parent(argc, argv);
}
