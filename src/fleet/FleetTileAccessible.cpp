/*
 * Presents the tile grid to assistive technology as a list with one item per tile. install()
 * registers a factory that builds the list's interface for a grid; the list makes an item on first
 * request and keeps its id for later ones. An item stores just the grid and a row number, and
 * reads its text, place and state from them at each call. It therefore stands for a position, not
 * a gateway: after a sort it describes whichever gateway now sits in that row.
 */
#include "fleet/FleetTileAccessible.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QWidget>

#include "fleet/FleetTileGrid.h"
#include "fleet/FleetWallModel.h"

namespace {

// The grid: a list with one child per tile, made when first asked for.
class GridAccessible final : public QAccessibleWidget {
 public:
  explicit GridAccessible(FleetTileGrid *grid)
      : QAccessibleWidget(grid, QAccessible::List), grid_(grid) {}
  ~GridAccessible() override {
    // The items have no QObject whose destruction would release them, so the list deletes each one
    // it registered.
    for (const QAccessible::Id id : std::as_const(ids_)) QAccessible::deleteAccessibleInterface(id);
  }
  int childCount() const override { return grid_->model().rowCount(); }
  QAccessibleInterface *child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    auto at = ids_.find(index);
    if (at == ids_.end())
      at = ids_.insert(
          index, QAccessible::registerAccessibleInterface(new FleetTileAccessible(grid_, index)));
    return QAccessible::accessibleInterface(*at);
  }
  // Finds only items already made. An item whose row the model no longer has keeps its id but
  // gives -1, and is used again if the row returns.
  int indexOfChild(const QAccessibleInterface *child) const override {
    for (auto at = ids_.cbegin(); at != ids_.cend(); ++at)
      if (QAccessible::accessibleInterface(*at) == child)
        return at.key() < childCount() ? at.key() : -1;
    return -1;
  }
  QAccessibleInterface *childAt(int x, int y) const override {
    const int row = grid_->rowAt(grid_->mapFromGlobal(QPoint(x, y)));
    return row >= 0 ? child(row) : nullptr;
  }

 private:
  FleetTileGrid *grid_;
  mutable QHash<int, QAccessible::Id> ids_;
};

// The key is a class name, so the string must match the grid's class. A null result lets Qt go on
// to its other factories.
QAccessibleInterface *gridAccessible(const QString &key, QObject *object) {
  if (key == QLatin1String("FleetTileGrid"))
    if (auto *grid = qobject_cast<FleetTileGrid *>(object)) return new GridAccessible(grid);
  return nullptr;
}

}  // namespace

FleetTileAccessible::FleetTileAccessible(FleetTileGrid *grid, int row) : grid_(grid), row_(row) {}

// grid_ becomes null when the grid is destroyed, and the model may shrink below this row while a
// client still holds the item.
bool FleetTileAccessible::isValid() const { return grid_ && row_ < grid_->model().rowCount(); }

QWindow *FleetTileAccessible::window() const {
  return grid_ ? grid_->window()->windowHandle() : nullptr;
}

QAccessibleInterface *FleetTileAccessible::parent() const {
  return grid_ ? QAccessible::queryAccessibleInterface(grid_.data()) : nullptr;
}

QString FleetTileAccessible::text(QAccessible::Text t) const {
  if (!isValid()) return {};
  const QModelIndex at = grid_->model().index(row_);
  switch (t) {
    case QAccessible::Name:
      return at.data(Qt::DisplayRole).toString();
    case QAccessible::Description:
      return at.data(FleetWallModel::DescriptionRole).toString();
    default:
      return {};
  }
}

QRect FleetTileAccessible::rect() const {
  if (!isValid()) return {};
  const QRect r = grid_->tileRect(row_);
  return QRect(grid_->mapToGlobal(r.topLeft()), r.size());
}

QAccessible::State FleetTileAccessible::state() const {
  QAccessible::State s;
  s.focusable = true;
  s.selectable = true;
  // Returns before the lines below, which use grid_ and a row that must exist.
  if (!isValid()) {
    s.invalid = true;
    return s;
  }
  s.focused = grid_->hasFocus() && grid_->currentRow() == row_;
  // Selection follows the current tile even without focus; focused also needs the grid to have the
  // keyboard.
  s.selected = grid_->currentRow() == row_;
  s.invisible = !grid_->isVisible();
  // The visible region is clipped by the scroll area, so a tile scrolled out of view counts as
  // offscreen.
  s.offscreen = grid_->visibleRegion().intersected(grid_->tileRect(row_)).isEmpty();
  return s;
}

namespace fleettileaccessible {

void install() {
  static const bool installed = [] {
    QAccessible::installFactory(gridAccessible);
    return true;
  }();
  Q_UNUSED(installed);
}

}  // namespace fleettileaccessible
