// One summary graph drawn by DoGraph against a reference drawing made the
// plain way: one drawLine per axis, grid line and curve segment, one
// drawPoint per lone point and one drawText per label, in the same order.
// Both pictures must agree pixel for pixel but for a pixel at a turn of the
// curve, also when a drawing lands on top of an earlier one with another
// scale, NowRow and colour. The value labels stay readable at the sizes the
// window takes: whole inside the picture, apart from each other and clear of
// the value axis.

#include <QFontMetricsF>
#include <QPainter>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/Twips.h"
#include "summary/GraphScale.h"
#include "summary/SummaryGraph.h"

namespace {

// One drawing: a series, its newest half hour and its colour; with a size,
// the graph is resized to it first (which leaves a white picture).
struct Drawing {
  Drawing() = default;
  Drawing(const SummaryData::Series &d, int nowRow, Colour c, QSize resized = {})
      : D(d), NowRow(nowRow), colour(c), resizedTo(resized) {}
  SummaryData::Series D{};
  int NowRow = 0;
  Colour colour;
  QSize resizedTo;
};

}  // namespace

Q_DECLARE_METATYPE(std::vector<Drawing>)

namespace {

constexpr QRgb kGrid = 0xC0C0C0;

QPen plainPen(QColor colour, int width, Qt::PenStyle style = Qt::SolidLine,
              Qt::PenCapStyle cap = Qt::FlatCap) {
  return QPen(colour, width, style, cap, Qt::RoundJoin);
}

// The graph drawn into `picture` one primitive at a time.
void referenceGraph(QImage &picture, const Drawing &d) {
  const std::optional<GraphScale> scale = ScaleFor(d.D);
  if (!scale) return;
  const double S = scale->S;
  const double B = scale->B();
  const double w = picture.width();
  const double h = picture.height();
  auto px = [&](double x, double y) { return QPointF(x * w / GraphScale::kWidth, y * h / S); };

  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing, false);
  QFont font(QStringLiteral("Arial"));
  font.setPointSize(8);
  p.setFont(font);
  auto text = [&](double x, double y, const QString &s) {
    p.setPen(Qt::black);
    p.drawText(QRectF(px(x, y), QSizeF(400, 100)), Qt::AlignLeft | Qt::AlignTop, s);
  };

  p.setPen(plainPen(Qt::black, 4));
  p.drawLine(px(4, 0), px(4, B));
  for (int J = 0; J <= 48; J += 2) {
    if (J < 48) text(J + 3.4, B, QLatin1Char(' ') + QString::number(J / 2));
    p.setPen(plainPen(QColor(kGrid), 1, Qt::DotLine));
    p.drawLine(px(J + 4, 0), px(J + 4, B));
  }
  p.setPen(plainPen(Qt::black, 6));
  p.drawLine(px(4 + d.NowRow, 0), px(4 + d.NowRow, B));
  p.setPen(plainPen(Qt::black, 4));
  p.drawLine(px(4, B), px(52, B));
  // Value labels where the graph places them, right-aligned to the axis
  // when they would reach it.
  const QFontMetricsF metrics(font, &picture);
  const double axisLeft = px(4, 0).x() - 4;
  for (const ValueLabelPlace &place : ValueLabelPlaces(*scale, h, metrics.capHeight())) {
    const QString s = scale->ValueLabel(place.j);
    const double x = std::max(0.0, std::min(px(1, 0).x(), axisLeft - metrics.horizontalAdvance(s)));
    p.setPen(Qt::black);
    p.drawText(QRectF(QPointF(x, place.inkTop - (metrics.ascent() - metrics.capHeight())),
                      QSizeF(400, 100)),
               Qt::AlignLeft | Qt::AlignTop, s);
  }
  for (int j = 2; j <= 11; ++j) {
    p.setPen(plainPen(QColor(kGrid), 1, Qt::DotLine));
    const double y = S * (1 - j / 11.0);
    p.drawLine(px(4, y), px(160, y));
  }

  p.setPen(plainPen(QColor(d.colour.red(), d.colour.green(), d.colour.blue()), 4, Qt::SolidLine,
                    Qt::RoundCap));
  QPointF current = px(4, B - d.D[0]);
  for (const CurvePoint &point : CurvePoints(d.D, B, d.NowRow, true)) {
    const QPointF at = px(4 + point.i, point.y);
    if (point.alone || at == current)
      p.drawPoint(at);
    else
      p.drawLine(current, at);
    current = at;
  }
}

// A point where a piece of the curve turns (not its first or last point),
// in pixels, with the curve's colour.
struct Turn {
  QPointF at;
  QRgb colour = 0;
};

void addTurns(std::vector<Turn> &turns, const Drawing &d, QSize size) {
  const std::optional<GraphScale> scale = ScaleFor(d.D);
  if (!scale) return;
  const double B = scale->B();
  auto px = [&](double x, double y) {
    return QPointF(x * size.width() / GraphScale::kWidth, y * size.height() / scale->S);
  };
  const std::vector<CurvePoint> points = CurvePoints(d.D, B, d.NowRow, true);
  for (size_t n = 1; n + 1 < points.size(); ++n)
    if (!points[n].alone && !points[n + 1].alone)
      turns.push_back({px(4 + points[n].i, points[n].y), d.colour.rgb});
}

// Pixels that differ, with the first few of them for the failure message.
// A polyline's round join may leave out or add a pixel of the 4-px curve
// right at a turn, where separate round-capped segments meet: such a pixel,
// in the curve's colour in one picture and within the pen's reach of the
// turn, is tolerated, at most two per turn.
QString differences(const QImage &got, const QImage &want, const std::vector<Turn> &turns) {
  if (got.size() != want.size()) return QStringLiteral("sizes differ");
  int count = 0;
  std::vector<int> atTurn(turns.size(), 0);
  QStringList first;
  for (int y = 0; y < got.height(); ++y)
    for (int x = 0; x < got.width(); ++x) {
      const QRgb a = got.pixel(x, y) & 0xFFFFFF;
      const QRgb b = want.pixel(x, y) & 0xFFFFFF;
      if (a == b) continue;
      const QPointF centre(x + 0.5, y + 0.5);
      bool tolerated = false;
      for (size_t t = 0; t < turns.size() && !tolerated; ++t) {
        const QPointF off = centre - turns[t].at;
        if ((a == turns[t].colour || b == turns[t].colour) &&
            QPointF::dotProduct(off, off) <= 2.75 * 2.75 && atTurn[t] < 2) {
          ++atTurn[t];
          tolerated = true;
        }
      }
      if (tolerated) continue;
      if (++count <= 8)
        first << QStringLiteral("(%1,%2) %3 not %4")
                     .arg(x)
                     .arg(y)
                     .arg(a, 6, 16, QLatin1Char('0'))
                     .arg(b, 6, 16, QLatin1Char('0'));
    }
  if (count == 0) return {};
  return QStringLiteral("%1 pixels differ: ").arg(count) + first.join(QStringLiteral(", "));
}

SummaryData::Series filled(float v) {
  SummaryData::Series s;
  s.fill(v);
  return s;
}

// A curve that rises and falls over the day, with fractional values.
SummaryData::Series wave(float top) {
  SummaryData::Series s{};
  for (int r = 0; r < SummaryData::kRows; ++r)
    s[size_t(r)] = top * float(r % 17) / 16.0f + float(r % 3) * 0.25f;
  return s;
}

}  // namespace

class TestSummaryGraph : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { Twips::setDpi(96); }
  void sameAsDrawnOneByOne_data();
  void sameAsDrawnOneByOne();
  void valueLabelsStayReadable_data();
  void valueLabelsStayReadable();
};

void TestSummaryGraph::sameAsDrawnOneByOne_data() {
  QTest::addColumn<QSize>("size");
  QTest::addColumn<std::vector<Drawing>>("drawings");

  const QSize graph = Twips::toPx(QSize(10680, 1480));
  const QSize lower = Twips::toPx(QSize(10680, 1380));
  const QSize wide = Twips::toPx(QSize(16000, 2400));

  SummaryData::Series gaps = wave(90);
  for (const int r : {0, 5, 6, 7, 20, 33, 34, 47}) gaps[size_t(r)] = -1;
  // Every other row missing: each remaining row is a dot of its own.
  SummaryData::Series lone = wave(40);
  for (int r = 1; r < SummaryData::kRows; r += 2) lone[size_t(r)] = -1;
  // The scale's top: 200 lies on the top edge, 0 on the baseline.
  SummaryData::Series top{};
  for (int r = 0; r < SummaryData::kRows; ++r) top[size_t(r)] = r % 4 < 2 ? 200 : 0;
  // Steep steps: long segments between neighbouring rows.
  SummaryData::Series steps{};
  for (int r = 0; r < SummaryData::kRows; ++r) steps[size_t(r)] = r % 2 ? 2100 : 3;

  QTest::newRow("curve") << graph << std::vector<Drawing>{{wave(100), 20, colours::Red}};
  QTest::newRow("missing rows") << graph << std::vector<Drawing>{{gaps, 30, colours::Blue}};
  QTest::newRow("lone points") << lower << std::vector<Drawing>{{lone, 12, colours::Green}};
  QTest::newRow("newest at row 0") << graph << std::vector<Drawing>{{wave(55), 0, colours::Red}};
  QTest::newRow("newest at row 47") << graph << std::vector<Drawing>{{gaps, 47, colours::Blue}};
  QTest::newRow("values at the top") << graph << std::vector<Drawing>{{top, 9, colours::Grey}};
  QTest::newRow("steep steps") << lower << std::vector<Drawing>{{steps, 40, colours::Red}};
  QTest::newRow("flat at the baseline")
      << graph << std::vector<Drawing>{{filled(0), 24, colours::Blue}};
  QTest::newRow("all rows missing")
      << graph << std::vector<Drawing>{{filled(-1), 3, colours::Blue}};
  QTest::newRow("wide graph") << wide << std::vector<Drawing>{{gaps, 17, colours::Red}};
  // Each drawing lands on what the picture holds: the second set of labels
  // and the second curve over the first.
  QTest::newRow("over an earlier drawing")
      << graph
      << std::vector<Drawing>{{wave(100), 20, colours::Red}, {wave(7000), 21, colours::Green}};
  QTest::newRow("resized between drawings")
      << graph
      << std::vector<Drawing>{{gaps, 5, colours::Red},
                              {gaps, 5, colours::Red, lower},
                              {wave(100), 6, colours::Blue, wide}};
  QTest::newRow("same drawing again")
      << graph << std::vector<Drawing>{{gaps, 5, colours::Red}, {gaps, 5, colours::Red}};
}

void TestSummaryGraph::sameAsDrawnOneByOne() {
  QFETCH(QSize, size);
  QFETCH(std::vector<Drawing>, drawings);

  SummaryGraph graph(0, QStringLiteral("Completion"), QStringLiteral("in 24 h: 0.0%"), nullptr);
  graph.resize(size);
  QImage want(size, QImage::Format_RGB32);
  want.fill(Qt::white);
  std::vector<Turn> turns;
  for (const Drawing &d : drawings) {
    if (d.resizedTo.isValid()) {
      graph.resize(d.resizedTo);
      want = QImage(d.resizedTo, QImage::Format_RGB32);
      want.fill(Qt::white);
      turns.clear();
    }
    graph.DoGraph(d.D, d.NowRow, d.colour);
    referenceGraph(want, d);
    addTurns(turns, d, want.size());
  }
  QCOMPARE(graph.picture().size(), want.size());
  const QString diff = differences(graph.picture(), want, turns);
  QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestSummaryGraph::valueLabelsStayReadable_data() {
  QTest::addColumn<QSize>("size");
  QTest::addColumn<float>("maximum");

  // The window's graphs at its designed height, lower and taller.
  const QSize designed = Twips::toPx(QSize(10680, 1480));
  const QSize low = Twips::toPx(QSize(10680, 800));
  const QSize tall = Twips::toPx(QSize(10680, 6000));
  QTest::newRow("designed, percentages") << designed << 95.f;
  QTest::newRow("designed, thousands") << designed << 2500.f;
  QTest::newRow("designed, tens of thousands") << designed << 27000.f;
  QTest::newRow("designed, millions") << designed << 4.5e6f;
  QTest::newRow("low, percentages") << low << 95.f;
  QTest::newRow("tall, tens of thousands") << tall << 27000.f;
}

void TestSummaryGraph::valueLabelsStayReadable() {
  QFETCH(QSize, size);
  QFETCH(float, maximum);
  SummaryGraph graph(0, QStringLiteral("Completion"), QStringLiteral("in 24 h: 0.0%"), nullptr);
  graph.resize(size);
  SummaryData::Series D = wave(maximum);
  D[3] = maximum;
  graph.DoGraph(D, 30, colours::Red);
  const QImage picture = graph.picture();

  // The labels' column: left of the value axis, above the hour labels.
  const int axisLeft = int(graph.toPixel(GraphScale::kMargin, 0).x()) - 2;
  const int bottom = int(graph.toPixel(0, graph.scale().B()).y()) - 3;
  auto ink = [&](int x, int y) { return qGray(picture.pixel(x, y)) < 128; };
  struct Band {
    int top = 0;
    int bottom = 0;
  };
  std::vector<Band> bands;
  bool inBand = false;
  for (int y = 0; y < bottom; ++y) {
    bool any = false;
    for (int x = 0; x < axisLeft && !any; ++x) any = ink(x, y);
    if (any && !inBand) bands.push_back({y, y});
    if (any) bands.back().bottom = y;
    inBand = any;
  }

  QFont font(QStringLiteral("Arial"));
  font.setPointSize(8);
  const int figures = int(std::ceil(QFontMetricsF(font, &picture).capHeight()));
  QVERIFY2(bands.size() >= 3, qPrintable(QString::number(bands.size())));
  for (const Band &band : bands) {
    const QString where = QStringLiteral("rows %1-%2").arg(band.top).arg(band.bottom);
    // Whole: not cut by the picture's top edge.
    QVERIFY2(band.top > 0, qPrintable(where));
    // One label's figures, not two run together.
    QVERIFY2(band.bottom - band.top + 1 <= figures + 1, qPrintable(where));
    // Clear of the axis: a white column just before it.
    for (int y = band.top; y <= band.bottom; ++y)
      QVERIFY2(!ink(axisLeft - 1, y), qPrintable(where));
  }
}

QTEST_MAIN(TestSummaryGraph)
#include "tst_summarygraph.moc"
