// bench_wall: the fleet wall at 64 to 500 gateways, each sending snapshots
// from a thread of their own through queued signals (rate per gateway
// given). Prints the time to paint every tile the window shows, the event loop's stall (a
// 5 ms timer's lateness: p50, p99, max) and the grid's paints a second
// while the snapshots flow.
//   bench_wall [--gateways 64,500] [--rate 5] [--seconds 3] [--size 1920x1080]

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

#include "fleet/FleetTileGrid.h"
#include "fleet/FleetWall.h"
#include "fleet/FleetWallModel.h"
#include "platform/Clock.h"

namespace {

// Builds a snapshot from g and k alone, apart from the time, so every execution shows the wall the
// same sequence. For g = 3 and k = 20 the sum 23 puts span index 4 in alarm, calls are (111 + 20)
// % 480 = 131, and nothing is unacknowledged since 23 % 7 is 2.
GatewaySnapshot snapshotOf(int g, int k, qint64 now) {
  GatewaySnapshot s;
  s.index = g;
  s.title = QStringLiteral("Gateway %1").arg(g + 1);
  s.link = GatewayLink::Connected;
  s.takenMs = now;
  s.lastMessageMs = now;
  s.spans = QVector<SpanCondition>(16, SpanCondition::Up);
  if ((g + k) % 23 == 0) s.spans[k % 16] = SpanCondition::Alarm;
  s.callsInProgress = (g * 37 + k) % 480;
  s.unacknowledged = (g + k) % 7 == 0 ? 1 : 0;
  // The text counts spans from 1 while s.spans counts from 0, so index 4 is named Span 5. It is
  // set in every snapshot, with or without a span in alarm.
  s.lastAlarm = QStringLiteral("02:14:07 Span %1 red alarm").arg(k % 16 + 1);
  return s;
}

// Plays all gateways from one thread in rounds: each round sends one snapshot per gateway back to
// back, so the window gets them in bunches rather than evenly spaced.
class Sender : public QObject {
  Q_OBJECT
 public:
  Sender(int gateways, int rate, int seconds)
      : gateways_(gateways), rate_(rate), seconds_(seconds) {}
  void run() {
    SystemClock clock;
    QElapsedTimer t;
    t.start();
    // Round k is due at k * 1000 / rate ms: a rate of 5 for 3 seconds makes 15 rounds, the last
    // due at 2800 ms. The clamps in main() keep the product at 600000 or less.
    const int rounds = rate_ * seconds_;
    for (int k = 0; k < rounds; ++k) {
      while (t.elapsed() < qint64(k) * 1000 / rate_) QThread::usleep(500);
      const qint64 now = clock.now().toMSecsSinceEpoch();
      for (int g = 0; g < gateways_; ++g) emit snapshot(snapshotOf(g, k, now));
    }
    // Queued behind the last snapshot, so the window thread sees it after taking them all.
    emit done();
  }
 signals:
  void snapshot(const GatewaySnapshot &s);
  void done();

 private:
  int gateways_, rate_, seconds_;
};

// Takes the samples by value because it sorts them. It picks the nearest rank: of ten paints, p =
// 0.5 gives index 0.5 * 9 + 0.5 = 5, the sixth smallest. No samples gives 0.
double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(static_cast<std::size_t>(p * double(v.size() - 1) + 0.5), v.size() - 1)];
}

}  // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  qRegisterMetaType<GatewaySnapshot>();
  QCommandLineParser cl;
  cl.addOption({QStringLiteral("gateways"), QStringLiteral("Counts."), QStringLiteral("list"),
                QStringLiteral("64,500")});
  cl.addOption({QStringLiteral("rate"), QStringLiteral("Snapshots a second per gateway."),
                QStringLiteral("n"), QStringLiteral("5")});
  cl.addOption({QStringLiteral("seconds"), QStringLiteral("Seconds."), QStringLiteral("n"),
                QStringLiteral("3")});
  cl.addOption({QStringLiteral("size"), QStringLiteral("Window size."), QStringLiteral("WxH"),
                QStringLiteral("1920x1080")});
  cl.process(app);
  // A value that is not a number reads as 0 and becomes 1, which also keeps the division by the
  // rate in Sender::run() valid.
  const int rate = std::clamp(cl.value(QStringLiteral("rate")).toInt(), 1, 1000);
  const int seconds = std::clamp(cl.value(QStringLiteral("seconds")).toInt(), 1, 600);
  const QStringList size = cl.value(QStringLiteral("size")).split(QLatin1Char('x'));

  std::printf("%-9s %12s %10s %10s %10s %12s %12s\n", "gateways", "full paint", "stall p50", "p99",
              "max", "paints/s", "snapshots/s");
  // Each count gets its own model, wall and sender thread, so one row's figures do not carry state
  // from the row before.
  for (const QString &count : cl.value(QStringLiteral("gateways")).split(QLatin1Char(','))) {
    const int n = std::clamp(count.toInt(), 1, 5000);
    SystemClock clock;
    FleetWallModel model(clock);
    // Filled with round 0 before the wall is made, so the paints below have every tile's data.
    for (int g = 0; g < n; ++g) model.take(snapshotOf(g, 0, clock.now().toMSecsSinceEpoch()));
    FleetWall wall(model);
    // Without exactly two parts around the "x" the wall keeps its own size.
    if (size.size() == 2) wall.resize(size[0].toInt(), size[1].toInt());
    wall.show();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300) app.processEvents();

    // A full repaint of what the window shows.
    std::vector<double> paints;
    for (int i = 0; i < 10; ++i) {
      QElapsedTimer t;
      t.start();
      // What the window shows: the grid's part in its scroll area.
      const QWidget *viewport = wall.tiles().parentWidget();
      // grab() renders synchronously into a pixmap, so the time is that of the painting code
      // alone, with no wait for the event loop.
      const QPixmap shot = wall.tiles().grab(QRect(QPoint(0, 0), viewport->size()));
      Q_UNUSED(shot);
      paints.push_back(double(t.nsecsElapsed()) / 1e6);
    }

    QThread thread;
    Sender sender(n, rate, seconds);
    sender.moveToThread(&thread);
    qint64 taken = 0;
    // With the model as context the lambda runs on the window's thread, so taken needs no lock and
    // the cost of take() shows up in the stalls.
    QObject::connect(
        &sender, &Sender::snapshot, &model,
        [&](const GatewaySnapshot &s) {
          model.take(s);
          ++taken;
        },
        Qt::QueuedConnection);
    bool done = false;
    QObject::connect(
        &sender, &Sender::done, &app, [&] { done = true; }, Qt::QueuedConnection);
    std::vector<double> late;
    QElapsedTimer probeClock;
    probeClock.start();
    qint64 last = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
      const qint64 now = probeClock.nsecsElapsed();
      late.push_back(std::max(0.0, double(now - last) / 1e6 - 5.0));
      last = now;
    });
    // Read after the grabs above, so that only paints made while snapshots flow enter the rate.
    const qint64 paintsBefore = wall.tiles().paints();
    QElapsedTimer run;
    run.start();
    probe.start(5);
    thread.start();
    QMetaObject::invokeMethod(&sender, &Sender::run, Qt::QueuedConnection);
    while (!done && run.elapsed() < 120000) app.processEvents(QEventLoop::WaitForMoreEvents, 5);
    probe.stop();
    // Taken before the thread is joined, so the wait does not lower the rates.
    const double secs = double(run.nsecsElapsed()) / 1e9;
    thread.quit();
    thread.wait();
    // Both rates divide by the measured time, not by --seconds: 180 paints in 3.0 s print as 60.0.
    std::printf("%-9d %9.2f ms %10.2f %10.2f %10.2f %12.1f %12.0f\n", n, percentile(paints, 0.5),
                percentile(late, 0.5), percentile(late, 0.99), percentile(late, 1.0),
                double(wall.tiles().paints() - paintsBefore) / secs, double(taken) / secs);
  }
  return 0;
}

#include "bench_wall.moc"
