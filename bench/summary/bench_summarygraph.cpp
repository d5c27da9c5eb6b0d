// One summary graph drawn again and again, as a completed 24-hour summary
// draws it: axes, dotted grid, 34 labels and the 4-px curve over what the
// picture holds. The series changes with every drawing (as the relay's rows
// do) but keeps its scale; a second case has breaks and a lone point, a
// third goes round eight scales, so that its value labels change each time.

#include <benchmark/benchmark.h>

#include <QApplication>

#include "platform/Twips.h"
#include "summary/SummaryGraph.h"

namespace {

SummaryData::Series seriesFor(int round, bool withGaps, bool newScale) {
  SummaryData::Series s{};
  // Rows that jump up and down between 100 and 159, as the flood's do.
  quint32 x = quint32(round) * 2654435761u + 1;
  for (float &v : s) {
    x = x * 1664525u + 1013904223u;
    v = float(100 + (x >> 16) % 60);
  }
  if (withGaps) {
    s[12] = -1;
    s[14] = -1;
    s[40] = -1;
  }
  if (newScale) s[0] = float(200 << (round % 8));
  return s;
}

void drawAgain(benchmark::State &state, bool withGaps, bool newScale) {
  Twips::setDpi(96);
  SummaryGraph graph(1, QStringLiteral("Average duration in seconds"),
                     QStringLiteral("in 24 h: 0 s"), nullptr);
  graph.resize(Twips::toPx(QSize(10680, 1380)));
  int round = 0;
  for (auto _ : state) {
    graph.DoGraph(seriesFor(round, withGaps, newScale), 30, colours::Blue);
    ++round;
  }
  benchmark::DoNotOptimize(graph.picture().constBits());
}

void BM_DoGraph(benchmark::State &state) { drawAgain(state, false, false); }
BENCHMARK(BM_DoGraph)->Unit(benchmark::kMicrosecond);

void BM_DoGraphWithBreaks(benchmark::State &state) { drawAgain(state, true, false); }
BENCHMARK(BM_DoGraphWithBreaks)->Unit(benchmark::kMicrosecond);

void BM_DoGraphEightScales(benchmark::State &state) { drawAgain(state, false, true); }
BENCHMARK(BM_DoGraphEightScales)->Unit(benchmark::kMicrosecond);

}  // namespace
