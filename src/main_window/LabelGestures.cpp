/*
 * Installs itself as event filter on registered widgets and runs the actions whose widget and
 * gesture match. Events are passed on, not consumed.
 */
#include "main_window/LabelGestures.h"

#include <QMouseEvent>
#include <QWidget>

void LabelGestures::onClick(QWidget *w, std::function<void()> action) {
  add(w, false, std::move(action));
}

void LabelGestures::onDoubleClick(QWidget *w, std::function<void()> action) {
  add(w, true, std::move(action));
}

void LabelGestures::add(QWidget *w, bool doubleClick, std::function<void()> action) {
  if (!w) return;
  w->installEventFilter(this);
  entries_.push_back({w, doubleClick, std::move(action)});
}

bool LabelGestures::eventFilter(QObject *watched, QEvent *event) {
  const bool dbl = event->type() == QEvent::MouseButtonDblClick;
  // Qt sends a release after each press of a double-click, so a widget with both gestures also
  // runs its click action for those releases.
  const bool click = event->type() == QEvent::MouseButtonRelease &&
                     static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
  if (dbl || click) {
    for (const Entry &e : entries_)
      if (e.widget == watched && e.doubleClick == dbl && e.action) e.action();
  }
  return QObject::eventFilter(watched, event);
}
