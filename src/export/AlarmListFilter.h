#pragma once
// The filter box over the alarm list. While the box holds text, a view of
// the lines that hold it (any case) lies over the list and the label beside
// the box counts them, "12 of 3,400". The list itself is never touched: it
// keeps every line, and trimming, Clear, the maximum count and every other
// feature work on it as before. With the box empty the view is gone and
// the list is the classic one.
//
// The view shares the list's selection both ways (a line the filter hides
// leaves the selection), so that Clear, Copy and acknowledging act on the
// lines the operator sees. Keys the view does not take (Ctrl, Delete) and
// the context menu go on to the list, as do Ctrl+C (the list's Copy has
// already run on Ctrl).
//
// A line that arrives is judged on its own; a line that leaves costs a
// shift of the shown rows' numbers, so an alarm costs little more with
// 10,000 lines listed than with ten. The count follows at frame pace.

#include <QListView>
#include <QObject>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QTimer>

#include "export/AlarmFilter.h"

class QAbstractItemModel;
class QItemSelection;
class QLabel;
class QLineEdit;
class QListWidget;
class QModelIndex;

class AlarmListFilter final : public QObject {
  Q_OBJECT

 public:
  static constexpr int kFrameMs = 16;

  // box and count are the caller's; the view over the list is this
  // object's and goes with it.
  AlarmListFilter(QListWidget *list, QLineEdit *box, QLabel *count, QObject *parent = nullptr);
  ~AlarmListFilter() override;

  void setText(const QString &text);
  const AlarmFilter &filter() const { return filter_; }
  int shown() const;
  int total() const;
  // The text of the lines shown, oldest first.
  QStringList shownLines() const;
  // The view of the lines shown; hidden while the box is empty.
  QListView *view() const { return view_; }
  // Row of the list for a row of the view; -1 when none.
  int listRow(int viewRow) const;
  // The view shows the list's row (every row while the box is empty).
  bool shows(int listRow) const;
  // What the count label shows (empty while the box is); the label takes it
  // at the next frame.
  QString countText() const;
  // The label takes the count now (tests).
  void showCountNow();

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  class Lines;
  void viewSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
  void listSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
  void setViewModel(QAbstractItemModel *model);
  // A line the filter hides leaves the list's selection.
  void deselectHidden();
  void countSoon();

  QPointer<QListWidget> list_;
  QLineEdit *box_;
  QLabel *count_;
  AlarmFilter filter_;
  Lines *lines_ = nullptr;
  QPointer<QListView> view_;
  // The two watched objects by identity only: the filter sees events of a
  // widget that is being destroyed, when it may no longer be taken as its
  // class.
  const QObject *watchedList_ = nullptr;
  const QObject *watchedView_ = nullptr;
  bool syncing_ = false;
  bool atEnd_ = true;
  bool scrollPending_ = false;
  QTimer frame_;
};
