#pragma once
// Which desktop notification tells of an alarm line, and how urgently. The
// watchdog's reports of the gateway or the relay going silent are outages:
// critical, in a notification of their own that the return ("... is Back")
// replaces at normal urgency, so that nothing critical stays up once the
// outage is over. Every other line that waits for acknowledgement (the
// relay's alarms, the watchdog's other lines) joins the one notification
// of the run of alarms, at normal urgency, which the service lets expire.

#include <QString>

struct WatchdogReport;

namespace alarm_handling {

// The urgency levels of the notification service.
enum class Urgency : unsigned char { Low = 0, Normal = 1, Critical = 2 };

enum class Notice : unsigned char { None, Alarms, Outage };

struct LineNotice {
  Notice notice = Notice::None;
  Urgency urgency = Urgency::Normal;
};

// watchdog: the watchdog's report when the watchdog listed the line; none
// for a line of the relay's.
LineNotice noticeFor(const WatchdogReport *watchdog);

// The notifier's key of a notice ("alarms", "outage"; empty for none).
QString noticeKey(Notice notice);

}  // namespace alarm_handling
