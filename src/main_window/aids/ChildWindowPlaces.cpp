/*
 * Places the main window's child windows and remembers where they are moved. The filter on the
 * main window sees a child polished, enters it in placed_ and from then on filters the child as
 * well: a Show places it again, a Move enters it in moved_ and starts the timer, and the timer or
 * a Hide calls save(). save() writes under the key that place() reads.
 */
#include "main_window/aids/ChildWindowPlaces.h"

#include <QChildEvent>
#include <QScreen>
#include <utility>
#include <vector>

#include "main_window/MonitorMain.h"
#include "main_window/aids/OuterRect.h"
#include "operator_aids/WindowFit.h"
#include "preferences/Preferences.h"

namespace {
// A moved window's place is saved once it has rested this long.
constexpr int kSaveDelayMs = 500;
// Windows that place themselves beside the main window give way to the
// aids' placing while this property is set.
const char *const kKeepsOwnPlace = "keepsOwnPlace";
const char *const kGraphsFollowWidth = "graphsFollowWidth";
}  // namespace

ChildWindowPlaces::ChildWindowPlaces(MonitorMain &window, const AidsChoices &choices)
    : w_(window), choices_(choices) {
  w_.installEventFilter(this);
  saveTimer_.setSingleShot(true);
  saveTimer_.setInterval(kSaveDelayMs);
  connect(&saveTimer_, &QTimer::timeout, this, &ChildWindowPlaces::save);
}

// Passes a change of the choice on to the windows already placed; a window not seen yet gets both
// properties in eventFilter().
void ChildWindowPlaces::apply() {
  for (const QPointer<QWidget> &child : std::as_const(placed_)) {
    if (!child) continue;
    child->setProperty(kKeepsOwnPlace, choices_.windows);
    child->setProperty(kGraphsFollowWidth, choices_.windows);
  }
}

// Only plain and tool windows directly under the main window count, so dialogs, menus and other
// popups are left alone. The widget test has to come before the cast.
bool ChildWindowPlaces::isChildWindow(const QObject *o) const {
  if (!o->isWidgetType()) return false;
  const auto *w = static_cast<const QWidget *>(o);
  if (w == &w_ || !w->isWindow() || w->parentWidget() != &w_) return false;
  return w->windowType() == Qt::Window || w->windowType() == Qt::Tool;
}

// The screen's name and size are part of the key, so a window has a separate place for each
// screen. Windows without an object name go by their class and share one place.
QString ChildWindowPlaces::placeKeyFor(const QWidget *child) const {
  const QScreen *screen = child->screen();
  const QString name = child->objectName().isEmpty()
                           ? QString::fromLatin1(child->metaObject()->className())
                           : child->objectName();
  return windowfit::placeKey(name, screen ? screen->name() : QString(),
                             screen ? screen->size() : QSize());
}

void ChildWindowPlaces::place(QWidget *child) {
  const QScreen *screen = child->screen();
  if (screen == nullptr) screen = w_.screen();
  if (screen == nullptr) return;
  const std::optional<QPoint> remembered =
      windowfit::placeFromText(w_.preferences().value(placeKeyFor(child)).toString());
  std::vector<QPoint> open;
  for (QWidget *other : w_.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
    if (other != child && isChildWindow(other) && other->isVisible()) open.push_back(other->pos());
  const QRect outer = aids::outerRect(child);
  const QPoint at = windowfit::openingPlace(remembered, w_.pos(), outer.size(), open,
                                            screen->availableGeometry());
  child->move(at);
}

void ChildWindowPlaces::save() {
  saveTimer_.stop();
  // The list is taken out before anything else, so moved_ is already empty if a preference write
  // leads back here, and with the aid off the waiting places are dropped unsaved.
  const QList<QPointer<QWidget>> moved = std::exchange(moved_, {});
  if (!choices_.windows) return;
  for (const QPointer<QWidget> &child : moved)
    if (child) w_.preferences().setValue(placeKeyFor(child), windowfit::placeText(child->pos()));
}

bool ChildWindowPlaces::eventFilter(QObject *watched, QEvent *event) {
  if (!choices_.windows) return QObject::eventFilter(watched, event);
  if (watched == &w_) {
    if (event->type() != QEvent::ChildPolished) return QObject::eventFilter(watched, event);
    QObject *child = static_cast<QChildEvent *>(event)->child();
    if (isChildWindow(child)) {
      auto *w = static_cast<QWidget *>(child);
      // A child polished a second time is neither filtered nor placed again.
      if (!placed_.contains(w)) {
        placed_.append(w);
        w->setProperty(kKeepsOwnPlace, true);
        w->setProperty(kGraphsFollowWidth, true);
        w->installEventFilter(this);
        place(w);
      }
    }
    return QObject::eventFilter(watched, event);
  }
  // A placed child window.
  if (watched->isWidgetType()) {
    auto *w = static_cast<QWidget *>(watched);
    switch (event->type()) {
      // A spontaneous Show comes from the window system, as when a minimised window is restored,
      // and leaves the window where it is.
      case QEvent::Show:
        // Shown again: where it was, still on a screen.
        if (!event->spontaneous()) place(w);
        break;
      case QEvent::Move:
        // Moves of a hidden window, such as the placing before its first show, are not noted.
        if (w->isVisible() && !moved_.contains(w)) moved_.append(w);
        // Each move starts the delay afresh, so a drag is saved once, after it has rested.
        if (w->isVisible()) saveTimer_.start();
        break;
      case QEvent::Hide:
        // Saved without waiting for the timer, as the window may be destroyed before it runs out;
        // an entry gone null is skipped by save().
        save();
        break;
      default:
        break;
    }
  }
  return QObject::eventFilter(watched, event);
}
