/*
 * Grows call detail windows until their lines fit and moves them inside the screen's available
 * area. A filter on the main window catches a new one as it is polished, and the CallDet action
 * goes over the visible ones again; both ways end in fit().
 */
#include "main_window/aids/CallDetailFit.h"

#include <QAction>
#include <QChildEvent>
#include <QScreen>

#include "gateway_view/CallDetail.h"
#include "main_window/MonitorMain.h"
#include "main_window/aids/OuterRect.h"

CallDetailFit::CallDetailFit(MonitorMain &window, const AidsChoices &choices)
    : w_(window), choices_(choices) {
  // After the session has opened the window.
  connect(w_.CallDet, &QAction::triggered, this, [this] {
    if (choices_.windows) fitShown();
  });
  w_.installEventFilter(this);
}

bool CallDetailFit::eventFilter(QObject *watched, QEvent *event) {
  if (watched == &w_ && event->type() == QEvent::ChildPolished && choices_.windows)
    if (auto *d = qobject_cast<CallDetail *>(static_cast<QChildEvent *>(event)->child())) fit(d);
  return QObject::eventFilter(watched, event);
}

void CallDetailFit::fitShown() {
  for (CallDetail *d : w_.findChildren<CallDetail *>(QString(), Qt::FindDirectChildrenOnly))
    if (d->isVisible()) fit(d);
}

void CallDetailFit::fit(CallDetail *d) {
  const QScreen *screen = d->screen();
  if (screen == nullptr) return;
  const QRect avail = screen->availableGeometry();
  int frame = d->frameGeometry().height() - d->height();
  // A window not yet shown has no frame to measure, so an assumed title height is kept free for
  // it.
  if (frame <= 0 && !d->isVisible()) frame = aids::kUnframedTitle;
  const CallInfoLine *first = d->CallInfoCh(1);
  const CallInfoLine *last = d->CallInfoCh(31);
  // The space above the first line is repeated below the last: with the first at y 10 and the last
  // one's bottom() at 629, 629 + 1 + 10 gives 640.
  const int wanted = last->geometry().bottom() + 1 + first->y();
  const int height = qMin(wanted, avail.height() - frame);
  if (d->height() < height) d->resize(d->width(), height);
  // Wholly on the screen it is on.
  QRect g = d->frameGeometry();
  // The qMax keeps the upper bound from falling below the lower one when the window is wider than
  // the screen; its left edge then stays in view.
  g.moveLeft(qBound(avail.left(), g.left(), qMax(avail.left(), avail.right() - g.width() + 1)));
  g.moveTop(qBound(avail.top(), g.top(), qMax(avail.top(), avail.bottom() - g.height() + 1)));
  if (g.topLeft() != d->frameGeometry().topLeft()) d->move(g.topLeft());
}
