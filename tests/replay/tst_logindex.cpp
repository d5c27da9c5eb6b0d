// The replay index of generated logs: every stride-th record and every
// alarm, found again by seeking a reader to the positions it holds, a last
// record cut short, messages over several lines, a bound on its entries
// that a long or alarm-dense log reaches; the searches over it; recordings
// joined in one file, their span and the incident exported from them; the
// time texts of the replay bar.

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "replay/LogIndex.h"
#include "replay/ReplayEngine.h"
#include "tools/MessageLog.h"

using replay::IndexEntry;
using replay::LogIndex;

namespace {

// Builds logs whose records follow from their number alone, indexes them and compares the index
// with values computed from the same formulas. The helpers message and writeLog supply that
// content, so a test can tell what any record must hold without keeping the log. Log sizes are
// given in strides, to end exactly on a stride border or just past it. Each test that needs a file
// writes it to its own temporary directory, and the file must be closed before the index or a
// reader opens it. The tests of time texts use no file.
constexpr qint64 N = LogIndex::kStride;

// Record i: offset 10 i; an alarm every alarmEvery records (none for 0);
// every seventh message goes on over a second line.
QByteArray message(qint64 i, qint64 alarmEvery) {
  // The test for 0 must come first, or the remainder would divide by zero. Record 0 is an alarm
  // whenever alarms are wanted.
  if (alarmEvery > 0 && i % alarmEvery == 0) return "A#" + QByteArray::number(i) + " span down";
  // Records 3, 10 and 17, unless they are alarms, hold quotes and a line break within the message,
  // so a reader that took every line for a record would miscount.
  if (i % 7 == 3) return "!note \"" + QByteArray::number(i) + "\"\r\n\"quoted\" on";
  return "t" + QByteArray::number(101 + i % 3000) + ",30170,10,5,0";
}

QString writeLog(const QTemporaryDir &dir, qint64 records, qint64 alarmEvery, bool cutShort) {
  const QString path = dir.filePath(QStringLiteral("gen.Log"));
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return {};
  QByteArray all;
  for (qint64 i = 0; i < records; ++i)
    all += messagelog::record(static_cast<qint32>(i * 10), message(i, alarmEvery));
  // This tail has neither a closing quote nor a line end. It must count as one skipped line, and
  // its offset 999999 must not become the last or highest one.
  if (cutShort) all += "999999,\"t101,3017";
  // The file is closed, and so flushed, when f goes out of scope, before the caller opens the
  // path.
  f.write(all);
  return path;
}

}  // namespace

class TestLogIndex : public QObject {
  Q_OBJECT

 private slots:
  void entries_data();
  void entries();
  void noRecord_data();
  void noRecord();
  void cancelled();
  void searches();
  void joinedRecordings_data();
  void joinedRecordings();
  void offsetTexts_data();
  void offsetTexts();
  void typedOffsets_data();
  void typedOffsets();
};

void TestLogIndex::entries_data() {
  QTest::addColumn<qint64>("records");
  QTest::addColumn<qint64>("alarmEvery");
  QTest::addColumn<bool>("cutShort");
  QTest::addColumn<int>("maxEntries");
  QTest::addColumn<qint64>("stride");
  const int all = int(LogIndex::kMaxEntries);
  QTest::newRow("one record") << qint64(1) << qint64(1) << false << all << N;
  QTest::newRow("one stride exactly") << N << qint64(1000) << false << all << N;
  // Records 0 and N are the alarms, so the second stride consists of a single record that is an
  // alarm itself.
  QTest::newRow("one past a stride") << N + 1 << qint64(N) << false << all << N;
  QTest::newRow("several strides") << 3 * N + 17 << qint64(333) << false << all << N;
  QTest::newRow("no alarm") << 2 * N << qint64(0) << false << all << N;
  QTest::newRow("last record cut short") << 2 * N + 5 << qint64(500) << true << all << N;
  // The bound lowered: 9 strides of kStride fit 4 entries once it doubled twice.
  QTest::newRow("bound reached") << 8 * N + 1 << qint64(999) << false << 4 << 4 * N;
  // A stride of 2N gives exactly 4 entries. One record more, as in the row above, would give 5, so
  // there the stride doubles again to 4N and 3 entries remain.
  QTest::newRow("bound reached exactly") << 8 * N << qint64(2 * N) << false << 4 << 2 * N;
  // A stride of 2N would still give 3 entries, 4N gives 2. The alarms far outnumber the entries,
  // yet each must still be counted and found.
  QTest::newRow("every record an alarm, bounded") << 6 * N << qint64(1) << false << 2 << 4 * N;
}

void TestLogIndex::entries() {
  QFETCH(qint64, records);
  QFETCH(qint64, alarmEvery);
  QFETCH(bool, cutShort);
  QFETCH(int, maxEntries);
  QFETCH(qint64, stride);
  QTemporaryDir dir;
  const QString path = writeLog(dir, records, alarmEvery, cutShort);

  qint64 lastDone = -1;
  qint64 total = 0;
  const auto index = LogIndex::build(
      path,
      [&](qint64 done, qint64 all) {
        // Progress may repeat a value but not fall, and it must end at the file size even when the
        // last record is cut short.
        QVERIFY(done >= lastDone);
        lastDone = done;
        total = all;
      },
      nullptr, std::size_t(maxEntries));
  QVERIFY(index);
  QCOMPARE(index->recordCount(), records);
  QCOMPARE(index->firstOffsetMs(), 0);
  QCOMPARE(index->lastOffsetMs(), static_cast<qint32>((records - 1) * 10));
  QCOMPARE(index->highestOffsetMs(), index->lastOffsetMs());
  QCOMPARE(index->skipped(), cutShort ? 1 : 0);
  // Counted in 64 bits: a few GB of damaged lines pass 2^31 of them.
  static_assert(sizeof(index->skipped()) == sizeof(qint64));
  // The operand of sizeof is not evaluated, so no reader is built here.
  static_assert(sizeof(messagelog::Reader().skipped()) == sizeof(qint64));
  QCOMPARE(lastDone, QFileInfo(path).size());
  QCOMPARE(total, QFileInfo(path).size());

  messagelog::Reader reader;
  QVERIFY(reader.open(path));
  // Reads the one record at the entry's position. Offset and text must both match the record
  // number, which shows that the position is the start of that very record and not a continuation
  // line.
  auto readAt = [&](const IndexEntry &e) {
    QVERIFY(reader.seek(e.filePos));
    const auto r = reader.next();
    QVERIFY(r);
    QCOMPARE(r->offsetMs, static_cast<qint32>(e.record * 10));
    QCOMPARE(r->message, message(e.record, alarmEvery));
  };

  QCOMPARE(index->stride(), stride);
  // Rounded up because a last, partial stride has an entry too: 3N + 17 records give 4.
  QCOMPARE(qint64(index->strides().size()), (records + stride - 1) / stride);
  QVERIFY(index->strides().size() <= std::size_t(maxEntries));
  for (std::size_t j = 0; j < index->strides().size(); ++j) {
    const replay::StrideEntry &e = index->strides()[j];
    QCOMPARE(e.record, qint64(j) * stride);
    QCOMPARE(e.offsetMs, static_cast<qint32>(e.record * 10));
    // Counts the alarms strictly before the entry. With an alarm every 2N records, the entry at 2N
    // gives (2N + 2N - 1) / 2N = 1: alarm 0 counts, the entry's own does not.
    QCOMPARE(e.alarmsBefore, alarmEvery > 0 ? (e.record + alarmEvery - 1) / alarmEvery : 0);
    readAt(e);
  }

  // Every alarm is found from the records around it, in both directions
  // (a sample of them where there are many).
  QList<qint64> expected;
  for (qint64 i = 0; alarmEvery > 0 && i < records; i += alarmEvery) expected << i;
  QCOMPARE(index->alarmCount(), qint64(expected.size()));
  // The division rounds down, so up to 79 alarms are all tried; from 80 on, every second one or
  // fewer.
  const qsizetype step = std::max<qsizetype>(1, expected.size() / 40);
  for (qsizetype k = 0; k < expected.size(); k += step) {
    const qint64 a = expected[k];
    // Both searches are strict: from a neighbouring record they find a, from a itself they pass
    // over it. For the first alarm this asks from -1, which must be accepted.
    const auto after = index->alarmAfter(a - 1);
    QVERIFY(after);
    QCOMPARE(after->record, a);
    readAt(*after);
    const auto before = index->alarmBefore(a + 1);
    QVERIFY(before);
    QCOMPARE(before->record, a);
    readAt(*before);
    const auto earlier = index->alarmBefore(a);
    QCOMPARE(earlier.has_value(), k > 0);
    if (earlier) QCOMPARE(earlier->record, expected[k - 1]);
    const auto later = index->alarmAfter(a);
    QCOMPARE(later.has_value(), k + 1 < expected.size());
    if (later) QCOMPARE(later->record, expected[k + 1]);
  }
  // Nothing follows the last record or precedes record 0, even where these are alarms themselves.
  QVERIFY(!index->alarmAfter(records - 1));
  QCOMPARE(index->alarmBefore(0).has_value(), false);
}

void TestLogIndex::noRecord_data() {
  QTest::addColumn<QByteArray>("content");
  QTest::addColumn<bool>("exists");
  QTest::newRow("no file") << QByteArray() << false;
  QTest::newRow("empty") << QByteArray() << true;
  // The first line has no number as its offset, the second no message.
  QTest::newRow("only damaged lines") << QByteArray("x,\"W\"\r\n12\r\n") << true;
  QTest::newRow("only a record cut short") << QByteArray("15,\"W") << true;
}

void TestLogIndex::noRecord() {
  QFETCH(QByteArray, content);
  QFETCH(bool, exists);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("x.Log"));
  if (exists) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
  }
  // A missing file and a file without one whole record both give an empty result.
  QVERIFY(!LogIndex::build(path));
}

void TestLogIndex::cancelled() {
  QTemporaryDir dir;
  const QString path = writeLog(dir, 200'000, 100, false);
  // The flag is set before the build starts, so the outcome does not depend on timing.
  std::atomic_bool cancel{true};
  QVERIFY(!LogIndex::build(path, {}, &cancel));
  // Building the same file with the flag cleared shows that the flag, not the log, stopped the
  // first attempt.
  cancel = false;
  QVERIFY(LogIndex::build(path, {}, &cancel));
}

void TestLogIndex::searches() {
  QTemporaryDir dir;
  const QString path = writeLog(dir, 3 * N, 1000, false);  // alarms 0, 1000, ..., 12000
  const auto index = LogIndex::build(path);
  QVERIFY(index);

  QCOMPARE(index->strideForRecord(0).record, 0);
  QCOMPARE(index->strideForRecord(N - 1).record, 0);
  QCOMPARE(index->strideForRecord(N).record, N);
  // A record number past the end gives the last entry.
  QCOMPARE(index->strideForRecord(100 * N).record, 2 * N);

  // Strictly before the time, so that every record at the time follows it.
  QCOMPARE(index->strideBeforeTime(-5).record, 0);
  // No entry lies before time 0, so the first one is given.
  QCOMPARE(index->strideBeforeTime(0).record, 0);
  // Entry N stands at exactly this time, but records before it could share the time, so the search
  // must give the entry before; 1 ms later it gives N.
  QCOMPARE(index->strideBeforeTime(static_cast<qint32>(N * 10)).record, 0);
  QCOMPARE(index->strideBeforeTime(static_cast<qint32>(N * 10 + 1)).record, N);
  QCOMPARE(index->strideBeforeTime(std::numeric_limits<qint32>::max()).record, 2 * N);

  QCOMPARE(index->alarmAfter(-1)->record, 0);
  QCOMPARE(index->alarmAfter(0)->record, 1000);
  QCOMPARE(index->alarmAfter(999)->record, 1000);
  QVERIFY(!index->alarmAfter(12000));
  QVERIFY(!index->alarmBefore(0));
  QCOMPARE(index->alarmBefore(1)->record, 0);
  QCOMPARE(index->alarmBefore(1000)->record, 0);
  QCOMPARE(index->alarmBefore(1001)->record, 1000);
}

void TestLogIndex::joinedRecordings_data() {
  QTest::addColumn<qint32>("from");
  QTest::addColumn<qint32>("to");
  QTest::addColumn<bool>("indexed");
  // The first recording runs 3N records 10 ms apart, to 122.87 s; the second
  // starts again at 0 and runs 2N records 5 ms apart, to 40.955 s.
  const qint32 lo = std::numeric_limits<qint32>::min();
  const qint32 hi = std::numeric_limits<qint32>::max();
  for (const bool indexed : {true, false}) {
    const char *how = indexed ? ", indexed" : ", no index";
    // Takes records 2000 to 2010 of the first recording and 4000 to 4020 of the second, 11 + 21 =
    // 32 in all.
    QTest::addRow("a moment of both%s", how) << 20000 << 20100 << indexed;
    QTest::addRow("the second's span%s", how) << 0 << 40955 << indexed;
    // The second recording ends before 50000 ms, so none of it may appear although it comes later
    // in the file.
    QTest::addRow("only the first's end%s", how) << 50000 << 122870 << indexed;
    QTest::addRow("everything%s", how) << lo << hi << indexed;
    // Matches no record: the export must still succeed, return 0 and leave a file that opens and
    // reads as empty.
    QTest::addRow("before both%s", how) << lo << -1 << indexed;
  }
}

void TestLogIndex::joinedRecordings() {
  QFETCH(qint32, from);
  QFETCH(qint32, to);
  QFETCH(bool, indexed);
  QTemporaryDir dir;
  const QString source = dir.filePath(QStringLiteral("joined.Log"));
  QList<std::pair<qint32, QByteArray>> records;
  for (qint64 i = 0; i < 3 * N; ++i) records.append({static_cast<qint32>(i * 10), message(i, 97)});
  for (qint64 i = 0; i < 2 * N; ++i)
    records.append({static_cast<qint32>(i * 5), "A#" + QByteArray::number(i) + " second"});
  {
    QFile f(source);
    QVERIFY(f.open(QIODevice::WriteOnly));
    for (const auto &[offset, m] : records) f.write(messagelog::record(offset, m));
  }
  const auto index = LogIndex::build(source);
  QVERIFY(index);
  // The span ends at the highest offset, not at the last record's.
  QCOMPARE(index->firstOffsetMs(), 0);
  QCOMPARE(index->highestOffsetMs(), static_cast<qint32>((3 * N - 1) * 10));
  // Offsets fall back to 0 where the second recording begins, so the last record's offset, 40955,
  // lies below the highest, 122870.
  QCOMPARE(index->lastOffsetMs(), static_cast<qint32>((2 * N - 1) * 5));

  // Every record within the times, from both recordings, in file order.
  QList<std::pair<qint32, QByteArray>> expected;
  // A plain scan gives the expected records, so the export is held to the same answer with and
  // without an index.
  for (const auto &r : records)
    if (r.first >= from && r.first <= to) expected << r;
  const QString dest = dir.filePath(QStringLiteral("incident.Log"));
  QString error;
  const auto n =
      replay::exportIncident(source, indexed ? &*index : nullptr, from, to, dest, &error);
  QVERIFY2(n, qPrintable(error));
  QCOMPARE(*n, qint64(expected.size()));
  messagelog::Reader reader;
  QVERIFY(reader.open(dest));
  QList<std::pair<qint32, QByteArray>> got;
  while (const auto r = reader.next()) got.append({r->offsetMs, r->message});
  QCOMPARE(got, expected);
}

void TestLogIndex::offsetTexts_data() {
  QTest::addColumn<qint32>("ms");
  QTest::addColumn<QString>("text");
  QTest::newRow("zero") << 0 << QStringLiteral("0:00:00.000");
  QTest::newRow("ms") << 7 << QStringLiteral("0:00:00.007");
  QTest::newRow("hours") << 3723456 << QStringLiteral("1:02:03.456");
  QTest::newRow("negative") << -1500 << QStringLiteral("-0:00:01.500");
  QTest::newRow("largest") << std::numeric_limits<qint32>::max() << QStringLiteral("596:31:23.647");
  // This value has no positive counterpart in 32 bits, so negating it there would overflow; its
  // text ends in 648 where the largest ends in 647.
  QTest::newRow("smallest") << std::numeric_limits<qint32>::min()
                            << QStringLiteral("-596:31:23.648");
}

void TestLogIndex::offsetTexts() {
  QFETCH(qint32, ms);
  QFETCH(QString, text);
  QCOMPARE(replay::offsetText(ms), text);
  // Negative times are left out of the round trip because parseOffset refuses a sign.
  if (ms >= 0) QCOMPARE(replay::parseOffset(text), std::optional<qint32>(ms));
}

void TestLogIndex::typedOffsets_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<qint32>("ms");  // -1: refused
  QTest::newRow("seconds") << QStringLiteral("90") << 90000;
  QTest::newRow("fraction") << QStringLiteral(" 1.25 ") << 1250;
  QTest::newRow("mm:ss") << QStringLiteral("2:05") << 125000;
  // The digits after the point are a decimal fraction, so .5 is 500 ms and not 5: 3600000 + 500.
  QTest::newRow("h:mm:ss.z") << QStringLiteral("1:00:00.5") << 3600500;
  QTest::newRow("empty") << QString() << -1;
  QTest::newRow("letters") << QStringLiteral("1:xx") << -1;
  // The limit of 59 holds for seconds behind minutes; 90 on its own is accepted.
  QTest::newRow("60 seconds after minutes") << QStringLiteral("1:60") << -1;
  // Only the last field may have a fraction.
  QTest::newRow("fraction of minutes") << QStringLiteral("1.5:00") << -1;
  QTest::newRow("four fields") << QStringLiteral("1:0:0:0") << -1;
  QTest::newRow("sign") << QStringLiteral("-5") << -1;
  // 600 hours are 2160000000 ms, above the 32-bit limit of 2147483647, and must be refused instead
  // of wrapping.
  QTest::newRow("beyond 32 bits") << QStringLiteral("600:00:00") << -1;
}

void TestLogIndex::typedOffsets() {
  QFETCH(QString, text);
  QFETCH(qint32, ms);
  const auto got = replay::parseOffset(text);
  // A negative number can mark refusal here because no accepted text gives a negative time.
  if (ms < 0)
    QVERIFY2(!got, qPrintable(QString::number(got.value_or(0))));
  else
    QCOMPARE(got, std::optional<qint32>(ms));
}

QTEST_GUILESS_MAIN(TestLogIndex)
#include "tst_logindex.moc"
