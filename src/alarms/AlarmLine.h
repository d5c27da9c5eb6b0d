#pragma once
// The lines of the alarm list: the time-stamped alarm line that alarms, the
// watchdog and the pager share, the start and clear lines, and the e-mail
// error lines.

#include <QDateTime>
#include <QString>

namespace alarmline {

// "mm/dd/yy hh:mm AMPM ---" and the event text: "03/03/01 02:05 PM ---#4 ...".
QString AlarmLine(const QDateTime &now, const QString &text);

// The same lines for one source of alarms that come many a minute: the time
// stamp is formatted once per minute and date.
class AlarmLines {
 public:
  QString line(const QDateTime &now, const QString &text);

 private:
  QDate date_;
  int minute_ = -1;  // of the day
  QString stamp_;
};

// "Alarm list started on " / "Alarm list cleared on " and the general date.
QString StartLine(const QDateTime &now);
QString ClearLine(const QDateTime &now);

enum class MailStep { Logon, Send };
// "mm/dd/yy E-mail Logon error  32003 occurred, " + description (no time part).
QString EmailErrorLine(const QDateTime &now, MailStep step, int number, const QString &description);

}  // namespace alarmline
