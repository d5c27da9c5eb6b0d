/*
 * Builds the console window and ties it to the model, which the list view reads through the
 * filter. Row numbers from the view are therefore filter rows and are mapped to the model's before
 * markSeen or acknowledge is called. The model's acknowledgeWanted signal is passed on as the
 * console's own acknowledge. Timers pace the count label and the check for seen lines, and
 * following_ carries the scroll state from before an insertion to after it.
 */
#include "fleet/AlarmConsole.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "alarm_handling/AlarmHandlingChoices.h"
#include "fleet/AlarmConsoleDelegate.h"
#include "fleet/AlarmConsoleFilter.h"
#include "fleet/AlarmConsoleModel.h"
#include "preferences/Preferences.h"

AlarmConsole::AlarmConsole(AlarmConsoleModel &model, Preferences &preferences, QWidget *parent)
    : QWidget(parent), model_(model), preferences_(preferences) {
  setObjectName(QStringLiteral("AlarmConsole"));
  setWindowTitle(QStringLiteral("Lookout \u2013 alarm console"));

  filter_ = new AlarmConsoleFilter(this);
  filter_->setSourceModel(&model_);

  filterBox_ = new QLineEdit(this);
  filterBox_->setObjectName(QStringLiteral("ConsoleFilter"));
  filterBox_->setPlaceholderText(QStringLiteral("Filter"));
  filterBox_->setClearButtonEnabled(true);
  gateways_ = new QComboBox(this);
  gateways_->setObjectName(QStringLiteral("ConsoleGateway"));
  gateways_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  markSeen_ = new QPushButton(QStringLiteral("Mark all &seen"), this);
  markSeen_->setObjectName(QStringLiteral("ConsoleMarkSeen"));
  acknowledge_ = new QPushButton(QStringLiteral("&Acknowledge"), this);
  acknowledge_->setObjectName(QStringLiteral("ConsoleAcknowledge"));

  lines_ = new QListView(this);
  lines_->setObjectName(QStringLiteral("ConsoleLines"));
  lines_->setModel(filter_);
  lines_->setItemDelegate(new AlarmConsoleDelegate(lines_));
  lines_->setUniformItemSizes(true);
  lines_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lines_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lines_->setTextElideMode(Qt::ElideRight);
  lines_->installEventFilter(this);

  counts_ = new QLabel(this);
  counts_->setObjectName(QStringLiteral("ConsoleCounts"));
  counts_->setTextFormat(Qt::PlainText);

  auto *top = new QHBoxLayout;
  top->addWidget(filterBox_, 1);
  top->addWidget(gateways_);
  top->addWidget(markSeen_);
  top->addWidget(acknowledge_);
  auto *all = new QVBoxLayout(this);
  all->addLayout(top);
  all->addWidget(lines_, 1);
  all->addWidget(counts_);

  connect(filterBox_, &QLineEdit::textChanged, filter_, &AlarmConsoleFilter::setText);
  // Index 0 is the entry for all gateways and -1 means no current entry; both lift the gateway
  // restriction.
  connect(gateways_, &QComboBox::currentIndexChanged, this, [this](int i) {
    filter_->setGateway(i <= 0 ? AlarmConsoleFilter::kAllGateways : gateways_->itemData(i).toInt());
  });
  connect(markSeen_, &QPushButton::clicked, &model_, &AlarmConsoleModel::markAllSeen);
  connect(acknowledge_, &QPushButton::clicked, this, &AlarmConsole::acknowledgeSelected);
  connect(lines_, &QListView::doubleClicked, this,
          [this](const QModelIndex &) { acknowledgeSelected(); });
  connect(&model_, &AlarmConsoleModel::acknowledgeWanted, this, &AlarmConsole::acknowledge);
  // The counts change with every line; the label follows once a frame.
  countsPace_ = new QTimer(this);
  countsPace_->setSingleShot(true);
  countsPace_->setInterval(AlarmConsoleModel::kFrameMs);
  connect(countsPace_, &QTimer::timeout, this, &AlarmConsole::showCounts);
  // A running timer is left alone: restarting it on each change would keep putting the label off
  // while lines stream in.
  connect(&model_, &AlarmConsoleModel::countsChanged, this, [this] {
    if (!countsPace_->isActive()) countsPace_->start();
  });
  // A data change may bring a new title, so the choice is checked here too; refillGateways returns
  // early when nothing differs.
  connect(&model_, &QAbstractItemModel::dataChanged, this, &AlarmConsole::refillGateways);
  // Follow the newest line while the list is at its end.
  connect(&model_, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] {
    // Read before the rows go in: afterwards the maximum may have grown, and a list that stood at
    // its end would look scrolled up.
    const QScrollBar *bar = lines_->verticalScrollBar();
    following_ = bar->value() >= bar->maximum();
  });
  connect(&model_, &QAbstractItemModel::rowsInserted, this, [this] {
    refillGateways();
    if (following_) lines_->scrollToBottom();
  });

  seen_ = new QTimer(this);
  seen_->setObjectName(QStringLiteral("ConsoleSeen"));
  seen_->setInterval(kSeenCheckMs);
  connect(seen_, &QTimer::timeout, this, &AlarmConsole::markShownSeen);
  seen_->start();

  connect(&preferences_, &Preferences::changed, this, [this](const QString &key) {
    if (key.isEmpty() || key == AlarmHandlingChoices::kAcknowledge) readChoices();
  });
  readChoices();
  refillGateways();
  showCounts();
  resize(900, 500);
}

void AlarmConsole::readChoices() {
  const bool tracking = AlarmHandlingChoices::of(preferences_).acknowledge;
  // The model is told first, because showCounts asks it whether to list the unacknowledged count.
  model_.setTracking(tracking);
  acknowledge_->setVisible(tracking);
  showCounts();
}

void AlarmConsole::refillGateways() {
  // The choice lists every gateway with a title, in the file's order; it is
  // rebuilt only when that list changed.
  const QVector<int> known = model_.gateways();
  // One entry more than the gateways, for the one that stands for all of them; with 3 gateways the
  // box must hold 4, and gateway i sits at entry i + 1.
  bool same = gateways_->count() == known.size() + 1;
  for (int i = 0; same && i < known.size(); ++i)
    same = gateways_->itemData(i + 1).toInt() == known[i] &&
           gateways_->itemText(i + 1) == model_.titleOf(known[i]);
  if (same) return;
  const int chosen = filter_->gateway();
  // Clearing and refilling change the current index; unblocked, that would run the handler and
  // overwrite the filter's gateway during the rebuild.
  const QSignalBlocker quiet(gateways_);
  gateways_->clear();
  gateways_->addItem(QStringLiteral("All gateways"), AlarmConsoleFilter::kAllGateways);
  for (const int g : known) gateways_->addItem(model_.titleOf(g), g);
  const int at = gateways_->findData(chosen);
  gateways_->setCurrentIndex(std::max(at, 0));
}

QString AlarmConsole::countsText(const AlarmConsoleModel &model) {
  QStringList parts;
  parts << (model.total() == 1 ? QStringLiteral("1 line")
                               : QStringLiteral("%1 lines").arg(model.total()));
  if (model.tracking()) parts << QStringLiteral("%1 unacknowledged").arg(model.unacknowledged());
  parts << QStringLiteral("%1 new").arg(model.unseen());
  if (model.dropped() > 0)
    parts << QStringLiteral("%1 oldest dropped (at most %2 kept)")
                 .arg(model.dropped())
                 .arg(model.maxLines());
  return parts.join(QStringLiteral(" · "));
}

void AlarmConsole::showCounts() { counts_->setText(countsText(model_)); }

void AlarmConsole::markShownSeen() {
  // An empty filter has no first or last row to fall back on, so it ends here along with a hidden
  // or inactive window.
  if (!isVisible() || !isActiveWindow() || filter_->rowCount() == 0) return;
  const QRect area = lines_->viewport()->rect();
  QModelIndex first = lines_->indexAt(area.topLeft());
  QModelIndex last = lines_->indexAt(QPoint(area.left(), area.bottom()));
  if (!first.isValid()) first = filter_->index(0, 0);
  // A point below the last line hits no index, as when 5 lines fill half the window; the range
  // then runs to the last row.
  if (!last.isValid()) last = filter_->index(filter_->rowCount() - 1, 0);
  // Shown rows of the filter are not consecutive rows of the model: each
  // run of them is marked.
  int runFrom = -1;
  int runTo = -1;
  for (int r = first.row(); r <= last.row(); ++r) {
    const int source = filter_->mapToSource(filter_->index(r, 0)).row();
    // Source rows 3, 4, 7 give two calls: 7 does not follow 4, so 3 to 4 is marked and a new run
    // starts at 7.
    if (runFrom >= 0 && source == runTo + 1) {
      runTo = source;
      continue;
    }
    if (runFrom >= 0) model_.markSeen(runFrom, runTo);
    runFrom = runTo = source;
  }
  // The last run has no row after it to close it, so it is marked here.
  if (runFrom >= 0) model_.markSeen(runFrom, runTo);
}

void AlarmConsole::acknowledgeSelected() {
  // Return and a double click lead here even while the button is hidden, so tracking is tested
  // again.
  if (!model_.tracking()) return;
  QList<int> rows;
  for (const QModelIndex &i : lines_->selectionModel()->selectedIndexes())
    rows << filter_->mapToSource(i).row();
  // The selection's order depends on how it was made; sorting sends the requests in the model's
  // row order.
  std::sort(rows.begin(), rows.end());
  for (const int r : rows) model_.acknowledge(r);
}

bool AlarmConsole::eventFilter(QObject *watched, QEvent *event) {
  if (watched == lines_ && event->type() == QEvent::KeyPress) {
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      acknowledgeSelected();
      // Taken here, so the view does not handle the key as well.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void AlarmConsole::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // Opened on the newest lines, following them.
  if (following_) lines_->scrollToBottom();
}
