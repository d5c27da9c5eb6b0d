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

#include "alarms/AlarmLine.h"
#include "alarms/AlarmListRules.h"
#include "alarms/Sound.h"
#include "platform/Clock.h"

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

AlarmList::AlarmList(const Controls &controls, Sound &sound, const Clock &clock, Hooks hooks,
                     QObject *parent)
    : QObject(parent), c_(controls), sound_(sound), clock_(clock), hooks_(std::move(hooks)) {
  c_.AlarmsList->setUniformItemSizes(true);
  c_.AlarmsList->setItemDelegate(new AlarmLineDelegate(c_.AlarmsList));
  c_.AlarmsList->installEventFilter(this);
  c_.MaxListCount->installEventFilter(this);
  connect(c_.Command1, &QPushButton::clicked, this, &AlarmList::Clear);
}

void AlarmList::AlarmMessage(const QByteArray &payload) {
  const QString text = QString::fromLatin1(payload);

  // 1. The alarm line.
  const QString line = lines_.line(clock_.now(), text);

  // 2. An event brings the window up while sounds are allowed.
  if (text.contains(QLatin1String("Event")) && hooks_.allowSounds && hooks_.allowSounds() &&
      hooks_.showWindow)
    hooks_.showWindow();

  // 3. The melody, unless the filter masks the line (a line it cannot judge
  // is not masked).
  const bool masked =
      (hooks_.alarmMasked ? hooks_.alarmMasked(line) : std::nullopt).value_or(false);
  const Treatment treatment = treat_ ? treat_(text, line, masked) : Treatment{};
  if (!masked && !treatment.merged && !treatment.silent) sound_.PlaySounds(tones::kAlarmMelody);
  if (treatment.merged) {
    setLastAlarm(line);
    return;
  }

  // 4. At most one line leaves when the list is over its maximum.
  if (alarmlist::LinesToTrim(c_.AlarmsList->count(), c_.MaxListCount->text()) > 0)
    delete c_.AlarmsList->takeItem(0);

  // 5. and 6.
  append(line);
  setLastAlarm(line);

  // 7. The page.
  if (hooks_.enablePager && hooks_.enablePager() && hooks_.sendPage && !treatment.silent &&
      !treatment.replayed)
    hooks_.sendPage(line + treatment.pageNote);
}

void AlarmList::AddLine(const QString &line) {
  append(line);
  setLastAlarm(line);
}

void AlarmList::append(const QString &line) {
  QListWidget *list = c_.AlarmsList;
  const QScrollBar *bar = list->verticalScrollBar();
  const bool atEnd = bar->value() >= bar->maximum();
  list->addItem(line);
  ++added_;
  if (atEnd && !scrollPending_) {
    scrollPending_ = true;
    QTimer::singleShot(0, this, [this] {
      scrollPending_ = false;
      c_.AlarmsList->scrollToBottom();
    });
  }
}

void AlarmList::setLastAlarm(const QString &line) {
  // The banner shows the line as the list does: on one row, a huge line
  // cut (the list keeps it whole), so that each paint stays cheap.
  const QString shown = alarmlist::ShownLine(line);
  if (c_.LastAlarm->text() != shown) c_.LastAlarm->setText(shown);
}

bool AlarmList::removeRows(const std::function<bool(int row)> &takes) {
  QListWidget *list = c_.AlarmsList;
  // From the end, so that the rows still to visit keep their numbers.
  bool removed = false;
  int row = list->count() - 1;
  while (row >= 0) {
    if (!takes(row)) {
      --row;
      continue;
    }
    int first = row;
    while (first > 0 && takes(first - 1)) --first;
    list->model()->removeRows(first, row - first + 1);
    removed = true;
    row = first - 1;
  }
  return removed;
}

void AlarmList::Clear() {
  QListWidget *list = c_.AlarmsList;
  if (removeRows([list](int row) { return list->item(row)->isSelected(); })) return;
  // Nothing selected: the lines the operator sees go.
  bool allShown = true;
  for (int row = 0; shown_ && allShown && row < list->count(); ++row) allShown = shown_(row);
  if (allShown)
    list->clear();
  else
    removeRows(shown_);
  append(alarmline::ClearLine(clock_.now()));
}

AlarmList::Mark AlarmList::mark() const { return {added_, c_.LastAlarm->text()}; }

void AlarmList::rollBack(const Mark &mark) {
  QListWidget *list = c_.AlarmsList;
  const qint64 since = qBound(qint64{0}, added_ - mark.added, qint64{list->count()});
  if (since > 0)
    list->model()->removeRows(list->count() - static_cast<int>(since), static_cast<int>(since));
  added_ = mark.added;
  if (c_.LastAlarm->text() != mark.lastAlarm) c_.LastAlarm->setText(mark.lastAlarm);
}

void AlarmList::Copy() {
  QStringList texts;
  const QListWidget *list = c_.AlarmsList;
  for (int row = 0; row < list->count(); ++row)
    if (list->item(row)->isSelected()) texts << list->item(row)->text();
  QClipboard *clipboard = QApplication::clipboard();
  clipboard->clear();
  clipboard->setText(texts.join(QLatin1String("\r\n")));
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
