#pragma once
// "Group Color Setup": a scroll bar that spreads the peer colours of the
// group squares. Its value is ten times GroupColor; every change recolours
// the squares of the channel table.

#include <QPointer>
#include <QWidget>

class ChannelTable;
class QScrollBar;

class GroupColorSetup : public QWidget {
  Q_OBJECT

 public:
  // `mainWindow` is the parent and the window the setup window places
  // itself against on every activation.
  GroupColorSetup(ChannelTable &table, QWidget *mainWindow);

  QScrollBar *ColorScroll() const { return colorScroll_; }

 protected:
  bool event(QEvent *e) override;

 private:
  void placeBesideMainWindow();

  ChannelTable &table_;
  QPointer<QWidget> mainWindow_;
  QScrollBar *colorScroll_ = nullptr;
};
