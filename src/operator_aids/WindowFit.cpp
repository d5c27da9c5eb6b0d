/*
 * Works out sizes and places from its arguments alone. fittedGridTwips answers in twips, while
 * gridScale and firstSize expect pixels, so a conversion belongs in between. Both hold the scale
 * between 1 and kMaxScale, openingPlace ends in clampToScreen, and the last three functions turn a
 * place into preference text and back.
 */
#include "operator_aids/WindowFit.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "gateway_view/ChannelTable.h"

namespace windowfit {

namespace {
// Room the grid keeps to the right of and under its last cell, twips.
constexpr int kGridMargin = 100;
constexpr int kDs0s = 31;
}  // namespace

// For 31 DS0s there are (31 - 1) / 6 = 5 empty columns, 36 in all. The 1 is taken off so that a
// full last group of six would add no empty column after it.
QSize fittedGridTwips(int cellOriginX, int cellOriginY) {
  // One empty column after every six DS0s, as the cells are placed.
  const int columns = kDs0s + (kDs0s - 1) / 6;
  return {cellOriginX + columns * ChannelTable::kCellWidth + kGridMargin,
          cellOriginY + kFittedSpans * ChannelTable::kCellHeight + kGridMargin};
}

double gridScale(QSize panel, QSize grid) {
  if (grid.width() <= 0 || grid.height() <= 0) return 1.0;
  const double ratio =
      std::min(double(panel.width()) / grid.width(), double(panel.height()) / grid.height());
  // A ratio of 1.37 gives floor(27.4) / 20 = 1.35. The tiny addend keeps a ratio that lies on a
  // step from dropping to the one below through rounding error.
  const double stepped = std::floor(ratio * kScaleSteps + 1e-9) / kScaleSteps;
  return std::clamp(stepped, 1.0, kMaxScale);
}

QSize firstSize(QSize designed, QSize grid, QRect available, QSize frame) {
  const QSize room(available.width() - frame.width(), available.height() - frame.height());
  double scale = 1.0;
  if (grid.width() > 0 && grid.height() > 0) {
    // Solves designed + frame + (scale - 1) * grid = share * available for the scale. With 1920
    // available, a frame of 8, 820 designed and a grid of 600 it is 1 + (1728 - 8 - 820) / 600 =
    // 2.5.
    const double byWidth =
        1.0 + (kScreenShare * available.width() - frame.width() - designed.width()) / grid.width();
    const double byHeight =
        1.0 +
        (kScreenShare * available.height() - frame.height() - designed.height()) / grid.height();
    scale = std::clamp(std::min(byWidth, byHeight), 1.0, kMaxScale);
  }
  const QSize grown(designed.width() + int(std::lround((scale - 1.0) * grid.width())),
                    designed.height() + int(std::lround((scale - 1.0) * grid.height())));
  // A frame larger than the free area would make room negative, so it is held to at least one
  // pixel each way.
  return grown.boundedTo(room.expandedTo(QSize(1, 1)));
}

QRect clampToScreen(const QRect &frame, const QRect &available) {
  QRect r = frame;
  // max is applied last, so a window too wide for the area keeps its left edge in view. QRect's
  // right() is the last pixel inside, hence the + 1.
  r.moveLeft(std::max(available.left(), std::min(r.left(), available.right() + 1 - r.width())));
  r.moveTop(std::max(available.top(), std::min(r.top(), available.bottom() + 1 - r.height())));
  return r;
}

QPoint openingPlace(const std::optional<QPoint> &remembered, QPoint mainCorner, QSize frame,
                    const std::vector<QPoint> &openCorners, const QRect &available) {
  const QPoint step(kCascadeStep, kCascadeStep);
  QPoint at = remembered ? *remembered : mainCorner + step;
  // Corners less than 15 pixels apart in both directions count as the same place, so a window
  // moved slightly still blocks its step.
  const auto taken = [&openCorners](QPoint p) {
    return std::any_of(openCorners.begin(), openCorners.end(), [p](QPoint c) {
      return std::abs(c.x() - p.x()) < kCascadeStep / 2 &&
             std::abs(c.y() - p.y()) < kCascadeStep / 2;
    });
  };
  // As many steps as there are windows in the way, at most.
  for (std::size_t i = 0; i <= openCorners.size() && taken(at); ++i) {
    at += step;
    if (!available.contains(QRect(at, frame))) at = available.topLeft();
  }
  // A free remembered place skips the loop and its area check, so this is what brings it onto the
  // screen.
  return clampToScreen(QRect(at, frame), available).topLeft();
}

QString placeKey(const QString &window, const QString &screenName, QSize screenSize) {
  // A slash would add a level to the key and a percent sign could disturb the arg() calls below,
  // so both become "_", as do other characters outside the set.
  static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_.-]"));
  QString screen = screenName;
  screen.replace(unsafe, QStringLiteral("_"));
  QString name = window;
  name.replace(unsafe, QStringLiteral("_"));
  return QStringLiteral("aids/places/%1/%2_%3x%4")
      .arg(name, screen.isEmpty() ? QStringLiteral("screen") : screen)
      .arg(screenSize.width())
      .arg(screenSize.height());
}

QString placeText(QPoint p) { return QStringLiteral("%1,%2").arg(p.x()).arg(p.y()); }

std::optional<QPoint> placeFromText(const QString &text) {
  const QStringList parts = text.split(u',');
  // Blanks around the numbers are allowed, so "12, 40" is read; "12" and "12,x" give nothing.
  if (parts.size() != 2) return std::nullopt;
  bool okX = false;
  bool okY = false;
  const int x = parts[0].trimmed().toInt(&okX);
  const int y = parts[1].trimmed().toInt(&okY);
  if (!okX || !okY) return std::nullopt;
  return QPoint(x, y);
}

}  // namespace windowfit
