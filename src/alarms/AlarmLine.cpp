#include "alarms/AlarmLine.h"

#include "platform/VbText.h"

namespace alarmline {

QString AlarmLine(const QDateTime &now, const QString &text) {
  return vb::dateMmDdYy(now) + vb::timeHhMmAmPm(now) + QStringLiteral(" ---") + text;
}

QString AlarmLines::line(const QDateTime &now, const QString &text) {
  const QDate date = now.date();
  const QTime time = now.time();
  const int minute = time.hour() * 60 + time.minute();
  if (date != date_ || minute != minute_ || stamp_.isEmpty()) {
    date_ = date;
    minute_ = minute;
    stamp_ = vb::dateMmDdYy(now) + vb::timeHhMmAmPm(now) + QStringLiteral(" ---");
  }
  return stamp_ + text;
}

QString StartLine(const QDateTime &now) {
  return QStringLiteral("Alarm list started on ") + vb::generalDate(now);
}

QString ClearLine(const QDateTime &now) {
  return QStringLiteral("Alarm list cleared on ") + vb::generalDate(now);
}

QString EmailErrorLine(const QDateTime &now, MailStep step, int number,
                       const QString &description) {
  return vb::dateMmDdYy(now) +
         (step == MailStep::Logon ? QStringLiteral("E-mail Logon error ")
                                  : QStringLiteral("E-mail send error ")) +
         vb::numberText(static_cast<qint64>(number)) + QStringLiteral(" occurred, ") + description;
}

}  // namespace alarmline
