// Receive path of the relay link: 100,000 messages cut from one TCP receive,
// stored in the ring, then taken and dispatched one per DataRec tick.

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "../common/NullView.h"
#include "app/Settings.h"
#include "platform/Clock.h"
#include "relay/AckIndicator.h"
#include "relay/Dispatcher.h"
#include "relay/MessageRing.h"
#include "relay/MonitorView.h"
#include "relay/TcpFramer.h"

namespace {

constexpr int kMessages = 100000;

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
      default:
        stream += "t" + QByteArray::number(ch) + ",30170,10,5,0";
        break;
    }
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

}  // namespace

int main(int argc, char **argv) {
  // The dispatcher's DataRec is a QTimer: it needs an application object.
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
