#pragma once
// The wall's tiles: one painted widget for all of them (no widget per tile),
// laid out in as many columns as the width takes, each tile painted from the
// wall's model: its title, the link and the data's age, one small square per
// span, calls in progress, unacknowledged alarms, the last alarm line, on the
// colour of its worst state. A stale or silent tile is hatched, so that it
// never looks live.
//
// A change of one gateway repaints its tile's rectangle only; the window's
// repaint pacer lets at most one repaint through a frame. Each tile is an
// accessible object (FleetTileAccessible). Arrow keys move the current tile;
// Enter or a double click asks for its gateway (openGateway).

#include <QFont>
#include <QPointer>
#include <QWidget>

class FleetWallModel;

class FleetTileGrid : public QWidget {
  Q_OBJECT

 public:
  // The title's point size: at 64 tiles on a 1920x1080 screen a tile is
  // about 240 x 125 pixels, and a 16 pt bold title (about 21 px high at
  // 96 dpi) is readable across a room.
  static constexpr int kTitlePoints = 16;
  static constexpr int kBodyPoints = 10;
  static constexpr int kMinTileWidth = 220;
  static constexpr int kGap = 6;

  explicit FleetTileGrid(FleetWallModel &model, QWidget *parent = nullptr);

  FleetWallModel &model() const { return model_; }
  int columns() const { return columnsFor(width()); }
  int columnsFor(int width) const;
  QSize tileSize() const;
  // The tile of a row, in the widget's coordinates.
  QRect tileRect(int row) const;
  int rowAt(const QPoint &p) const;  // -1 between tiles
  int currentRow() const;
  void setCurrentRow(int row);

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  // The paint count, for the tests of paint pacing.
  qint64 paints() const { return paints_; }

 signals:
  void openGateway(int index);           // GatewaySnapshot::index
  void currentMoved(const QRect &tile);  // to scroll it into view

 protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  bool event(QEvent *event) override;

 private:
  void rowsChanged(int first, int last);
  void layoutChanged();
  void paintTile(QPainter &p, int row, const QRect &r) const;
  void paintCurrent(QPainter &p, int row, const QRect &r, const QColor &ink) const;

  FleetWallModel &model_;
  QFont titleFont_;
  QFont bodyFont_;
  int currentGateway_ = -1;  // follows its gateway when the rows are sorted
  qint64 paints_ = 0;
};
