/*
 * Shows only the alarm lines that hold the box's text, by laying a second view over the list and
 * hiding it when the box is empty. The list keeps all its lines; a proxy over its model feeds the
 * view while a filter is active. Selections are copied both ways between list and view, with
 * syncing_ stopping each copy from echoing back. Count updates are gathered by a timer, and
 * resizes of the list and some keys of the view pass through the event filter.
 */
#include "export/AlarmListFilter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>

// The lines the filter takes, over the list's own model.
class AlarmListFilter::Lines final : public QSortFilterProxyModel {
 public:
  // Holds the owner's filter by reference, so a new text is seen at once but judges the rows again
  // only after refilter().
  Lines(const AlarmFilter &filter, QObject *parent)
      : QSortFilterProxyModel(parent), filter_(filter) {}
  void refilter() { invalidateRowsFilter(); }

 protected:
  bool filterAcceptsRow(int row, const QModelIndex &parent) const override {
    return filter_.takes(sourceModel()->index(row, 0, parent).data(Qt::DisplayRole).toString());
  }

 private:
  const AlarmFilter &filter_;
};

AlarmListFilter::AlarmListFilter(QListWidget *list, QLineEdit *box, QLabel *count, QObject *parent)
    : QObject(parent), list_(list), box_(box), count_(count) {
  // One run of this timer covers all count changes that arrive within kFrameMs, so a burst of
  // alarms updates the label once.
  frame_.setSingleShot(true);
  frame_.setInterval(kFrameMs);
  connect(&frame_, &QTimer::timeout, this, &AlarmListFilter::showCountNow);
  count_->setTextFormat(Qt::PlainText);

  lines_ = new Lines(filter_, this);
  lines_->setDynamicSortFilter(true);  // a line whose text changes is judged again

  view_ = new QListView(list_);
  view_->setObjectName(QStringLiteral("AlarmFilterView"));
  view_->setUniformItemSizes(true);
  view_->setSelectionMode(list_->selectionMode());
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // A view does not take ownership of its delegate, so sharing the list's is allowed.
  view_->setItemDelegate(list_->itemDelegate());  // the list's way of showing a line
  view_->setFont(list_->font());
  view_->hide();
  view_->installEventFilter(this);
  watchedView_ = view_;
  // A right click on the view would not reach the list's menu (a scroll
  // area takes its menu from its viewport only): the view opens it.
  view_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(view_, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
    if (list_->contextMenuPolicy() != Qt::ActionsContextMenu || list_->actions().isEmpty()) return;
    QMenu::exec(list_->actions(), view_->viewport()->mapToGlobal(at), nullptr, view_);
  });
  list_->installEventFilter(this);
  watchedList_ = list_;

  // Whether the view stands at its end must be noted before the insertion, since the new rows
  // raise the scroll bar's maximum. When all lines fit, value and maximum are equal and this
  // counts as the end.
  connect(lines_, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] {
    const QScrollBar *bar = view_->verticalScrollBar();
    atEnd_ = bar->value() >= bar->maximum();
  });
  connect(lines_, &QAbstractItemModel::rowsInserted, this, [this] {
    countSoon();
    if (!atEnd_ || scrollPending_) return;
    // Follows the end once per pass of the event loop, as the list does.
    scrollPending_ = true;
    QTimer::singleShot(0, this, [this] {
      scrollPending_ = false;
      if (view_) view_->scrollToBottom();
    });
  });
  // Listens to the list's model as well, because the proxy reports nothing for a line it refuses,
  // yet the total changes: "12 of 40" becomes "12 of 41".
  for (const auto signal : {&QAbstractItemModel::rowsRemoved, &QAbstractItemModel::rowsInserted})
    connect(list_->model(), signal, this, [this] {
      if (filter_.active()) countSoon();
    });
  connect(list_->model(), &QAbstractItemModel::modelReset, this, [this] {
    if (filter_.active()) countSoon();
  });
  connect(box_, &QLineEdit::textChanged, this, &AlarmListFilter::setText);
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &AlarmListFilter::listSelectionChanged);
  // Applies text already in the box; textChanged reports later edits only.
  setText(box_->text());
}

AlarmListFilter::~AlarmListFilter() {
  if (list_) list_->removeEventFilter(this);
  if (view_) view_->removeEventFilter(this);
  delete view_;
}

int AlarmListFilter::total() const { return list_ ? list_->count() : 0; }
int AlarmListFilter::shown() const { return filter_.active() ? lines_->rowCount() : total(); }

// If the filter takes list rows 1 and 4, view row 1 gives list row 4. A view row out of range
// gives -1 while filtering, but comes back unchanged without a filter.
int AlarmListFilter::listRow(int viewRow) const {
  if (!filter_.active()) return viewRow;
  return lines_->mapToSource(lines_->index(viewRow, 0)).row();
}

// Without a filter, any row number is reported as shown, even one beyond the list.
bool AlarmListFilter::shows(int listRow) const {
  if (!filter_.active() || !list_) return true;
  const QListWidgetItem *item = list_->item(listRow);
  return item != nullptr && filter_.takes(item->text());
}

QStringList AlarmListFilter::shownLines() const {
  QStringList lines;
  if (!list_) return lines;
  const int n = shown();
  lines.reserve(n);
  for (int row = 0; row < n; ++row) lines << list_->item(listRow(row))->text();
  return lines;
}

QString AlarmListFilter::countText() const {
  return filter_.active() ? AlarmFilter::countText(shown(), total()) : QString();
}

void AlarmListFilter::showCountNow() {
  // Stops a pending run, as this call already does its work. Without a filter the text is empty,
  // which blanks the label.
  frame_.stop();
  const QString text = countText();
  if (count_->text() != text) count_->setText(text);
}

void AlarmListFilter::countSoon() {
  // A running timer is not restarted; otherwise a steady stream of alarms could put off the count
  // again and again.
  if (!frame_.isActive()) frame_.start();
}

void AlarmListFilter::setText(const QString &text) {
  if (!list_) return;
  const bool wasActive = filter_.active();
  filter_.setText(text);
  if (box_->text() != text) box_->setText(text);

  if (!filter_.active()) {
    if (wasActive) {
      // The list alone again, its selection as the operator left it.
      view_->hide();
      setViewModel(nullptr);
      // Without a source the proxy has no rows, so lines arriving in the list cost no filtering
      // while the view is hidden.
      lines_->setSourceModel(nullptr);
    }
    countSoon();
    return;
  }
  if (!wasActive) {
    // Only while filtering does the view follow the list's lines.
    lines_->setSourceModel(list_->model());
    setViewModel(lines_);
    // Needed at each activation: setViewModel deleted the previous selection model, and its
    // connection went with it.
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &AlarmListFilter::viewSelectionChanged);
    view_->setGeometry(list_->rect());
    view_->show();
    view_->raise();
  } else {
    lines_->refilter();
  }
  // Must come before syncing_ is set, because deselectHidden clears that flag when it returns.
  deselectHidden();
  // The view shows the selection the list has.
  syncing_ = true;
  view_->selectionModel()->select(
      lines_->mapSelectionFromSource(list_->selectionModel()->selection()),
      QItemSelectionModel::ClearAndSelect);
  syncing_ = false;
  // Only a newly opened view jumps to the latest lines; further typing does not force it to the
  // end.
  if (!wasActive) view_->scrollToBottom();
  countSoon();
}

void AlarmListFilter::setViewModel(QAbstractItemModel *model) {
  // The view makes a selection model for each model and leaves the old one.
  QItemSelectionModel *old = view_->selectionModel();
  view_->setModel(model);
  delete old;
}

// Keeps a filtered-out line from staying selected unseen. With rows 2 to 5 selected and only 3 and
// 4 taken, rows 2 and 5 are deselected, in one call and so with one change signal.
void AlarmListFilter::deselectHidden() {
  QItemSelectionModel *selection = list_->selectionModel();
  QItemSelection hidden;
  for (const QItemSelectionRange &range : selection->selection())
    for (int row = range.top(); row <= range.bottom(); ++row)
      if (!filter_.takes(list_->item(row)->text())) {
        const QModelIndex index = list_->model()->index(row, 0);
        hidden.select(index, index);
      }
  if (hidden.isEmpty()) return;
  syncing_ = true;
  selection->select(hidden, QItemSelectionModel::Deselect);
  syncing_ = false;
}

// Carries over just the difference, translated to list rows; the flag keeps listSelectionChanged
// from sending it back.
void AlarmListFilter::viewSelectionChanged(const QItemSelection &selected,
                                           const QItemSelection &deselected) {
  if (syncing_) return;
  syncing_ = true;
  QItemSelectionModel *selection = list_->selectionModel();
  selection->select(lines_->mapSelectionToSource(deselected), QItemSelectionModel::Deselect);
  selection->select(lines_->mapSelectionToSource(selected), QItemSelectionModel::Select);
  syncing_ = false;
}

void AlarmListFilter::listSelectionChanged(const QItemSelection &selected,
                                           const QItemSelection &deselected) {
  if (syncing_ || !filter_.active()) return;
  // A selection made on the list itself can include hidden lines, so these are dropped first.
  // Mapping to the view then skips rows the proxy does not show.
  deselectHidden();
  syncing_ = true;
  QItemSelectionModel *selection = view_->selectionModel();
  selection->select(lines_->mapSelectionFromSource(deselected), QItemSelectionModel::Deselect);
  selection->select(lines_->mapSelectionFromSource(selected), QItemSelectionModel::Select);
  syncing_ = false;
}

bool AlarmListFilter::eventFilter(QObject *watched, QEvent *event) {
  if (watched == watchedList_ && event->type() == QEvent::Resize && view_) {
    // The view is a child placed by hand, not by a layout, so it has to follow the list's size
    // here.
    view_->setGeometry(list_->rect());
  } else if (watched == watchedView_ && event->type() == QEvent::KeyPress) {
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Control || key->key() == Qt::Key_Delete ||
        key->matches(QKeySequence::Copy)) {
      // The list's own handling: Copy on Ctrl, Clear on Delete, and Ctrl+C
      // left alone.
      QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text());
      // Delivered before sendEvent returns, so an event on the stack is enough. Returning true
      // then keeps the view from also acting on the key.
      QCoreApplication::sendEvent(list_, &copy);
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}
