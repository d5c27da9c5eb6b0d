/*
 * A small window whose scroll bar is wired straight to the channel table, so a changed value
 * reaches the squares without any code here in between. Its other task is to place itself against
 * the main window whenever it is activated.
 */
#include "gateway_view/GroupColorSetup.h"

#include <QEvent>
#include <QLabel>
#include <QScrollBar>

#include "gateway_view/ChannelTable.h"
#include "platform/Twips.h"

GroupColorSetup::GroupColorSetup(ChannelTable &table, QWidget *mainWindow)
    : QWidget(mainWindow, Qt::Window), table_(table), mainWindow_(mainWindow) {
  setObjectName(QStringLiteral("GroupColorSetup"));
  setWindowTitle(QStringLiteral("Group Color Setup"));
  resize(Twips::toPx(QSize(4680, 855)));

  auto *label =
      new QLabel(QStringLiteral("Adjust until the right color contrast is attained"), this);
  label->setTextFormat(Qt::PlainText);
  label->setGeometry(Twips::toPx(QRect(120, 60, 4440, 255)));

  colorScroll_ = new QScrollBar(Qt::Horizontal, this);
  colorScroll_->setObjectName(QStringLiteral("ColorScroll"));
  colorScroll_->setRange(0, 100);
  colorScroll_->setSingleStep(1);
  colorScroll_->setPageStep(10);
  colorScroll_->setGeometry(Twips::toPx(QRect(120, 420, 4440, 255)));
  connect(colorScroll_, &QScrollBar::valueChanged, &table_, &ChannelTable::colorScrollChanged);
}

bool GroupColorSetup::event(QEvent *e) {
  // Placement is tied to activation, not to showing, so a window the user has dragged away jumps
  // back the next time it becomes active.
  if (e->type() == QEvent::WindowActivate) placeBesideMainWindow();
  return QWidget::event(e);
}

void GroupColorSetup::placeBesideMainWindow() {
  // The QPointer turns null once the main window is destroyed.
  if (!mainWindow_) return;
  move(mainWindow_->pos() + Twips::toPx(QPoint(1500, 1000)));
}
