#include "summary/SummaryGraph.h"

#include <QFontMetricsF>
#include <QHash>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QStaticText>
#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <cmath>

#include "platform/Twips.h"

namespace {

constexpr QRgb kGrid = 0xC0C0C0;

QPen pen(QColor colour, int width, Qt::PenStyle style = Qt::SolidLine,
         Qt::PenCapStyle cap = Qt::FlatCap) {
  QPen p(colour, width, style, cap, Qt::RoundJoin);
  return p;
}

QLabel *graphLabel(QWidget *parent, const QString &text, const QRect &twips) {
  auto *l = new QLabel(text, parent);
  l->setTextFormat(Qt::PlainText);
  QFont f(QStringLiteral("Arial"));
  f.setPointSizeF(8.25);
  f.setBold(true);
  l->setFont(f);
  l->setAttribute(Qt::WA_TranslucentBackground);
  l->setAutoFillBackground(false);
  l->setGeometry(Twips::toPx(twips));
  return l;
}

const QString &hourLabel(int hour) {
  static const std::array<QString, 24> labels = [] {
    std::array<QString, 24> l;
    for (int h = 0; h < 24; ++h) l[size_t(h)] = QLatin1Char(' ') + QString::number(h);
    return l;
  }();
  return labels[size_t(hour)];
}

// Exact: a line a last bit away may set other pixels (QLineF's == is fuzzy).
bool sameLine(const QLineF &a, const QLineF &b) {
  return a.x1() == b.x1() && a.y1() == b.y1() && a.x2() == b.x2() && a.y2() == b.y2();
}

// The part of an image that holds pixels not fully transparent.
QRect setPixels(const QImage &image) {
  const int width = image.width();
  const int height = image.height();
  int left = width, right = -1, top = height, bottom = -1;
  for (int y = 0; y < height; ++y) {
    const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
    int x = 0;
    while (x < width && qAlpha(line[x]) == 0) ++x;
    if (x == width) continue;
    int last = width - 1;
    while (qAlpha(line[last]) == 0) --last;
    left = qMin(left, x);
    right = qMax(right, last);
    top = qMin(top, y);
    bottom = y;
  }
  if (right < 0) return {};
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace

// The laid-out text of a label. The hour labels and a few scales' value
// labels recur in every drawing; the cache is emptied before it could grow
// without end.
const QStaticText &SummaryGraph::label(const QString &s, const QFont &font) {
  auto found = labels_.find(s);
  if (found != labels_.end()) return *found;
  if (labels_.size() >= 512) labels_.clear();
  QStaticText text(s);
  text.setTextFormat(Qt::PlainText);
  text.prepare(QTransform(), font);
  return *labels_.insert(s, text);
}

SummaryGraph::KeptLine SummaryGraph::keepLine(const QLineF &line, const QPen &pen) const {
  KeptLine kept{line, pen, picture_.size(), {}, {}};
  // The line drawn alone, without antialiasing, into a clear band of the
  // picture around it: an integer shift keeps the pixels the raster engine
  // sets, and the band ends where the picture does, so clipping stays too.
  const int reach = int(std::ceil(pen.widthF() / 2)) + 2;
  const QRect band = QRectF(line.p1(), line.p2())
                         .normalized()
                         .toAlignedRect()
                         .adjusted(-reach, -reach, reach, reach) &
                     picture_.rect();
  if (band.isEmpty()) return kept;
  QImage image(band.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter q(&image);
  q.setRenderHint(QPainter::Antialiasing, false);
  q.translate(-band.topLeft());
  q.setPen(pen);
  q.drawLine(line);
  q.end();
  const QRect set = setPixels(image);
  if (set.isEmpty()) return kept;
  kept.at = band.topLeft() + set.topLeft();
  kept.pixels = image.copy(set);
  return kept;
}

void SummaryGraph::drawKept(QPainter &p, size_t slot, const QLineF &line, const QPen &pen) {
  if (kept_.size() <= slot) kept_.resize(slot + 1);
  KeptLine &kept = kept_[slot];
  if (kept.picture != picture_.size() || !sameLine(kept.line, line) || kept.pen != pen)
    kept = keepLine(line, pen);
  // Opaque where the line sets a pixel, clear elsewhere: drawn over the
  // picture it sets exactly those pixels.
  if (!kept.pixels.isNull()) p.drawImage(kept.at, kept.pixels);
}

Qt::PenStyle ComparisonStyle(int c) {
  switch (c) {
    case 1:
      return Qt::DashLine;
    case 2:
      return Qt::DotLine;
    case 3:
      return Qt::DashDotLine;
    case 4:
      return Qt::DashDotDotLine;
    default:
      return Qt::SolidLine;
  }
}

SummaryGraph::SummaryGraph(int k, const QString &title, const QString &designFigure,
                           QWidget *parent)
    : QWidget(parent), k_(k) {
  setObjectName(QStringLiteral("Graph(%1)").arg(k));
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The title right of the value labels, the figure right of the title.
  VarName = graphLabel(this, title, QRect(1000, 10, 0, 0));
  VarName->setObjectName(QStringLiteral("VarName(%1)").arg(k));
  VarName->adjustSize();
  Overall = graphLabel(this, designFigure, QRect(0, 10, 0, 0));
  Overall->setObjectName(QStringLiteral("Overall(%1)").arg(k));
  // VarName must have its final width here, since the figure is placed from its right edge.
  Overall->move(VarName->geometry().right() + Twips::toPx(150), VarName->y());
  Overall->adjustSize();
}

// Keeps the picture as long as its size matches; otherwise everything drawn so far is lost. The
// minimum of 1 x 1 gives the painter a valid image when the widget has no area.
void SummaryGraph::ensurePicture() {
  if (picture_.size() == size()) return;
  picture_ = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  picture_.fill(Qt::white);
}

void SummaryGraph::Cls() {
  if (!isVisible()) {
    // A white picture nobody sees is not kept (a closed summary window's
    // five are 1.3 MB): the next drawing makes it again, and a paint
    // before that paints white.
    picture_ = QImage();
    kept_.clear();
    kept_.shrink_to_fit();
    update();
    return;
  }
  ensurePicture();
  picture_.fill(Qt::white);
  update();
}

QPointF SummaryGraph::toPixel(double x, double y) const {
  // Before the first drawing S is 0, and 1 avoids the division by zero.
  const double S = scale_.S > 0 ? scale_.S : 1.0;
  return {x * width() / GraphScale::kWidth, y * height() / S};
}

void SummaryGraph::DoGraph(const SummaryData::Series &D, int NowRow, Colour colour) {
  // 1., 2. Scale; without one the call ends here.
  const std::optional<GraphScale> scale = ScaleFor(D);
  if (!scale) return;
  scale_ = *scale;
  drawn_ = true;
  const double S = scale_.S;
  const double B = scale_.B();
  ensurePicture();
  QPainter p(&picture_);
  p.setRenderHint(QPainter::Antialiasing, false);

  // 3. Font.
  QFont font(QStringLiteral("Arial"));
  font.setPointSize(8);
  p.setFont(font);
  // The labels are black; the grid lines between them are drawn as images
  // and leave the pen as it is.
  auto text = [&](double x, double y, const QString &s) {
    p.drawStaticText(toPixel(x, y), label(s, font));
  };

  // 4. Value axis.
  p.setPen(pen(Qt::black, 4));
  p.drawLine(toPixel(4, 0), toPixel(4, B));

  // 5. Hour labels and vertical grid.
  // The dotted grid lines stay where they are from one drawing to the next:
  // they are kept as the pixels they set.
  const QPen grid = pen(QColor(kGrid), 1, Qt::DotLine);
  p.setPen(Qt::black);
  for (int J = 0; J <= 48; J += 2) {
    if (J < 48) text(J + 3.4, B, hourLabel(J / 2));
    drawKept(p, size_t(J / 2), QLineF(toPixel(J + 4, 0), toPixel(J + 4, B)), grid);
  }

  // 6. The newest half hour.
  p.setPen(pen(Qt::black, 6));
  p.drawLine(toPixel(4 + NowRow, 0), toPixel(4 + NowRow, B));

  // 7. Hour axis.
  p.setPen(pen(Qt::black, 4));
  p.drawLine(toPixel(4, B), toPixel(52, B));

  // 8. Value labels and horizontal grid. Each label's figures are centred
  // on its line, clear of the picture's edges, of the other labels and of
  // the value axis.
  p.setPen(Qt::black);
  const QFontMetricsF metrics(font, &picture_);
  const double inkFromTop = metrics.ascent() - metrics.capHeight();
  const double axisLeft = toPixel(GraphScale::kMargin, 0).x() - 4;
  for (const ValueLabelPlace &place : ValueLabelPlaces(scale_, height(), metrics.capHeight())) {
    const QString s = scale_.ValueLabel(place.j);
    const double x =
        std::max(0.0, std::min(toPixel(1, 0).x(), axisLeft - metrics.horizontalAdvance(s)));
    p.drawStaticText(QPointF(x, place.inkTop - inkFromTop), label(s, font));
  }
  for (int j = 2; j <= 11; ++j) {
    const double y = S * (1 - j / 11.0);
    drawKept(p, size_t(25 + j - 2), QLineF(toPixel(4, y), toPixel(160, y)), grid);
  }

  // 9., 10. The curve, broken at missing rows and after the newest half hour.
  p.setPen(
      pen(QColor(colour.red(), colour.green(), colour.blue()), 4, Qt::SolidLine, Qt::RoundCap));
  drawLiveCurve(p, D, NowRow);
  p.end();
  update();

  // 11., 12. The figure for the day.
  const QString caption = OverallCaption(k_, DayFigure(k_, D));
  if (Overall->text() != caption) {
    Overall->setText(caption);
    Overall->adjustSize();
  }
}

bool SummaryGraph::DrawComparison(const SummaryData::Series &D, int NowRow, Colour colour,
                                  int style) {
  if (!drawn_) return false;
  ensurePicture();
  QPainter p(&picture_);
  p.setPen(pen(QColor(colour.red(), colour.green(), colour.blue()), 1, ComparisonStyle(style),
               Qt::RoundCap));
  drawCurve(p, D, NowRow, false);
  p.end();
  update();
  return true;
}

// The curve from its first point on: lines between points, a point alone
// where the curve breaks.
void SummaryGraph::drawCurve(QPainter &p, const SummaryData::Series &D, int NowRow, bool live) {
  // The first point equals current unless row 0 was left out, and then it is marked alone; either
  // way the curve starts with a dot.
  QPointF current = toPixel(4, scale_.B() - D[0]);
  for (const CurvePoint &point : CurvePoints(D, scale_.B(), NowRow, live)) {
    const QPointF at = toPixel(4 + point.i, point.y);
    if (point.alone || at == current)
      p.drawPoint(at);
    else
      p.drawLine(current, at);
    current = at;
  }
}

// The live curve: a dot where drawCurve draws one (where a piece of the
// curve starts), then each piece of two points or more as one polyline.
// Round joins and round caps of the same pen cover the shape of the piece's
// round-capped segments, up to a pixel at the tip of a sharp turn; the
// stroker then builds two caps per piece instead of two per segment. The
// pen is opaque, so the dots may go first.
void SummaryGraph::drawLiveCurve(QPainter &p, const SummaryData::Series &D, int NowRow) {
  QVarLengthArray<QPointF, SummaryData::kRows + 1> dots;
  QVarLengthArray<QPointF, SummaryData::kRows + 1> points;
  QVarLengthArray<int, SummaryData::kRows + 2> starts;
  QPointF current = toPixel(4, scale_.B() - D[0]);
  for (const CurvePoint &point : CurvePoints(D, scale_.B(), NowRow, true)) {
    const QPointF at = toPixel(4 + point.i, point.y);
    if (point.alone || at == current) {
      dots.append(at);
      starts.append(int(points.size()));
    }
    points.append(at);
    current = at;
  }
  starts.append(int(points.size()));
  p.drawPoints(dots.constData(), int(dots.size()));
  for (qsizetype k = 0; k + 1 < starts.size(); ++k) {
    const int n = starts[k + 1] - starts[k];
    if (n > 1) p.drawPolyline(points.constData() + starts[k], n);
  }
}

void SummaryGraph::paintEvent(QPaintEvent *event) {
  QPainter p(this);
  if (picture_.isNull()) {
    p.fillRect(event->rect(), Qt::white);
    return;
  }
  // WA_OpaquePaintEvent leaves the background to this method, and the picture can be smaller than
  // the widget until the next drawing.
  p.fillRect(event->rect(), Qt::white);
  p.drawImage(event->rect(), picture_, event->rect());
}
