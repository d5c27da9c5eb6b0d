/*
 * Puts the state of an AlarmHandling on the widgets: a menu of switches, marks on the alarm list,
 * counts in the captions, a tray icon and desktop notifications. A click on a switch goes to the
 * preferences through setChoice; the handling reads them again and its choicesChanged signal sets
 * the check marks, so the menu holds no setting of its own. Its other signals redraw one row, the
 * captions or the tray. The handling must outlive this view, whose destructor still calls it.
 */
#include "alarm_handling/AlarmHandlingView.h"

#include <QAction>
#include <QEvent>
#include <QFont>
#include <QListWidget>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QWidget>

#include "alarm_handling/AlarmHandling.h"
#include "alarm_handling/AlarmMarkIcons.h"
#include "alarm_handling/DesktopNotifier.h"
#include "alarms/AlarmList.h"

using alarm_handling::TrayState;

namespace {

// The part of the line's tool tip that is this object's (the operator aids
// put the date there too).
constexpr int kTipRole = Qt::UserRole + 2;

// Leaves an equal value alone, so decorating a row again does not disturb an item that already
// looks right.
template <typename T>
void setIfDifferent(QListWidgetItem *item, int role, const T &value) {
  const QVariant v = QVariant::fromValue(value);
  if (item->data(role) != v) item->setData(role, v);
}

// An invalid QVariant gives the role back to the list's default look. The test keeps items that
// never had the role from being given an empty entry for it.
void clearRole(QListWidgetItem *item, int role) {
  if (item->data(role).isValid()) item->setData(role, QVariant());
}

// Puts own as this object's part of the tool tip, on a line of its own
// after what others put there, and takes out the part it put before; the
// rest of the tip is left as it is.
void setOwnTip(QListWidgetItem *item, const QString &own) {
  const QString before = item->data(kTipRole).toString();
  QString others = item->toolTip();
  // With the tip "12/15/26\nAcknowledged X" and "Acknowledged X" remembered, the chop leaves
  // "12/15/26\n" and the next line takes the newline off. If someone has since changed the end of
  // the tip, the remembered part no longer matches and nothing is cut.
  if (!before.isEmpty() && others.endsWith(before)) {
    others.chop(before.size());
    if (others.endsWith(QLatin1Char('\n'))) others.chop(1);
  }
  const QString want =
      others.isEmpty() || own.isEmpty() ? others + own : others + QLatin1Char('\n') + own;
  if (want.isEmpty())
    clearRole(item, Qt::ToolTipRole);
  else if (item->toolTip() != want)
    item->setToolTip(want);
  if (own.isEmpty())
    clearRole(item, kTipRole);
  else
    setIfDifferent(item, kTipRole, own);
}

}  // namespace

AlarmHandlingView::AlarmHandlingView(AlarmHandling &handling, const Parts &parts, Hooks hooks,
                                     QObject *parent)
    : QObject(parent), h_(handling), p_(parts), hooks_(std::move(hooks)) {
  menu_ = new QMenu(QStringLiteral("Alarm &handling"), p_.window);
  menu_->setObjectName(QStringLiteral("AlarmHandling"));
  auto choice = [this](const QString &caption, const QString &key) {
    QAction *a = menu_->addAction(caption);
    a->setCheckable(true);
    // Uses triggered, not toggled: setChecked() in followChoices does not emit triggered, so
    // showing a choice does not write it back to the preferences.
    connect(a, &QAction::triggered, this,
            [this, key](bool checked) { h_.setChoice(key, checked); });
    return a;
  };
  using C = AlarmHandlingChoices;
  track_ = choice(QStringLiteral("&Track acknowledgements"), C::kAcknowledge);
  acknowledge_ = menu_->addAction(QStringLiteral("Ac&knowledge selected alarms"));
  acknowledge_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
  acknowledgeAll_ = menu_->addAction(QStringLiteral("Acknowledge &all alarms"));
  menu_->addSeparator();
  repeat_ = choice(QStringLiteral("&Repeat the melody until acknowledged"), C::kRepeat);
  mute_ = menu_->addAction(QStringLiteral("&Mute for 15 minutes"));
  menu_->addSeparator();
  notify_ = choice(QStringLiteral("Desktop &notifications"), C::kNotify);
  trayAction_ = choice(QStringLiteral("Tray &icon"), C::kTray);
  menu_->addSeparator();
  collapse_ = choice(QStringLiteral("&Collapse repeated alarms"), C::kCollapse);
  busyOut_ = choice(QStringLiteral("&Silence busied-out channels"), C::kBusyOutSilence);
  connect(acknowledge_, &QAction::triggered, this, &AlarmHandlingView::acknowledgeSelected);
  connect(acknowledgeAll_, &QAction::triggered, &h_, &AlarmHandling::acknowledgeAll);
  connect(mute_, &QAction::triggered, &h_, &AlarmHandling::muteForAWhile);

  // The captions as the window has them, before any count is shown.
  if (p_.tabs) h_.setTabCaption(p_.tabs->tabText(p_.alarmsTab));
  if (p_.window) h_.setTitle(p_.window->windowTitle());
  // Connected only after both captions are stored. setTabCaption emits countsChanged at once, and
  // showCounts would then write a base title that is still empty into the window before it had
  // been read.
  connect(&h_, &AlarmHandling::choicesChanged, this, &AlarmHandlingView::followChoices);
  connect(&h_, &AlarmHandling::lineChanged, this, &AlarmHandlingView::decorate);
  connect(&h_, &AlarmHandling::countsChanged, this, &AlarmHandlingView::showCounts);
  connect(&h_, &AlarmHandling::relayUpChanged, this, &AlarmHandlingView::showTray);
  h_.setNotificationSink(
      {[this](const QString &key, const QString &summary, const QString &body,
              alarm_handling::Urgency urgency) { notifier().notify(key, summary, body, urgency); },
       [this](const QString &key) {
         // A withdrawal does not create a notifier: where there is none, this view has shown
         // nothing that could be closed.
         if (notifier_) notifier_->close(key);
       }});

  // The lines listed before this view: all of them are decorated now.
  followChoices(h_.choices().acknowledge);
  // followChoices decorates only when told that tracking changed, which the call above says just
  // when tracking is on. With it off, maintenance lines still need their icon.
  if (!h_.choices().acknowledge) decorateAll();
  if (p_.window) p_.window->installEventFilter(this);
  showCounts();
}

// The sink's functions capture this view, so they must be gone before it is.
AlarmHandlingView::~AlarmHandlingView() { h_.setNotificationSink({}); }

void AlarmHandlingView::followChoices(bool tracking) {
  const AlarmHandlingChoices &c = h_.choices();
  for (auto [action, on] : {std::pair{track_, c.acknowledge},
                            {repeat_, c.repeat},
                            {notify_, c.notify},
                            {trayAction_, c.tray},
                            {collapse_, c.collapse},
                            {busyOut_, c.busyOutSilence}})
    action->setChecked(on);
  acknowledge_->setEnabled(c.acknowledge);
  acknowledgeAll_->setEnabled(c.acknowledge);
  // Nothing can be acknowledged without tracking, so nothing repeats.
  repeat_->setEnabled(c.acknowledge);
  mute_->setEnabled(c.acknowledge && c.repeat);

  // choicesChanged comes for other alarm settings too. Those leave the marks of listed lines as
  // they are, so the actions and rows are touched only when tracking itself turned.
  if (p_.AlarmsList && tracking) {
    if (c.acknowledge) {
      p_.AlarmsList->addAction(acknowledge_);
      p_.AlarmsList->addAction(acknowledgeAll_);
      p_.AlarmsList->setContextMenuPolicy(Qt::ActionsContextMenu);
    } else {
      p_.AlarmsList->removeAction(acknowledge_);
      p_.AlarmsList->removeAction(acknowledgeAll_);
      // Other features may keep items of their own there.
      if (p_.AlarmsList->actions().isEmpty())
        p_.AlarmsList->setContextMenuPolicy(Qt::DefaultContextMenu);
    }
    decorateAll();
  }
}

void AlarmHandlingView::decorate(int row) {
  // The row indexes both the widget and the log, so it is checked against the length of each.
  if (!p_.list || !p_.AlarmsList || row < 0 || row >= p_.AlarmsList->count() ||
      row >= p_.list->log().count())
    return;
  const AlarmEntry *found = h_.entry(p_.list->log().at(row).id);
  if (!found || !found->alarm) return;
  const AlarmEntry &e = *found;
  QListWidgetItem *item = p_.AlarmsList->item(row);

  using alarm_icons::LineMark;
  const bool tracking = h_.choices().acknowledge;
  // With tracking off the entry keeps its acknowledgement but the row does not show it; turning
  // tracking on again brings icon, font and tip back through decorateAll.
  const bool acknowledged = tracking && e.acknowledged;
  std::optional<LineMark> mark;
  // The marks do not compete: waiting() is false for a maintenance line, and the book acknowledges
  // only lines that wait.
  if (e.maintenance) mark = LineMark::Maintenance;
  if (acknowledged)
    mark = LineMark::Acknowledged;
  else if (tracking && e.waiting())
    mark = LineMark::Waiting;
  // Made once and shared, because the comparison below goes by cacheKey: an icon built anew on
  // each call would have a new key and be set again every time.
  static const QIcon waiting = alarm_icons::lineMark(LineMark::Waiting);
  static const QIcon done = alarm_icons::lineMark(LineMark::Acknowledged);
  static const QIcon maintenance = alarm_icons::lineMark(LineMark::Maintenance);
  if (!mark) {
    clearRole(item, Qt::DecorationRole);
  } else {
    const QIcon &icon = *mark == LineMark::Waiting        ? waiting
                        : *mark == LineMark::Acknowledged ? done
                                                          : maintenance;
    if (item->icon().cacheKey() != icon.cacheKey()) item->setIcon(icon);
  }

  if (acknowledged) {
    // Starts from the list's own font, so family and size stay and only the slant differs.
    QFont italic = p_.AlarmsList->font();
    italic.setItalic(true);
    setIfDifferent(item, Qt::FontRole, italic);
    setIfDifferent(item, Qt::ForegroundRole, QBrush(QColor(0x60, 0x60, 0x60)));
  } else {
    clearRole(item, Qt::FontRole);
    clearRole(item, Qt::ForegroundRole);
  }
  setOwnTip(item, acknowledged ? alarm_handling::acknowledgedTip(e.acknowledgedAt, e.acknowledgedBy)
                               : QString());
}

void AlarmHandlingView::decorateAll() {
  if (!p_.AlarmsList) return;
  for (int row = 0; row < p_.AlarmsList->count(); ++row) decorate(row);
}

void AlarmHandlingView::showCounts() {
  if (p_.tabs) {
    const QString want = h_.tabCaption();
    if (p_.tabs->tabText(p_.alarmsTab) != want) {
      p_.tabs->setTabText(p_.alarmsTab, want);
      // The count may have changed the caption's width, from "(9)" to "(10)" say, so the bar is
      // fitted to it again.
      p_.tabs->resize(p_.tabs->sizeHint());
    }
  }
  if (p_.window) {
    const QString want = h_.title();
    if (p_.window->windowTitle() != want) {
      // setWindowTitle sends WindowTitleChange before it returns. Without the flag, eventFilter
      // would take "(3) North Site" for the plain title, and the next title would be "(3) (3)
      // North Site".
      settingTitle_ = true;
      p_.window->setWindowTitle(want);
      settingTitle_ = false;
    }
  }
  showTray();
}

// Runs on each change of counts, choices or relay state, so it creates the icon when first needed
// and afterwards sets only what differs.
void AlarmHandlingView::showTray() {
  if (!h_.choices().tray) {
    delete tray_;
    tray_ = nullptr;
    return;
  }
  if (!QSystemTrayIcon::isSystemTrayAvailable()) {
    // Said once, since this point is reached on each update. Nothing is remembered about the tray
    // itself, so one that appears later is used at the next update.
    sayOnce(saidNoTray_, QStringLiteral("No system tray: the alarm tray icon is not shown"));
    return;
  }
  if (!tray_) {
    tray_ = new QSystemTrayIcon(this);
    auto *trayMenu = new QMenu(p_.window);
    // The icon does not own its context menu, and the window, its parent, may outlive this view;
    // the menu therefore goes when the view does.
    connect(this, &QObject::destroyed, trayMenu, &QObject::deleteLater);
    QAction *show = trayMenu->addAction(QStringLiteral("&Show the monitor"));
    connect(show, &QAction::triggered, this, [this] {
      if (hooks_.raiseWindow) hooks_.raiseWindow();
    });
    // The same actions as in the main menu, so followChoices enables or disables them in both
    // places.
    trayMenu->addAction(acknowledgeAll_);
    trayMenu->addAction(mute_);
    tray_->setContextMenu(trayMenu);
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
      if (r == QSystemTrayIcon::Trigger && hooks_.raiseWindow) hooks_.raiseWindow();
    });
  }
  const TrayState state = h_.trayState();
  const QString tip = h_.trayTip();
  if (tray_->toolTip() != tip) tray_->setToolTip(tip);
  const int code = static_cast<int>(state);
  // On a new icon the property is unset and reads as 0, which is also the code of Quiet. The null
  // test makes sure that a first state of Quiet still gets its picture.
  if (tray_->property("state").toInt() != code || tray_->icon().isNull()) {
    tray_->setIcon(alarm_icons::tray(state));
    tray_->setProperty("state", code);
  }
  if (!tray_->isVisible()) tray_->show();
}

void AlarmHandlingView::acknowledgeSelected() {
  if (p_.list) h_.acknowledge(p_.list->selectedIds());
}

// The view does not take ownership of the notifier it is given; one it creates itself is held by
// ownNotifier_ and wired up here in the same way.
void AlarmHandlingView::setNotifier(DesktopNotifier *notifier) {
  notifier_ = notifier;
  connect(notifier_, &DesktopNotifier::activated, this, [this] {
    if (hooks_.raiseWindow) hooks_.raiseWindow();
  });
  connect(notifier_, &DesktopNotifier::unavailable, this, [this](const QString &why) {
    sayOnce(saidNoNotifications_,
            QStringLiteral("Desktop notifications are not available: ") + why);
  });
}

DesktopNotifier &AlarmHandlingView::notifier() {
  // Made at the first notification to be shown, unless setNotifier supplied one earlier.
  if (!notifier_) {
    ownNotifier_ = std::make_unique<DesktopNotifier>();
    setNotifier(ownNotifier_.get());
  }
  return *notifier_;
}

void AlarmHandlingView::sayOnce(bool &said, const QString &text) {
  if (said) return;
  // Set even when there is no debugPrint to call, so a message that found no hook is not repeated
  // later. Each message has its own flag.
  said = true;
  if (hooks_.debugPrint) hooks_.debugPrint(text);
}

bool AlarmHandlingView::eventFilter(QObject *watched, QEvent *event) {
  // A title set by other code becomes the new base, and setTitle has the count put back: "South
  // Site" with two alarms waiting and tracking on ends as "(2) South Site". The event itself is
  // passed on to the window.
  if (watched == p_.window && event->type() == QEvent::WindowTitleChange && !settingTitle_)
    h_.setTitle(p_.window->windowTitle());
  return QObject::eventFilter(watched, event);
}
