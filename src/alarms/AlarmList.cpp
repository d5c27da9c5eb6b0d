#include "alarms/AlarmList.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>

namespace {

// Shows a line on one row, as the banner does.
class AlarmLineDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QString displayText(const QVariant &value, const QLocale &) const override {
    return alarmlist::ShownLine(value.toString());
  }
};

}  // namespace

AlarmList::AlarmList(const Controls &controls, AlarmIntake &intake, QObject *parent)
    : QObject(parent), c_(controls), intake_(intake), log_(intake.log()) {
  c_.AlarmsList->setUniformItemSizes(true);
  c_.AlarmsList->setItemDelegate(new AlarmLineDelegate(c_.AlarmsList));
  c_.AlarmsList->installEventFilter(this);
  c_.MaxListCount->installEventFilter(this);
  connect(c_.Command1, &QPushButton::clicked, this, &AlarmList::Clear);

  // The window's captions are the log's until it says otherwise.
  if (log_.added() == 0 && log_.banner().isEmpty()) log_.setBannerText(c_.LastAlarm->text());
  // The box shows the log's maximum: a log that was given another one
  // before the box existed keeps it.
  if (alarmlist::MaxListValue(c_.MaxListCount->text()) != log_.maximum())
    c_.MaxListCount->setText(QString::number(log_.maximum()));
  auto maximum = [this](const QString &text) { log_.setMaximum(alarmlist::MaxListValue(text)); };
  connect(c_.MaxListCount, &QLineEdit::textChanged, this, maximum);

  if (log_.count() > 0) linesAdded(0, log_.count() - 1);
  if (c_.LastAlarm->text() != log_.banner()) c_.LastAlarm->setText(log_.banner());
  connect(&log_, &AlarmLog::linesAdded, this, &AlarmList::linesAdded);
  connect(&log_, &AlarmLog::lineChanged, this, &AlarmList::lineChanged);
  connect(&log_, &AlarmLog::linesRemoved, this, &AlarmList::linesRemoved);
  connect(&log_, &AlarmLog::allRemoved, c_.AlarmsList, &QListWidget::clear);
  connect(&log_, &AlarmLog::bannerChanged, this, [this](const QString &text) {
    if (c_.LastAlarm->text() != text) c_.LastAlarm->setText(text);
  });
}

void AlarmList::linesAdded(int first, int last) {
  QListWidget *list = c_.AlarmsList;
  const QScrollBar *bar = list->verticalScrollBar();
  const bool atEnd = bar->value() >= bar->maximum();
  for (int row = first; row <= last; ++row) {
    list->addItem(log_.at(row).text);
    if (log_.at(row).text != log_.at(row).line)
      list->item(row)->setData(kLineRole, log_.at(row).line);
  }
  // Scrolling lays out every item of the list (10,000 at most): at most once
  // a frame, however many passes of the event loop add lines.
  if (atEnd && !scrollPending_) {
    scrollPending_ = true;
    QTimer::singleShot(kFollowMs, Qt::PreciseTimer, this, [this] {
      scrollPending_ = false;
      c_.AlarmsList->scrollToBottom();
    });
  }
}

void AlarmList::lineChanged(int row) {
  QListWidgetItem *item = c_.AlarmsList->item(row);
  if (item == nullptr) return;
  const AlarmLog::Line &line = log_.at(row);
  if (item->text() == line.text) return;
  if (!item->data(kLineRole).isValid()) item->setData(kLineRole, line.line);
  item->setText(line.text);
}

void AlarmList::linesRemoved(int first, int last) {
  c_.AlarmsList->model()->removeRows(first, last - first + 1);
}

QList<AlarmLog::Id> AlarmList::selectedIds() const {
  QList<AlarmLog::Id> ids;
  const QListWidget *list = c_.AlarmsList;
  for (int row = 0; row < list->count() && row < log_.count(); ++row)
    if (list->item(row)->isSelected()) ids << log_.at(row).id;
  return ids;
}

void AlarmList::Clear() { intake_.Clear(selectedIds()); }

void AlarmList::Copy() {
  QClipboard *clipboard = QApplication::clipboard();
  clipboard->clear();
  clipboard->setText(log_.copyText(selectedIds()));
}

void AlarmList::MaxChanged() {
  QListWidget *list = c_.AlarmsList;
  const int n = alarmlist::OldestLinesToSelect(list->count(), c_.MaxListCount->text());
  if (n <= 0) return;
  const QItemSelection oldest(list->model()->index(0, 0), list->model()->index(n - 1, 0));
  list->selectionModel()->select(oldest, QItemSelectionModel::Select);
}

bool AlarmList::eventFilter(QObject *watched, QEvent *event) {
  if (watched == c_.AlarmsList && event->type() == QEvent::KeyPress) {
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Control) {
      Copy();
    } else if (key->key() == Qt::Key_Delete) {
      Clear();
      return true;
    } else if (key->matches(QKeySequence::Copy)) {
      // The lines were copied when Ctrl went down; the view's own copy of
      // the current line alone must not replace them.
      return true;
    }
  } else if (watched == c_.MaxListCount && event->type() == QEvent::FocusOut) {
    // The focus moving to another control, not the window losing it or a
    // menu opening.
    const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) MaxChanged();
  }
  return QObject::eventFilter(watched, event);
}
