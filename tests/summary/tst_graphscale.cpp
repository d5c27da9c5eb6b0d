// What a summary graph shows apart from its pixels: the vertical scale from
// the maximum, the value labels, the curve's points and breaks, and the
// figure for the day with its caption.

#include <QRegularExpression>
#include <QTest>
#include <limits>

using namespace Qt::StringLiterals;

#include "summary/GraphScale.h"

namespace {

// Checks the numbers and texts behind a summary graph without drawing anything. The series start
// with one value in all rows, set by this helper, and single rows are overwritten where a case
// needs it. ScaleFor derives S from the largest value, and ValueLabel divides S into the grid's
// labels; CurvePoints turns rows into points, and DayFigure gives the number that OverallCaption
// puts into words. The label test sets S by hand, so it does not depend on ScaleFor.
SummaryData::Series filled(float v) {
  SummaryData::Series s;
  s.fill(v);
  return s;
}

}  // namespace

class TestGraphScale : public QObject {
  Q_OBJECT

 private slots:
  void scale_data();
  void scale();
  void scaleOfLargeValues_data();
  void scaleOfLargeValues();
  void valueLabels_data();
  void valueLabels();
  void curve();
  void figures_data();
  void figures();
};

void TestGraphScale::scale_data() {
  QTest::addColumn<float>("max");
  QTest::addColumn<int>("e");
  QTest::addColumn<float>("S");
  QTest::addColumn<float>("B");
  // S is the first of 2.2, 3.3, 5.5 and 11, times 10^(e-1), that lies above the rounded maximum,
  // and B is S / 1.1. For 22, e is 2: 22 is not above 22, so S is 33 and B is 30. A maximum of 0
  // gets the scale of 1.
  QTest::newRow("1") << 1.f << 1 << 2.2f << 2.f;
  QTest::newRow("all 0 or negative") << -1.f << 1 << 2.2f << 2.f;
  QTest::newRow("0.4 rounds to 0") << .4f << 1 << 2.2f << 2.f;
  QTest::newRow("3") << 3.f << 1 << 3.3f << 3.f;
  QTest::newRow("4") << 4.f << 1 << 5.5f << 5.f;
  QTest::newRow("6") << 6.f << 1 << 11.f << 10.f;
  QTest::newRow("10") << 10.f << 2 << 22.f << 20.f;
  QTest::newRow("21: peak cut off") << 21.f << 2 << 22.f << 20.f;
  QTest::newRow("22") << 22.f << 2 << 33.f << 30.f;
  QTest::newRow("33") << 33.f << 2 << 55.f << 50.f;
  QTest::newRow("99") << 99.f << 2 << 110.f << 100.f;
  QTest::newRow("99.5 rounds to 100 (to even)") << 99.5f << 3 << 220.f << 200.f;
  QTest::newRow("100") << 100.f << 3 << 220.f << 200.f;
  // In doubles ln 1000 / ln 10 comes out just under 3 and is cut to 2, so e is 3, not 4. S is then
  // 11 * 100 = 1100; with e = 4 it would be 2200.
  QTest::newRow("1000: ln ratio just below 3") << 1000.f << 3 << 1100.f << 1000.f;
  QTest::newRow("1001") << 1001.f << 4 << 2200.f << 2000.f;
}

void TestGraphScale::scale() {
  QFETCH(float, max);
  QFETCH(int, e);
  QFETCH(float, S);
  QFETCH(float, B);
  SummaryData::Series D = filled(-1);
  D[17] = max;
  // With this row the maximum is 0, not -1, in the case where max is negative.
  D[3] = 0;
  const auto scale = ScaleFor(D);
  QVERIFY(scale);
  QCOMPARE(scale->e, e);
  QCOMPARE(scale->S, S);
  QCOMPARE(scale->B(), B);
}

// Values a graph file can hold beyond 32-bit whole numbers still get a
// scale, and the grid its labels: whole numbers of the right size.
void TestGraphScale::scaleOfLargeValues_data() {
  QTest::addColumn<float>("max");
  QTest::addColumn<int>("e");
  QTest::addColumn<double>("S");
  QTest::addColumn<double>("B");
  QTest::addColumn<QString>("topLabel");  // a lone "." for one too long to state here
  QTest::addColumn<int>("topLabelDigits");
  QTest::newRow("2^31 - 128") << 2147483520.f << 10 << 2.2e9 << 2e9 << u"2000000000."_s << 10;
  QTest::newRow("2^31") << 2147483648.f << 10 << 2.2e9 << 2e9 << u"2000000000."_s << 10;
  QTest::newRow("2^32") << 4294967296.f << 10 << 5.5e9 << 5e9 << u"5000000000."_s << 10;
  QTest::newRow("10^20") << 1e20f << 21 << 2.2e20 << 2e20 << u"."_s << 21;
  // The largest float is about 3.4e38, just above 3.3e38, so the next step, 5.5e38, is taken. No
  // float holds that, which is why S and B are compared as doubles.
  QTest::newRow("largest float: S beyond the float range")
      << std::numeric_limits<float>::max() << 39 << 5.5e38 << 5e38 << u"."_s << 39;
}

void TestGraphScale::scaleOfLargeValues() {
  QFETCH(float, max);
  QFETCH(int, e);
  QFETCH(double, S);
  QFETCH(double, B);
  QFETCH(QString, topLabel);
  QFETCH(int, topLabelDigits);
  SummaryData::Series D = filled(1);
  D[40] = max;
  const auto scale = ScaleFor(D);
  QVERIFY(scale);
  QCOMPARE(scale->e, e);
  QCOMPARE(scale->S, S);
  QCOMPARE(scale->B(), B);
  const QString label = scale->ValueLabel(11);
  if (topLabel != u"."_s) QCOMPARE(label, topLabel);
  // Excludes an exponent, a sign and a leading zero. The size check below adds 1 for the closing
  // dot.
  QVERIFY2(QRegularExpression(u"^[1-9][0-9]*\\.$"_s).match(label).hasMatch(), qPrintable(label));
  QCOMPARE(label.size(), topLabelDigits + 1);
}

void TestGraphScale::valueLabels_data() {
  QTest::addColumn<float>("S");
  QTest::addColumn<QStringList>("labels");
  QTest::newRow("S 2.2") << 2.2f << QStringList{u".2"_s,  u".4"_s,  u".6"_s,  u".8"_s,  u"1."_s,
                                                u"1.2"_s, u"1.4"_s, u"1.6"_s, u"1.8"_s, u"2."_s};
  QTest::newRow("S 22") << 22.f << QStringList{u"2."_s,  u"4."_s,  u"6."_s,  u"8."_s,  u"10."_s,
                                               u"12."_s, u"14."_s, u"16."_s, u"18."_s, u"20."_s};
  QTest::newRow("S 5.5") << 5.5f << QStringList{u".5"_s, u"1."_s,  u"1.5"_s, u"2."_s,  u"2.5"_s,
                                                u"3."_s, u"3.5"_s, u"4."_s,  u"4.5"_s, u"5."_s};
}

void TestGraphScale::valueLabels() {
  QFETCH(float, S);
  QFETCH(QStringList, labels);
  GraphScale scale;
  scale.S = S;
  QStringList shown;
  // Label j shows (j - 1) * S / 11: for S = 22, j = 2 gives 2 and j = 11 gives 20, which is B.
  for (int j = 2; j <= 11; ++j) shown << scale.ValueLabel(j);
  QCOMPARE(shown, labels);
}

void TestGraphScale::curve() {
  SummaryData::Series D = filled(1);
  D[5] = -1;
  D[6] = -1;
  // Breaks after the missing rows 5, 6 and after NowRow 20; i = 48 repeats
  // row 0. The first point joins the start position (itself).
  std::vector<CurvePoint> points = CurvePoints(D, 2, 20, true);
  // Rows 0 to 48 make 49 points, less the two missing ones. From there on the index runs two
  // behind the row: points[5] is row 7, points[19] is row 21.
  QCOMPARE(int(points.size()), 47);
  QCOMPARE(points.front(), (CurvePoint{0, 1, false}));
  QCOMPARE(points[5], (CurvePoint{7, 1, true}));
  QCOMPARE(points[19], (CurvePoint{21, 1, true}));
  QCOMPARE(points.back(), (CurvePoint{48, 1, false}));
  int alone = 0;
  for (const auto &p : points) alone += p.alone;
  QCOMPARE(alone, 2);

  // NowRow 0: broken between rows 0 and 1.
  points = CurvePoints(filled(1), 2, 0, true);
  QVERIFY(points[1].alone);

  // Without gaps (a comparison) negative values are points below the
  // baseline.
  points = CurvePoints(D, 2, 20, false);
  QCOMPARE(int(points.size()), 49);
  // The height is measured down from the top value 2: 2 - 1 = 1 for the other rows, 2 - (-1) = 3
  // here. With no row dropped, index and row agree again.
  QCOMPARE(points[5], (CurvePoint{5, 3, false}));
  // The break after NowRow stays even when gaps are off.
  QVERIFY(points[21].alone);
}

void TestGraphScale::figures_data() {
  QTest::addColumn<int>("k");
  QTest::addColumn<SummaryData::Series>("D");
  QTest::addColumn<QString>("caption");

  SummaryData::Series completion = filled(-1);
  completion[0] = 95;
  completion[1] = 0;
  completion[2] = 100;
  // Only 95 and 100 enter the average, (95 + 100) / 2 = 97.5; neither the 0 nor the rows at -1
  // count.
  QTest::newRow("97.5%, the 0 left out") << 0 << completion << u"in 24 h: 97.5%"_s;
  QTest::newRow("all negative: a lone point") << 0 << filled(-1) << u"in 24 h: .%"_s;
  QTest::newRow("all negative: no digits") << 1 << filled(-1) << u"in 24 h:  s"_s;
  QTest::newRow("average rounded") << 2 << filled(849.5f) << u"in 24 h: 850 ms"_s;
  QTest::newRow("minutes: half of every row") << 3 << filled(50.1f) << u"in 24 h: 1202.4 mins"_s;
  // Sums are halved for this k too: 48 * 10 / 2 = 240, and below 48 * -1 / 2 = -24.
  QTest::newRow("240 Attempts") << 4 << filled(10) << u"in 24 h: 240 Attempts"_s;
  QTest::newRow("negative rows count in sums") << 4 << filled(-1) << u"in 24 h: -24 Attempts"_s;
}

void TestGraphScale::figures() {
  QFETCH(int, k);
  QFETCH(SummaryData::Series, D);
  QFETCH(QString, caption);
  // Both calls get the same k, since it selects the way of reckoning as well as the unit in the
  // text.
  QCOMPARE(OverallCaption(k, DayFigure(k, D)), caption);
}

QTEST_APPLESS_MAIN(TestGraphScale)
#include "tst_graphscale.moc"
