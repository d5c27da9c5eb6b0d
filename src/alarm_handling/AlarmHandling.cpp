#include "alarm_handling/AlarmHandling.h"

#include <QAction>
#include <QEvent>
#include <QFont>
#include <QListWidget>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QWidget>

#include "alarm_handling/AlarmMarkIcons.h"
#include "alarm_handling/DesktopNotifier.h"
#include "platform/Clock.h"
#include "preferences/Preferences.h"

using alarm_handling::Notice;
using alarm_handling::TrayState;

namespace {

// The part of the line's tool tip that is this object's (the operator aids
// put the date there too).
constexpr int kTipRole = Qt::UserRole + 2;
constexpr int kTickMs = 1000;
const QString kMaintenanceMark = QStringLiteral("  [maintenance]");
const QString kReplayedMark = QStringLiteral("  [replayed]");

template <typename T>
void setIfDifferent(QListWidgetItem *item, int role, const T &value) {
  const QVariant v = QVariant::fromValue(value);
  if (item->data(role) != v) item->setData(role, v);
}

void clearRole(QListWidgetItem *item, int role) {
  if (item->data(role).isValid()) item->setData(role, QVariant());
}

// Puts own as this object's part of the tool tip, on a line of its own
// after what others put there, and takes out the part it put before; the
// rest of the tip is left as it is.
void setOwnTip(QListWidgetItem *item, const QString &own) {
  const QString before = item->data(kTipRole).toString();
  QString others = item->toolTip();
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

AlarmHandling::AlarmHandling(const Parts &parts, Preferences &preferences, const Clock &clock,
                             const QString &workstation, Hooks hooks, QObject *parent)
    : QObject(parent),
      p_(parts),
      preferences_(preferences),
      clock_(clock),
      workstation_(workstation),
      hooks_(std::move(hooks)) {
  menu_ = new QMenu(QStringLiteral("Alarm &handling"), p_.window);
  menu_->setObjectName(QStringLiteral("AlarmHandling"));
  auto choice = [this](const QString &caption, const QString &key) {
    QAction *a = menu_->addAction(caption);
    a->setCheckable(true);
    connect(a, &QAction::triggered, this,
            [this, key](bool checked) { preferences_.setValue(key, checked); });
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
  connect(acknowledge_, &QAction::triggered, this, &AlarmHandling::acknowledgeSelected);
  connect(acknowledgeAll_, &QAction::triggered, this, &AlarmHandling::acknowledgeAll);
  connect(mute_, &QAction::triggered, this, &AlarmHandling::muteForAWhile);

  if (p_.tabs) baseTab_ = p_.tabs->tabText(p_.alarmsTab);
  if (p_.window) {
    baseTitle_ = p_.window->windowTitle();
    p_.window->installEventFilter(this);
  }
  if (p_.list) {
    AlarmLog &log = p_.list->log();
    // Mirrors every line the log has, whatever the choices.
    if (log.count() > 0) addRows(0, log.count() - 1, false);
    connect(&log, &AlarmLog::linesAdded, this,
            [this](int first, int last) { addRows(first, last, true); });
    connect(&log, &AlarmLog::linesRemoved, this, &AlarmHandling::rowsRemoved);
    connect(&log, &AlarmLog::allRemoved, this, [this] {
      book_.clear();
      for (const Notice n : {Notice::Alarms, Notice::Outage}) withdraw(n);
      showCounts();
    });
  }
  if (p_.list)
    p_.list->setTreat([this](const QString &text, const QString &line, bool masked) {
      return treat(text, line, masked);
    });

  ticker_.setInterval(kTickMs);
  connect(&ticker_, &QTimer::timeout, this, &AlarmHandling::tick);
  connect(&preferences_, &Preferences::changed, this, [this](const QString &key) {
    if (key.isEmpty() || key.startsWith(QLatin1String("alarms/"))) readChoices();
  });
  readChoices();
}

AlarmHandling::~AlarmHandling() {
  if (p_.list) p_.list->setTreat({});
}

void AlarmHandling::readChoices() {
  const bool wasTracking = choices_.acknowledge;
  choices_ = AlarmHandlingChoices::of(preferences_);
  const AlarmHandlingChoices &c = choices_;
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
  reminder_.setIntervalMs(c.repeatSeconds * 1000);

  if ((c.acknowledge && c.repeat) || c.notify) {
    if (!ticker_.isActive()) ticker_.start();
  } else {
    ticker_.stop();
  }

  if (p_.AlarmsList && c.acknowledge != wasTracking) {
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
  showCounts();
}

AlarmList::Treatment AlarmHandling::treat(const QString &text, const QString &line, bool masked) {
  AlarmList::Treatment t;
  const std::optional<qint32> recorded = replayed_ ? replayed_() : std::nullopt;
  t.replayed = recorded.has_value();
  const qint32 tick = clock_.tickMs();
  const bool maintenance = choices_.busyOutSilence && maintenance_.silences(text);
  // A replayed alarm's window runs on the log's time: a seek feeds an hour
  // in a moment.
  const qint32 windowTick = recorded.value_or(tick);
  if (choices_.collapse) {
    const auto row = book_.openWindow(text, maintenance, windowTick,
                                      choices_.collapseSeconds * 1000, t.replayed);
    if (row) {
      book_.repeat(*row, clock_.now());
      // A maintenance line never pages, nor does a replayed one: nothing of
      // it is held back.
      if (!maintenance && !t.replayed) book_.holdBack(text);
      decorate(*row);
      showCounts();
      t.merged = true;
      return t;
    }
    if (!maintenance && !t.replayed)
      t.pageNote = alarm_handling::heldBackNote(book_.takeHeldBack(text));
  }
  t.silent = maintenance;
  const bool sounds = !masked && !maintenance && !t.replayed;
  pending_ = Pending{line, text, masked, maintenance, sounds, windowTick, t.replayed};
  if (sounds) reminder_.alarmSounded(tick);
  return t;
}

void AlarmHandling::addRows(int first, int last, bool live) {
  for (int row = first; row <= last; ++row) {
    const QString line = p_.list->log().at(row).line;
    AlarmEntry e;
    e.alarm = AlarmBook::isAlarmLine(line);
    e.tracked = choices_.acknowledge;
    e.windowStartTick = clock_.tickMs();
    e.last = clock_.now();
    bool fromWatchdog = false;
    if (pending_ && pending_->line == line) {
      e.text = pending_->text;
      e.masked = pending_->masked;
      e.maintenance = pending_->maintenance;
      e.sounded = pending_->sounded;
      e.windowStartTick = pending_->windowTick;
      e.replayed = pending_->replayed;
      pending_.reset();
    } else {
      // A watchdog line: its text after the time stamp.
      e.text = line.mid(line.indexOf(QLatin1String("---")) + 3);
      fromWatchdog = true;
    }
    // Every line that waits for acknowledgement tells the desktop, the
    // watchdog's as well as the relay's; a replayed one was news when it
    // was recorded.
    if (live && e.alarm && !e.masked && !e.maintenance && !e.replayed)
      e.notice = notify(line, alarm_handling::noticeFor(e.text, fromWatchdog));
    book_.insert(row, e);
    decorate(row);
  }
  pending_.reset();  // whatever came, the alarm's line is in or will not come
  showCounts();
}

void AlarmHandling::rowsRemoved(int first, int last) {
  for (int row = std::max(first, 0); row <= last && row < book_.size(); ++row)
    if (!book_.at(row).acknowledged) lineDone(book_.at(row).notice);
  book_.remove(first, last - first + 1);
  // The trim before an alarm's line: the counts are shown once the line is
  // in, so that a full list's title is not written twice for nothing.
  if (!pending_) showCounts();
}

void AlarmHandling::decorate(int row) {
  if (!p_.list || !p_.AlarmsList || row < 0 || row >= book_.size() ||
      row >= p_.AlarmsList->count() || row >= p_.list->log().count())
    return;
  const AlarmEntry &e = book_.at(row);
  if (!e.alarm) return;
  AlarmLog &log = p_.list->log();
  QString shown = log.at(row).line;
  if (e.replayed) shown += kReplayedMark;
  if (e.maintenance) shown += kMaintenanceMark;
  if (e.count > 1) shown += alarm_handling::collapsedMark(e.count, e.last);
  log.setText(row, shown);
  QListWidgetItem *item = p_.AlarmsList->item(row);

  using alarm_icons::LineMark;
  const bool acknowledged = choices_.acknowledge && e.acknowledged;
  std::optional<LineMark> mark;
  if (e.maintenance) mark = LineMark::Maintenance;
  if (acknowledged)
    mark = LineMark::Acknowledged;
  else if (choices_.acknowledge && e.waiting())
    mark = LineMark::Waiting;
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

void AlarmHandling::decorateAll() {
  for (int row = 0; row < book_.size(); ++row) decorate(row);
}

void AlarmHandling::showCounts() {
  const int n = book_.unacknowledged();
  if (p_.tabs) {
    const QString want = choices_.acknowledge ? alarm_handling::countedTab(n, baseTab_) : baseTab_;
    if (p_.tabs->tabText(p_.alarmsTab) != want) {
      p_.tabs->setTabText(p_.alarmsTab, want);
      p_.tabs->resize(p_.tabs->sizeHint());
    }
  }
  if (p_.window) {
    const QString want =
        choices_.acknowledge ? alarm_handling::countedTitle(n, baseTitle_) : baseTitle_;
    if (p_.window->windowTitle() != want) {
      settingTitle_ = true;
      p_.window->setWindowTitle(want);
      settingTitle_ = false;
    }
  }
  showTray();
}

TrayState AlarmHandling::trayState() const {
  if (!relayUp_) return TrayState::RelayDown;
  if (choices_.acknowledge && book_.unacknowledged() > 0) return TrayState::Unacknowledged;
  return TrayState::Quiet;
}

void AlarmHandling::showTray() {
  if (!choices_.tray) {
    delete tray_;
    tray_ = nullptr;
    return;
  }
  if (!QSystemTrayIcon::isSystemTrayAvailable()) {
    sayOnce(saidNoTray_, QStringLiteral("No system tray: the alarm tray icon is not shown"));
    return;
  }
  if (!tray_) {
    tray_ = new QSystemTrayIcon(this);
    auto *trayMenu = new QMenu(p_.window);
    connect(this, &QObject::destroyed, trayMenu, &QObject::deleteLater);
    QAction *show = trayMenu->addAction(QStringLiteral("&Show the monitor"));
    connect(show, &QAction::triggered, this, [this] {
      if (hooks_.raiseWindow) hooks_.raiseWindow();
    });
    trayMenu->addAction(acknowledgeAll_);
    trayMenu->addAction(mute_);
    tray_->setContextMenu(trayMenu);
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
      if (r == QSystemTrayIcon::Trigger && hooks_.raiseWindow) hooks_.raiseWindow();
    });
  }
  const TrayState state = trayState();
  const QString title = hooks_.siteTitle ? hooks_.siteTitle() : QString();
  const QString tip = alarm_handling::trayTip(state, book_.unacknowledged(), title);
  if (tray_->toolTip() != tip) tray_->setToolTip(tip);
  const int code = static_cast<int>(state);
  if (tray_->property("state").toInt() != code || tray_->icon().isNull()) {
    tray_->setIcon(alarm_icons::tray(state));
    tray_->setProperty("state", code);
  }
  if (!tray_->isVisible()) tray_->show();
}

Notice AlarmHandling::notify(const QString &line, const alarm_handling::LineNotice &how) {
  if (!choices_.notify) return Notice::None;
  // Nothing new while the operator looks at the window; but a return still
  // replaces the outage's critical notification, which would stay up.
  const bool outageShown =
      how.notice == Notice::Outage && toldWaiting_[static_cast<int>(Notice::Outage)] > 0;
  if (hooks_.windowActive && hooks_.windowActive() && !outageShown) return Notice::None;
  ++toldWaiting_[static_cast<int>(how.notice)];
  // An outage goes at once; alarms at most one a second, those held back
  // summed up at a later tick.
  const auto shown = how.notice == Notice::Outage ? std::optional<QString>(line)
                                                  : pacer_.offer(clock_.tickMs(), line);
  if (shown)
    notifier().notify(alarm_handling::noticeKey(how.notice), summary(), *shown, how.urgency);
  return how.notice;
}

void AlarmHandling::lineDone(Notice notice) {
  if (notice == Notice::None) return;
  int &open = toldWaiting_[static_cast<int>(notice)];
  if (open > 0 && --open == 0) withdraw(notice);
}

void AlarmHandling::withdraw(Notice notice) {
  toldWaiting_[static_cast<int>(notice)] = 0;
  if (notice == Notice::Alarms) pacer_.forgetHeldBack();
  if (notifier_) notifier_->close(alarm_handling::noticeKey(notice));
}

QString AlarmHandling::summary() const {
  const QString title = hooks_.siteTitle ? hooks_.siteTitle() : QString();
  return title.trimmed().isEmpty() ? QStringLiteral("Lookout") : title;
}

void AlarmHandling::tick() {
  const qint32 t = clock_.tickMs();
  if (choices_.acknowledge && choices_.repeat && reminder_.due(t, book_.audibleUnacknowledged()) &&
      hooks_.playMelody)
    hooks_.playMelody();
  if (choices_.notify) {
    if (const auto more = pacer_.tick(t))
      notifier().notify(alarm_handling::noticeKey(Notice::Alarms), summary(), *more,
                        alarm_handling::Urgency::Normal);
  }
}

void AlarmHandling::acknowledgeSelected() {
  if (!choices_.acknowledge || !p_.list) return;
  const QDateTime now = clock_.now();
  for (const AlarmLog::Id id : p_.list->selectedIds()) {
    const auto row = p_.list->log().rowOf(id);
    if (row && *row < book_.size() && book_.acknowledge(*row, now, workstation_)) {
      lineDone(book_.at(*row).notice);
      decorate(*row);
    }
  }
  showCounts();
}

void AlarmHandling::acknowledgeAll() {
  if (!choices_.acknowledge) return;
  for (const int row : book_.acknowledgeAll(clock_.now(), workstation_, shown_)) {
    lineDone(book_.at(row).notice);
    decorate(row);
  }
  showCounts();
}

void AlarmHandling::muteForAWhile() { reminder_.mute(clock_.tickMs()); }

void AlarmHandling::setTitle(const QString &title) {
  baseTitle_ = title;
  showCounts();
}

void AlarmHandling::commandSent(const QByteArray &command) { maintenance_.commandSent(command); }

void AlarmHandling::setRelayUp(bool up) {
  if (relayUp_ == up) return;
  relayUp_ = up;
  showTray();
}

void AlarmHandling::setNotifier(DesktopNotifier *notifier) {
  notifier_ = notifier;
  connect(notifier_, &DesktopNotifier::activated, this, [this] {
    if (hooks_.raiseWindow) hooks_.raiseWindow();
  });
  connect(notifier_, &DesktopNotifier::unavailable, this, [this](const QString &why) {
    sayOnce(saidNoNotifications_,
            QStringLiteral("Desktop notifications are not available: ") + why);
  });
}

DesktopNotifier &AlarmHandling::notifier() {
  if (!notifier_) {
    ownNotifier_ = std::make_unique<DesktopNotifier>();
    setNotifier(ownNotifier_.get());
  }
  return *notifier_;
}

void AlarmHandling::sayOnce(bool &said, const QString &text) {
  if (said) return;
  said = true;
  if (hooks_.debugPrint) hooks_.debugPrint(text);
}

bool AlarmHandling::eventFilter(QObject *watched, QEvent *event) {
  if (watched == p_.window && event->type() == QEvent::WindowTitleChange && !settingTitle_) {
    baseTitle_ = p_.window->windowTitle();
    showCounts();
  }
  return QObject::eventFilter(watched, event);
}
