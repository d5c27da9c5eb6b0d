#pragma once
// What the alarm handling knows about each line of the alarm log, in the
// log's order and under the line's id: whether the line is an alarm waiting to be
// acknowledged, who acknowledged it and when, whether it was masked or
// silenced by maintenance, and how often its text repeated in its collapse
// window. The log's appends, removals and clears are followed here, so the
// count of unacknowledged alarms follows Clear, Delete and the trim. An
// index is a line's place in the book, which is its row in the log.
//
// Acknowledgement is this monitor's own: no relay command carries it.

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <deque>
#include <functional>
#include <optional>

#include "alarm_handling/LineNotice.h"
#include "alarms/AlarmLog.h"

struct AlarmEntry {
  AlarmLog::Id id = 0;  // the log's line
  bool alarm = false;   // an alarm line (time-stamped): it can be acknowledged
  bool acknowledged = false;
  QDateTime acknowledgedAt;
  QString acknowledgedBy;  // the workstation
  bool masked = false;
  bool maintenance = false;  // names a DS0 this monitor busied out: waits for nobody
  // Arrived while acknowledgements were tracked: only such a line waits, so
  // turning tracking on leaves the lines listed before it alone.
  bool tracked = true;
  bool sounded = false;   // its melody was played: the one the reminder repeats
  bool replayed = false;  // fed by a replay of a log: waits for nobody
  // The alarm's text without its time stamp; what repeats are matched on.
  QString text;
  qint32 windowStartTick = 0;  // tick count of the first occurrence (replayed: ms into the log)
  int count = 1;               // occurrences in the window
  QDateTime last;              // time of the latest occurrence

  // Waits to be acknowledged.
  bool waiting() const { return alarm && tracked && !acknowledged && !maintenance && !replayed; }
  // The desktop notification that told of it; none when it raised none.
  alarm_handling::Notice notice = alarm_handling::Notice::None;
};

class AlarmBook {
 public:
  // A line of the time-stamped form "mm/dd/yy hh:mm AMPM ---...": alarms
  // and the watchdog's reports, as opposed to the start, clear and e-mail
  // error lines.
  static bool isAlarmLine(const QString &line);

  int size() const { return static_cast<int>(entries_.size()); }
  const AlarmEntry &at(int row) const { return entries_.at(row); }
  // The index of the line of this id; entries are kept in the order of
  // their ids, as the log keeps its lines.
  std::optional<int> indexOf(AlarmLog::Id id) const;

  // The list gained a line at row / lost count lines from first / was
  // emptied. Rows out of range are ignored.
  void insert(int row, const AlarmEntry &entry);
  void remove(int first, int count);
  void clear();

  // True when the line changed (an alarm not yet acknowledged).
  bool acknowledge(int row, const QDateTime &when, const QString &who);
  // The rows that changed; with shown, only among the rows it holds for
  // (the lines a filter shows).
  QList<int> acknowledgeAll(const QDateTime &when, const QString &who,
                            const std::function<bool(int row)> &shown = {});
  int unacknowledged() const { return unacknowledged_; }
  // An unacknowledged alarm whose melody was played (a watchdog line, a
  // masked or a maintenance alarm never is).
  bool audibleUnacknowledged() const;

  // The row of the newest line with this text whose window, opened at
  // windowStartTick, is still open at tick (less than windowMs ago), when
  // it is a maintenance line as the arriving alarm is or is not: a channel
  // back in service does not add its alarm to the line of its maintenance,
  // nor does a busied-out one hide in a live alarm's line. Lines of a
  // replay and the relay's own are timed on different clocks: for either,
  // a window of the other is closed.
  std::optional<int> openWindow(const QString &text, bool maintenance, qint32 tick, qint32 windowMs,
                                bool replayed = false) const;
  // The text came again inside the row's window: one more occurrence at
  // when. An acknowledged line stays so: the window's end brings a new
  // line that waits.
  void repeat(int row, const QDateTime &when);

  // Repeats held back from paging, per text, until the next page of it.
  void holdBack(const QString &text) { ++heldBack_[text]; }
  int takeHeldBack(const QString &text) { return heldBack_.take(text); }

 private:
  // A deque, not a list: lines come at the end and go from the front, and a
  // list at its maximum (10,000 lines) keeps room for half as many again,
  // moved about as the front empties.
  std::deque<AlarmEntry> entries_;
  QHash<QString, int> heldBack_;
  int unacknowledged_ = 0;
};
