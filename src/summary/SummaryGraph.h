#pragma once
// One graph of an activity summary window, Graph(k): a white picture box that
// keeps what is drawn into it until it is cleared (also when the window is
// covered and uncovered), with its title VarName(k) and its figure for the
// day Overall(k). Drawing uses the graph's own scale: x from 0 (left) to 52
// (right), y from 0 (top) to S (bottom); line widths are in pixels.

#include <QHash>
#include <QImage>
#include <QPen>
#include <QStaticText>
#include <QWidget>
#include <vector>

#include "platform/Colour.h"
#include "summary/GraphScale.h"
#include "summary/SummaryData.h"

class QLabel;
class QPainter;

class SummaryGraph final : public QWidget {
  Q_OBJECT
 public:
  SummaryGraph(int k, const QString &title, const QString &designFigure, QWidget *parent);

  // Clears the picture to white.
  void Cls();
  // Draws the graph of series D (DoGraph): scale, axes, grid, labels, the
  // newest half hour, the curve, and sets Overall's caption. Does not clear
  // first. Nothing is drawn when the series has no usable maximum.
  void DoGraph(const SummaryData::Series &D, int NowRow, Colour colour);
  // Draws a compared series over the graph with the scale of the last
  // drawing, thin and in the given line style (0 solid, 1 dash, 2 dot,
  // 3 dash-dot, 4 dash-dot-dot); negative values are drawn below the
  // baseline. False when the graph was never drawn.
  bool DrawComparison(const SummaryData::Series &D, int NowRow, Colour colour, int style);

  // What the picture holds now.
  const QImage &picture() const { return picture_; }
  // The scale of the last drawing.
  const GraphScale &scale() const { return scale_; }
  // Pixel position of a point in the graph's scale.
  QPointF toPixel(double x, double y) const;

  QLabel *VarName = nullptr;
  QLabel *Overall = nullptr;

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  void ensurePicture();
  // A line as drawn with an opaque pen: the pixels it sets, at their place
  // in a picture of the given size.
  struct KeptLine {
    QLineF line;
    QPen pen;
    QSize picture;
    QPoint at;
    QImage pixels;
  };
  KeptLine keepLine(const QLineF &line, const QPen &pen) const;
  // Draws the line with the pen; kept in `slot` for the next drawing of the
  // same line.
  void drawKept(QPainter &p, size_t slot, const QLineF &line, const QPen &pen);
  void drawCurve(QPainter &p, const SummaryData::Series &D, int NowRow, bool live);
  void drawLiveCurve(QPainter &p, const SummaryData::Series &D, int NowRow);
  const QStaticText &label(const QString &s, const QFont &font);

  int k_;
  QImage picture_;
  GraphScale scale_;
  bool drawn_ = false;
  std::vector<KeptLine> kept_;
  QHash<QString, QStaticText> labels_;
};

// The line style of comparison c.
Qt::PenStyle ComparisonStyle(int c);
