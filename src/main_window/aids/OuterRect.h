#pragma once
// A top-level window's outer rectangle, frame and title included; before
// the window manager has framed it, its size with a title bar's worth.

#include <QRect>
#include <QWidget>

namespace aids {
// A title bar's worth, for windows not yet framed.
constexpr int kUnframedTitle = 40;

inline QRect outerRect(const QWidget *w) {
  if (w->isVisible() && w->frameGeometry().height() > w->height()) return w->frameGeometry();
  return QRect(w->pos(), w->size() + QSize(0, kUnframedTitle));
}
}  // namespace aids
