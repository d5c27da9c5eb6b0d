// The replay index of generated logs: every kStride-th record and every
// alarm, found again by seeking a reader to the positions it holds, a last
// record cut short, messages over several lines; the searches over it; the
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

constexpr qint64 N = LogIndex::kStride;

// Record i: offset 10 i; an alarm every alarmEvery records (none for 0);
// every seventh message goes on over a second line.
QByteArray message(qint64 i, qint64 alarmEvery) {
  if (alarmEvery > 0 && i % alarmEvery == 0) return "A#" + QByteArray::number(i) + " span down";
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
  if (cutShort) all += "999999,\"t101,3017";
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
  void offsetTexts_data();
  void offsetTexts();
  void typedOffsets_data();
  void typedOffsets();
};

void TestLogIndex::entries_data() {
  QTest::addColumn<qint64>("records");
  QTest::addColumn<qint64>("alarmEvery");
  QTest::addColumn<bool>("cutShort");
  QTest::newRow("one record") << qint64(1) << qint64(1) << false;
  QTest::newRow("one stride exactly") << N << qint64(1000) << false;
  QTest::newRow("one past a stride") << N + 1 << qint64(N) << false;
  QTest::newRow("several strides") << 3 * N + 17 << qint64(333) << false;
  QTest::newRow("no alarm") << 2 * N << qint64(0) << false;
  QTest::newRow("last record cut short") << 2 * N + 5 << qint64(500) << true;
}

void TestLogIndex::entries() {
  QFETCH(qint64, records);
  QFETCH(qint64, alarmEvery);
  QFETCH(bool, cutShort);
  QTemporaryDir dir;
  const QString path = writeLog(dir, records, alarmEvery, cutShort);

  qint64 lastDone = -1;
  qint64 total = 0;
  const auto index = LogIndex::build(path, [&](qint64 done, qint64 all) {
    QVERIFY(done >= lastDone);
    lastDone = done;
    total = all;
  });
  QVERIFY(index);
  QCOMPARE(index->recordCount(), records);
  QCOMPARE(index->firstOffsetMs(), 0);
  QCOMPARE(index->lastOffsetMs(), static_cast<qint32>((records - 1) * 10));
  QCOMPARE(index->skipped(), cutShort ? 1 : 0);
  QCOMPARE(lastDone, QFileInfo(path).size());
  QCOMPARE(total, QFileInfo(path).size());

  messagelog::Reader reader;
  QVERIFY(reader.open(path));
  auto readAt = [&](const IndexEntry &e) {
    QVERIFY(reader.seek(e.filePos));
    const auto r = reader.next();
    QVERIFY(r);
    QCOMPARE(r->offsetMs, static_cast<qint32>(e.record * 10));
    QCOMPARE(r->message, message(e.record, alarmEvery));
  };

  QCOMPARE(qint64(index->strides().size()), (records + N - 1) / N);
  for (std::size_t j = 0; j < index->strides().size(); ++j) {
    const IndexEntry &e = index->strides()[j];
    QCOMPARE(e.record, qint64(j) * N);
    QCOMPARE(e.offsetMs, static_cast<qint32>(e.record * 10));
    readAt(e);
  }
  QList<qint64> alarms;
  for (const IndexEntry &e : index->alarms()) {
    alarms << e.record;
    readAt(e);
  }
  QList<qint64> expected;
  for (qint64 i = 0; alarmEvery > 0 && i < records; i += alarmEvery) expected << i;
  QCOMPARE(alarms, expected);
}

void TestLogIndex::noRecord_data() {
  QTest::addColumn<QByteArray>("content");
  QTest::addColumn<bool>("exists");
  QTest::newRow("no file") << QByteArray() << false;
  QTest::newRow("empty") << QByteArray() << true;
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
  QVERIFY(!LogIndex::build(path));
}

void TestLogIndex::cancelled() {
  QTemporaryDir dir;
  const QString path = writeLog(dir, 200'000, 100, false);
  std::atomic_bool cancel{true};
  QVERIFY(!LogIndex::build(path, {}, &cancel));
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
  QCOMPARE(index->strideForRecord(100 * N).record, 2 * N);

  // Strictly before the time, so that every record at the time follows it.
  QCOMPARE(index->strideBeforeTime(-5).record, 0);
  QCOMPARE(index->strideBeforeTime(0).record, 0);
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

void TestLogIndex::offsetTexts_data() {
  QTest::addColumn<qint32>("ms");
  QTest::addColumn<QString>("text");
  QTest::newRow("zero") << 0 << QStringLiteral("0:00:00.000");
  QTest::newRow("ms") << 7 << QStringLiteral("0:00:00.007");
  QTest::newRow("hours") << 3723456 << QStringLiteral("1:02:03.456");
  QTest::newRow("negative") << -1500 << QStringLiteral("-0:00:01.500");
  QTest::newRow("largest") << std::numeric_limits<qint32>::max() << QStringLiteral("596:31:23.647");
  QTest::newRow("smallest") << std::numeric_limits<qint32>::min()
                            << QStringLiteral("-596:31:23.648");
}

void TestLogIndex::offsetTexts() {
  QFETCH(qint32, ms);
  QFETCH(QString, text);
  QCOMPARE(replay::offsetText(ms), text);
  if (ms >= 0) QCOMPARE(replay::parseOffset(text), std::optional<qint32>(ms));
}

void TestLogIndex::typedOffsets_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<qint32>("ms");  // -1: refused
  QTest::newRow("seconds") << QStringLiteral("90") << 90000;
  QTest::newRow("fraction") << QStringLiteral(" 1.25 ") << 1250;
  QTest::newRow("mm:ss") << QStringLiteral("2:05") << 125000;
  QTest::newRow("h:mm:ss.z") << QStringLiteral("1:00:00.5") << 3600500;
  QTest::newRow("empty") << QString() << -1;
  QTest::newRow("letters") << QStringLiteral("1:xx") << -1;
  QTest::newRow("60 seconds after minutes") << QStringLiteral("1:60") << -1;
  QTest::newRow("fraction of minutes") << QStringLiteral("1.5:00") << -1;
  QTest::newRow("four fields") << QStringLiteral("1:0:0:0") << -1;
  QTest::newRow("sign") << QStringLiteral("-5") << -1;
  QTest::newRow("beyond 32 bits") << QStringLiteral("600:00:00") << -1;
}

void TestLogIndex::typedOffsets() {
  QFETCH(QString, text);
  QFETCH(qint32, ms);
  const auto got = replay::parseOffset(text);
  if (ms < 0)
    QVERIFY2(!got, qPrintable(QString::number(got.value_or(0))));
  else
    QCOMPARE(got, std::optional<qint32>(ms));
}

QTEST_GUILESS_MAIN(TestLogIndex)
#include "tst_logindex.moc"
