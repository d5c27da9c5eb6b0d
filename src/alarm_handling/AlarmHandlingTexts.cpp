/*
 * Builds the alarm texts from the values handed in and keeps no state. Dates and times go through
 * the C locale, so they read the same whatever language the workstation uses. At a count of zero
 * countedTitle and heldBackNote add nothing, while countedTab still shows its count.
 */
#include "alarm_handling/AlarmHandlingTexts.h"

#include <QLocale>

namespace alarm_handling {

QString timeOfDay(const QDateTime &t) {
  return QLocale::c().toString(t.time(), QStringLiteral("hh:mm:ss AP"));
}

QString collapsedMark(int count, const QDateTime &last) {
  return QStringLiteral("  (x%1, last %2)").arg(count).arg(timeOfDay(last));
}

QString acknowledgedTip(const QDateTime &when, const QString &workstation) {
  const QString date = QLocale::c().toString(when.date(), QStringLiteral("MM/dd/yy"));
  QString tip = QStringLiteral("Acknowledged %1 %2").arg(date, timeOfDay(when));
  if (!workstation.isEmpty()) tip += QStringLiteral(" on ") + workstation;
  return tip;
}

QString heldBackNote(int heldBack) {
  // An empty note lets treat() set it on a page without first asking whether anything was held
  // back.
  if (heldBack <= 0) return {};
  return heldBack == 1 ? QStringLiteral(" (1 repeat held back)")
                       : QStringLiteral(" (%1 repeats held back)").arg(heldBack);
}

QString moreAlarms(int count) {
  return count == 1 ? QStringLiteral("1 more alarm") : QStringLiteral("%1 more alarms").arg(count);
}

QString trayTip(TrayState state, int unacknowledged, const QString &title) {
  QString what;
  switch (state) {
    case TrayState::Quiet:
      what = QStringLiteral("no unacknowledged alarms");
      break;
    case TrayState::Unacknowledged:
      what = unacknowledged == 1 ? QStringLiteral("1 unacknowledged alarm")
                                 : QStringLiteral("%1 unacknowledged alarms").arg(unacknowledged);
      break;
    case TrayState::RelayDown:
      what = QStringLiteral("relay down");
      // The relay's state takes the place of the alarm state, so the count is added here or it
      // would not show: "Lookout: relay down, 3 unacknowledged".
      if (unacknowledged > 0) what += QStringLiteral(", %1 unacknowledged").arg(unacknowledged);
      break;
  }
  const QString name = title.trimmed().isEmpty() ? QStringLiteral("Lookout") : title.trimmed();
  return name + QStringLiteral(": ") + what;
}

QString countedTitle(int unacknowledged, const QString &title) {
  if (unacknowledged <= 0) return title;
  // The title is joined on after arg() has run, so a "%1" within the title stays as it is.
  return QStringLiteral("(%1) ").arg(unacknowledged) + title;
}

// Zero is shown as "(0)"; AlarmHandling::tabCaption leaves the count out by not calling this while
// tracking is off.
QString countedTab(int unacknowledged, const QString &caption) {
  return caption + QStringLiteral(" (%1)").arg(unacknowledged);
}

}  // namespace alarm_handling
