// bench_console_burst: a burst of alarm lines spread over many gateways
// into the alarm console, the fleet wall open beside it. The lines come from
// a thread of their own through queued signals, as the gateways' sessions
// send them. Prints the window's event-loop stall (a 5 ms timer's
// lateness: p50, p99, max), the longest single flush of the console, and
// the time from the last line sent to it shown at the end of the list.
//   bench_console_burst [--lines 10000] [--gateways 64] [--spread-ms 0]
//                       [--runs 3] [--track] [--filter TEXT]

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "fleet/AlarmConsole.h"
#include "fleet/AlarmConsoleModel.h"
#include "fleet/FleetWall.h"
#include "fleet/FleetWallModel.h"
#include "platform/Clock.h"
#include "preferences/Preferences.h"

namespace {

// Measures how long the window's event loop was held up. The timer belongs to the thread that
// created the probe, so any work that blocks that thread delays the next tick. Each tick adds one
// sample however long the block was, so the percentiles are over ticks, not over time.
class StallProbe : public QObject {
 public:
  // The precise type keeps the timer's own tolerance from being counted as a stall.
  StallProbe() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, [this] {
      const qint64 now = clock_.nsecsElapsed();
      // The sample is the gap since the previous tick less the 5 ms period: a gap of 12 ms gives
      // 7, and an early tick gives 0 rather than a negative value.
      late_.push_back(std::max(0.0, double(now - last_) / 1e6 - 5.0));
      last_ = now;
    });
  }
  // clock_ and last_ must be reset together, since each gap is the difference between two readings
  // of the same clock.
  void start() {
    late_.clear();
    clock_.start();
    last_ = 0;
    timer_.start();
  }
  void stop() { timer_.stop(); }
  // Nearest rank over a sorted copy, with p from 0 to 1. For 200 samples p = 0.99 gives 0.99 * 199
  // + 0.5 = 197.51, so index 197, and p = 1.0 gives the maximum. No samples gives 0.
  double percentile(double p) const {
    if (late_.empty()) return 0;
    std::vector<double> v = late_;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(p * double(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
  }

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 last_ = 0;
  std::vector<double> late_;
};

// The gateways: a thread that sends the lines, all at once or spread.
class Sender : public QObject {
  Q_OBJECT
 public:
  Sender(int lines, int gateways, int spreadMs, quint64 firstId)
      : lines_(lines), gateways_(gateways), spreadMs_(spreadMs), firstId_(firstId) {}
  // Runs on the sender's own thread and keeps that thread's event loop busy until the last line is
  // out, so a quit() takes effect only after it returns.
  void run() {
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < lines_; ++i) {
      if (spreadMs_ > 0)
        while (t.elapsed() < qint64(spreadMs_) * i / lines_) QThread::usleep(200);
      GatewayAlarmLine l;
      l.gateway = i % gateways_;
      l.lineId = firstId_ + quint64(i);
      l.arrivedMs = t.elapsed();
      l.text = QStringLiteral("02:14:%1 Span %2 red alarm (loss of signal) burst line %3")
                   .arg(i % 60, 2, 10, QLatin1Char('0'))
                   .arg(i % 16 + 1)
                   .arg(i);
      emit line(l);
    }
    emit done();
  }
 signals:
  void line(const GatewayAlarmLine &l);
  void done();

 private:
  int lines_, gateways_, spreadMs_;
  quint64 firstId_;
};

}  // namespace

// The models and both windows are made once and serve all runs, so a later run starts with the
// console still holding earlier lines. The thread, the sender and the probe are new for each run.
int main(int argc, char **argv) {
  QApplication app(argc, argv);
  // Queued signals copy their arguments by metatype, so the type is registered before the first
  // connection.
  qRegisterMetaType<GatewayAlarmLine>();
  QCommandLineParser cl;
  cl.addOption({QStringLiteral("lines"), QStringLiteral("Lines."), QStringLiteral("n"),
                QStringLiteral("10000")});
  cl.addOption({QStringLiteral("gateways"), QStringLiteral("Gateways."), QStringLiteral("n"),
                QStringLiteral("64")});
  cl.addOption({QStringLiteral("spread-ms"), QStringLiteral("Spread over ms."),
                QStringLiteral("ms"), QStringLiteral("0")});
  cl.addOption(
      {QStringLiteral("runs"), QStringLiteral("Runs."), QStringLiteral("n"), QStringLiteral("3")});
  cl.addOption({QStringLiteral("track"), QStringLiteral("Track acknowledgements.")});
  cl.addOption({QStringLiteral("filter"), QStringLiteral("The console's filter text."),
                QStringLiteral("text")});
  cl.process(app);
  // toInt() gives 0 for text that is not a number. The lower bound of 1 covers that and keeps
  // lines and gateways usable as divisors in Sender::run().
  const int lines = std::max(1, cl.value(QStringLiteral("lines")).toInt());
  const int gateways = std::max(1, cl.value(QStringLiteral("gateways")).toInt());
  const int spread = std::max(0, cl.value(QStringLiteral("spread-ms")).toInt());
  const int runs = std::max(1, cl.value(QStringLiteral("runs")).toInt());

  SystemClock clock;
  FleetWallModel wallModel(clock);
  AlarmConsoleModel consoleModel;
  Preferences preferences;
  if (cl.isSet(QStringLiteral("track")))
    preferences.setValue(QStringLiteral("alarms/acknowledge"), true);
  // The wall gets one snapshot per gateway here and no more, so during the burst it is open but
  // its model receives nothing new.
  for (int g = 0; g < gateways; ++g) {
    GatewaySnapshot s;
    s.index = g;
    s.title = QStringLiteral("Gateway %1").arg(g + 1);
    s.link = GatewayLink::Connected;
    s.takenMs = clock.now().toMSecsSinceEpoch();
    s.spans = QVector<SpanCondition>(16, SpanCondition::Up);
    wallModel.take(s);
    consoleModel.setTitle(g, s.title);
  }
  FleetWall wall(wallModel);
  wall.resize(1600, 900);
  wall.show();
  AlarmConsole console(consoleModel, preferences);
  console.resize(1000, 700);
  console.filterBox().setText(cl.value(QStringLiteral("filter")));
  console.show();
  console.activateWindow();
  // Gives the first show, layout and paint time to finish, so that they do not count as stalls of
  // the first run.
  QElapsedTimer settle;
  settle.start();
  while (settle.elapsed() < 300) app.processEvents();

  // The longest flush: the model's inserts, with the filter and list after.
  double longestFlushMs = 0;
  QElapsedTimer flushTimer;
  QObject::connect(&consoleModel, &QAbstractItemModel::rowsAboutToBeInserted,
                   [&] { flushTimer.start(); });
  QObject::connect(&consoleModel, &QAbstractItemModel::rowsInserted, [&] {
    // A zero timer fires only once control is back in the event loop, so the time includes what
    // the other slots did in direct response to the insert.
    QTimer::singleShot(0, [&] {
      longestFlushMs = std::max(longestFlushMs, double(flushTimer.nsecsElapsed()) / 1e6);
    });
  });

  std::printf(
      "%d lines over %d gateways, %s, %d runs; console bound %d lines\n", lines, gateways,
      spread > 0 ? qPrintable(QStringLiteral("spread over %1 ms").arg(spread)) : "all at once",
      runs, consoleModel.maxLines());
  std::printf("%-6s %10s %10s %10s %14s %16s\n", "run", "stall p50", "p99", "max", "longest flush",
              "last line shown");
  for (int run = 0; run < runs; ++run) {
    longestFlushMs = 0;
    QThread thread;
    // Ids start at 1 and go on from run to run: with 10000 lines, run 0 sends 1 to 10000 and run 1
    // sends 10001 to 20000. A line left from an earlier run can therefore never match lastId.
    Sender sender(lines, gateways, spread, quint64(run) * quint64(lines) + 1);
    sender.moveToThread(&thread);
    QObject::connect(&sender, &Sender::line, &consoleModel, &AlarmConsoleModel::take,
                     Qt::QueuedConnection);
    bool sent = false;
    QElapsedTimer sinceSent;
    // The model and the application both live in this thread, and posted events of equal priority
    // keep their order. So sent turns true only after the model has been handed the last line.
    QObject::connect(
        &sender, &Sender::done, &app,
        [&] {
          sent = true;
          sinceSent.start();
        },
        Qt::QueuedConnection);
    StallProbe probe;
    probe.start();
    thread.start();
    // Queued, so run() executes on the sender's thread once its event loop is up; a direct call
    // would run it here and block the window.
    QMetaObject::invokeMethod(&sender, &Sender::run, Qt::QueuedConnection);
    // Until the last line is the list's last row, shown at its end.
    const quint64 lastId = quint64(run) * quint64(lines) + quint64(lines);
    // All three conditions are needed: the newest line is the model's last row, nothing waits to
    // be flushed, and the view has followed to its end.
    const auto shown = [&] {
      const int n = consoleModel.rowCount();
      if (n == 0 || consoleModel.lineAt(n - 1).lineId != lastId) return false;
      if (consoleModel.pending() > 0) return false;
      const QScrollBar *bar = console.lines().verticalScrollBar();
      return bar->value() == bar->maximum();
    };
    // Stays -1, and is printed so, when the last line is not shown within the 60 seconds.
    double lastShownMs = -1;
    QElapsedTimer limit;
    limit.start();
    while (limit.elapsed() < 60000) {
      app.processEvents(QEventLoop::WaitForMoreEvents, 5);
      if (sent && shown()) {
        lastShownMs = double(sinceSent.nsecsElapsed()) / 1e6;
        break;
      }
    }
    // A little of the quiet after.
    QElapsedTimer after;
    after.start();
    while (after.elapsed() < 100) app.processEvents(QEventLoop::WaitForMoreEvents, 5);
    // The probe stops first so that waiting for the thread adds no stall. The thread must have
    // finished before sender and thread go out of scope, because destroying a running QThread
    // aborts the program.
    probe.stop();
    thread.quit();
    thread.wait();
    std::printf("%-6d %10.2f %10.2f %10.2f %14.2f %16.2f\n", run + 1, probe.percentile(0.5),
                probe.percentile(0.99), probe.percentile(1.0), longestFlushMs, lastShownMs);
  }
  // These totals cover all runs together, as the model is never cleared between them.
  std::printf("console: %d lines held, %lld dropped\n", consoleModel.total(),
              static_cast<long long>(consoleModel.dropped()));
  return 0;
}

#include "bench_console_burst.moc"
