/*
 * Turns mouse events on the client area and the strips into snapshots, hiding and tool tips. The
 * event filter chooses the route: a strip is hidden with its siblings or asked for a time stamp,
 * while a background double-click copies the registry's lines into the boxes and then flips them.
 * The window and the registry are held by reference, so both must outlive this object.
 */
#include "main_window/TimeRegistryStrips.h"

#include <QMouseEvent>

#include "gateway_view/TimeRegistry.h"
#include "main_window/MonitorMain.h"
#include "main_window/MonitorWidgets.h"

TimeRegistryStrips::TimeRegistryStrips(MonitorMain &window, const TimeRegistry &registry)
    : QObject(&window), w_(window), registry_(registry) {
  if (QWidget *client = w_.centralWidget()) client->installEventFilter(this);
  for (TimeRegBox *box : w_.TimeReg) {
    // Without tracking, Qt reports moves only while a button is pressed, and plain hovering would
    // never set the tool tip.
    box->setMouseTracking(true);
    box->installEventFilter(this);
  }
}

void TimeRegistryStrips::ShowSnapshot() {
  const auto lines = registry_.Elements();
  for (size_t d = 0; d < w_.TimeReg.size(); ++d) {
    TimeRegBox *box = w_.TimeReg[d];
    for (int i = 0; i < TimeRegBox::kLines; ++i)
      box->setElement(i, lines[d * TimeRegBox::kLines + static_cast<size_t>(i)]);
  }
  for (TimeRegBox *box : w_.TimeReg) {
    box->setVisible(!box->isVisible());
    box->raise();
  }
}

void TimeRegistryStrips::HideAll() {
  for (TimeRegBox *box : w_.TimeReg) box->hide();
}

void TimeRegistryStrips::PointerAt(int d, int y) {
  if (d < 0 || static_cast<size_t>(d) >= w_.TimeReg.size()) return;
  TimeRegBox *box = w_.TimeReg[static_cast<size_t>(d)];
  // A missing stamp leaves the previous tip in place; an unchanged one is not set again on each
  // move.
  if (const auto text = registry_.StampText(y, box->height()); text && *text != box->toolTip())
    box->setToolTip(*text);
}

bool TimeRegistryStrips::eventFilter(QObject *watched, QEvent *event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonDblClick && type != QEvent::MouseMove) return false;
  for (size_t d = 0; d < w_.TimeReg.size(); ++d) {
    if (watched != w_.TimeReg[d]) continue;
    if (type == QEvent::MouseButtonDblClick) {
      HideAll();
    } else {
      PointerAt(static_cast<int>(d), static_cast<QMouseEvent *>(event)->position().toPoint().y());
    }
    return true;
  }
  // The background itself or one of the indicator boxes drawn on it; a
  // double-click passed up from another control (a label, the tab control)
  // is not the background's.
  QWidget *client = w_.centralWidget();
  if (type == QEvent::MouseButtonDblClick && watched == client) {
    const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
    QWidget *hit = client->childAt(at);
    if (hit != nullptr && qobject_cast<FilledBox *>(hit) == nullptr) return false;
    ShowSnapshot();
    return true;
  }
  return false;
}
