/*
 * Maps an alarm line to its notification and urgency, and that notification to the notifier's key.
 */
#include "alarm_handling/LineNotice.h"

#include "alarms/WatchdogReport.h"

namespace alarm_handling {

LineNotice noticeFor(const WatchdogReport *watchdog) {
  // Tested before back(), so an outage wins if a report answers yes to both.
  if (watchdog && watchdog->outage()) return {Notice::Outage, Urgency::Critical};
  if (watchdog && watchdog->back()) return {Notice::Outage, Urgency::Normal};
  return {Notice::Alarms, Urgency::Normal};
}

QString noticeKey(Notice notice) {
  switch (notice) {
    case Notice::Alarms:
      return QStringLiteral("alarms");
    case Notice::Outage:
      return QStringLiteral("outage");
    case Notice::None:
      break;
  }
  return {};
}

}  // namespace alarm_handling
