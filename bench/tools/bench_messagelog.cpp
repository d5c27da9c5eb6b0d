// Reading a message log back: a file of ordinary records, and files whose
// one record never ends (a damaged file), where every read must carry on
// where the last one stopped instead of looking at the record again.

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include "tools/MessageLog.h"

namespace {

QString writeLog(const QTemporaryDir &dir, const QByteArray &bytes) {
  const QString path = dir.filePath(QStringLiteral("bench.log"));
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return {};
  return path;
}

void readAll(benchmark::State &state, const QByteArray &bytes) {
  QTemporaryDir dir;
  const QString path = writeLog(dir, bytes);
  if (path.isEmpty()) {
    state.SkipWithError("cannot write the log");
    return;
  }
  qint64 records = 0;
  for (auto _ : state) {
    messagelog::Reader reader;
    if (!reader.open(path)) {
      state.SkipWithError("cannot open the log");
      return;
    }
    while (reader.next()) ++records;
  }
  benchmark::DoNotOptimize(records);
  state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_Records(benchmark::State &state) {
  QByteArray bytes;
  for (int i = 0; i < 200000; ++i)
    bytes += messagelog::record(i * 7, "t" + QByteArray::number(100 + i % 1600) + ",30170,10,5,0");
  readAll(state, bytes);
}

// One record opened and never closed, range(0) MiB long: of plain text, and
// of quotes (each one looked at as a possible end).
void BM_UnendedRecord(benchmark::State &state) {
  const qsizetype size = state.range(0) * 1024 * 1024;
  readAll(state, "1,\"" + QByteArray(size, 'x'));
}

void BM_UnendedRecordOfQuotes(benchmark::State &state) {
  const qsizetype size = state.range(0) * 1024 * 1024;
  readAll(state, "1,\"" + QByteArray(size, '"'));
}

}  // namespace

BENCHMARK(BM_Records)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnendedRecord)->Arg(4)->Arg(16)->Arg(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnendedRecordOfQuotes)->Arg(4)->Arg(16)->Arg(30)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
