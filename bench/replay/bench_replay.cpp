// Opening a large message log for replay: a generated log (1 GB unless told
// otherwise) is written to a temporary folder, then opened the way the
// replay bar opens it. Printed: the time to the first record, the time to
// the finished index and the peak resident memory while it builds, and the
// time of a seek to the middle of the log's time span, as far as the replay
// itself goes (the index, reading and feeding) and with the channel table
// applying every channel status on the way (the bulk of what the monitor does
// in a seek), and of "◀ Alarm" from there.
//
// Then the longest stall of the event loop (the widest gap between two
// ticks of a 1 ms timer) during each of the long jobs as the replay bar runs
// them: a seek to the middle in slices with the channel statuses applied,
// the index built on its worker thread, an incident of the whole log written
// on a worker thread, and a CSV file of 10,000 lines written at once.
//
// With --alarm-dense every record is a bare alarm ("A", 11 bytes a record),
// the log that makes an index of every alarm the largest.
//
// With --damaged-mb N the log starts with N MB of lines that are no record
// (a recording damaged at its start): printed then are the time open()
// takes, the time to the first record fed and a rewind to the start.
//
//   bench_replay [--size-mb N] [--dir FOLDER] [--alarm-dense] [--damaged-mb N]

#include <sys/resource.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <thread>

#include "export/CsvExporter.h"
#include "export/CsvWriter.h"
#include "gateway_view/ChannelTable.h"
#include "platform/Clock.h"
#include "replay/LogIndex.h"
#include "replay/ReplayEngine.h"
#include "tools/MessageLog.h"

namespace {

// VmHWM of /proc/self/status in KiB.
long peakRssKiB() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray &line : f.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLong();
  return -1;
}

// Starts the peak over from the memory in use now.
void resetPeakRss() {
  QFile f(QStringLiteral("/proc/self/clear_refs"));
  if (f.open(QIODevice::WriteOnly)) f.write("5");
}

// Relay traffic of 16 spans: channel statuses, call information and an
// alarm every thousand records, 3 ms apart on average.
qint64 generate(const QString &path, qint64 bytes, bool alarmDense, qint64 damagedBytes,
                qint64 &records) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return -1;
  QByteArray chunk;
  qint64 written = 0;
  const QByteArray junk = "t101,30170,10,5,0\r\n";  // its quotes lost
  while (written < damagedBytes) {
    chunk.clear();
    while (chunk.size() < (1 << 20)) chunk += junk;
    if (f.write(chunk) != chunk.size()) return -1;
    written += chunk.size();
  }
  chunk.clear();
  bytes += written;
  quint32 seed = 7;
  qint64 offset = 0;
  records = 0;
  while (written < bytes) {
    seed = seed * 1664525u + 1013904223u;
    const int ch = 101 + static_cast<int>(seed >> 8) % 16 * 100 + static_cast<int>(seed >> 20) % 31;
    QByteArray m;
    if (alarmDense)
      m = "A";
    else if (records % 1000 == 999)
      m = "A#" + QByteArray::number(seed % 40) + " Span " + QByteArray::number(ch / 100) + " alarm";
    else if (seed % 5 == 0)
      m = "c" + QByteArray::number(ch) + ",R 5551234 -> 5556789";
    else
      m = "t" + QByteArray::number(ch) + "," + QByteArray::number(30000 + seed % 300) + "," +
          QByteArray::number(seed % 12) + ",5,0";
    offset += seed % 7;
    chunk +=
        messagelog::record(static_cast<qint32>(offset % std::numeric_limits<qint32>::max()), m);
    ++records;
    if (chunk.size() >= (1 << 20)) {
      if (f.write(chunk) != chunk.size()) return -1;
      written += chunk.size();
      chunk.clear();
    }
  }
  if (f.write(chunk) != chunk.size()) return -1;
  return written + chunk.size();
}

// The widest gap between two ticks of a 1 ms timer while the event loop
// runs until done() is true; what started the job counts as a stall too
// (since), and the time it all took.
struct Stall {
  double maxMs = 0;
  double totalMs = 0;
};
Stall watchStalls(const std::function<bool()> &done, const QElapsedTimer &since) {
  Stall s;
  QElapsedTimer gap;
  gap.start();
  s.maxMs = double(since.nsecsElapsed()) / 1e6;
  QEventLoop loop;
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
    s.maxMs = std::max(s.maxMs, double(gap.nsecsElapsed()) / 1e6);
    gap.restart();
    if (done()) loop.quit();
  });
  tick.start(1);
  loop.exec();
  s.totalMs = double(since.nsecsElapsed()) / 1e6;
  return s;
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  qint64 sizeMb = 1024;
  QString folder;
  const QStringList args = app.arguments();
  const bool alarmDense = args.contains(QLatin1String("--alarm-dense"));
  qint64 damagedMb = 0;
  for (qsizetype i = 1; i + 1 < args.size(); ++i) {
    if (args[i] == QLatin1String("--damaged-mb")) damagedMb = args[i + 1].toLongLong();
    if (args[i] == QLatin1String("--size-mb")) sizeMb = args[i + 1].toLongLong();
    if (args[i] == QLatin1String("--dir")) folder = args[i + 1];
  }
  QTemporaryDir dir(folder.isEmpty() ? QDir::tempPath() + QStringLiteral("/bench_replay-XXXXXX")
                                     : folder + QStringLiteral("/bench_replay-XXXXXX"));
  if (!dir.isValid() ||
      QStorageInfo(dir.path()).bytesAvailable() < (sizeMb + damagedMb) * 2 * 1024 * 1024) {
    std::fprintf(stderr, "no room for a %lld MB log in %s\n", static_cast<long long>(sizeMb),
                 qPrintable(dir.path()));
    return 1;
  }
  const QString path = dir.filePath(QStringLiteral("big.Log"));
  QElapsedTimer t;
  t.start();
  qint64 records = 0;
  const qint64 bytes =
      generate(path, sizeMb * 1024 * 1024, alarmDense, damagedMb * 1024 * 1024, records);
  if (bytes < 0) return 1;
  std::printf("log: %lld bytes, %lld records, written in %.1f s\n", static_cast<long long>(bytes),
              static_cast<long long>(records), double(t.elapsed()) / 1000.0);

  resetPeakRss();
  const long rssBefore = peakRssKiB();
  SystemClock clock;
  qint64 fed = 0;
  qint64 statuses = 0;
  double groupColor = 3.0;
  ChannelTable table(groupColor);
  bool withTable = false;
  replay::ReplayEngine::Hooks hooks;
  hooks.rebuild = [&](const QByteArray &m) {
    ++fed;
    if (withTable && m.startsWith('t')) {
      table.channelStatus(QByteArrayView(m).sliced(1));
      ++statuses;
    }
  };
  // The state a seek builds, kept on the way and put back to go back: the
  // channel table's contents, as the monitor keeps it.
  hooks.keep = [&]() -> std::any { return table.contents(); };
  hooks.putBack = [&](const std::any &state) {
    table.restore(std::any_cast<const ChannelTable::Contents &>(state));
  };
  replay::ReplayEngine engine(clock, hooks);
  t.restart();
  if (!engine.open(path)) return 1;
  engine.pause();
  const double openMs = double(t.nsecsElapsed()) / 1e6;
  if (damagedMb > 0) {
    t.restart();
    engine.seekToRecord(1);
    const double firstMs = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    engine.seekToRecord(0);
    std::printf(
        "damaged start: open() %.2f ms, then the first record fed after %.2f ms, "
        "a rewind to the start %.2f ms\n",
        openMs, firstMs, double(t.nsecsElapsed()) / 1e6);
    fed = 0;
  }
  QEventLoop wait;
  QObject::connect(&engine, &replay::ReplayEngine::indexReady, &wait, &QEventLoop::quit);
  QObject::connect(&engine, &replay::ReplayEngine::indexFailed, &wait, &QEventLoop::quit);
  wait.exec();
  const double indexS = double(t.nsecsElapsed()) / 1e9;
  const replay::LogIndex *index = engine.index();
  if (!index) return 1;
  const long rssIndexed = peakRssKiB();
  std::printf(
      "open: first record after %.2f ms; index of %lld records (%zu strides, %lld alarms) "
      "after %.2f s (%.0f MB/s)\n",
      openMs, static_cast<long long>(index->recordCount()), index->strides().size(),
      static_cast<long long>(index->alarmCount()), indexS, double(bytes) / 1048576.0 / indexS);
  std::printf("peak RSS: %ld KiB before opening, %ld KiB when indexed\n", rssBefore, rssIndexed);

  const qint32 middle = static_cast<qint32>(
      (static_cast<qint64>(index->firstOffsetMs()) + index->highestOffsetMs()) / 2);
  // The index alone: a reader at the first record of the middle, as an
  // export starts.
  t.restart();
  messagelog::Reader reader;
  reader.open(path);
  reader.seek(index->strideBeforeTime(middle).filePos);
  qint64 passed = 0;
  while (const auto r = reader.next()) {
    if (r->offsetMs >= middle) break;
    ++passed;
  }
  std::printf("reader at the middle (%s) through the index: %.2f ms (%lld records read past)\n",
              qPrintable(replay::offsetText(middle)), double(t.nsecsElapsed()) / 1e6,
              static_cast<long long>(passed));

  t.restart();
  engine.seekTo(middle);
  const double seekS = double(t.nsecsElapsed()) / 1e9;
  std::printf(
      "seek to the middle, every record read and fed: %.2f s (%lld records, %.0f ns each)\n", seekS,
      static_cast<long long>(fed), seekS * 1e9 / double(fed));
  fed = 0;
  withTable = true;
  t.restart();
  engine.seekTo(index->firstOffsetMs() - 1);  // back to the start
  engine.seekTo(middle);
  const double tableS = double(t.nsecsElapsed()) / 1e9;
  std::printf(
      "seek to the middle, channel statuses applied: %.2f s (%lld records, %lld statuses, "
      "%.0f ns each)\n",
      tableS, static_cast<long long>(fed), static_cast<long long>(statuses),
      tableS * 1e9 / double(fed));
  // "◀ Alarm" twice from the middle: to the alarm just passed, then to the
  // one before it.
  for (int press = 1; press <= 2; ++press) {
    fed = 0;
    const qint64 from = engine.fed();
    t.restart();
    const bool moved = engine.previousAlarm();
    const double backMs = double(t.nsecsElapsed()) / 1e6;
    std::printf("previous alarm %d: %s from record %lld to %lld, %.2f ms (%lld records fed)\n",
                press, moved ? "moved" : "did not move", static_cast<long long>(from),
                static_cast<long long>(engine.fed()), backMs, static_cast<long long>(fed));
  }

  // The long jobs as the bar runs them, the event loop watched.
  engine.seekTo(index->firstOffsetMs() - 1);
  {
    QElapsedTimer since;
    since.start();
    engine.beginSeekTo(middle);
    const Stall st = watchStalls([&] { return !engine.seekRunning(); }, since);
    std::printf(
        "seek to the middle in slices, channel statuses applied: %.2f s, longest stall "
        "%.2f ms\n",
        st.totalMs / 1000.0, st.maxMs);
  }
  {
    replay::ReplayEngine other(clock, {});
    QElapsedTimer since;
    since.start();
    other.open(path);
    other.pause();
    const Stall st = watchStalls([&] { return !other.indexing(); }, since);
    std::printf("open and index on the worker thread: %.2f s, longest stall %.2f ms\n",
                st.totalMs / 1000.0, st.maxMs);
  }
  {
    const replay::LogIndex copy = *index;
    std::atomic_bool done{false};
    qint64 written = 0;
    QElapsedTimer since;
    since.start();
    std::thread worker([&] {
      written =
          replay::exportIncident(path, &copy, index->firstOffsetMs(), index->highestOffsetMs(),
                                 dir.filePath(QStringLiteral("incident.Log")))
              .value_or(-1);
      done = true;
    });
    const Stall st = watchStalls([&] { return done.load(); }, since);
    worker.join();
    std::printf(
        "incident of the whole log (%lld records) on the worker thread: %.2f s, longest "
        "stall %.2f ms\n",
        static_cast<long long>(written), st.totalMs / 1000.0, st.maxMs);
    QFile::remove(dir.filePath(QStringLiteral("incident.Log")));
  }
  {
    csv::Table sheet;
    sheet.header = {QStringLiteral("Time"), QStringLiteral("Span"), QStringLiteral("Alarm")};
    for (int i = 0; i < 10000; ++i)
      sheet.rows << QStringList{
          QStringLiteral("2027-01-03T07:%1:00+00:00").arg(i % 60, 2, 10, QLatin1Char('0')),
          QString::number(i % 16 + 1),
          QStringLiteral("A#%1 Span %2 alarm, \"red\"").arg(i % 40).arg(i)};
    QElapsedTimer since;
    since.start();
    const auto why =
        CsvExporter::write(dir.filePath(QStringLiteral("alarms.csv")), csv::toCsv(sheet));
    const double ms = double(since.nsecsElapsed()) / 1e6;
    std::printf(
        "CSV of 10,000 lines (%lld bytes) made and written at once: %.2f ms%s\n",
        static_cast<long long>(QFileInfo(dir.filePath(QStringLiteral("alarms.csv"))).size()), ms,
        why ? " (failed)" : "");
  }
  std::printf("peak RSS at the end: %ld KiB\n", peakRssKiB());
  return 0;
}
