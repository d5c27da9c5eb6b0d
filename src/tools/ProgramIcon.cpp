/*
 * Draws one SVG resource at eight pixel sizes and collects the results in a single icon.
 */
#include "tools/ProgramIcon.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

QIcon ProgramIcon() {
  QSvgRenderer renderer(QStringLiteral(":/lookout/lookout.svg"));
  QIcon icon;
  if (!renderer.isValid()) return icon;
  for (const int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    // The painter lets go of the image before its pixels are copied.
    painter.end();
    icon.addPixmap(QPixmap::fromImage(image));
  }
  return icon;
}
