#pragma once
// The wall's tiles for assistive technology: the tile grid is a list whose
// children are its tiles, each named by its gateway's title, its state in
// words as its description.

#include <QAccessibleInterface>
#include <QPointer>

class FleetTileGrid;

class FleetTileAccessible final : public QAccessibleInterface {
 public:
  FleetTileAccessible(FleetTileGrid *grid, int row);

  bool isValid() const override;
  QObject *object() const override { return nullptr; }
  QWindow *window() const override;
  QAccessibleInterface *parent() const override;
  QAccessibleInterface *child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface *) const override { return -1; }
  QAccessibleInterface *childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text t) const override;
  void setText(QAccessible::Text, const QString &) override {}
  QRect rect() const override;
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QAccessible::State state() const override;
  int row() const { return row_; }

 private:
  QPointer<FleetTileGrid> grid_;
  int row_;
};

namespace fleettileaccessible {
// Installs the factory that gives the grid its accessible interface (once).
void install();
}  // namespace fleettileaccessible
