// Cost of the metrics: 100,000 messages of a live mix dispatched with and
// without the registry's tap (the per-message price of --metrics), and the
// page built from 16 full E1 spans (the price of one scrape).

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "../common/NullView.h"
#include "app/Settings.h"
#include "gateway_view/ChannelTable.h"
#include "metrics/ChannelCensus.h"
#include "metrics/MetricsRegistry.h"
#include "platform/Clock.h"
#include "relay/AckIndicator.h"
#include "relay/Dispatcher.h"
#include "relay/MessageRing.h"

namespace {

constexpr int kMessages = 100000;

class ZeroClock : public Clock {
 public:
  QDateTime now() const override { return {}; }
  qint32 tickMs() const override { return 0; }
};

QByteArrayList traffic() {
  QByteArrayList messages;
  messages.reserve(kMessages);
  for (int i = 0; i < kMessages; ++i) {
    const int ch = 101 + (i % 16) * 100 + i % 31;
    switch (i % 10) {
      case 0:
        messages << "c" + QByteArray::number(ch) + ",IN 5551234 -> 5559876 G711";
        break;
      case 1:
        messages << "W";
        break;
      default:
        messages << "t" + QByteArray::number(ch) + ",30170,10,5,0";
        break;
    }
  }
  return messages;
}

void dispatchAll(benchmark::State &state, bool tapped) {
  const QByteArrayList messages = traffic();
  Settings settings;
  ZeroClock clock;
  NullView view;
  MetricsRegistry registry(clock);
  for (auto _ : state) {
    state.PauseTiming();
    MessageRing ring;
    AckIndicator ack;
    Dispatcher dispatcher(ring, ack, view, settings, clock);
    if (tapped) dispatcher.setTap(&registry);
    for (const QByteArray &m : messages) ring.store(m);
    state.ResumeTiming();
    while (ring.pendingCount() > 0) dispatcher.tick();
  }
  benchmark::DoNotOptimize(view.handled);
  benchmark::DoNotOptimize(registry.dispatched('t'));
  state.SetItemsProcessed(state.iterations() * kMessages);
}

void BM_DispatchWithoutMetrics(benchmark::State &state) { dispatchAll(state, false); }
BENCHMARK(BM_DispatchWithoutMetrics)->Unit(benchmark::kMillisecond);

void BM_DispatchWithMetrics(benchmark::State &state) { dispatchAll(state, true); }
BENCHMARK(BM_DispatchWithMetrics)->Unit(benchmark::kMillisecond);

// One scrape: the census of 16 x 31 cells (calls of 8 peers, both
// directions, idle and set-up DS0s) and the page's text.
void BM_PageOf16Spans(benchmark::State &state) {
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
  qsizetype bytes = 0;
  for (auto _ : state) {
    MetricsRegistry::Snapshot now;
    now.channels = TakeCensus(table);
    const QByteArray page = registry.page(now);
    bytes = page.size();
    benchmark::DoNotOptimize(page.constData());
  }
  state.counters["page_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PageOf16Spans)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
