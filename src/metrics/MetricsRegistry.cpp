#include "metrics/MetricsRegistry.h"

#include "metrics/PromText.h"
#include "platform/Clock.h"

using prom::Type;

MetricsRegistry::MetricsRegistry(const Clock &clock) : clock_(clock) {}

void MetricsRegistry::noteHeartbeat() {
  lastHeartbeatTick_ = clock_.tickMs();
  heartbeatSeen_ = true;
}

std::optional<double> MetricsRegistry::heartbeatAgeSeconds() const {
  if (!heartbeatSeen_) return std::nullopt;
  // The tick count wraps at 32 bits; the difference does not care.
  const quint32 ms =
      static_cast<quint32>(clock_.tickMs()) - static_cast<quint32>(lastHeartbeatTick_);
  return ms / 1000.0;
}

QByteArray MetricsRegistry::typeLabel(unsigned char type) {
  if (type > 0x20 && type < 0x7F) return QByteArray(1, static_cast<char>(type));
  return "0x" + QByteArray::number(type, 16).rightJustified(2, '0');
}

QByteArray MetricsRegistry::page(const Snapshot &now) const {
  prom::TextWriter w;

  w.family("lookout_relay_up", "Whether the gateway relay link is up (1) or not (0).", Type::Gauge);
  w.sample(now.relayUp ? 1 : 0);

  w.family("lookout_gateway_heartbeat_age_seconds",
           "Seconds since the gateway's last heartbeat (W message); absent before the first.",
           Type::Gauge);
  if (const auto age = heartbeatAgeSeconds()) w.sample(*age);

  w.family("lookout_spans", "Spans shown on the channel panel.", Type::Gauge);
  w.sample(now.channels.spans);

  w.family("lookout_ds0s",
           "DS0 channels by span, state (idle, in_use, unknown) and state box colour.",
           Type::Gauge);
  for (const Ds0Count &d : now.channels.ds0s) {
    const QByteArray span = QByteArray::number(d.span);
    w.sample({{"span", span}, {"state", d.state}, {"colour", d.colour}}, d.count);
  }

  w.family("lookout_active_calls",
           "Active calls by peer (or DS0 group while the panel shows DS0 groups) and direction, "
           "counted as the Stats button counts them.",
           Type::Gauge);
  for (const CallCount &c : now.channels.calls) {
    const QByteArray peer = QByteArray::number(c.peer);
    w.sample({{"peer", peer}, {"direction", c.incoming ? "in" : "out"}}, c.count);
  }

  w.family("lookout_alarms_received_total", "Alarm messages (A) received from the relay.",
           Type::Counter);
  w.sample(static_cast<double>(dispatched('A')));

  if (now.unacknowledgedAlarms) {
    w.family("lookout_alarms_unacknowledged",
             "Alarms in the list not yet acknowledged (while acknowledgements are tracked).",
             Type::Gauge);
    w.sample(*now.unacknowledgedAlarms);
  }

  w.family("lookout_pages_sent_total", "E-mail pages the mail server accepted, one per recipient.",
           Type::Counter);
  w.sample(static_cast<double>(pagesSent_));
  w.family("lookout_pages_failed_total",
           "E-mail page sign-ons and sends that failed (each an e-mail error line).",
           Type::Counter);
  w.sample(static_cast<double>(pagesFailed_));

  w.family("lookout_messages_dispatched_total",
           "Relay messages taken by the dispatcher, by type letter.", Type::Counter);
  for (int t = 0; t < 256; ++t)
    if (byType_[static_cast<std::size_t>(t)] > 0)
      w.sample({{"type", typeLabel(static_cast<unsigned char>(t))}},
               static_cast<double>(byType_[static_cast<std::size_t>(t)]));

  w.family("lookout_dispatcher_queue_depth", "Messages waiting for the dispatcher.", Type::Gauge);
  w.sample(now.queueDepth);

  return w.text();
}
