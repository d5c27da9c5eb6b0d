/*
 * Lays half-transparent widgets over stale ones: the curtain with its banner over one, and a plain
 * Veil over each further one. setBanner drives both, showing them for a text and hiding them for
 * an empty one. Each is a child of the widget it covers and filters that widget's events to follow
 * its size.
 */
#include "operator_aids/StaleCurtain.h"

#include <QAccessible>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace {
constexpr int kPad = 8;
const QColor kDim(60, 60, 60, 140);
const QColor kBannerBack(255, 248, 220);
const QColor kBannerText(150, 0, 0);

// The dimming part of the curtain alone, over a widget of its own.
class Veil : public QWidget {
 public:
  explicit Veil(QWidget &covered) : QWidget(&covered) {
    setObjectName(QStringLiteral("StaleVeil"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Qt must not fill the background first, or the widget below would not show through the
    // dimming.
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(covered.rect());
    covered.installEventFilter(this);
    hide();
  }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
      setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
  }
  void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), kDim); }
};
}  // namespace

StaleCurtain::StaleCurtain(QWidget &covered) : QWidget(&covered) {
  setObjectName(QStringLiteral("StaleCurtain"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setGeometry(covered.rect());
  covered.installEventFilter(this);
  QFont f = font();
  f.setBold(true);
  f.setPointSizeF(11);
  setFont(f);
  hide();
}

void StaleCurtain::setBanner(const QString &text) {
  // The same text again causes no repaint and no raising.
  if (text == banner_) return;
  banner_ = text;
  // The banner is painted, so a screen reader hears it from these.
  setAccessibleName(banner_);
  setAccessibleDescription(
      banner_.isEmpty()
          ? QString()
          : banner_ + QStringLiteral(". The cells below show the last data received."));
  if (banner_.isEmpty()) {
    hide();
    showVeils(false);
    return;
  }
  if (parentWidget()) setGeometry(parentWidget()->rect());
  // Read before show() changes it, so the alert goes out when the curtain comes up and not each
  // time the text of a visible banner changes.
  const bool appearing = isHidden();
  raise();
  show();
  showVeils(true);
  update();
  if (appearing) {
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
  }
}

void StaleCurtain::alsoDim(QWidget &other) {
  auto *veil = new Veil(other);
  veils_.append(veil);
  // isHidden() tells whether the curtain itself was hidden, so a veil added before the window is
  // on screen is still turned on.
  if (!isHidden()) showVeils(true);
}

void StaleCurtain::showVeils(bool on) {
  for (const QPointer<QWidget> &veil : veils_) {
    // A veil is deleted with the widget it covers; its QPointer is then null.
    if (!veil) continue;
    if (on) {
      veil->setGeometry(veil->parentWidget()->rect());
      // Children the covered widget gained since then would otherwise lie above the veil.
      veil->raise();
    }
    veil->setVisible(on);
  }
}

QRect StaleCurtain::bannerRect() const {
  const QFontMetrics fm(font());
  // The text with room around it, but at least kPad free at each side: a curtain 400 wide with
  // text 300 wide gives min(384, 332) = 332.
  const int w = qMin(width() - 2 * kPad, fm.horizontalAdvance(banner_) + 4 * kPad);
  const int h = fm.height() + 2 * kPad;
  // The box sits 24 pixels down where there is room and moves up in a low curtain, never above its
  // top: height 40 and a box of 30 give 10.
  return QRect((width() - w) / 2, qMin(3 * kPad, qMax(0, height() - h)), qMax(0, w), h);
}

bool StaleCurtain::eventFilter(QObject *watched, QEvent *event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize)
    setGeometry(parentWidget()->rect());
  // A span label created later must not rise above the curtain.
  if (watched == parentWidget() && event->type() == QEvent::ChildAdded && isVisible()) raise();
  return QWidget::eventFilter(watched, event);
}

void StaleCurtain::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), kDim);
  if (banner_.isEmpty()) return;
  const QRect box = bannerRect();
  p.fillRect(box, kBannerBack);
  p.setPen(QPen(kBannerText, 2));
  // The pen is two pixels wide and straddles its line, so the inset of one keeps the frame inside
  // the box.
  p.drawRect(box.adjusted(1, 1, -1, -1));
  p.drawText(box.adjusted(kPad, 0, -kPad, 0), Qt::AlignCenter | Qt::TextSingleLine,
             fontMetrics().elidedText(banner_, Qt::ElideRight, box.width() - 2 * kPad));
}
