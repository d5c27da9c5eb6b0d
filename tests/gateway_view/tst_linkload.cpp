// Link load bars from "G" reports and the time registry they feed: the
// scale of each bar, the growing bandwidth caption, the CRC rate, the
// registry's running averages, its compaction and what the strips show.

#include <QTest>

#include "gateway_view/LinkLoad.h"

namespace {

const QDateTime kT0(QDate(2026, 12, 15), QTime(9, 0, 0));

QByteArray report(double interval, double in, double inRate, double out, double outRate,
                  double crc) {
  QByteArray p = "00 01 3 14 23,0,";
  for (double v : {interval, in, inRate, out, outRate, crc}) p += QByteArray::number(v) + ',';
  p.chop(1);
  return p;
}

}  // namespace

class TestLinkLoad : public QObject {
  Q_OBJECT

 private slots:
  void bandwidthBars_data();
  void bandwidthBars();
  void reportFields();
  void crcBars();
  void registryAverageAndCompaction();
  void fiftiethReportCompacts();
  void registryStrips_data();
  void registryStrips();
};

void TestLinkLoad::bandwidthBars_data() {
  QTest::addColumn<QString>("bw");
  QTest::addColumn<qint32>("interval");
  QTest::addColumn<double>("count");
  QTest::addColumn<qint32>("rate");
  QTest::addColumn<int>("upper");
  QTest::addColumn<int>("lower");
  QTest::addColumn<QString>("bwAfter");
  QTest::newRow("412.5 rounds to 412") << "10" << 10 << 50000.0 << 5000 << 412 << 412 << "10";
  QTest::newRow("rate above the bandwidth grows it, full bar")
      << "10" << 10 << 0.0 << 20000 << 0 << 825 << " 20";
  QTest::newRow("fractional bandwidth") << "10" << 10 << 0.0 << 12500 << 0 << 825 << " 12.5";
  QTest::newRow("count above its scale: bar not clamped")
      << "10" << 10 << 200000.0 << 0 << 1650 << 0 << "10";
  QTest::newRow("no interval yet: upper bar 0") << "10" << 0 << 50000.0 << 5000 << 0 << 412 << "10";
  QTest::newRow("bandwidth 0 and rate 0: lower bar left as it was")
      << "0" << 10 << 0.0 << 0 << 0 << 7 << "0";
  QTest::newRow("beyond 16 bits: upper bar left as it was")
      << "10" << 10 << 1e9 << 0 << 7 << 0 << "10";
  QTest::newRow("counter reset: negative count and rate, empty bars")
      << "10" << 10 << -50000.0 << -5000 << 0 << 0 << "10";
  QTest::newRow("counter reset beyond 16 bits: empty bars")
      << "10" << 10 << -1e12 << -2000000000 << 0 << 0 << "10";
  QTest::newRow("negative rate with bandwidth 0: empty lower bar")
      << "0" << 10 << 0.0 << -5 << 0 << 0 << "0";
}

void TestLinkLoad::bandwidthBars() {
  QFETCH(QString, bw);
  QFETCH(qint32, interval);
  QFETCH(double, count);
  QFETCH(qint32, rate);
  QFETCH(int, upper);
  QFETCH(int, lower);
  QFETCH(QString, bwAfter);
  for (qint16 disp : {qint16(0), qint16(1)}) {
    LinkLoad l;
    l.LoadIntervalSecs = interval;
    l.Avg_Tot.fill(7);
    l.Avg_5min.fill(7);
    QString caption = bw;
    l.UpdateDisplay(count, rate, disp, caption, kT0);
    QCOMPARE(l.Avg_Tot[size_t(disp)], upper);
    QCOMPARE(l.Avg_5min[size_t(disp)], lower);
    QCOMPARE(caption, bwAfter);
    // The lower bar's width is the registry's sample.
    QCOMPARE(l.registry.RegValues[size_t(disp * 50)], qint16(lower));
  }
}

void TestLinkLoad::reportFields() {
  LinkLoad l;
  QString bw = QStringLiteral("10");
  QCOMPARE(l.linkLoadMessage(report(10, 50000, 5000, 25000, 2500, 0), bw, kT0),
           std::optional<QString>(QStringLiteral("00 01 3 14 23")));
  QCOMPARE(l.LoadIntervalSecs, 10);
  QCOMPARE(l.Avg_Tot[0], 412);
  QCOMPARE(l.Avg_5min[0], 412);
  QCOMPARE(l.Avg_Tot[1], 206);
  QCOMPARE(l.Avg_5min[1], 206);

  // F3 = 0 keeps the previous interval.
  l.linkLoadMessage(report(0, 100000, 5000, 0, 0, 0), bw, kT0);
  QCOMPARE(l.LoadIntervalSecs, 10);
  QCOMPARE(l.Avg_Tot[0], 825);

  // Without any "," there is no uptime text; nothing else breaks.
  QCOMPARE(l.linkLoadMessage("garbage", bw, kT0), std::nullopt);
  QCOMPARE(l.linkLoadMessage("", bw, kT0), std::nullopt);
}

void TestLinkLoad::crcBars() {
  LinkLoad l;
  QString bw = QStringLiteral("10");
  // No interval yet: the CRC rate cannot be computed, the counter is kept.
  l.linkLoadMessage(report(0, 0, 0, 0, 0, 100), bw, kT0);
  QCOMPARE(l.PrevLoadCount, 100.0);
  QCOMPARE(l.Avg_5min[2], 0);
  QCOMPARE(l.registry.RegSamples, qint16(0));

  // Rates 4, then 2, then 0.
  l.linkLoadMessage(report(10, 0, 0, 0, 0, 140), bw, kT0);
  QCOMPARE(l.CrcRateMax, 4.0);
  QCOMPARE(l.Avg_5min[2], 825);
  // The counter's scale was raised to twice the count: half a bar.
  QCOMPARE(l.CrcCountMax, 280.0);
  QCOMPARE(l.Avg_Tot[2], 412);
  l.linkLoadMessage(report(10, 0, 0, 0, 0, 160), bw, kT0);
  QCOMPARE(l.CrcRateMax, 4.0);
  QCOMPARE(l.Avg_5min[2], 412);
  QCOMPARE(l.CrcCountMax, 280.0);
  QCOMPARE(l.Avg_Tot[2], 471);
  l.linkLoadMessage(report(10, 0, 0, 0, 0, 160), bw, kT0);
  QCOMPARE(l.Avg_5min[2], 0);

  // The counter starts again (a gateway restart): rate -14, an empty lower
  // bar, and the registry's sample agrees with it.
  l.linkLoadMessage(report(10, 0, 0, 0, 0, 20), bw, kT0);
  QCOMPARE(l.Avg_5min[2], 0);
  QCOMPARE(l.registry.RegValues[size_t(100 + l.registry.RegSlot - 1)], qint16(0));
  QCOMPARE(l.Avg_Tot[2], 59);  // 825 × 20 / 280
  QCOMPARE(l.CrcRateMax, 4.0);
}

void TestLinkLoad::registryAverageAndCompaction() {
  TimeRegistry r;
  // Report n (1-based) samples n, 100 + n and 200 + n at minute n.
  auto feed = [&r](int n) {
    const QDateTime t = kT0.addSecs(60 * n);
    for (qint16 d = 0; d < 3; ++d) r.UpdateTimeReg(qint16(d * 100 + n), d, t);
  };
  for (int n = 1; n <= 49; ++n) feed(n);
  QCOMPARE(r.RegSlot, 49);
  QCOMPARE(r.RegValues[0], qint16(1));
  QCOMPARE(r.RegValues[148], qint16(249));

  feed(50);  // the 50th report fills slot 49: compaction
  QCOMPARE(r.RegSlot, 25);
  QCOMPARE(r.RegSamplesPerSlot, qint16(2));
  QCOMPARE(r.RegSamples, qint16(0));
  for (int i = 0; i < 25; ++i) {
    // (2i+1 + 2i+2) / 2 = 2i + 1.5, halves to even.
    const double pair = 2 * i + 1.5;
    const auto expected = qint16(std::nearbyint(pair));
    QCOMPARE(r.RegValues[size_t(i)], expected);
    QCOMPARE(r.RegValues[size_t(100 + i)], qint16(200 + expected));
    QCOMPARE(r.RegStamps[size_t(i)], kT0.addSecs(60 * (2 * i + 2)));
  }
  for (int i = 25; i < 50; ++i) {
    QCOMPARE(r.RegValues[size_t(i)], qint16(0));
    QCOMPARE(r.RegValues[size_t(50 + i)], qint16(0));
    QCOMPARE(r.RegStamps[size_t(i)], r.RegStamps[0]);
  }
  QCOMPARE(r.RegValues[150], qint16(0));

  // From now on two reports share a slot: their running average.
  feed(51);
  QCOMPARE(r.RegSlot, 25);
  QCOMPARE(r.RegSamples, qint16(1));
  QCOMPARE(r.RegValues[25], qint16(51));
  feed(54);
  QCOMPARE(r.RegSlot, 26);
  QCOMPARE(r.RegValues[25], qint16(52));  // 52.5 to even
  QCOMPARE(r.RegValues[125], qint16(252));
}

void TestLinkLoad::fiftiethReportCompacts() {
  LinkLoad l;
  QString bw = QStringLiteral("10");
  for (int n = 1; n <= 50; ++n) {
    l.linkLoadMessage(report(10, 0, 100 * n, 0, 0, 0), bw, kT0.addSecs(10 * n));
    QCOMPARE(l.registry.RegSlot, n < 50 ? n : 25);
  }
  QCOMPARE(l.registry.RegSamplesPerSlot, qint16(2));
  // Slot 0 holds the average of reports 1 and 2 (bars 8.25 and 16.5 round to 8 and 16).
  QCOMPARE(l.registry.RegValues[0], qint16(12));
  QCOMPARE(l.registry.RegValues[25], qint16(0));
  l.linkLoadMessage(report(10, 0, 100, 0, 0, 0), bw, kT0);
  QCOMPARE(l.registry.RegSlot, 25);
  QCOMPARE(l.registry.RegSamples, qint16(1));
}

void TestLinkLoad::registryStrips_data() {
  QTest::addColumn<double>("y");
  QTest::addColumn<QString>("tip");
  // RegSlot 3 with slots 0..3 stamped at minutes 0..3 and slot 4 never
  // stamped; strip 2000 high, line i at 40 * i.
  QTest::newRow("line 0: the slot before the current one") << 0.0 << "12/15/2026 9:02:00 AM";
  QTest::newRow("line 1") << 40.0 << "12/15/2026 9:01:00 AM";
  QTest::newRow("line 3: a slot never sampled") << 120.0 << "";
  QTest::newRow("line 48: slot 4, wrapped round") << 1920.0 << "";
  QTest::newRow("line 49: the current slot") << 1960.0 << "12/15/2026 9:03:00 AM";
  QTest::newRow("rounds to the nearest slot") << 1945.0 << "12/15/2026 9:03:00 AM";
}

void TestLinkLoad::registryStrips() {
  QFETCH(double, y);
  QFETCH(QString, tip);
  TimeRegistry r;
  for (int n = 0; n < 4; ++n)
    for (qint16 d = 0; d < 3; ++d) r.UpdateTimeReg(qint16(10 * n + d), d, kT0.addSecs(60 * n));
  QCOMPARE(r.RegSlot, 4);
  r.UpdateTimeReg(99, 0, kT0.addSecs(180));  // slot 4 of indicator 0, stamp rewritten
  r.RegStamps[4] = QDateTime();
  r.RegSlot = 3;
  QCOMPARE(r.StampText(y, 2000), std::optional<QString>(tip));
  const auto lines = r.Elements();
  QCOMPARE(lines[49], 30);   // line 49 of indicator 0: slot 3
  QCOMPARE(lines[48], 99);   // slot 4 (wraps round)
  QCOMPARE(lines[0], 20);    // slot 2
  QCOMPARE(lines[1], 10);    // slot 1
  QCOMPARE(lines[149], 32);  // indicator 2, slot 3
  // Beyond the bottom of the strip there is no slot.
  r.RegSlot = 0;
  QCOMPARE(r.StampText(2000, 2000), std::nullopt);
}

QTEST_APPLESS_MAIN(TestLinkLoad)
#include "tst_linkload.moc"
