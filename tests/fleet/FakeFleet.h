#pragma once
// Fake gateways for the wall's and the console's tests and the preview: N
// gateways of 16 spans, most of them well, a few in each kind of trouble,
// the same every time for the same N.

#include <QStringList>
#include <QVector>

#include "fleet/GatewaySnapshot.h"

namespace fakefleet {

inline GatewaySnapshot gateway(int i, qint64 nowMs) {
  static const QStringList sites = {QStringLiteral("Harbour"),   QStringLiteral("North Ridge"),
                                    QStringLiteral("Old Town"),  QStringLiteral("Airport"),
                                    QStringLiteral("Mill Lane"), QStringLiteral("Quarry"),
                                    QStringLiteral("Riverside"), QStringLiteral("Station")};
  GatewaySnapshot s;
  s.index = i;
  s.title = QStringLiteral("%1 %2").arg(sites[i % sites.size()]).arg(i / sites.size() + 1);
  s.link = GatewayLink::Connected;
  s.takenMs = nowMs;
  s.lastMessageMs = nowMs;
  s.spans = QVector<SpanCondition>(16, SpanCondition::Up);
  s.callsInProgress = 120 + (i * 37) % 300;
  s.alarmLines = i % 5;
  switch (i % 16) {
    case 3:  // a span in alarm, lines to acknowledge
      s.spans[5] = SpanCondition::Alarm;
      s.spans[6] = SpanCondition::Alarm;
      s.unacknowledged = 2;
      s.lastAlarm = QStringLiteral("02:14:07 Span 6 red alarm (loss of signal)");
      break;
    case 6:  // unacknowledged only
      s.unacknowledged = 1;
      s.lastAlarm = QStringLiteral("02:10:55 Power supply B failed");
      break;
    case 9:  // silent for 42 s
      s.link = GatewayLink::Silent;
      s.silentSinceMs = nowMs - 42000;
      s.lastMessageMs = nowMs - 42000;
      s.lastAlarm = QStringLiteral("02:13:30 Relay silent");
      break;
    case 11:  // no news for 25 s: its session is stuck
      s.takenMs = nowMs - 25000;
      s.lastMessageMs = nowMs - 25000;
      break;
    case 13:  // a span down
      s.spans[15] = SpanCondition::Down;
      s.spans[14] = SpanCondition::Unknown;
      s.callsInProgress = 0;
      break;
    case 14:
      if (i == 14) {  // one refused, one starting
        s.link = GatewayLink::Refused;
        s.callsInProgress = 0;
        s.spans.fill(SpanCondition::Unknown);
      } else {
        s.link = GatewayLink::Starting;
        s.spans.fill(SpanCondition::Unknown);
        s.callsInProgress = 0;
      }
      break;
    default:
      break;
  }
  if (i == 20) {
    s.link = GatewayLink::Unreadable;
    s.title = QStringLiteral("gw-spare.ini");
    s.problem = QStringLiteral("cannot be read: No such file or directory");
    s.spans.clear();
    s.callsInProgress = 0;
  }
  return s;
}

}  // namespace fakefleet
