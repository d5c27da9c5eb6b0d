#include "export/AlarmListFilter.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

AlarmListFilter::AlarmListFilter(QListWidget *list, QLineEdit *box, QLabel *count,
                                 QObject *parent)
    : QObject(parent), list_(list), box_(box), count_(count) {
  frame_.setSingleShot(true);
  frame_.setInterval(kFrameMs);
  connect(&frame_, &QTimer::timeout, this, &AlarmListFilter::showCountNow);
  QAbstractItemModel *model = list_->model();
  connect(model, &QAbstractItemModel::rowsInserted, this, &AlarmListFilter::rowsInserted);
  connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
          &AlarmListFilter::rowsAboutToBeRemoved);
  connect(model, &QAbstractItemModel::dataChanged, this, &AlarmListFilter::dataChanged);
  connect(model, &QAbstractItemModel::modelReset, this, [this] {
    shown_ = 0;
    if (filter_.active()) countSoon();
  });
  connect(box_, &QLineEdit::textChanged, this, &AlarmListFilter::setText);
  count_->setTextFormat(Qt::PlainText);
  setText(box_->text());
}

AlarmListFilter::~AlarmListFilter() {
  if (list_ && filter_.active())
    for (int row = 0; row < list_->count(); ++row)
      if (list_->isRowHidden(row)) list_->setRowHidden(row, false);
}

int AlarmListFilter::total() const { return list_ ? list_->count() : 0; }
int AlarmListFilter::shown() const { return filter_.active() ? shown_ : total(); }

QStringList AlarmListFilter::shownLines() const {
  QStringList lines;
  if (!list_) return lines;
  lines.reserve(shown());
  for (int row = 0; row < list_->count(); ++row)
    if (!list_->isRowHidden(row)) lines << list_->item(row)->text();
  return lines;
}

QString AlarmListFilter::countText() const {
  return filter_.active() ? AlarmFilter::countText(shown(), total()) : QString();
}

void AlarmListFilter::showCountNow() {
  frame_.stop();
  const QString text = countText();
  if (count_->text() != text) count_->setText(text);
}

void AlarmListFilter::countSoon() {
  if (!frame_.isActive()) frame_.start();
}

void AlarmListFilter::setText(const QString &text) {
  if (!list_) return;
  const bool wasActive = filter_.active();
  const bool narrower = filter_.setText(text) && wasActive;
  if (box_->text() != text) box_->setText(text);
  const int n = list_->count();
  if (!filter_.active()) {
    if (wasActive)
      for (int row = 0; row < n; ++row)
        if (list_->isRowHidden(row)) list_->setRowHidden(row, false);
  } else {
    shown_ = 0;
    for (int row = 0; row < n; ++row) {
      // Typing on only hides lines: those hidden stay hidden.
      if (narrower && list_->isRowHidden(row)) continue;
      judge(row);
    }
  }
  countSoon();
}

// Shows or hides one line after the filter; counts it when shown. A line
// hidden leaves the selection, so that Clear and Copy act only on lines
// the operator sees.
void AlarmListFilter::judge(int row) {
  QListWidgetItem *item = list_->item(row);
  const bool take = filter_.takes(item->text());
  if (take) ++shown_;
  if (list_->isRowHidden(row) == !take) return;
  if (!take && item->isSelected()) item->setSelected(false);
  list_->setRowHidden(row, !take);
}

void AlarmListFilter::rowsInserted(const QModelIndex &, int first, int last) {
  if (!filter_.active()) return;
  for (int row = first; row <= last; ++row) judge(row);
  countSoon();
}

void AlarmListFilter::rowsAboutToBeRemoved(const QModelIndex &, int first, int last) {
  if (!filter_.active()) return;
  // The view forgets a row's hidden mark before this runs; the text tells
  // whether it was shown.
  for (int row = first; row <= last; ++row)
    if (filter_.takes(list_->item(row)->text())) --shown_;
  countSoon();
}

void AlarmListFilter::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight) {
  // A mark put after a line (acknowledged, repeated) may make it match or
  // no longer match.
  if (!filter_.active() || !topLeft.isValid()) return;
  for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
    if (!list_->isRowHidden(row)) --shown_;
    judge(row);
  }
  countSoon();
}
