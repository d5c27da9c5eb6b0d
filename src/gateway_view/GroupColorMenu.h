#pragma once
// The "&Group Colors" menu items: the peer field choice ("PeerID's" or
// "&Ds0 Groups", always opposite) and the colour modes ("&No Color",
// "&Scroll a color") with the setup window. The main window adds the items
// to its menu (addTo) and sends the commands this helper asks for.

#include <QObject>
#include <QPointer>
#include <QString>
#include <array>

class ChannelTable;
class GroupColorSetup;
class QAction;
class QMenu;
class QWidget;

class GroupColorMenu : public QObject {
  Q_OBJECT

 public:
  enum class PeerField { PeerID, Ds0Groups };

  GroupColorMenu(ChannelTable &table, QWidget *mainWindow);

  QAction *PeerID() const { return peerId_; }
  QAction *Ds0Groups() const { return ds0Groups_; }
  // nullptr for an index that has no item.
  QAction *GroupColors(int i) const;

  // Adds the "&For" submenu (PeerID's, &Ds0 Groups) and the two colour
  // modes to the "&Group Colors" menu; returns the "&For" submenu.
  QMenu *addTo(QMenu *groupColorsMenu);

  // A click on a peer field item: inverts its check mark, gives the other
  // item the opposite one and returns the peer-field command ("OOOOO" while
  // DS0 groups are chosen, else "ooooo"). Triggering the items does the same
  // and emits sendCommand.
  QString clickPeerField(PeerField clicked);

  // A click on a colour mode item.
  void groupColorsClicked(int i);

  // Start-up: the check mark of the item whose index is GroupColor rounded,
  // when that item exists. The mode itself is not changed.
  void checkAtStart(double groupColor);

  // The setup window, nullptr until "&Scroll a color" first shows it.
  GroupColorSetup *setupWindow() const;

 signals:
  void sendCommand(const QString &command);

 private:
  QString peerFieldToggled(PeerField clicked);

  ChannelTable &table_;
  QPointer<QWidget> mainWindow_;
  QAction *peerId_ = nullptr;
  QAction *ds0Groups_ = nullptr;
  std::array<QAction *, 2> groupColors_{};
  QPointer<GroupColorSetup> setup_;
};
