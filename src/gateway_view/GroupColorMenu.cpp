/*
 * Builds four checkable menu actions and turns clicks on them into changes of the channel table. A
 * peer field click settles both check marks, tells the table and yields a command text, which goes
 * out through sendCommand when the action itself was triggered. A colour mode click sets the
 * table's mode, and mode 1 also opens a setup window whose scroll bar is first brought to the
 * table's current spread.
 */
#include "gateway_view/GroupColorMenu.h"

#include <QAction>
#include <QMenu>
#include <QScrollBar>

#include "app/StartUp.h"
#include "gateway_view/ChannelTable.h"
#include "gateway_view/GroupColorSetup.h"
#include "platform/VbText.h"

GroupColorMenu::GroupColorMenu(ChannelTable &table, QWidget *mainWindow)
    : QObject(mainWindow), table_(table), mainWindow_(mainWindow) {
  auto make = [this](const QString &caption, const QString &name) {
    auto *a = new QAction(caption, this);
    a->setObjectName(name);
    a->setCheckable(true);
    return a;
  };
  peerId_ = make(QStringLiteral("PeerID's"), QStringLiteral("PeerID"));
  ds0Groups_ = make(QStringLiteral("&Ds0 Groups"), QStringLiteral("Ds0Groups"));
  groupColors_[0] = make(QStringLiteral("&No Color"), QStringLiteral("GroupColors(0)"));
  groupColors_[1] = make(QStringLiteral("&Scroll a color"), QStringLiteral("GroupColors(1)"));
  // The peer field as the table has it (PeerID's until the operator
  // chooses the DS0 groups).
  peerId_->setChecked(!table_.Ds0Groups());
  ds0Groups_->setChecked(table_.Ds0Groups());

  // Qt has already inverted a triggered item's check mark.
  connect(peerId_, &QAction::triggered, this,
          [this] { emit sendCommand(peerFieldToggled(PeerField::PeerID)); });
  connect(ds0Groups_, &QAction::triggered, this,
          [this] { emit sendCommand(peerFieldToggled(PeerField::Ds0Groups)); });
  for (int i = 0; i < static_cast<int>(groupColors_.size()); ++i)
    connect(groupColors_[static_cast<std::size_t>(i)], &QAction::triggered, this,
            [this, i] { groupColorsClicked(i); });
}

GroupColorSetup *GroupColorMenu::setupWindow() const { return setup_; }

QAction *GroupColorMenu::GroupColors(int i) const {
  // The range is tested before the cast, because a negative index would turn into a huge unsigned
  // one. Callers rely on nullptr to skip an index without an item.
  if (i < 0 || i >= static_cast<int>(groupColors_.size())) return nullptr;
  return groupColors_[static_cast<std::size_t>(i)];
}

// QMenu::addAction() does not take ownership of an existing action, so the four items still belong
// to this object; the submenu belongs to groupColorsMenu.
QMenu *GroupColorMenu::addTo(QMenu *groupColorsMenu) {
  if (!groupColorsMenu) return nullptr;
  QMenu *forMenu = groupColorsMenu->addMenu(QStringLiteral("&For"));
  forMenu->setObjectName(QStringLiteral("GroupColorFor"));
  forMenu->addAction(peerId_);
  forMenu->addAction(ds0Groups_);
  groupColorsMenu->addAction(groupColors_[0]);
  groupColorsMenu->addAction(groupColors_[1]);
  return forMenu;
}

QString GroupColorMenu::clickPeerField(PeerField clicked) {
  QAction *a = clicked == PeerField::PeerID ? peerId_ : ds0Groups_;
  // No trigger came before this call, so the inversion Qt makes on a real click is made here.
  // Clicking PeerID's while it is checked unchecks it, which checks the DS0 groups and returns
  // "OOOOO".
  a->setChecked(!a->isChecked());
  return peerFieldToggled(clicked);
}

QString GroupColorMenu::peerFieldToggled(PeerField clicked) {
  QAction *a = clicked == PeerField::PeerID ? peerId_ : ds0Groups_;
  QAction *other = clicked == PeerField::PeerID ? ds0Groups_ : peerId_;
  // setChecked() does not emit triggered, so changing the other item sends no second command.
  other->setChecked(!a->isChecked());
  table_.setDs0Groups(ds0Groups_->isChecked());
  return ds0Groups_->isChecked() ? QStringLiteral("OOOOO") : QStringLiteral("ooooo");
}

void GroupColorMenu::groupColorsClicked(int i) {
  if (i < 0) return;
  // Only the clicked item keeps a check mark, also when start-up checked an
  // item other than the current mode's.
  for (QAction *a : groupColors_) a->setChecked(false);
  if (QAction *a = GroupColors(i)) a->setChecked(true);
  const auto mode = vb::toInt16(i);
  if (!mode) return;
  table_.setGroupColorMode(*mode);
  if (i != 1) return;

  // The QPointer falls back to null if the window is destroyed, and the next click then creates a
  // new one.
  if (!setup_) setup_ = new GroupColorSetup(table_, mainWindow_);
  // The bar counts in tenths: a spread of 2.5 puts it at 25.
  const auto value = vb::toInt16(table_.groupColor() * 10.0);
  QScrollBar *scroll = setup_->ColorScroll();
  // A value outside the bar's range leaves the bar, and the squares, as
  // they are.
  if (value && *value >= scroll->minimum() && *value <= scroll->maximum()) scroll->setValue(*value);
  setup_->show();
  setup_->raise();
  setup_->activateWindow();
}

// Only adds a check mark. As setChecked() does not emit triggered, groupColorsClicked() does not
// run and no setup window opens.
void GroupColorMenu::checkAtStart(double groupColor) {
  if (const auto i = GroupColorsItemFor(groupColor))
    if (QAction *a = GroupColors(*i)) a->setChecked(true);
}
