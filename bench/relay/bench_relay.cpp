// Receive path of the relay link: 100,000 messages cut from one TCP receive,
// stored in the ring, then taken and dispatched one per DataRec tick.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <atomic>
#include <cstdlib>

#include "../common/NullView.h"
#include "app/Settings.h"
#include "platform/Clock.h"
#include "relay/AckIndicator.h"
#include "relay/Dispatcher.h"
#include "relay/MessageRing.h"
#include "relay/MonitorView.h"
#include "relay/TcpFramer.h"

// Every malloc and realloc of the process is counted (glibc's own entry
// points do the work), so that a benchmark can tell the allocations per
// message.
extern "C" {
void *__libc_malloc(size_t size);
void *__libc_realloc(void *p, size_t size);
}

namespace {
std::atomic<quint64> allocations{0};
}  // namespace

extern "C" void *malloc(size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(size);
}

extern "C" void *realloc(void *p, size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, size);
}

namespace {

constexpr int kMessages = 100000;

// Time stands still: the date is invalid and the tick is 0 on each call, so any interval computed
// from it is 0 and the runs don't depend on the real clock.
class ZeroClock : public Clock {
 public:
  QDateTime now() const override { return {}; }
  qint32 tickMs() const override { return 0; }
};

// A mix like live traffic: mostly channel status, some call texts,
// heartbeats, replies and status messages.
QByteArray trafficStream() {
  QByteArray stream;
  for (int i = 0; i < kMessages; ++i) {
    // Gives channels 101 to 1631: i = 17 makes 101 + 100 + 17 = 218. As 16 and 31 share no factor,
    // each of the 496 channels comes up once in 496 messages.
    const int ch = 101 + (i % 16) * 100 + i % 31;
    switch (i % 10) {
      case 0:
        stream += "c" + QByteArray::number(ch) + ",IN 5551234 -> 5559876 G711";
        break;
      case 1:
        stream += "+W";
        break;
      case 2:
        stream += "SRelay1,0,2.1,eth0,100000,OK ,OK ,AIS,LOS,";
        break;
      // Digits 3 to 9 land here, so 70% of the stream is channel status and the three cases above
      // make 10% each.
      default:
        stream += "t" + QByteArray::number(ch) + ",30170,10,5,0";
        break;
    }
    // The last message gets its separator too, so no partial message is left at the end of the
    // stream.
    stream += '|';
  }
  return stream;
}

void BM_ReceiveAndDispatch(benchmark::State &state) {
  const QByteArray stream = trafficStream();
  Settings settings;
  ZeroClock clock;
  NullView view;
  view.spans = {1, 2, 3, 4};
  for (auto _ : state) {
    MessageRing ring;
    AckIndicator ack;
    Dispatcher dispatcher(ring, ack, view, settings, clock);
    TcpFramer framer;
    framer.receive(stream, ring);
    while (ring.pendingCount() > 0) dispatcher.tick();
  }
  benchmark::DoNotOptimize(view.handled);
  state.SetItemsProcessed(state.iterations() * kMessages);
  state.SetBytesProcessed(state.iterations() * stream.size());
}
BENCHMARK(BM_ReceiveAndDispatch)->Unit(benchmark::kMillisecond);

// Same stream and framing as above but without dispatching, so the gap between the two results is
// roughly the cost of dispatch. Freeing the messages still stored in the ring is timed here.
void BM_FramingOnly(benchmark::State &state) {
  const QByteArray stream = trafficStream();
  for (auto _ : state) {
    MessageRing ring;
    TcpFramer framer;
    framer.receive(stream, ring);
    benchmark::DoNotOptimize(ring.pendingCount());
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_FramingOnly)->Unit(benchmark::kMillisecond);

// A long-running link: one ring and dispatcher for the whole run, the stream
// arriving in receives of 64 KiB cut anywhere, each dispatched before the
// next, as RelayLink and DataRec take turns in a flood. "allocs/message" is
// what the framer, the ring and the dispatcher take from the allocator per
// message once they run.
void BM_SlicedReceiveAndDispatch(benchmark::State &state) {
  const QByteArray stream = trafficStream();
  constexpr qsizetype kSlice = 64 * 1024;
  Settings settings;
  ZeroClock clock;
  NullView view;
  view.spans = {1, 2, 3, 4};
  MessageRing ring;
  AckIndicator ack;
  Dispatcher dispatcher(ring, ack, view, settings, clock);
  TcpFramer framer;
  auto once = [&] {
    for (qsizetype at = 0; at < stream.size(); at += kSlice) {
      framer.receive(QByteArrayView(stream).sliced(at, qMin(kSlice, stream.size() - at)), ring);
      while (ring.pendingCount() > 0) dispatcher.tick();
    }
  };
  once();  // the arrays the ring recycles are made
  const quint64 before = allocations.load();
  for (auto _ : state) once();
  const quint64 made = allocations.load() - before;
  benchmark::DoNotOptimize(view.handled);
  state.SetItemsProcessed(state.iterations() * kMessages);
  state.counters["allocs/message"] =
      double(made) / double(std::max<benchmark::IterationCount>(1, state.iterations()) * kMessages);
}
BENCHMARK(BM_SlicedReceiveAndDispatch)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
  // The dispatcher's DataRec is a QTimer: it needs an application object.
  QCoreApplication app(argc, argv);
  // Removes the benchmark options it knows from argv; anything left after that ends the program
  // with 1 before a benchmark runs.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
