/*
 * Times the gateway's heartbeats, words message types as label values and renders the page for a
 * single gateway.
 */
#include "metrics/MetricsRegistry.h"

#include "metrics/MetricsPage.h"
#include "platform/Clock.h"

MetricsRegistry::MetricsRegistry(const Clock &clock) : clock_(clock) {}

void MetricsRegistry::noteHeartbeat() {
  lastHeartbeatTick_ = clock_.tickMs();
  heartbeatSeen_ = true;
}

std::optional<double> MetricsRegistry::heartbeatAgeSeconds() const {
  // A flag marks "none yet" because 0 can be a real tick.
  if (!heartbeatSeen_) return std::nullopt;
  // The tick count wraps at 32 bits; the difference does not care.
  const quint32 ms =
      static_cast<quint32>(clock_.tickMs()) - static_cast<quint32>(lastHeartbeatTick_);
  // A heartbeat at tick 0xFFFFFF00 read at 0x00000100 gives 512 ms, so 0.512. After 2^32 ms, about
  // 49.7 days, the age starts again from zero.
  return ms / 1000.0;
}

QByteArray MetricsRegistry::typeLabel(unsigned char type) {
  // The space falls outside the range and becomes "0x20"; a line feed becomes "0x0a".
  if (type > 0x20 && type < 0x7F) return QByteArray(1, static_cast<char>(type));
  return "0x" + QByteArray::number(type, 16).rightJustified(2, '0');
}

QByteArray MetricsRegistry::page(const Snapshot &now) const {
  return MetricsPage({GatewayMetrics{{}, *this, now}});
}
