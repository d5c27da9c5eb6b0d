#include "main_window/FittingLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <optional>

#include "gateway_view/ChannelPanel.h"

namespace {

constexpr double kShrinkStep = 0.25;  // points

int advance(const QFont &font, const QString &text) {
  return QFontMetrics(font).horizontalAdvance(text);
}

// The largest font, from `font` down to `smallest` points, in which `text`
// fits `width`; nothing when none does.
std::optional<QFont> shrunkToFit(const QFont &font, double smallest, const QString &text,
                                 int width) {
  QFont f = font;
  for (double pt = font.pointSizeF(); pt >= smallest; pt -= kShrinkStep) {
    f.setPointSizeF(pt);
    if (advance(f, text) <= width) return f;
  }
  return std::nullopt;
}

}  // namespace

FittingLabel::FittingLabel(Keep keep, QWidget *parent) : QLabel(parent), keep_(keep) {
  setTextFormat(Qt::PlainText);
}

QRect FittingLabel::room() const {
  QRect r = contentsRect();
  if (captionOnLeft_ && captionOnLeft_->parentWidget() == parentWidget()) {
    // Where the caption's text ends, and a blank after it.
    const int captionEnd = captionOnLeft_->x() + captionOnLeft_->contentsRect().left() +
                           advance(captionOnLeft_->font(), captionOnLeft_->text());
    const int left = captionEnd + advance(font(), QStringLiteral(" ")) - x();
    if (left > r.left()) r.setLeft(qMin(left, r.right() + 1));
  }
  return r;
}

FittingLabel::Shown FittingLabel::shown() const {
  Shown s{text(), font(), room(), alignment(), true, false};
  if (advance(s.font, s.text) <= s.room.width()) return s;
  s.whole = false;
  s.alignment = (alignment() & Qt::AlignVertical_Mask) |
                (keep_ == Keep::Start ? Qt::AlignLeft : (alignment() & Qt::AlignHorizontal_Mask));
  if (keep_ == Keep::Whole) {
    // The figure without the blanks around it: beside the caption in a
    // smaller font that stays readable; else over the caption's end, which
    // it hides, in its own font or smaller; only then cut.
    s.text = s.text.trimmed();
    if (const auto f = shrunkToFit(s.font, kReadablePoints, s.text, s.room.width())) {
      s.font = *f;
      return s;
    }
    if (s.room != contentsRect()) {
      s.room = contentsRect();
      s.opaque = true;
    }
    if (const auto f = shrunkToFit(s.font, kSmallestPoints, s.text, s.room.width())) {
      s.font = *f;
      return s;
    }
    s.font.setPointSizeF(kSmallestPoints);
  }
  s.text = QFontMetrics(s.font).elidedText(s.text, Qt::ElideRight, qMax(0, s.room.width()));
  return s;
}

QString FittingLabel::toolTipShown() const {
  if (shown().whole) return toolTip();
  if (toolTip().isEmpty()) return text();
  return toolTip() + QLatin1Char('\n') + text();
}

bool FittingLabel::event(QEvent *e) {
  if (e->type() == QEvent::ToolTip && !shown().whole) {
    const auto *help = static_cast<QHelpEvent *>(e);
    QToolTip::showText(help->globalPos(), ChannelPanel::toolTipMarkup(toolTipShown()), this,
                       rect());
    return true;
  }
  return QLabel::event(e);
}

void FittingLabel::paintEvent(QPaintEvent *e) {
  const Shown s = shown();
  // A whole text that stays clear of the caption is drawn as a label draws it.
  if (s.whole && (s.room == contentsRect() || (s.alignment & Qt::AlignRight))) {
    QLabel::paintEvent(e);
    return;
  }
  QPainter p(this);
  if (s.opaque) {
    // Hide what lies under the text, a blank's width before it included.
    const int wide = advance(s.font, s.text) + advance(s.font, QStringLiteral(" "));
    const int left = s.alignment & Qt::AlignRight     ? s.room.right() + 1 - wide
                     : s.alignment & Qt::AlignHCenter ? s.room.center().x() - wide / 2
                                                      : s.room.left();
    p.fillRect(QRect(left, 0, wide, height()) & rect(), palette().color(QPalette::Window));
  }
  p.setFont(s.font);
  p.setPen(palette().color(foregroundRole()));
  p.drawText(s.room, static_cast<int>(s.alignment), s.text);
}
