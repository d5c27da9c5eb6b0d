/*
 * Keeps one shared list of alarm payloads and, in each object, a position that walks through it.
 */
#include "AlarmCycle.h"

namespace sim {

const QList<QByteArray> &AlarmCycle::round() {
  static const QList<QByteArray> payloads = {
      "#21 Span 3 remote alarm indication",
      "Event 7: gateway configuration saved",
      "Fan tray 2 speed low",
      "#4 Gateway temperature high",
      "#14 Power supply B failed Event",
      "#22 Span 3 remote alarm cleared",
  };
  return payloads;
}

QByteArray AlarmCycle::next() {
  const QByteArray payload = round().at(index_);
  // With six payloads, index 5 leads to (5 + 1) % 6 = 0.
  index_ = (index_ + 1) % round().size();
  return payload;
}

}  // namespace sim
