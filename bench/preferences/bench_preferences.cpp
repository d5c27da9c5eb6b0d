// One change of the operator's choices, each written at once (on the window's
// thread): with a file of the usual few dozen choices, and with one at the
// largest size the monitor takes (1 MB of choices). A larger file is not
// read, so no change costs more than the second figure.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "preferences/Preferences.h"

namespace {

void BM_ChoiceSaved(benchmark::State &state) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("lookout.conf"));
  QByteArray text = "[aids]\non=true\nfreshnessSeconds=15\n[alarms]\n";
  for (int i = 0; text.size() < state.range(0); ++i)
    text += "choice" + QByteArray::number(i) + "=a value of the usual length\n";
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
    state.SkipWithError("cannot write the file");
    return;
  }
  file.close();
  Preferences prefs;
  prefs.useFile(path);
  if (prefs.path().isEmpty()) {
    state.SkipWithError("the file was refused");
    return;
  }
  bool on = false;
  for (auto _ : state) {
    on = !on;
    prefs.setValue(QStringLiteral("aids/on"), on);
  }
  state.counters["file_bytes"] = double(text.size());
}
BENCHMARK(BM_ChoiceSaved)->Arg(2 * 1024)->Arg(1000 * 1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
