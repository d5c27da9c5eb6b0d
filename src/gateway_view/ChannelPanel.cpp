#include "gateway_view/ChannelPanel.h"

#include <QCheckBox>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

#include "gateway_view/ChannelTable.h"
#include "platform/Twips.h"
#include "platform/VbText.h"

namespace {

QColor qcolor(Colour c) { return QColor(static_cast<QRgb>(c.rgb)); }

// The group square is drawn as a square: its side is the smaller of the
// box's width and height, centred in the box.
QRect squareOf(const QRect &box) {
  const int side = qMin(box.width(), box.height());
  return QRect(box.left() + (box.width() - side) / 2, box.top() + (box.height() - side) / 2, side,
               side);
}

QFont stateBoxFont() {
  QFont f(QStringLiteral("Small Fonts"));
  f.setStyleHint(QFont::SansSerif);
  f.setPointSizeF(6);
  f.setBold(true);
  return f;
}

QFont spanLabelFont() {
  QFont f(QStringLiteral("Courier New"));
  f.setStyleHint(QFont::Monospace);
  f.setPointSizeF(8.25);
  f.setBold(true);
  return f;
}

// A one-pixel outline drawn inside the rectangle.
void drawInsideBorder(QPainter &p, const QRect &r, const QColor &colour) {
  if (r.width() <= 0 || r.height() <= 0) return;
  p.setPen(QPen(colour, 0));
  p.setBrush(Qt::NoBrush);
  p.drawRect(r.adjusted(0, 0, -1, -1));
}

}  // namespace

ChannelPanel::ChannelPanel(ChannelTable &table, QWidget *parent)
    : QWidget(parent), table_(table), tableAlive_(&table) {
  setObjectName(QStringLiteral("Picture1"));
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  connect(&table_, &ChannelTable::dirtied, this, &ChannelPanel::invalidate);
  connect(&table_, &ChannelTable::panelChanged, this, qOverload<>(&ChannelPanel::update));
  connect(&table_, &ChannelTable::spanLabelChanged, this, &ChannelPanel::syncSpanLabel);
  table_.setTraceQuery([this](qint16 span) {
    const QCheckBox *box = Trace(span);
    return box && box->isChecked();
  });
  for (const auto &[span, label] : table_.spanLabels()) syncSpanLabel(span);
  watchParent();
}

ChannelPanel::~ChannelPanel() {
  if (tableAlive_) tableAlive_->setTraceQuery({});
}

QCheckBox *ChannelPanel::Trace(qint16 span) const {
  const auto it = trace_.find(span);
  return it == trace_.end() ? nullptr : it->second.data();
}

QString ChannelPanel::toolTipMarkup(const QString &plain) {
  return QStringLiteral("<p style='white-space:pre'>") + plain.toHtmlEscaped() +
         QStringLiteral("</p>");
}

void ChannelPanel::syncSpanLabel(qint16 span) {
  const SpanLabel *label = table_.spanLabel(span);
  if (!label) return;
  QCheckBox *box = Trace(span);
  if (!box) {
    box = new QCheckBox(label->caption, this);
    box->setObjectName(QStringLiteral("Trace%1").arg(span));
    box->setFont(spanLabelFont());
    trace_[span] = box;
    box->installEventFilter(this);
    box->show();
  }
  box->setGeometry(Twips::toPx(label->box));
}

QSize ChannelPanel::sizeHint() const {
  const QRect r = table_.extent();
  return QSize(Twips::toPx(r.left() + r.width() + 100), Twips::toPx(r.top() + r.height() + 100));
}

void ChannelPanel::invalidate(const QRect &twips) {
  // Rounding at both edges and the light's antialiased rim.
  update(Twips::toPx(twips).adjusted(-2, -2, 2, 2));
}

qint16 ChannelPanel::stateBoxAt(QPoint px) const {
  const auto &cells = table_.cells();
  for (auto it = cells.rbegin(); it != cells.rend(); ++it) {
    const StateBox &box = it->second.Sh_State;
    if (box.visible && Twips::toPx(box.box).contains(px)) return it->first;
  }
  return 0;
}

bool ChannelPanel::event(QEvent *e) {
  if (e->type() == QEvent::ToolTip) {
    auto *help = static_cast<QHelpEvent *>(e);
    const qint16 ch = stateBoxAt(help->pos());
    const ChannelCell *c = ch ? table_.cell(ch) : nullptr;
    if (c && !c->Sh_State.toolTip.isEmpty()) {
      QToolTip::showText(help->globalPos(), toolTipMarkup(c->Sh_State.toolTip), this,
                         Twips::toPx(c->Sh_State.box));
    } else {
      QToolTip::hideText();
      e->ignore();
    }
    return true;
  }
  if (e->type() == QEvent::ParentChange) watchParent();
  return QWidget::event(e);
}

void ChannelPanel::watchParent() {
  // The pointer passing over the tab page outside the panel ends the hover
  // highlight as the panel's background does.
  if (watchedParent_) watchedParent_->removeEventFilter(this);
  watchedParent_ = parentWidget();
  if (!watchedParent_) return;
  watchedParent_->setMouseTracking(true);
  watchedParent_->installEventFilter(this);
}

void ChannelPanel::paintEvent(QPaintEvent *e) {
  QPainter p(this);
  const QRect area = e->rect();
  p.fillRect(area, table_.background() == ChannelTable::Background::Design
                       ? qcolor(colours::LightGrey)
                       : palette().color(QPalette::Button));

  const auto &cells = table_.cells();
  // Stacking: every square, then every state box, then every light, so a
  // light is in front of the other items as it is brought there when shown.
  for (const auto &[ch, c] : cells) {
    const GroupSquare &sq = c.Sh_Group;
    if (!sq.visible) continue;
    const QRect r = Twips::toPx(squareOf(sq.box));
    if (!r.intersects(area)) continue;
    if (sq.opaque) p.fillRect(r, qcolor(sq.back));
    if (sq.borderStyle != BorderStyle::None) drawInsideBorder(p, r, qcolor(sq.border));
  }
  const QFont captionFont = stateBoxFont();
  p.setFont(captionFont);
  for (const auto &[ch, c] : cells) {
    const StateBox &st = c.Sh_State;
    if (!st.visible) continue;
    const QRect r = Twips::toPx(st.box);
    if (!r.intersects(area)) continue;
    p.fillRect(r, qcolor(st.back));
    drawInsideBorder(p, r, Qt::black);
    if (!st.caption.isEmpty()) {
      p.setPen(qcolor(st.fore));
      p.drawText(r, Qt::AlignCenter, st.caption);
    }
  }
  p.setRenderHint(QPainter::Antialiasing, true);
  for (const auto &[ch, c] : cells) {
    const Light &light = c.BadLight;
    if (!light.visible || light.box.width() <= 0) continue;
    const QRect r = Twips::toPx(light.box);
    if (!r.adjusted(-1, -1, 1, 1).intersects(area)) continue;
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(qcolor(light.colour));
    p.drawEllipse(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5));
  }
  p.setRenderHint(QPainter::Antialiasing, false);

  const Band &band = table_.Grouper();
  if (band.visible) {
    p.setPen(QPen(Qt::black, 0, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(Twips::toPx(band.box));
  }
}

void ChannelPanel::mouseMoveEvent(QMouseEvent *e) {
  const QPoint px = e->position().toPoint();
  const qint16 ch = stateBoxAt(px);
  if (ch != 0)
    table_.hoverCell(ch);
  else if (e->buttons() == Qt::NoButton)
    table_.clearHover();
  if (banding_ && e->buttons() != Qt::NoButton)
    sizeBand(px);
  else if (pressedCh_ != 0 && pressedButton_ == Qt::LeftButton && (e->buttons() & Qt::LeftButton))
    dragStateBox(px);
  QWidget::mouseMoveEvent(e);
}

void ChannelPanel::mousePressEvent(QMouseEvent *e) {
  const QPoint px = e->position().toPoint();
  pressedCh_ = stateBoxAt(px);
  pressedButton_ = e->button();
  dragging_ = false;
  if (pressedCh_ == 0) startBand(px);
  QWidget::mousePressEvent(e);
}

void ChannelPanel::mouseReleaseEvent(QMouseEvent *e) {
  const QPoint px = e->position().toPoint();
  const qint16 ch = stateBoxAt(px);
  if (banding_) {
    releaseBand(e->button(), e->buttons());
  } else if (dragging_ && ch != pressedCh_) {
    // A state box dropped anywhere but on itself does nothing but hide the
    // band it carried.
    const Band &band = table_.Grouper();
    table_.setGrouper(band.box, false);
  } else if (ch != 0 && ch == pressedCh_ && e->button() == pressedButton_ &&
             (e->button() == Qt::LeftButton || e->button() == Qt::RightButton)) {
    emit stateBoxClicked(ch, e->button());
  }
  if (e->buttons() == Qt::NoButton) {
    pressedCh_ = 0;
    pressedButton_ = Qt::NoButton;
    dragging_ = false;
  }
  QWidget::mouseReleaseEvent(e);
}

bool ChannelPanel::eventFilter(QObject *watched, QEvent *e) {
  if (watched == watchedParent_ && e->type() == QEvent::MouseMove) {
    // Moves the panel ignored reach its parent too; only those outside the
    // panel count here.
    const auto *me = static_cast<QMouseEvent *>(e);
    if (me->buttons() == Qt::NoButton && !geometry().contains(me->position().toPoint()))
      table_.clearHover();
    return QWidget::eventFilter(watched, e);
  }
  // Span labels start, size and end bands too; the check box still gets
  // its own press and click.
  auto *label = qobject_cast<QCheckBox *>(watched);
  if (label == nullptr || label->parentWidget() != this) return QWidget::eventFilter(watched, e);
  switch (e->type()) {
    case QEvent::MouseButtonPress: {
      auto *me = static_cast<QMouseEvent *>(e);
      if (me->button() == Qt::LeftButton) {
        pressedCh_ = 0;
        pressedButton_ = me->button();
        dragging_ = false;
        startBand(label->mapToParent(me->position().toPoint()));
      }
      break;
    }
    case QEvent::MouseMove: {
      auto *me = static_cast<QMouseEvent *>(e);
      if (banding_ && me->buttons() != Qt::NoButton)
        sizeBand(label->mapToParent(me->position().toPoint()));
      break;
    }
    case QEvent::MouseButtonRelease: {
      auto *me = static_cast<QMouseEvent *>(e);
      if (banding_) releaseBand(me->button(), me->buttons());
      break;
    }
    default:
      break;
  }
  return QWidget::eventFilter(watched, e);
}

QPoint ChannelPanel::twipsOf(QPoint px) const {
  // A band dragged beyond the panel stops at its edges.
  const QPoint inside(qBound(0, px.x(), qMax(0, width() - 1)),
                      qBound(0, px.y(), qMax(0, height() - 1)));
  return {vb::toInt16(Twips::fromPx(inside.x())).value_or(0),
          vb::toInt16(Twips::fromPx(inside.y())).value_or(0)};
}

void ChannelPanel::startBand(QPoint px) {
  const QPoint t = twipsOf(px);
  BandStartX = static_cast<qint16>(t.x());
  BandStartY = static_cast<qint16>(t.y());
  banding_ = true;
  table_.setGrouper(QRect(t, QSize(0, 0)), true);
}

void ChannelPanel::sizeBand(QPoint px) {
  const QPoint t = twipsOf(px);
  const QRect band(qMin(t.x(), int{BandStartX}), qMin(t.y(), int{BandStartY}),
                   qAbs(t.x() - BandStartX), qAbs(t.y() - BandStartY));
  table_.setGrouper(band, true);
}

void ChannelPanel::releaseBand(Qt::MouseButton button, Qt::MouseButtons stillHeld) {
  const QRect band = table_.Grouper().box;
  // A band drawn with another button stays shown until the next press.
  if (button == Qt::LeftButton) table_.setGrouper(band, false);
  if (stillHeld == Qt::NoButton) banding_ = false;
  table_.toggleInside(band);
}

void ChannelPanel::dragStateBox(QPoint px) {
  dragging_ = true;
  if (!rect().contains(px)) {
    table_.setGrouper(table_.Grouper().box, false);
    return;
  }
  if (stateBoxAt(px) != 0) return;
  QRect band = table_.Grouper().box;
  band.moveTopLeft(twipsOf(px));
  table_.setGrouper(band, true);
}

// ---------------------------------------------------------------------------
// Legend

namespace {
// Legend geometry in twips: a square with state-box-sized corner boxes,
// placed as on the cells (40 from the side, 20 from the top, 10 from the
// bottom), and a caption beside each box.
constexpr int kLegendSquare = 450;
constexpr int kLegendBox = 150;
constexpr int kLegendCaptionLeft = kLegendSquare + 90;
constexpr int kLegendCaptionWidth = 900;
constexpr int kLegendCaptionHeight = 225;
}  // namespace

ChannelLegend::ChannelLegend(QWidget *parent) : QWidget(parent) {
  QFont font(QStringLiteral("Arial"));
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(8.25);
  auto caption = [&](const char *name, const QString &text, int top) {
    auto *label = new QLabel(text, this);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setGeometry(
        Twips::toPx(QRect(kLegendCaptionLeft, top, kLegendCaptionWidth, kLegendCaptionHeight)));
  };
  caption("Label10", QStringLiteral("Ds0 out"), 0);
  caption("Label11", QStringLiteral("Ds0 in"), kLegendSquare - kLegendCaptionHeight);
}

QSize ChannelLegend::sizeHint() const {
  return Twips::toPx(QSize(kLegendCaptionLeft + kLegendCaptionWidth, kLegendSquare));
}

void ChannelLegend::paintEvent(QPaintEvent *) {
  QPainter p(this);
  const QRect shape1 = Twips::toPx(QRect(0, 0, kLegendSquare, kLegendSquare));
  p.fillRect(shape1, qcolor(colours::LightGrey));
  drawInsideBorder(p, shape1, Qt::black);
  const QRect shape2 = Twips::toPx(QRect(40, 20, kLegendBox, kLegendBox));
  const QRect shape3 = Twips::toPx(QRect(kLegendSquare - kLegendBox - 40,
                                         kLegendSquare - kLegendBox - 10, kLegendBox, kLegendBox));
  p.fillRect(shape2, Qt::black);
  p.fillRect(shape3, Qt::black);
}
