/*
 * Builds the texts of the alarm list's lines from a time and a message. Alarm lines share one
 * stamp function; AlarmLines keeps its last stamp and formats a new one only when the date, minute
 * or second it was made for has changed.
 */
#include "alarms/AlarmLine.h"

#include "platform/VbText.h"

namespace alarmline {

namespace {
QString stamp(const QDateTime &now, bool seconds) {
  QString time = vb::timeHhMmAmPm(now);
  // "02:05 PM" -> "02:05:09 PM"
  if (seconds)
    time.insert(5, QStringLiteral(":%1").arg(now.time().second(), 2, 10, QLatin1Char('0')));
  return vb::dateMmDdYy(now) + time + QStringLiteral(" ---");
}
}  // namespace

QString AlarmLine(const QDateTime &now, const QString &text, bool seconds) {
  return stamp(now, seconds) + text;
}

void AlarmLines::setSeconds(bool on) {
  if (on == seconds_) return;
  seconds_ = on;
  // Minute and second counts can coincide: 65 is 01:05 in one mode and 00:01:05 in the other. The
  // empty stamp makes the next line format afresh.
  stamp_.clear();
}

QString AlarmLines::line(const QDateTime &now, const QString &text) {
  const QDate date = now.date();
  const QTime time = now.time();
  const int minute = time.hour() * 60 + time.minute();
  // 2:05:09 PM is minute 845, or second 845 * 60 + 9 = 50709.
  const int tick = seconds_ ? minute * 60 + time.second() : minute;
  // The date is compared too, since the same count comes again the next day.
  if (date != date_ || tick != tick_ || stamp_.isEmpty()) {
    date_ = date;
    tick_ = tick;
    stamp_ = stamp(now, seconds_);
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
