/*
 * Builds the window around the tile grid: a scroll area, a status bar with the totals, and the
 * menus. Model signals renew the title at once and the totals through a short timer, while a
 * repeating timer drives the model's refresh(). A tile's request to open its gateway and the
 * console action are passed on to openGateway and consoleWanted. The full screen action and the
 * window's real state follow each other, through the toggled handler one way and changeEvent() the
 * other.
 */
#include "fleet/FleetWall.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStringList>
#include <QTimer>

#include "fleet/FleetTileGrid.h"
#include "fleet/FleetWallModel.h"
#include "main_window/RepaintPacer.h"

FleetWall::FleetWall(FleetWallModel &model, QWidget *parent) : QMainWindow(parent), model_(model) {
  setObjectName(QStringLiteral("FleetWall"));
  tiles_ = new FleetTileGrid(model_);
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("FleetScroll"));
  // The grid takes the viewport's width and fits its columns to it, so scrolling is vertical only.
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidget(tiles_);
  setCentralWidget(scroll_);
  // Focus given to the window goes to the tiles, so the arrow keys work there without a click.
  setFocusProxy(tiles_);

  totals_ = new QLabel(this);
  totals_->setObjectName(QStringLiteral("FleetTotals"));
  totals_->setTextFormat(Qt::PlainText);
  statusBar()->addWidget(totals_, 1);

  QMenu *view = menuBar()->addMenu(QStringLiteral("&View"));
  fullScreen_ = view->addAction(QStringLiteral("&Full screen"));
  fullScreen_->setObjectName(QStringLiteral("FleetFullScreen"));
  fullScreen_->setCheckable(true);
  fullScreen_->setShortcut(QKeySequence(Qt::Key_F11));
  // In full screen the menu bar stays: the shortcut works with it hidden
  // too, as the action belongs to the window.
  addAction(fullScreen_);
  connect(fullScreen_, &QAction::toggled, this, [this](bool on) {
    // Nothing to do if the window is already in the state asked for.
    if (on == isFullScreen()) return;
    if (on)
      showFullScreen();
    else
      showNormal();
  });
  sort_ = view->addAction(QStringLiteral("&Worst state first"));
  sort_->setObjectName(QStringLiteral("FleetSortWorstFirst"));
  sort_->setCheckable(true);
  // Checked before the connection below is made, so taking over the model's present order does not
  // set it again.
  sort_->setChecked(model_.order() == FleetWallModel::Order::WorstFirst);
  connect(sort_, &QAction::toggled, this, [this](bool on) {
    model_.setOrder(on ? FleetWallModel::Order::WorstFirst : FleetWallModel::Order::File);
  });
  QMenu *windows = menuBar()->addMenu(QStringLiteral("&Window"));
  console_ = windows->addAction(QStringLiteral("&Alarm console"));
  console_->setObjectName(QStringLiteral("FleetConsole"));
  console_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
  connect(console_, &QAction::triggered, this, &FleetWall::consoleWanted);

  connect(tiles_, &FleetTileGrid::openGateway, this, &FleetWall::openGateway);
  connect(tiles_, &FleetTileGrid::currentMoved, this, [this](const QRect &r) {
    // The margin is measured from the tile's centre: half its height plus the gap brings the whole
    // tile into view, not just its middle. A tile 125 high gets 62 + 6 = 68 pixels above and
    // below.
    scroll_->ensureVisible(r.center().x(), r.center().y(), 0, r.height() / 2 + FleetTileGrid::kGap);
  });
  // The totals are counted over every gateway: once a frame at most, not
  // once a snapshot.
  totalsPace_ = new QTimer(this);
  totalsPace_->setSingleShot(true);
  totalsPace_->setInterval(RepaintPacer::kFrameMs);
  connect(totalsPace_, &QTimer::timeout, this, &FleetWall::showTotals);
  connect(&model_, &FleetWallModel::totalsChanged, this, [this] {
    // A running timer is left alone. Restarting it at each signal would put the totals off for as
    // long as snapshots kept coming quickly.
    if (!totalsPace_->isActive()) totalsPace_->start();
  });
  connect(&model_, &QAbstractItemModel::modelReset, this, &FleetWall::retitle);
  connect(&model_, &QAbstractItemModel::rowsInserted, this, &FleetWall::retitle);
  connect(&model_, &QAbstractItemModel::rowsRemoved, this, &FleetWall::retitle);

  refresh_ = new QTimer(this);
  refresh_->setObjectName(QStringLiteral("FleetRefresh"));
  refresh_->setInterval(kRefreshMs);
  // The ages on the tiles grow even when no snapshot arrives, so this runs by the clock.
  connect(refresh_, &QTimer::timeout, &model_, &FleetWallModel::refresh);
  refresh_->start();

  pacer_ = new RepaintPacer(*this);
  // The signals tell only of later changes, so the title and totals are filled in once here.
  retitle();
  showTotals();
  // Width for four columns: 4 * 226 + 40 = 944, where the tiles and gaps need 910 and the other 34
  // leave space for a scroll bar.
  resize(4 * (FleetTileGrid::kMinTileWidth + FleetTileGrid::kGap) + 40, 600);
}

QString FleetWall::titleFor(int gateways) {
  return gateways == 1 ? QStringLiteral("Lookout \u2013 1 gateway")
                       : QStringLiteral("Lookout \u2013 %1 gateways").arg(gateways);
}

void FleetWall::retitle() { setWindowTitle(titleFor(model_.rowCount())); }

// States without gateways are left out, while calls and unacknowledged alarms are listed even at
// 0. The loop runs down from the highest state value, as higher means worse.
QString FleetWall::totalsText(const FleetWallModel &model) {
  const FleetWallModel::Totals t = model.totals();
  QStringList parts;
  parts << (t.gateways == 1 ? QStringLiteral("1 gateway")
                            : QStringLiteral("%1 gateways").arg(t.gateways));
  // Worst first, the states that have gateways.
  for (int w = kWorstStates - 1; w >= 0; --w) {
    const int n = t.byState[static_cast<size_t>(w)];
    if (n > 0) parts << QStringLiteral("%1 %2").arg(n).arg(gatewaystate::nameOf(WorstState(w)));
  }
  parts << QStringLiteral("%1 calls in progress").arg(t.calls);
  parts << QStringLiteral("%1 unacknowledged alarms").arg(t.unacknowledged);
  return parts.join(QStringLiteral(" · "));
}

void FleetWall::showTotals() {
  totals_->setText(totalsText(model_));
  retitle();
}

void FleetWall::changeEvent(QEvent *event) {
  if (event->type() == QEvent::WindowStateChange) {
    // The window manager can change the state without the action. Its signals are blocked while
    // the check mark catches up, so the toggled handler does not run for a change that has already
    // happened.
    const QSignalBlocker quiet(fullScreen_);
    fullScreen_->setChecked(isFullScreen());
  }
  QMainWindow::changeEvent(event);
}
