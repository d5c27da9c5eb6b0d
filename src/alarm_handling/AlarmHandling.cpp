#include "alarm_handling/AlarmHandling.h"

#include <algorithm>

#include "platform/Clock.h"
#include "preferences/Preferences.h"

using alarm_handling::Notice;
using alarm_handling::TrayState;

namespace {

constexpr int kTickMs = 1000;
const QString kMaintenanceMark = QStringLiteral("  [maintenance]");
const QString kReplayedMark = QStringLiteral("  [replayed]");

}  // namespace

AlarmHandling::AlarmHandling(AlarmIntake &intake, Preferences &preferences, const Clock &clock,
                             const QString &workstation, Hooks hooks, QObject *parent)
    : QObject(parent),
      intake_(intake),
      log_(intake.log()),
      preferences_(preferences),
      clock_(clock),
      workstation_(workstation),
      hooks_(std::move(hooks)) {
  // Follows every line the log has, whatever the choices.
  if (log_.count() > 0) addRows(0, log_.count() - 1, false);
  connect(&log_, &AlarmLog::linesAdded, this,
          [this](int first, int last) { addRows(first, last, true); });
  connect(&log_, &AlarmLog::linesRemoved, this, &AlarmHandling::rowsRemoved);
  connect(&log_, &AlarmLog::allRemoved, this, [this] {
    book_.clear();
    for (const Notice n : {Notice::Alarms, Notice::Outage}) withdraw(n);
    showCounts();
  });
  intake_.setTreat([this](const QString &text, const QString &line, bool masked) {
    return treat(text, line, masked);
  });

  ticker_.setParent(this);  // moves with the handling to another thread
  ticker_.setInterval(kTickMs);
  connect(&ticker_, &QTimer::timeout, this, &AlarmHandling::tick);
  connect(&preferences_, &Preferences::changed, this, [this](const QString &key) {
    if (key.isEmpty() || key.startsWith(QLatin1String("alarms/"))) readChoices();
  });
  readChoices();
}

AlarmHandling::~AlarmHandling() { intake_.setTreat({}); }

const AlarmEntry *AlarmHandling::entry(AlarmLog::Id id) const {
  const auto index = book_.indexOf(id);
  return index ? &book_.at(*index) : nullptr;
}

void AlarmHandling::setChoice(const QString &key, bool on) { preferences_.setValue(key, on); }

void AlarmHandling::readChoices() {
  const bool wasTracking = choices_.acknowledge;
  choices_ = AlarmHandlingChoices::of(preferences_);
  const AlarmHandlingChoices &c = choices_;
  reminder_.setIntervalMs(c.repeatSeconds * 1000);
  if ((c.acknowledge && c.repeat) || c.notify) {
    if (!ticker_.isActive()) ticker_.start();
  } else {
    ticker_.stop();
  }
  emit choicesChanged(c.acknowledge != wasTracking);
  showCounts();
}

AlarmIntake::Treatment AlarmHandling::treat(const QString &text, const QString &line, bool masked) {
  AlarmIntake::Treatment t;
  const std::optional<qint32> recorded = replayed_ ? replayed_() : std::nullopt;
  t.replayed = recorded.has_value();
  const qint32 tick = clock_.tickMs();
  const bool maintenance = choices_.busyOutSilence && maintenance_.silences(text);
  // A replayed alarm's window runs on the log's time: a seek feeds an hour
  // in a moment.
  const qint32 windowTick = recorded.value_or(tick);
  if (choices_.collapse) {
    const auto index = book_.openWindow(text, maintenance, windowTick,
                                        choices_.collapseSeconds * 1000, t.replayed);
    if (index) {
      book_.repeat(*index, clock_.now());
      // A maintenance line never pages, nor does a replayed one: nothing of
      // it is held back.
      if (!maintenance && !t.replayed) book_.holdBack(text);
      mark(*index);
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
  for (int row = first; row <= last && row < log_.count(); ++row) {
    const AlarmLog::Line &listed = log_.at(row);
    const QString line = listed.line;
    AlarmEntry e;
    e.id = listed.id;
    e.alarm = AlarmBook::isAlarmLine(line);
    e.tracked = choices_.acknowledge;
    e.windowStartTick = clock_.tickMs();
    e.last = clock_.now();
    const WatchdogReport *report = nullptr;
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
      if (hooks_.watchdogLine) report = hooks_.watchdogLine();
    }
    // Every line that waits for acknowledgement tells the desktop, the
    // watchdog's as well as the relay's; a replayed one was news when it
    // was recorded.
    if (live && e.alarm && !e.masked && !e.maintenance && !e.replayed)
      e.notice = notify(line, alarm_handling::noticeFor(report));
    // Lines only ever come at the end of the log, in the order of their ids.
    book_.insert(book_.size(), e);
    mark(book_.size() - 1);
  }
  pending_.reset();  // whatever came, the alarm's line is in or will not come
  showCounts();
}

void AlarmHandling::rowsRemoved(int first, int last) {
  // The lines that went had the rows first to last: from there on, the
  // entries whose ids the log no longer holds in their place. Entries
  // before first are the log's lines before it.
  int gone = last - first + 1;
  int index = std::clamp(first, 0, book_.size());
  const int row = index;  // the log's line that follows those gone
  auto listed = [this, row](int at) {
    return row < log_.count() && log_.at(row).id == book_.at(at).id;
  };
  while (gone > 0 && index < book_.size()) {
    if (listed(index)) break;
    int end = index;
    for (; end < book_.size() && end - index < gone && !listed(end); ++end)
      if (!book_.at(end).acknowledged) lineDone(book_.at(end).notice);
    book_.remove(index, end - index);
    gone -= end - index;
  }
  // The trim before an alarm's line: the counts are shown once the line is
  // in, so that a full list's title is not written twice for nothing.
  if (!pending_) showCounts();
}

void AlarmHandling::mark(int index) {
  if (index < 0 || index >= book_.size()) return;
  const AlarmEntry &e = book_.at(index);
  if (!e.alarm) return;
  const auto row = log_.rowOf(e.id);
  if (!row) return;
  QString shown = log_.at(*row).line;
  if (e.replayed) shown += kReplayedMark;
  if (e.maintenance) shown += kMaintenanceMark;
  if (e.count > 1) shown += alarm_handling::collapsedMark(e.count, e.last);
  log_.setText(*row, shown);
  emit lineChanged(*row);
}

void AlarmHandling::showCounts() { emit countsChanged(); }

QString AlarmHandling::title() const {
  return choices_.acknowledge ? alarm_handling::countedTitle(book_.unacknowledged(), baseTitle_)
                              : baseTitle_;
}

QString AlarmHandling::tabCaption() const {
  return choices_.acknowledge ? alarm_handling::countedTab(book_.unacknowledged(), baseTab_)
                              : baseTab_;
}

void AlarmHandling::setTitle(const QString &title) {
  baseTitle_ = title;
  showCounts();
}

void AlarmHandling::setTabCaption(const QString &caption) {
  baseTab_ = caption;
  showCounts();
}

TrayState AlarmHandling::trayState() const {
  if (!relayUp_) return TrayState::RelayDown;
  if (choices_.acknowledge && book_.unacknowledged() > 0) return TrayState::Unacknowledged;
  return TrayState::Quiet;
}

QString AlarmHandling::trayTip() const {
  return alarm_handling::trayTip(trayState(), book_.unacknowledged(), site());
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
  if (shown && sink_.show)
    sink_.show(alarm_handling::noticeKey(how.notice), summary(), *shown, how.urgency);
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
  if (sink_.withdraw) sink_.withdraw(alarm_handling::noticeKey(notice));
}

QString AlarmHandling::site() const { return hooks_.siteTitle ? hooks_.siteTitle() : QString(); }

QString AlarmHandling::summary() const {
  const QString title = site();
  return title.trimmed().isEmpty() ? QStringLiteral("Lookout") : title;
}

void AlarmHandling::tick() {
  const qint32 t = clock_.tickMs();
  if (choices_.acknowledge && choices_.repeat && reminder_.due(t, book_.audibleUnacknowledged()) &&
      hooks_.playMelody)
    hooks_.playMelody();
  if (choices_.notify) {
    if (const auto more = pacer_.tick(t); more && sink_.show)
      sink_.show(alarm_handling::noticeKey(Notice::Alarms), summary(), *more,
                 alarm_handling::Urgency::Normal);
  }
}

void AlarmHandling::acknowledge(const QList<AlarmLog::Id> &ids) {
  if (!choices_.acknowledge) return;
  const QDateTime now = clock_.now();
  for (const AlarmLog::Id id : ids) {
    const auto index = book_.indexOf(id);
    if (index && book_.acknowledge(*index, now, workstation_)) {
      lineDone(book_.at(*index).notice);
      mark(*index);
    }
  }
  showCounts();
}

void AlarmHandling::acknowledgeAll() {
  if (!choices_.acknowledge) return;
  for (const int index : book_.acknowledgeAll(clock_.now(), workstation_, shown_)) {
    lineDone(book_.at(index).notice);
    mark(index);
  }
  showCounts();
}

void AlarmHandling::muteForAWhile() { reminder_.mute(clock_.tickMs()); }

void AlarmHandling::commandSent(const QByteArray &command) { maintenance_.commandSent(command); }

void AlarmHandling::setRelayUp(bool up) {
  if (relayUp_ == up) return;
  relayUp_ = up;
  emit relayUpChanged();
}
