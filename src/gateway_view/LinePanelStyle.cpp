/*
 * Draws line edit panels by copying cached pictures, and leaves every other primitive and every
 * unsuitable case to the base style. targetImage() and backdropOf() decide whether a copy can
 * stand in for real drawing; the look then serves as the key to the cache, and a missing picture
 * is painted once through the base style. Drawing is const, so the cache and its counter are
 * mutable, and without a lock they must stay on one thread.
 */
#include "gateway_view/LinePanelStyle.h"

#include <QPaintEngine>
#include <QPainter>
#include <QStyleOption>
#include <QWidget>
#include <cmath>
#include <optional>

namespace {

// The one colour painted beneath the widget, when there is one: the window
// (or a parent filling its own background) with a plain brush.
std::optional<QColor> backdropOf(const QWidget *widget) {
  if (widget == nullptr || widget->autoFillBackground() ||
      widget->testAttribute(Qt::WA_OpaquePaintEvent))
    return std::nullopt;
  const QWidget *parent = widget->parentWidget();
  // Only the direct parent is examined. If it is neither a window nor filling itself, the colour
  // beneath comes from further up and counts as unknown.
  if (parent == nullptr || !(parent->isWindow() || parent->autoFillBackground()) ||
      parent->testAttribute(Qt::WA_TranslucentBackground))
    return std::nullopt;
  const QBrush brush = parent->palette().brush(parent->backgroundRole());
  if (brush.style() != Qt::SolidPattern || !brush.color().isValid() || brush.color().alpha() != 255)
    return std::nullopt;
  return brush.color();
}

// The image the painter writes to, when it is one (a backing store or a
// pixmap on a raster screen) and nothing scales or shifts by part of a pixel.
const QImage *targetImage(const QPainter *painter) {
  const QPaintEngine *engine = painter->paintEngine();
  if (engine == nullptr || engine->type() != QPaintEngine::Raster) return nullptr;
  const QPaintDevice *device = engine->paintDevice();
  if (device == nullptr || device->devType() != QInternal::Image) return nullptr;
  const auto *image = static_cast<const QImage *>(device);
  if (image->devicePixelRatio() != 1.0) return nullptr;
  const QTransform &t = painter->deviceTransform();
  // A pure shift by whole pixels passes, such as dx = 3, while dx = 3.5 would blend neighbouring
  // pixels.
  if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) ||
      t.dy() != std::floor(t.dy()))
    return nullptr;
  return image;
}

}  // namespace

LinePanelStyle::LinePanelStyle() = default;

void LinePanelStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                                   QPainter *painter, const QWidget *widget) const {
  const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
  const QImage *target =
      element == PE_PanelLineEdit && frame != nullptr ? targetImage(painter) : nullptr;
  const std::optional<QColor> backdrop = target ? backdropOf(widget) : std::nullopt;
  // A backdrop implies a target, a frame option and a non-null widget, so all three can be used
  // without further tests from here on.
  if (!backdrop || (option->state & State_HasFocus) || option->rect.isEmpty() ||
      !widget->rect().contains(option->rect)) {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    return;
  }

  Look look{option->rect.size(), {},
            backdrop->rgba(),    static_cast<int>(option->state),
            frame->lineWidth,    static_cast<int>(target->format())};
  const QPalette::ColorGroup group = option->palette.currentColorGroup();
  // NoRole names no colour, so its entry stays 0 in every key.
  for (int role = 0; role < QPalette::NColorRoles; ++role)
    if (role != QPalette::NoRole)
      look.colours[size_t(role)] =
          option->palette.color(group, static_cast<QPalette::ColorRole>(role)).rgba();
  auto it = pictures_.constFind(look);
  if (it == pictures_.constEnd()) {
    // The 17th distinct look empties the whole cache and is then stored alone.
    if (pictures_.size() >= kMaxPictures) pictures_.clear();
    QImage picture(look.size, target->format());
    picture.fill(*backdrop);
    QPainter p(&picture);
    p.setRenderHints(painter->renderHints());
    // The key holds the size but not the position, so the panel is drawn at the origin of a copied
    // option and lines at different places share one picture.
    QStyleOptionFrame atOrigin(*frame);
    atOrigin.rect.moveTopLeft(QPoint(0, 0));
    QProxyStyle::drawPrimitive(element, &atOrigin, &p, widget);
    // Painting must end before the insert, since a QImage with an active painter is deep-copied
    // instead of shared.
    p.end();
    it = pictures_.insert(look, picture);
    ++picturesDrawn_;
  }
  painter->drawImage(option->rect.topLeft(), *it);
}
