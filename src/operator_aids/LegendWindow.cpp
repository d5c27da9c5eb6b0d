/*
 * Shows legend rows in a two-column list. The constructor sets up an empty list, and setRows
 * replaces its whole content, with an icon from swatch for each row. The texts and counts are
 * copied into the items, so a change in the channels shows only after another setRows.
 */
#include "operator_aids/LegendWindow.h"

#include <QHeaderView>
#include <QPainter>
#include <QPixmap>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
QIcon swatch(const std::optional<Colour> &c) {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  // Without a colour the icon stays transparent but keeps its size, so the row's text lines up
  // with the others.
  if (c) {
    QPainter p(&pm);
    p.fillRect(pm.rect(), QColor(static_cast<QRgb>(c->rgb)));
    p.setPen(Qt::black);
    // The outline is drawn one pixel beyond the rectangle's width and height, so without the -1
    // its right and bottom edges would fall outside the pixmap.
    p.drawRect(pm.rect().adjusted(0, 0, -1, -1));
  }
  return QIcon(pm);
}
}  // namespace

LegendWindow::LegendWindow(QWidget *parent)
    : QWidget(parent, Qt::Tool), list_(new QTreeWidget(this)) {
  setObjectName(QStringLiteral("LegendWindow"));
  setWindowTitle(QStringLiteral("Channel panel colours"));
  list_->setColumnCount(2);
  list_->setHeaderLabels({QStringLiteral("Colour and meaning"), QStringLiteral("Channels")});
  list_->setRootIsDecorated(false);
  list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  list_->header()->setStretchLastSection(false);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(4, 4, 4, 4);
  column->addWidget(list_);
  resize(560, 420);
}

void LegendWindow::setRows(const QList<LegendRow> &rows) {
  list_->clear();
  for (const LegendRow &r : rows) {
    auto *item = new QTreeWidgetItem(list_);
    item->setIcon(0, swatch(r.colour));
    item->setText(0, r.meaning);
    item->setToolTip(0, r.meaning);  // the whole text, where the column cuts it
    if (r.channels > 0) item->setText(1, QString::number(r.channels));
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
  }
}
