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
// fits `width`, each size narrowed before the next smaller one is tried
// (a figure keeps its height as long as it can); nothing when none does.
std::optional<QFont> shrunkToFit(const QFont &font, double smallest, const QString &text,
                                 int width) {
  QFont f = font;
  for (double pt = font.pointSizeF(); pt >= smallest; pt -= kShrinkStep) {
    f.setPointSizeF(pt);
    for (int stretch = 100; stretch >= FittingLabel::kNarrowestStretch; stretch -= 5) {
      f.setStretch(stretch);
      if (advance(f, text) <= width) return f;
    }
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
  Shown s{text(), font(), room(), alignment(), true};
  if (advance(s.font, s.text) <= s.room.width()) return s;
  s.whole = false;
  s.alignment = (alignment() & Qt::AlignVertical_Mask) |
                (keep_ == Keep::Start ? Qt::AlignLeft : (alignment() & Qt::AlignHorizontal_Mask));
  if (keep_ == Keep::Whole) {
    // The figure without the blanks around it, in a smaller font where
    // needed, beside the caption: never over it, however long the figure.
    s.text = s.text.trimmed();
    if (const auto f = shrunkToFit(s.font, kSmallestPoints, s.text, s.room.width())) {
      s.font = *f;
      return s;
    }
    s.font.setPointSizeF(kSmallestPoints);
    s.font.setStretch(kNarrowestStretch);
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
  p.setFont(s.font);
  p.setPen(palette().color(foregroundRole()));
  p.drawText(s.room, static_cast<int>(s.alignment), s.text);
}
