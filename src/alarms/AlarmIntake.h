#pragma once
// What comes into the alarm log of one relay: the "A" message in its seven
// steps (line, event rule, melody through the filter, trim, append, banner,
// page), the lines the watchdog and the pager add, and the operator's
// Clear. Logic only; the window turns its keys and buttons into these
// calls.

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "alarms/AlarmLine.h"
#include "alarms/AlarmLog.h"

class Clock;
class Sound;

class AlarmIntake {
 public:
  struct Hooks {
    std::function<bool()> allowSounds;  // sounds are allowed
    std::function<bool()> enablePager;  // the pager is on
    std::function<void()> showWindow;   // shows the main window
    // The page filter; nothing when it cannot judge the text.
    std::function<std::optional<bool>(const QString &)> alarmMasked;
    std::function<void(const QString &)> sendPage;
  };
  // What the alarm handling beyond the classic console makes of one alarm,
  // asked once its line is built and judged by the filter.
  struct Treatment {
    bool merged = false;    // it repeats a line: no sound, no new line, no page
    bool silent = false;    // under maintenance: no sound, no page
    bool replayed = false;  // fed by a replay of a log: no page
    QString pageNote;       // follows the line in its page
  };
  using Treat = std::function<Treatment(const QString &text, const QString &line, bool masked)>;
  // Whether a view over the log (the filter) shows the line of a row.
  using Shown = std::function<bool(int row)>;

  AlarmIntake(AlarmLog &log, Sound &sound, const Clock &clock, Hooks hooks);

  AlarmLog &log() { return log_; }

  // "A": the payload is the message without its type letter.
  void AlarmMessage(const QByteArray &payload);
  // A watchdog or e-mail error line: appended without trimming, and shown
  // in the banner.
  void AddLine(const QString &line);
  // A line of the watchdog's built from its text: stamped as alarms are.
  QString stamped(const QString &text) const;
  // The operator's Clear (or Delete) with these lines selected: they go;
  // with none selected, the lines shown go (all of them when every line is
  // shown) and the clear line is added.
  void Clear(const QList<AlarmLog::Id> &selected);

  // Empty (the default): every alarm takes the classic steps.
  void setTreat(Treat treat) { treat_ = std::move(treat); }
  // Empty (the default): every line is shown.
  void setShown(Shown shown) { shown_ = std::move(shown); }
  // Alarm lines stamped to the second (an operator aid); to the minute by
  // default.
  void setSeconds(bool on) {
    lines_.setSeconds(on);
    seconds_ = on;
  }
  bool seconds() const { return seconds_; }

 private:
  AlarmLog &log_;
  Sound &sound_;
  const Clock &clock_;
  Hooks hooks_;
  Treat treat_;
  Shown shown_;
  alarmline::AlarmLines lines_;
  bool seconds_ = false;
};
