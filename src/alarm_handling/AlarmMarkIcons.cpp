/*
 * Draws the icons with QPainter on a transparent 32 by 32 pixmap, anew on each call, and returns
 * them as a QIcon. lineMark() and tray() choose shape and colour by the enum value. The helpers
 * draw on the painter they are given, so the tray icons reuse the check and the exclamation mark
 * in white over a background painted first. The coordinates are fixed numbers that assume kSize,
 * so changing the size means changing the shapes too.
 */
#include "alarm_handling/AlarmMarkIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace alarm_icons {

namespace {

constexpr int kSize = 32;

QPixmap canvas() {
  QPixmap pixmap(kSize, kSize);
  // A new QPixmap has undefined content, so this must come before any drawing.
  pixmap.fill(Qt::transparent);
  return pixmap;
}

void exclamation(QPainter &p, const QColor &colour) {
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawRoundedRect(QRectF(13.5, 6, 5, 14), 2, 2);
  p.drawEllipse(QRectF(13.5, 22, 5, 5));
}

void check(QPainter &p, const QColor &colour) {
  QPainterPath tick;
  tick.moveTo(6, 17);
  tick.lineTo(13, 24);
  tick.lineTo(26, 8);
  p.setPen(QPen(colour, 4.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  // drawPath() would fill even this open path with whatever brush the caller left set.
  p.setBrush(Qt::NoBrush);
  p.drawPath(tick);
}

// A wrench: a ring on a bar, slanted.
void wrench(QPainter &p, const QColor &colour) {
  p.save();
  p.translate(16, 16);
  p.rotate(45);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawRoundedRect(QRectF(-3, -2, 6, 16), 2, 2);
  p.drawEllipse(QRectF(-8, -15, 16, 16));
  // The white block covers the ring's top, from y -16 to -8, and so opens the wrench's jaw.
  p.setBrush(Qt::white);
  p.drawRect(QRectF(-3, -16, 6, 8));
  p.restore();
}

}  // namespace

QIcon lineMark(LineMark mark) {
  QPixmap pixmap = canvas();
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  switch (mark) {
    case LineMark::Waiting:
      exclamation(p, QColor(0xC0, 0x00, 0x00));
      break;
    case LineMark::Acknowledged:
      check(p, QColor(0x20, 0x80, 0x20));
      break;
    case LineMark::Maintenance:
      wrench(p, QColor(0x50, 0x50, 0x70));
      break;
  }
  return QIcon(pixmap);
}

QIcon tray(alarm_handling::TrayState state) {
  using alarm_handling::TrayState;
  QPixmap pixmap = canvas();
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  switch (state) {
    case TrayState::Quiet:
      // A green disc with a check.
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0x30, 0x90, 0x40));
      p.drawEllipse(QRectF(1, 1, 30, 30));
      check(p, Qt::white);
      break;
    case TrayState::Unacknowledged: {
      // A red triangle with an exclamation mark.
      QPainterPath triangle;
      triangle.moveTo(16, 1);
      triangle.lineTo(31, 30);
      triangle.lineTo(1, 30);
      triangle.closeSubpath();
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0xD0, 0x10, 0x10));
      p.drawPath(triangle);
      p.save();
      // At y 6 the triangle is barely wider than the 5 wide bar; moved down by 3, the mark spans y
      // 9 to 30 and fits.
      p.translate(0, 3);
      exclamation(p, Qt::white);
      p.restore();
      break;
    }
    case TrayState::RelayDown:
      // A grey square with a cross.
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0x70, 0x70, 0x70));
      p.drawRoundedRect(QRectF(1, 1, 30, 30), 5, 5);
      p.setPen(QPen(Qt::white, 4.5, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(9, 9), QPointF(23, 23));
      p.drawLine(QPointF(23, 9), QPointF(9, 23));
      break;
  }
  return QIcon(pixmap);
}

}  // namespace alarm_icons
