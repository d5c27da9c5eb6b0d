/*
 * Lays out, paints and steers all tiles in one widget. Geometry is not cached: tileSize() and
 * tileRect() work it out from the width, the fonts and the column count, and painting, hit tests
 * and accessibility share the result. A data change in the model repaints the tiles concerned,
 * while a change of rows or order renews the layout and repaints everything. Mouse and keys move
 * the current tile through setCurrentRow(), which stores a gateway's index rather than a row;
 * currentRow() looks the row up again at each use.
 */
#include "fleet/FleetTileGrid.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "fleet/FleetTileAccessible.h"
#include "fleet/FleetWallModel.h"

namespace {

QColor qcolour(Colour c) { return QColor(c.red(), c.green(), c.blue()); }

}  // namespace

FleetTileGrid::FleetTileGrid(FleetWallModel &model, QWidget *parent)
    : QWidget(parent), model_(model) {
  setObjectName(QStringLiteral("FleetTiles"));
  setFocusPolicy(Qt::StrongFocus);
  // Qt does not clear the background with this attribute, so paintEvent() has to fill the whole
  // area it is given.
  setAttribute(Qt::WA_OpaquePaintEvent);
  titleFont_ = font();
  titleFont_.setPointSize(kTitlePoints);
  titleFont_.setBold(true);
  bodyFont_ = font();
  bodyFont_.setPointSize(kBodyPoints);
  fleettileaccessible::install();
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // The scroll area asks heightForWidth() only if the size policy carries this flag; without it
  // the height would not follow the number of columns.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);

  connect(&model_, &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex &a, const QModelIndex &b) { rowsChanged(a.row(), b.row()); });
  connect(&model_, &QAbstractItemModel::layoutChanged, this, &FleetTileGrid::layoutChanged);
  connect(&model_, &QAbstractItemModel::modelReset, this, &FleetTileGrid::layoutChanged);
  connect(&model_, &QAbstractItemModel::rowsInserted, this, &FleetTileGrid::layoutChanged);
  connect(&model_, &QAbstractItemModel::rowsRemoved, this, &FleetTileGrid::layoutChanged);
}

// The height adds up what paintTile() draws from top to bottom: margin, title, body line, a
// 10-pixel band of squares, two body lines, margin. Change both together. For the width, 1000
// pixels take (1000 - 6) / 226 = 4 columns, and each tile gets 994 / 4 - 6 = 242.
QSize FleetTileGrid::tileSize() const {
  const QFontMetrics title(titleFont_);
  const QFontMetrics body(bodyFont_);
  const int height = 6 + title.height() + 4 + body.height() + 4 + 10 + 4 + 2 * body.height() + 6;
  const int cols = columns();
  const int w = std::max(kMinTileWidth, (width() - kGap) / std::max(cols, 1) - kGap);
  return {w, height};
}

int FleetTileGrid::columnsFor(int w) const {
  return std::max(1, (w - kGap) / (kMinTileWidth + kGap));
}

// Tile rows round up: 10 tiles in 4 columns need (10 + 3) / 4 = 3. Only the height of tileSize()
// is used, which does not depend on the current width, so any w may be asked about.
int FleetTileGrid::heightForWidth(int w) const {
  const int n = model_.rowCount();
  const int cols = columnsFor(w);
  const int rows = (n + cols - 1) / cols;
  return kGap + rows * (tileSize().height() + kGap);
}

QSize FleetTileGrid::sizeHint() const {
  const int w = 4 * (kMinTileWidth + kGap) + kGap;
  return {w, heightForWidth(w)};
}

QSize FleetTileGrid::minimumSizeHint() const {
  return {kMinTileWidth + 2 * kGap, tileSize().height() + 2 * kGap};
}

QRect FleetTileGrid::tileRect(int row) const {
  const int cols = columns();
  const QSize s = tileSize();
  const int c = row % cols;
  const int r = row / cols;
  return {kGap + c * (s.width() + kGap), kGap + r * (s.height() + kGap), s.width(), s.height()};
}

// Dividing by tile plus gap also assigns the gap to a tile, so tileRect() has the last word. With
// tiles 242 wide, x = 250 gives column 0, but that tile ends at 247 and the answer is -1.
int FleetTileGrid::rowAt(const QPoint &p) const {
  const QSize s = tileSize();
  if (p.x() < kGap || p.y() < kGap) return -1;
  const int c = (p.x() - kGap) / (s.width() + kGap);
  const int r = (p.y() - kGap) / (s.height() + kGap);
  if (c >= columns()) return -1;
  const int row = r * columns() + c;
  if (row >= model_.rowCount() || !tileRect(row).contains(p)) return -1;
  return row;
}

int FleetTileGrid::currentRow() const {
  return currentGateway_ < 0 ? -1 : model_.rowOf(currentGateway_);
}

void FleetTileGrid::setCurrentRow(int row) {
  if (row < 0 || row >= model_.rowCount()) return;
  // Read before currentGateway_ changes; afterwards currentRow() would give the new row and the
  // old tile would keep its frame on screen.
  const int before = currentRow();
  currentGateway_ = model_.entryAt(row).snapshot.index;
  if (before == row) return;
  if (before >= 0) update(tileRect(before));
  update(tileRect(row));
  emit currentMoved(tileRect(row));
  // Keyboard focus stays on the one widget as the current tile moves, so assistive technology has
  // to be told which child now has it.
  if (hasFocus() && QAccessible::isActive()) {
    QAccessibleEvent focus(this, QAccessible::Focus);
    focus.setChild(row);
    QAccessible::updateAccessibility(&focus);
  }
}

// Tiles outside the visible part are not repainted, but their changed descriptions are still
// announced, since a client can read them unseen. An invalid index arrives as row -1 and is
// ignored.
void FleetTileGrid::rowsChanged(int first, int last) {
  if (first < 0) return;
  const QRect visible = visibleRegion().boundingRect();
  for (int row = first; row <= last && row < model_.rowCount(); ++row) {
    const QRect r = tileRect(row);
    if (r.intersects(visible)) update(r);
  }
  if (QAccessible::isActive()) {
    for (int row = first; row <= last && row < model_.rowCount(); ++row) {
      QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
      changed.setChild(row);
      QAccessible::updateAccessibility(&changed);
    }
  }
}

void FleetTileGrid::layoutChanged() {
  // The number of tile rows may have changed, so the layout has to ask for the height again.
  updateGeometry();
  update();
}

bool FleetTileGrid::event(QEvent *event) {
  // Takes the family and style of the widget's new font but keeps the two point sizes. Tile height
  // depends on both fonts, hence the new geometry.
  if (event->type() == QEvent::FontChange) {
    const int title = titleFont_.pointSize();
    titleFont_ = font();
    titleFont_.setPointSize(title);
    titleFont_.setBold(true);
    const int body = bodyFont_.pointSize();
    bodyFont_ = font();
    bodyFont_.setPointSize(body);
    updateGeometry();
  }
  return QWidget::event(event);
}

void FleetTileGrid::paintEvent(QPaintEvent *event) {
  ++paints_;
  QPainter p(this);
  p.fillRect(event->rect(), palette().window());
  const int n = model_.rowCount();
  if (n == 0) return;
  // Only the tiles the region touches.
  const QRect area = event->rect();
  const QSize s = tileSize();
  const int cols = columns();
  // The area is turned into tile rows by the same pitch as in rowAt(). With tiles 125 high the
  // pitch is 131, so an area from y 300 to 420 covers tile rows 2 and 3.
  const int firstRow = std::max(0, (area.top() - kGap) / (s.height() + kGap));
  const int lastRow = (area.bottom() - kGap) / (s.height() + kGap);
  for (int r = firstRow; r <= lastRow; ++r)
    for (int c = 0; c < cols; ++c) {
      const int row = r * cols + c;
      // Rows come in ascending order, so the first one past the end finishes the painting.
      if (row >= n) return;
      const QRect rect = tileRect(row);
      if (rect.intersects(area)) paintTile(p, row, rect);
    }
}

// Draws from top to bottom with y as the running position; line() writes at y with the painter's
// current pen and does not move it. The time is read once, so all ages on a tile agree.
void FleetTileGrid::paintTile(QPainter &p, int row, const QRect &r) const {
  const FleetWallModel::Entry &e = model_.entryAt(row);
  const GatewaySnapshot &s = e.snapshot;
  const qint64 now = model_.nowMs();
  const QColor fill = qcolour(gatewaystate::fillOf(e.worst));
  const QColor ink = qcolour(gatewaystate::textOn(gatewaystate::fillOf(e.worst)));
  p.fillRect(r, fill);
  const bool notLive = e.stale || s.link == GatewayLink::Silent;
  if (notLive) {
    // Hatched: what it shows is old.
    QColor hatch = ink;
    hatch.setAlpha(70);
    p.fillRect(r, QBrush(hatch, Qt::BDiagPattern));
  }

  const QRect inner = r.adjusted(8, 6, -8, -6);
  int y = inner.top();
  p.setPen(ink);
  p.setFont(titleFont_);
  const QFontMetrics tm(titleFont_);
  p.drawText(QRect(inner.left(), y, inner.width(), tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
             tm.elidedText(s.title, Qt::ElideRight, inner.width()));
  y += tm.height() + 4;

  p.setFont(bodyFont_);
  const QFontMetrics bm(bodyFont_);
  const auto line = [&](const QString &text) {
    p.drawText(QRect(inner.left(), y, inner.width(), bm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               bm.elidedText(text, Qt::ElideRight, inner.width()));
  };
  if (s.link == GatewayLink::Unreadable) {
    line(gatewaystate::linkText(s, now));
    // Skips the band of squares, which an unreadable gateway does not get, so the problem stands
    // where other tiles show their calls.
    y += bm.height() + 4 + 10 + 4;
    line(s.problem);
    return paintCurrent(p, row, r, ink);
  }
  line(e.stale ? QStringLiteral("STALE: no news for %1").arg(gatewaystate::ageText(now - s.takenMs))
               : gatewaystate::linkText(s, now));
  y += bm.height() + 4;

  // One square per span, as many as fit the width; on old data they are
  // shown faded, as what was last known.
  if (!s.spans.isEmpty()) {
    const int n = static_cast<int>(s.spans.size());
    // With 226 pixels inside, 30 spans get a step of 7 and squares 4 wide, and all fit. 100 spans
    // are held at the least step of 3 with squares 2 wide, so the first 75 are drawn and the rest
    // left out.
    const int step = std::clamp(inner.width() / n, 3, 13);
    const int side = std::max(step - 3, 2);
    const int fit = std::min(n, inner.width() / step);
    for (int i = 0; i < fit; ++i) {
      const QRect sq(inner.left() + i * step, y, side, 10);
      QColor c = qcolour(gatewaystate::spanColour(s.spans[i]));
      // Keeps hue and brightness but a fifth of the saturation, so the colour stays recognisable.
      if (notLive) c = QColor::fromHsv(c.hsvHue(), c.hsvSaturation() / 5, c.value());
      p.fillRect(sq, c);
      p.setPen(QColor(0, 0, 0, 120));
      p.drawRect(sq.adjusted(0, 0, -1, -1));
    }
    // The outlines changed the pen, and line() would otherwise write the remaining text in their
    // faint black.
    p.setPen(ink);
  }
  // Moves on even without spans, so the lines below stand at the same height on every readable
  // tile.
  y += 10 + 4;

  line(QStringLiteral("calls %1 · unack %2").arg(s.callsInProgress).arg(s.unacknowledged));
  y += bm.height();
  line(s.lastAlarm);
  paintCurrent(p, row, r, ink);
}

void FleetTileGrid::paintCurrent(QPainter &p, int row, const QRect &r, const QColor &ink) const {
  if (row != currentRow()) return;
  // The current tile: a white frame edged in black, seen on every fill;
  // solid while the wall has the focus, dashed when not.
  Q_UNUSED(ink);
  p.setBrush(Qt::NoBrush);
  // A pen 4 wide reaches 2 pixels to either side, so the inset of 2 keeps the frame inside the
  // tile. It has to stay there: moving the current tile repaints the two tiles' rectangles and
  // nothing around them.
  p.setPen(QPen(Qt::white, 4, hasFocus() ? Qt::SolidLine : Qt::DashLine));
  p.drawRect(r.adjusted(2, 2, -3, -3));
  p.setPen(QPen(Qt::black, 1));
  p.drawRect(r.adjusted(0, 0, -1, -1));
  p.drawRect(r.adjusted(4, 4, -5, -5));
}

void FleetTileGrid::mousePressEvent(QMouseEvent *event) {
  const int row = rowAt(event->position().toPoint());
  if (row >= 0) setCurrentRow(row);
  QWidget::mousePressEvent(event);
}

void FleetTileGrid::mouseDoubleClickEvent(QMouseEvent *event) {
  const int row = rowAt(event->position().toPoint());
  if (row < 0) return;
  setCurrentRow(row);
  emit openGateway(model_.entryAt(row).snapshot.index);
}

// Without a current tile, an arrow key starts at the first one. Left and Right run on across line
// ends; Up and Down keep the column or stay put. With 10 tiles in 4 columns, Down takes row 5 to 9
// but leaves row 6, as there is no row 10. Keys not used here go to the base class, which lets the
// parent have them.
void FleetTileGrid::keyPressEvent(QKeyEvent *event) {
  const int n = model_.rowCount();
  if (n == 0) return QWidget::keyPressEvent(event);
  int row = currentRow();
  const int cols = columns();
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (row >= 0) emit openGateway(model_.entryAt(row).snapshot.index);
      return;
    case Qt::Key_Left:
      row = row < 0 ? 0 : std::max(row - 1, 0);
      break;
    case Qt::Key_Right:
      row = row < 0 ? 0 : std::min(row + 1, n - 1);
      break;
    case Qt::Key_Up:
      row = row < 0 ? 0 : (row - cols >= 0 ? row - cols : row);
      break;
    case Qt::Key_Down:
      row = row < 0 ? 0 : (row + cols < n ? row + cols : row);
      break;
    case Qt::Key_Home:
      row = 0;
      break;
    case Qt::Key_End:
      row = n - 1;
      break;
    default:
      return QWidget::keyPressEvent(event);
  }
  setCurrentRow(row);
}
