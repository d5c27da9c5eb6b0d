#pragma once
// The filter box over the alarm list: lines that do not hold the typed text
// are hidden (the list keeps them, so trimming, Clear and the maximum count
// work on every line as before), and the label beside the box counts the
// lines shown. With the box empty no line is hidden and the list is the
// classic one.
//
// A line that arrives is judged on its own and a line that leaves only
// lowers the count, so an alarm costs the same with 10,000 lines listed as
// with ten. The count label follows at frame pace.

#include <QObject>
#include <QPointer>
#include <QTimer>

#include "export/AlarmFilter.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QModelIndex;

class AlarmListFilter final : public QObject {
  Q_OBJECT

 public:
  static constexpr int kFrameMs = 16;

  // box and count are the caller's; the list's lines are shown again when
  // this object goes.
  AlarmListFilter(QListWidget *list, QLineEdit *box, QLabel *count, QObject *parent = nullptr);
  ~AlarmListFilter() override;

  void setText(const QString &text);
  const AlarmFilter &filter() const { return filter_; }
  int shown() const;
  int total() const;
  // The text of the lines shown, oldest first.
  QStringList shownLines() const;
  // What the count label shows (empty while the box is); the label takes it
  // at the next frame.
  QString countText() const;
  // The label takes the count now (tests).
  void showCountNow();

 private:
  void judge(int row);
  void rowsInserted(const QModelIndex &parent, int first, int last);
  void rowsAboutToBeRemoved(const QModelIndex &parent, int first, int last);
  void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
  void countSoon();

  QPointer<QListWidget> list_;
  QLineEdit *box_;
  QLabel *count_;
  AlarmFilter filter_;
  int shown_ = 0;  // while the filter is active
  QTimer frame_;
};
