#include "main_window/UnseenWindowStores.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <QBackingStore>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <memory>

namespace {

// Dynamic properties of a top-level widget, so that nothing here outlives
// a window: whether its store is given back, and the X window whose
// visibility changes are selected.
constexpr const char *kReleased = "lookout_storeReleased";
constexpr const char *kWatchedWindow = "lookout_visibilityWatched";

const QSize kReleasedSize(1, 1);

bool isTopLevel(const QObject *o) {
  return o->isWidgetType() && static_cast<const QWidget *>(o)->isWindow();
}

}  // namespace

void UnseenWindowStores::install() {
  static UnseenWindowStores *installed = nullptr;
  if (installed || !qApp) return;
  installed = new UnseenWindowStores;
  installed->setParent(qApp);
  QObject::connect(installed, &QObject::destroyed, [] { installed = nullptr; });
}

UnseenWindowStores::UnseenWindowStores() {
  if (auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>()) {
    xcb_ = x11->connection();
    qApp->installNativeEventFilter(this);
  }
  qApp->installEventFilter(this);
}

bool UnseenWindowStores::released(const QWidget *w) { return w->property(kReleased).toBool(); }

bool UnseenWindowStores::eventFilter(QObject *watched, QEvent *event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::Show && type != QEvent::Hide) return false;
  if (!isTopLevel(watched)) return false;
  auto *w = static_cast<QWidget *>(watched);
  if (type == QEvent::Show) {
    restore(w);
    watchVisibility(w);
  } else if (!w->isVisible()) {
    release(w);  // hidden, not only minimised (the window system's hide)
  }
  return false;
}

void UnseenWindowStores::watchVisibility(QWidget *w) {
  if (!xcb_ || !w->windowHandle() || w->windowHandle()->handle() == nullptr) return;
  const auto window = static_cast<xcb_window_t>(w->winId());
  if (w->property(kWatchedWindow).toULongLong() == window) return;
  auto *c = static_cast<xcb_connection_t *>(xcb_);
  // Qt's own event mask stays; visibility changes are added to it.
  const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr),
      &std::free);
  if (!attributes) return;
  const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
  xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(c);
  w->setProperty(kWatchedWindow, QVariant::fromValue<qulonglong>(window));
}

bool UnseenWindowStores::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) {
  if (eventType != "xcb_generic_event_t") return false;
  const auto *event = static_cast<const xcb_generic_event_t *>(message);
  const uint8_t type = event->response_type & 0x7f;
  if (type == XCB_VISIBILITY_NOTIFY) {
    const auto *v = reinterpret_cast<const xcb_visibility_notify_event_t *>(event);
    QWidget *w = QWidget::find(static_cast<WId>(v->window));
    if (!w || !w->isWindow()) return false;
    if (v->state == XCB_VISIBILITY_FULLY_OBSCURED)
      release(w);
    else
      restore(w);
  } else if (type == XCB_EXPOSE) {
    // Should a visibility change have been missed, what is exposed is painted.
    const auto *e = reinterpret_cast<const xcb_expose_event_t *>(event);
    QWidget *w = QWidget::find(static_cast<WId>(e->window));
    if (w && w->isWindow()) restore(w);
  }
  return false;  // Qt handles every event as before
}

void UnseenWindowStores::release(QWidget *w) {
  QBackingStore *store = w->backingStore();
  // A window whose owner holds its updates is left to its owner.
  if (!store || released(w) || !w->updatesEnabled()) return;
  w->setProperty(kReleased, true);
  // Held updates keep Qt from painting (and so growing the store again)
  // while nobody can see the window.
  w->setUpdatesEnabled(false);
  store->resize(kReleasedSize);
}

void UnseenWindowStores::restore(QWidget *w) {
  if (!released(w)) return;
  w->setProperty(kReleased, false);
  // The store no longer has the window's size: Qt resizes it and paints the
  // whole window at the next sync, which enabling updates asks for.
  w->setUpdatesEnabled(true);
  w->update();
}
