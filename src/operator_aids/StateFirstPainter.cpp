/*
 * Repaints the panel's cells from the colours, boxes and captions in the table, at the pixel
 * positions the panel gives, and changes neither. Each cell is built from the bottom up: state
 * colour, group border, state box with its caption, then the quality light, so the order of the
 * steps decides what stays visible.
 */
#include "operator_aids/StateFirstPainter.h"

#include <QPainter>
#include <QRegion>

#include "gateway_view/ChannelPanel.h"
#include "gateway_view/ChannelTable.h"

namespace {
QColor qcolor(Colour c) { return QColor(static_cast<QRgb>(c.rgb)); }

}  // namespace

StateFirstPainter::StateFirstPainter(const ChannelTable &table, const ChannelPanel &panel)
    : table_(table), panel_(panel) {}

void StateFirstPainter::paint(QPainter &p, const QRegion &region) const {
  p.save();
  p.setClipRegion(region);
  for (const qint16 ch : panel_.paintedCells()) {
    const ChannelCell *c = table_.cell(ch);
    // A cell that is absent, or whose group or state is hidden, keeps its classic paint.
    if (c == nullptr || !c->Sh_Group.visible || !c->Sh_State.visible) continue;
    const QRect square = panel_.toPx(ChannelPanel::squareOf(c->Sh_Group.box));
    p.fillRect(square, qcolor(c->Sh_State.back));
    if (c->Sh_Group.opaque) {
      p.setPen(QPen(qcolor(c->Sh_Group.back), kBorderPx));
      p.setBrush(Qt::NoBrush);
      // The pen straddles its line, so the rectangle is drawn in by half the border to stay within
      // the square.
      const int in = kBorderPx / 2;
      p.drawRect(square.adjusted(in, in, -in - 1, -in - 1));
    }
    // The state box keeps its corner (the call's direction) as an outline
    // with its mark.
    const QRect box = panel_.toPx(c->Sh_State.box);
    // The box lies on a square of its own colour, so only a contrasting outline sets it off. Width
    // 0 is one pixel at any scale.
    p.setPen(QPen(qcolor(ContrastTextColor(c->Sh_State.back)), 0));
    p.drawRect(box.adjusted(0, 0, -1, -1));
    if (!c->Sh_State.caption.isEmpty()) {
      p.setPen(qcolor(c->Sh_State.fore));
      p.drawText(box, Qt::AlignCenter, c->Sh_State.caption);
    }
    if (c->BadLight.visible && c->BadLight.box.width() > 0) {
      p.setRenderHint(QPainter::Antialiasing, true);
      p.setPen(QPen(Qt::black, 1));
      p.setBrush(qcolor(c->BadLight.colour));
      p.drawEllipse(QRectF(panel_.toPx(c->BadLight.box)).adjusted(0.5, 0.5, -0.5, -0.5));
      // Smoothing is for the ellipse only; the next cell's straight borders are drawn without it.
      p.setRenderHint(QPainter::Antialiasing, false);
    }
  }
  p.restore();
}
