#pragma once
// The fleet wall: the main window of lookout --relays, "Lookout – N
// gateways", one tile per gateway (FleetTileGrid in a scroll area), the
// totals in its status bar, a View menu with the full-screen mode (F11) and
// the worst-first order, and a Window menu that asks for the alarm console.
// A double click or Enter on a tile asks for that gateway's window.
//
// The wall paints at the display's pace: snapshots change the model, the
// tiles they touch are marked, and the window's repaint pacer lets at most
// one repaint through a frame. Once a second the model reads its clock
// again, so ages move and stale gateways turn grey.

#include <QMainWindow>

class FleetTileGrid;
class FleetWallModel;
class QAction;
class QLabel;
class QScrollArea;
class QTimer;
class RepaintPacer;

class FleetWall : public QMainWindow {
  Q_OBJECT

 public:
  static constexpr int kRefreshMs = 1000;

  explicit FleetWall(FleetWallModel &model, QWidget *parent = nullptr);

  FleetTileGrid &tiles() const { return *tiles_; }
  QAction &fullScreenAction() const { return *fullScreen_; }
  QAction &sortAction() const { return *sort_; }
  QAction &consoleAction() const { return *console_; }
  // The totals, shown at most a frame after they changed.
  const QLabel &totalsLabel() const { return *totals_; }
  const RepaintPacer &pacer() const { return *pacer_; }

  static QString titleFor(int gateways);
  static QString totalsText(const FleetWallModel &model);

 signals:
  void openGateway(int index);
  void consoleWanted();

 protected:
  void changeEvent(QEvent *event) override;

 private:
  void retitle();
  void showTotals();

  FleetWallModel &model_;
  FleetTileGrid *tiles_;
  QScrollArea *scroll_;
  QLabel *totals_;
  QAction *fullScreen_;
  QAction *sort_;
  QAction *console_;
  QTimer *refresh_;
  QTimer *totalsPace_;
  RepaintPacer *pacer_;
};
