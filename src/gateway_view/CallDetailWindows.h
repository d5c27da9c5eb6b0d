#pragma once
// The main window's call detail windows: the slots CallDetailWins(0) to
// CallDetailWins(gblCallDetCnt - 1). "Show Call Detail Window" shows the
// first window that is not shown, creating it when its slot is empty and
// adding a slot when every window is shown. A closed window is only hidden
// and is shown again, reloaded, by a later open. Channel messages reach the
// windows that are shown; while none is, the windows are not even told
// of them (a hidden window is loaded again before it shows).

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <vector>

#include "gateway_view/Colours.h"

class CallDetail;
class ChannelTable;
class QWidget;

class CallDetailWindows : public QObject {
  Q_OBJECT

 public:
  // `gblCallDetCnt` is the main window's count of slots and `windowTitle`
  // the configured title; both must outlive this object. Windows are
  // children of `mainWindow`.
  CallDetailWindows(ChannelTable &table, const QString &windowTitle, QWidget *mainWindow,
                    qint16 &gblCallDetCnt, QObject *parent = nullptr);

  // Click on CallDet. Returns the window shown.
  CallDetail *Open();

  // The window in slot i; nullptr for an empty slot or an index out of range.
  CallDetail *CallDetailWins(int i) const;

 signals:
  // A window was made, before it is first shown.
  void windowMade(CallDetail *window);

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  // Hears the table's line messages exactly while a window is shown.
  void followLines();
  // Tells the shown windows of the lines the table gathered.
  void tellLines();

  ChannelTable &table_;
  const QString &windowTitle_;
  QWidget *mainWindow_;
  qint16 &gblCallDetCnt_;
  std::vector<QPointer<CallDetail>> wins_;
  QMetaObject::Connection linesConnection_;
  // Runs at the end of the event-loop pass in which the table first
  // gathered a line.
  QTimer tell_;
};
