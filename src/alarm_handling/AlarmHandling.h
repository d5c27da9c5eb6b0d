#pragma once
// Alarm handling for an unattended room, over the alarm log of one relay:
// acknowledgements of its lines by id, the melody repeated until they are
// acknowledged, which lines tell the desktop and how often, repeats
// collapsed into one line, alarms of busied-out channels silenced, the
// counts of lines that wait and the captions that carry them, and whether
// the relay is up for the tray. Each is switched on in the preferences;
// with all of them off the log takes the classic steps. No widget: a view
// decorates the lines and shows the captions, the tray and the desktop's
// notifications as this object's signals and sink tell.
//
// An alarm a replay of a message log feeds is a review of what happened, not
// news: its line is marked as replayed and waits for nobody, it notifies,
// pages and restarts the repeated melody never, and its collapse window
// runs on the time it was recorded, so a seek and playing give one list.
//
// The book follows the log's lines by id through the log's signals, so
// Clear, Delete and the trim keep the count of unacknowledged alarms right
// whoever removes the lines.

#include <QObject>
#include <QTimer>
#include <array>
#include <functional>
#include <optional>

#include "alarm_handling/AlarmBook.h"
#include "alarm_handling/AlarmHandlingChoices.h"
#include "alarm_handling/AlarmHandlingTexts.h"
#include "alarm_handling/LineNotice.h"
#include "alarm_handling/MaintenanceChannels.h"
#include "alarm_handling/NotificationPacer.h"
#include "alarm_handling/RepeatReminder.h"
#include "alarms/AlarmIntake.h"
#include "alarms/AlarmLog.h"
#include "alarms/WatchdogReport.h"

class Clock;
class Preferences;

class AlarmHandling final : public QObject {
  Q_OBJECT

 public:
  struct Hooks {
    std::function<void()> playMelody;  // through PlaySound: silent unless sounds are allowed
    std::function<QString()> siteTitle;
    std::function<bool()> windowActive;  // the operator looks at the window
    // The watchdog's report of the line the log is adding; none for any
    // other line (or when unset).
    std::function<const WatchdogReport *()> watchdogLine;
  };
  // Where the desktop's notifications go: shown (or replaced) under a key,
  // and withdrawn.
  struct NotificationSink {
    std::function<void(const QString &key, const QString &summary, const QString &body,
                       alarm_handling::Urgency urgency)>
        show;
    std::function<void(const QString &key)> withdraw;
  };

  // The intake's treatment of alarms is this object's while it lives.
  AlarmHandling(AlarmIntake &intake, Preferences &preferences, const Clock &clock,
                const QString &workstation, Hooks hooks, QObject *parent = nullptr);
  ~AlarmHandling() override;

  AlarmLog &log() { return log_; }
  const AlarmBook &book() const { return book_; }
  // The book's entry of a line still listed.
  const AlarmEntry *entry(AlarmLog::Id id) const;
  const AlarmHandlingChoices &choices() const { return choices_; }
  // Turns a switch on or off in the preferences (the choices follow).
  void setChoice(const QString &key, bool on);

  // The lines of these ids, where they wait.
  void acknowledge(const QList<AlarmLog::Id> &ids);
  // Every waiting line shown: all of them, unless a view over the log
  // (the filter) shows only some, as setShown tells.
  void acknowledgeAll();
  // Whether the log's row is shown; empty (the default): every row is.
  void setShown(std::function<bool(int row)> shown) { shown_ = std::move(shown); }
  void muteForAWhile();
  // One tick of the one-second timer: the repeated melody and the summary
  // of notifications held back. Tests call it with a manual clock.
  void tick();

  // A command this monitor sent to the relay (busyouts and unbusies).
  void commandSent(const QByteArray &command);
  // The relay is up as the watchdog sees it (the link connected or bound,
  // and the relay answering its keep-alive), or not.
  void setRelayUp(bool up);
  bool relayUp() const { return relayUp_; }
  alarm_handling::TrayState trayState() const;
  QString trayTip() const;

  // The window's title and the Alarms tab's caption without the count; the
  // captions to show, with the count while acknowledgements are tracked.
  void setTitle(const QString &title);
  void setTabCaption(const QString &caption);
  QString title() const;
  QString tabCaption() const;

  // Asked for each alarm: the time (ms into its log) it was recorded when a
  // replay feeds it, nothing for an alarm from the relay. Unset: every alarm
  // is the relay's.
  using Replayed = std::function<std::optional<qint32>()>;
  void setReplayed(Replayed replayed) { replayed_ = std::move(replayed); }
  // Unset: nothing is shown, though the lines that would have told the
  // desktop are still counted.
  void setNotificationSink(NotificationSink sink) { sink_ = std::move(sink); }

 signals:
  // The choices were read again; tracking: acknowledgements were turned on
  // or off.
  void choicesChanged(bool tracking);
  // What the book holds of the line of this row changed (or it came): its
  // listed text is set, its decoration is due.
  void lineChanged(int row);
  // The count of lines that wait, or the captions, may have changed.
  void countsChanged();
  void relayUpChanged();

 private:
  void readChoices();
  AlarmIntake::Treatment treat(const QString &text, const QString &line, bool masked);
  // live: lines arriving now (they may notify), not those already listed.
  void addRows(int first, int last, bool live);
  void rowsRemoved(int first, int last);
  // Puts the entry's marks after its line and tells of the change.
  void mark(int index);
  void showCounts();
  // Tells the desktop of a line that waits; the notice it went under.
  alarm_handling::Notice notify(const QString &line, const alarm_handling::LineNotice &how);
  // A line a notification told of was acknowledged or removed; once none
  // of its lines waits, the notification is withdrawn.
  void lineDone(alarm_handling::Notice notice);
  void withdraw(alarm_handling::Notice notice);
  QString summary() const;
  QString site() const;

  AlarmIntake &intake_;
  AlarmLog &log_;
  Preferences &preferences_;
  const Clock &clock_;
  QString workstation_;
  Hooks hooks_;
  NotificationSink sink_;
  std::function<bool(int row)> shown_;
  AlarmHandlingChoices choices_;

  AlarmBook book_;
  RepeatReminder reminder_;
  NotificationPacer pacer_;
  // Per notice, the lines it told of that still wait.
  std::array<int, 3> toldWaiting_{};
  MaintenanceChannels maintenance_;
  // What treat() learned of the alarm whose line is being added.
  struct Pending {
    QString line;
    QString text;
    bool masked = false;
    bool maintenance = false;
    bool sounded = false;
    qint32 windowTick = 0;  // what its collapse window is timed on
    bool replayed = false;
  };
  std::optional<Pending> pending_;
  Replayed replayed_;

  QTimer ticker_;
  bool relayUp_ = false;
  QString baseTitle_;
  QString baseTab_;
};
