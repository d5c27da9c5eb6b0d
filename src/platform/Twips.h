#pragma once
// Window geometry is kept in twips (1/1440 inch) in models and layout code and
// converted to pixels once, at the widget edge, from the screen's logical DPI.

#include <QPoint>
#include <QRect>
#include <QSize>

#include <cmath>

class Twips {
 public:
  static constexpr int kPerInch = 1440;

  // Logical DPI used for every conversion; set once at start from the screen.
  static void setDpi(double dpi) { dpi_ = dpi > 0 ? dpi : 96.0; }
  static double dpi() { return dpi_; }

  static int toPx(int twips) { return static_cast<int>(std::lround(twips * dpi_ / kPerInch)); }
  static int fromPx(int px) { return static_cast<int>(std::lround(px * kPerInch / dpi_)); }
  static QPoint toPx(QPoint p) { return {toPx(p.x()), toPx(p.y())}; }
  static QSize toPx(QSize s) { return {toPx(s.width()), toPx(s.height())}; }
  static QRect toPx(const QRect &r) { return {toPx(r.topLeft()), toPx(r.size())}; }
  static QSize fromPx(QSize s) { return {fromPx(s.width()), fromPx(s.height())}; }

 private:
  static inline double dpi_ = 96.0;
};
