#include "main_window/aids/MainWindowFit.h"

#include <QEvent>
#include <QScreen>
#include <QTimer>

#include "gateway_view/ChannelPanel.h"
#include "gateway_view/ChannelTable.h"
#include "main_window/MonitorMain.h"
#include "main_window/MonitorSession.h"
#include "main_window/aids/OuterRect.h"
#include "operator_aids/WindowFit.h"
#include "platform/Twips.h"

MainWindowFit::MainWindowFit(MonitorMain &window, MonitorSession &session,
                             const AidsChoices &choices)
    : w_(window), session_(session), choices_(choices) {
  w_.installEventFilter(this);
  session_.panel().installEventFilter(this);
  session_.SetsWindowHeight = [this](int twips) {
    // The grid is drawn larger than its twips: a window the aids sized is
    // only ever made taller by the start-up's rule.
    if (!choices_.windows) return false;
    if (Twips::toPx(twips) > w_.height()) w_.SetHeightTwips(twips);
    return true;
  };
}

MainWindowFit::~MainWindowFit() { session_.SetsWindowHeight = nullptr; }

void MainWindowFit::apply() {
  scaleGrid();
  if (choices_.windows) sizeFirst();
}

bool MainWindowFit::eventFilter(QObject *watched, QEvent *event) {
  if (watched == &session_.panel() && event->type() == QEvent::Resize && choices_.windows)
    scaleGrid();
  if (watched == &w_ && event->type() == QEvent::Show && choices_.windows)
    QTimer::singleShot(0, this, &MainWindowFit::keepOnScreen);
  return QObject::eventFilter(watched, event);
}

void MainWindowFit::scaleGrid() {
  ChannelPanel &panel = session_.panel();
  if (!choices_.windows) {
    panel.setScale(1.0);
    return;
  }
  const ChannelTable &table = session_.table();
  const QSize grid =
      Twips::toPx(windowfit::fittedGridTwips(table.CellOriginX(), table.CellOriginY()));
  panel.setScale(windowfit::gridScale(panel.size(), grid));
}

void MainWindowFit::sizeFirst() {
  if (firstSized_ || w_.isVisible()) return;
  firstSized_ = true;
  const QScreen *screen = w_.screen();
  if (screen == nullptr) return;
  const ChannelTable &table = session_.table();
  const QSize gridTw = windowfit::fittedGridTwips(table.CellOriginX(), table.CellOriginY());
  // The panel keeps 500 twips of the window's width beside it; the window
  // is widened for the cells' columns as they arrive, so it is taken at
  // the width they need.
  const QSize designed = w_.size().expandedTo(QSize(Twips::toPx(gridTw.width() + 500), 0));
  const QSize size = windowfit::firstSize(
      designed, Twips::toPx(gridTw), screen->availableGeometry(), QSize(0, aids::kUnframedTitle));
  w_.resize(size);
}

void MainWindowFit::keepOnScreen() {
  const QScreen *screen = w_.screen();
  if (screen == nullptr) return;
  const QRect outer = aids::outerRect(&w_);
  const QRect kept = windowfit::clampToScreen(outer, screen->availableGeometry());
  if (kept.topLeft() != outer.topLeft()) w_.move(w_.pos() + (kept.topLeft() - outer.topLeft()));
}
