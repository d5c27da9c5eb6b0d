#pragma once
// The lines of the alarm list: the time-stamped alarm line that alarms, the
// watchdog and the pager share, the start and clear lines, and the e-mail
// error lines.

#include <QDateTime>
#include <QString>

namespace alarmline {

// "mm/dd/yy hh:mm AMPM ---" and the event text: "03/03/01 02:05 PM ---#4 ...";
// with seconds (an operator aid), "03/03/01 02:05:09 PM ---#4 ...".
QString AlarmLine(const QDateTime &now, const QString &text, bool seconds = false);

// The same lines for one source of alarms that come many a minute: the time
// stamp is formatted once per minute (or second) and date.
class AlarmLines {
 public:
  QString line(const QDateTime &now, const QString &text);
  // Stamps to the second from the next line on; to the minute by default.
  void setSeconds(bool on);

 private:
  QDate date_;
  int tick_ = -1;  // minute or second of the day
  bool seconds_ = false;
  QString stamp_;
};

// "Alarm list started on " / "Alarm list cleared on " and the general date.
QString StartLine(const QDateTime &now);
QString ClearLine(const QDateTime &now);

enum class MailStep { Logon, Send };
// "mm/dd/yy E-mail Logon error  32003 occurred, " + description (no time part).
QString EmailErrorLine(const QDateTime &now, MailStep step, int number, const QString &description);

}  // namespace alarmline
