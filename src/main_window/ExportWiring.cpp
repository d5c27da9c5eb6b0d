/*
 * A click on the switch only writes the preference; the preference's change signal then runs
 * apply(), which builds or removes the menu items and the filter box. Summary and call detail
 * windows made later arrive through windowMade and get their item only while on_ is true. Each
 * item leads to an export method that turns the current data into a table and hands it to the
 * exporter with a file name built from the current time.
 */
#include "main_window/ExportWiring.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

#include "alarm_handling/AlarmHandling.h"
#include "alarms/AlarmSubsystem.h"
#include "export/AlarmListFilter.h"
#include "export/CsvExporter.h"
#include "export/ExportChoices.h"
#include "export/ExportTables.h"
#include "gateway_view/CallDetail.h"
#include "gateway_view/CallDetailWindows.h"
#include "main_window/MonitorMain.h"
#include "main_window/MonitorSession.h"
#include "main_window/MonitorWidgets.h"
#include "platform/Twips.h"
#include "preferences/Preferences.h"
#include "summary/ActivitySummary.h"
#include "summary/SummaryWindows.h"

namespace {

// Window items are found again by these object names, so no separate list of them is kept.
const QString kItemName = QStringLiteral("ExportCsv");
const QString kSeparatorName = QStringLiteral("ExportCsvSeparator");
// Beside the maximum count box, on the row above the list (twips).
constexpr int kFilterGap = 140;
constexpr int kFilterWidth = 3000;
constexpr int kCountGap = 100;
constexpr int kCountWidth = 2400;

QAction *newItem(QObject *owner) {
  auto *a = new QAction(ExportWiring::kCaption, owner);
  a->setObjectName(kItemName);
  return a;
}

}  // namespace

ExportWiring::ExportWiring(MonitorMain &window, MonitorSession &session, Dialogs &dialogs)
    : w_(window),
      session_(session),
      exporter_(std::make_unique<CsvExporter>(dialogs, window.preferences())) {
  menuItem_ = new QAction(QStringLiteral("Data e&xport"), &w_);
  menuItem_->setObjectName(QStringLiteral("DataExport"));
  menuItem_->setCheckable(true);
  w_.Options->insertAction(w_.DisableChat, menuItem_);
  Preferences &prefs = w_.preferences();
  // Uses triggered, which setChecked() does not emit, so apply() can set the tick without writing
  // the preference back.
  connect(menuItem_, &QAction::triggered, this,
          [&prefs](bool on) { prefs.setValue(export_choices::kOn, on); });
  connect(&prefs, &Preferences::changed, this, [this](const QString &key) {
    // An empty key is taken as a change that may concern any preference, so the switch is read
    // again.
    if (key.isEmpty() || key == export_choices::kOn) apply();
  });
  connect(&session_.summaries(), &SummaryWindows::windowMade, this,
          [this](ActivitySummary *s) { attach(s); });
  connect(&session_.callDetails(), &CallDetailWindows::windowMade, this,
          [this](CallDetail *d) { attach(d); });
  apply();
}

ExportWiring::~ExportWiring() = default;

QAction *ExportWiring::summaryItem(const ActivitySummary &window) {
  // The item is a direct child of its window, so the search need not go into nested widgets.
  return window.findChild<QAction *>(kItemName, Qt::FindDirectChildrenOnly);
}

QAction *ExportWiring::callDetailItem(const CallDetail &window) {
  return window.findChild<QAction *>(kItemName, Qt::FindDirectChildrenOnly);
}

void ExportWiring::addToContextMenu(QWidget *widget, QAction *item) {
  widget->addAction(item);
  widget->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void ExportWiring::removeFromContextMenu(QWidget *widget, QAction *item) {
  widget->removeAction(item);
  // Other features may have items of their own there.
  if (widget->actions().isEmpty()) widget->setContextMenuPolicy(Qt::DefaultContextMenu);
}

void ExportWiring::apply() {
  const bool on = w_.preferences().isOn(export_choices::kOn);
  // Done before the early return, so the tick follows the stored preference even when nothing else
  // changes.
  menuItem_->setChecked(on);
  if (on == on_) return;
  // Must be set before the window loops below, because attach() returns at once while on_ is
  // false.
  on_ = on;

  QWidget *page = w_.SSTab1->page(MonitorMain::kAlarmsTab);
  if (on) {
    alarmItem_ = newItem(w_.AlarmsList);
    connect(alarmItem_, &QAction::triggered, this, &ExportWiring::exportAlarms);
    addToContextMenu(w_.AlarmsList, alarmItem_);
    statsItem_ = newItem(w_.StatsButton);
    connect(statsItem_, &QAction::triggered, this, &ExportWiring::exportStats);
    addToContextMenu(w_.StatsButton, statsItem_);

    box_ = new QLineEdit(page);
    box_->setObjectName(QStringLiteral("AlarmFilter"));
    box_->setPlaceholderText(QStringLiteral("Filter the alarm list"));
    box_->setClearButtonEnabled(true);
    box_->setToolTip(QStringLiteral("Shows only the lines that hold this text (any case)"));
    count_ = new QLabel(page);
    count_->setObjectName(QStringLiteral("AlarmFilterCount"));
    count_->setTextFormat(Qt::PlainText);
    count_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    filter_ = std::make_unique<AlarmListFilter>(w_.AlarmsList, box_, count_);
    // Clear and "Acknowledge all" act on the lines shown.
    auto shown = [filter = QPointer<AlarmListFilter>(filter_.get())](int row) {
      return !filter || filter->shows(row);
    };
    session_.alarms().list().setShown(shown);
    session_.alarmHandling().setShown(shown);
    placeFilter();
    w_.MaxListCount->installEventFilter(this);
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    box_->show();
    count_->show();
  } else {
    w_.MaxListCount->removeEventFilter(this);
    session_.alarms().list().setShown({});
    session_.alarmHandling().setShown({});
    filter_.reset();  // every line shown again
    // Deleting the box and the label also nulls their QPointers, so filterBox() and filterCount()
    // return nullptr while off.
    delete box_;
    delete count_;
    removeFromContextMenu(w_.AlarmsList, alarmItem_);
    delete alarmItem_;
    removeFromContextMenu(w_.StatsButton, statsItem_);
    delete statsItem_;
  }

  SummaryWindows &summaries = session_.summaries();
  // Entries whose window has been destroyed are null and skipped, whereas the call detail loop
  // ends at the first null.
  for (const QPointer<ActivitySummary> &s : summaries.SummaryWins)
    if (s) on ? attach(s) : detach(s);
  CallDetailWindows &details = session_.callDetails();
  for (int i = 0; CallDetail *d = details.CallDetailWins(i); ++i) on ? attach(d) : detach(d);
}

void ExportWiring::placeFilter() {
  if (!box_) return;
  const QRect max = w_.MaxListCount->geometry();
  // QRect::right() is left + width - 1, hence the + 1: a box at 200 with width 50 has right() 249,
  // and the gap starts at 250.
  const int left = max.right() + 1 + Twips::toPx(kFilterGap);
  box_->setGeometry(left, max.top(), Twips::toPx(kFilterWidth), max.height());
  count_->setGeometry(box_->geometry().right() + 1 + Twips::toPx(kCountGap), max.top(),
                      Twips::toPx(kCountWidth), max.height());
}

bool ExportWiring::eventFilter(QObject *watched, QEvent *event) {
  // Only follows the maximum count box; the base call returns false, so the event still reaches
  // that box.
  if (watched == w_.MaxListCount &&
      (event->type() == QEvent::Move || event->type() == QEvent::Resize))
    placeFilter();
  return QObject::eventFilter(watched, event);
}

void ExportWiring::attach(ActivitySummary *window) {
  // The second test keeps a window that already has its item from getting another.
  if (!on_ || summaryItem(*window)) return;
  QAction *separator = window->GraphFiles->addSeparator();
  separator->setObjectName(kSeparatorName);
  // addSeparator() makes the menu the parent; detach() looks among the window's direct children,
  // so the separator is moved there.
  separator->setParent(window);
  QAction *item = newItem(window);
  window->GraphFiles->addAction(item);
  // The raw pointer holds because the item is the window's child and goes with it.
  connect(item, &QAction::triggered, this, [this, window] { exportSummary(*window); });
}

void ExportWiring::detach(ActivitySummary *window) {
  // Deleting an action also takes it out of its menu, and deleting nullptr does nothing, so a
  // window without the item needs no test.
  delete summaryItem(*window);
  delete window->findChild<QAction *>(kSeparatorName, Qt::FindDirectChildrenOnly);
}

void ExportWiring::attach(CallDetail *window) {
  if (!on_ || callDetailItem(*window)) return;
  QAction *item = newItem(window);
  connect(item, &QAction::triggered, this, [this, window] { exportCallDetail(*window); });
  addToContextMenu(window, item);
  // A line's own menu (copy, select all) gets the item too.
  CallDetailLines *lines = window->lines();
  lines->setContextMenuPolicy(Qt::CustomContextMenu);
  // With the item as context object, deleting it in detach() also drops this connection.
  connect(lines, &QWidget::customContextMenuRequested, item, [lines, item](const QPoint &at) {
    QMenu *menu = lines->createStandardContextMenu(at);
    // The caller owns the standard menu and popup() returns at once, so the menu deletes itself on
    // closing. The export item survives, as addAction() does not take ownership.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addSeparator();
    menu->addAction(item);
    menu->popup(lines->mapToGlobal(at));
  });
}

void ExportWiring::detach(CallDetail *window) {
  QAction *item = callDetailItem(*window);
  if (!item) return;
  removeFromContextMenu(window, item);
  // Under the default policy the lines widget brings up its own menu again.
  window->lines()->setContextMenuPolicy(Qt::DefaultContextMenu);
  delete item;
}

void ExportWiring::exportAlarms() {
  QStringList lines;
  // While a filter exists, only the lines it shows are exported; without one, every row is.
  if (filter_) {
    lines = filter_->shownLines();
  } else {
    for (int row = 0; row < w_.AlarmsList->count(); ++row)
      lines << w_.AlarmsList->item(row)->text();
  }
  exporter_->save(export_tables::alarmLines(lines),
                  csvFileName(QStringLiteral("alarms"), QDateTime::currentDateTime()));
}

void ExportWiring::exportStats() {
  // Taken once so that the table and the file name carry the same time.
  const QDateTime now = QDateTime::currentDateTime();
  exporter_->save(export_tables::callStats(session_.liveCallStats(), now),
                  csvFileName(QStringLiteral("call-stats"), now));
}

void ExportWiring::exportSummary(ActivitySummary &window) {
  exporter_->save(export_tables::summary(window.data),
                  csvFileName(QStringLiteral("summary"), QDateTime::currentDateTime()));
}

void ExportWiring::exportCallDetail(CallDetail &window) {
  // For span 3 the name's stem is "call-detail-span3".
  exporter_->save(export_tables::callDetail(window.page()),
                  csvFileName(QStringLiteral("call-detail-span%1").arg(window.Span()),
                              QDateTime::currentDateTime()));
}
