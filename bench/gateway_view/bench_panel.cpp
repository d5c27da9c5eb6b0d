// The span panel under a full refresh of a 16-span gateway: 496 channel
// statuses and 496 call texts through the channel table, with and without
// the panel's invalidation, and one offscreen paint of the whole panel.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QByteArray>
#include <QImage>
#include <QList>

#include "gateway_view/ChannelPanel.h"
#include "gateway_view/ChannelTable.h"

namespace {

constexpr int kSpans = 16;
constexpr int kDs0s = 31;

struct Refresh {
  QList<QByteArray> statuses;
  QList<QByteArray> callTexts;
};

// Two full refreshes that differ in every cell (state, direction, weights),
// so each status really changes what is painted.
Refresh makeRefresh(int variant) {
  Refresh r;
  for (int s = 1; s <= kSpans; ++s) {
    for (int d = 1; d <= kDs0s; ++d) {
      const int ch = s * 100 + d;
      const int state = (variant + d) % 3 == 0 ? 1 : (variant % 2 == 0 ? 10 : 2);
      r.statuses << QByteArray::number(ch) + ',' + QByteArray::number(30000 + d) + ',' +
                        QByteArray::number(state) + ',' + QByteArray::number((d + variant) % 9) +
                        ',' + QByteArray::number((d * 3 + variant) % 7);
      r.callTexts << QByteArray::number(ch) + " -> 10.1." + QByteArray::number(s) + '.' +
                         QByteArray::number(d) + " 5551" + QByteArray::number(1000 + d) +
                         " G711 up 00:0" + QByteArray::number(variant % 10) + ":12";
    }
  }
  return r;
}

void apply(ChannelTable &table, const Refresh &r) {
  for (const QByteArray &p : r.statuses) table.channelStatus(p);
  for (const QByteArray &p : r.callTexts) table.callInformation(p);
}

void BM_RefreshTable(benchmark::State &state) {
  double groupColor = 3.0;
  ChannelTable table(groupColor);
  const Refresh refresh[2] = {makeRefresh(0), makeRefresh(1)};
  apply(table, refresh[1]);
  int n = 0;
  for (auto _ : state) apply(table, refresh[n++ & 1]);
  state.SetItemsProcessed(state.iterations() * 2 * kSpans * kDs0s);
}
BENCHMARK(BM_RefreshTable)->Unit(benchmark::kMicrosecond);

void BM_RefreshTableAndPanel(benchmark::State &state) {
  double groupColor = 3.0;
  ChannelTable table(groupColor);
  ChannelPanel panel(table);
  const Refresh refresh[2] = {makeRefresh(0), makeRefresh(1)};
  apply(table, refresh[1]);
  panel.resize(panel.sizeHint());
  panel.show();
  QApplication::processEvents();
  int n = 0;
  for (auto _ : state) {
    apply(table, refresh[n++ & 1]);
    // Painting is measured on its own below; here only the invalidation.
    state.PauseTiming();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 2 * kSpans * kDs0s);
}
BENCHMARK(BM_RefreshTableAndPanel)->Unit(benchmark::kMicrosecond);

void BM_PaintFullPanel(benchmark::State &state) {
  double groupColor = 3.0;
  ChannelTable table(groupColor);
  ChannelPanel panel(table);
  apply(table, makeRefresh(0));
  for (int s = 1; s <= kSpans; s += 2)
    table.setMark(static_cast<qint16>(s * 100 + 5), QStringLiteral("X"));
  panel.resize(panel.sizeHint());
  QImage image(panel.size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    panel.render(&image);
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_PaintFullPanel)->Unit(benchmark::kMicrosecond);

}  // namespace
