#include "alarm_handling/LineNotice.h"

#include "alarms/Watchdog.h"

namespace alarm_handling {

LineNotice noticeFor(const QString &text, bool fromWatchdog) {
  if (fromWatchdog) {
    for (const bool relay : {false, true}) {
      const QString out = Watchdog::notRespondingText(relay);
      if (text == out) return {Notice::Outage, Urgency::Critical};
      if (text == Watchdog::backText(out)) return {Notice::Outage, Urgency::Normal};
    }
  }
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
