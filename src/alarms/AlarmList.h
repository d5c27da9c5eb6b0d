#pragma once
// The alarm list of the main window: the "A" message handler, the lines the
// watchdog and the pager add, and the operator's Clear (button or Delete),
// Copy (the Ctrl key) and the maximum count box. AlarmsList holds one line
// per item, oldest first; LastAlarm shows the newest line. Text from the
// relay is shown as plain text.
//
// A line never costs a paint: items are added to the model and the view
// paints at its own pace; the view follows the end of the list (one scroll
// per pass of the event loop) while it is scrolled to the end.

#include <QObject>
#include <functional>
#include <optional>

#include "alarms/AlarmLine.h"
#include "alarms/AlarmListRules.h"

class Clock;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class Sound;

class AlarmList final : public QObject {
  Q_OBJECT

 public:
  struct Controls {
    QListWidget *AlarmsList = nullptr;
    QLabel *LastAlarm = nullptr;
    QLineEdit *MaxListCount = nullptr;
    QPushButton *Command1 = nullptr;  // "Clear"
  };
  struct Hooks {
    std::function<bool()> allowSounds;  // AllowSounds is checked
    std::function<bool()> enablePager;  // EnablePager is checked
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

  AlarmList(const Controls &controls, Sound &sound, const Clock &clock, Hooks hooks,
            QObject *parent = nullptr);

  // "A": the payload is the message without its type letter.
  void AlarmMessage(const QByteArray &payload);
  // A watchdog or e-mail error line: appended without trimming, and shown
  // in LastAlarm.
  void AddLine(const QString &line);
  // Shows a line in LastAlarm only.
  void setLastAlarm(const QString &line);
  void Clear();
  void Copy();
  // MaxListCount lost the focus.
  void MaxChanged();
  // Empty (the default): every alarm takes the classic steps.
  void setTreat(Treat treat) { treat_ = std::move(treat); }
  // Whether a view over the list (the filter) shows the line of a row.
  // While some line is not shown, Clear with nothing selected takes only
  // the lines shown. Empty (the default): every line is shown.
  using Shown = std::function<bool(int row)>;
  void setShown(Shown shown) { shown_ = std::move(shown); }
  // Alarm lines stamped to the second (an operator aid); to the minute by
  // default.
  void setSeconds(bool on) {
    lines_.setSeconds(on);
    seconds_ = on;
  }
  bool seconds() const { return seconds_; }

  // A point to come back to: the lines added so far and the banner.
  struct Mark {
    qint64 added = 0;
    QString lastAlarm;
  };
  Mark mark() const;
  // Removes the lines added since the mark, newest first and no more than
  // the list holds, as Delete removes lines (so whatever mirrors the list
  // follows), and gives the banner back its text. Lines the trim or Clear
  // took meanwhile do not come back.
  void rollBack(const Mark &mark);

  // How many characters of a line the list and the banner show; the item
  // keeps the whole line (Copy takes it whole).
  static constexpr int kShownChars = alarmlist::kShownChars;

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void append(const QString &line);
  // Removes the rows for which takes holds, runs of them at a time, from
  // the end; true when any went.
  bool removeRows(const std::function<bool(int row)> &takes);

  Controls c_;
  Sound &sound_;
  const Clock &clock_;
  Hooks hooks_;
  Treat treat_;
  Shown shown_;
  alarmline::AlarmLines lines_;
  bool seconds_ = false;
  qint64 added_ = 0;  // lines appended since the list was made
  bool scrollPending_ = false;
};
