#pragma once
// The monitor's metrics for the room's dashboards. The registry counts what
// happens per message (messages by type letter, the time of the gateway's
// last heartbeat) and per page (sent, failed): an increment each, no text.
// Everything else is read from the running monitor when the page is asked
// for (a Snapshot), and the text is built then.
//
// Names follow the Prometheus conventions: prefix "lookout_", the unit in
// the name, "_total" for counters.

#include <QByteArray>
#include <array>
#include <optional>

#include "metrics/ChannelCensus.h"
#include "relay/Dispatcher.h"

class Clock;

class MetricsRegistry final : public DispatchTap {
 public:
  // What the monitor shows at the moment of a scrape.
  struct Snapshot {
    bool relayUp = false;   // link connected (TCP) or bound (UDP), and the relay answers
    qint32 queueDepth = 0;  // messages waiting for the dispatcher
    ChannelCensus channels;
    // Alarms in the list not yet acknowledged; nothing while acknowledgement
    // tracking is off (the family is left out then).
    std::optional<int> unacknowledgedAlarms;
  };

  explicit MetricsRegistry(const Clock &clock);

  // Per message, from the dispatcher.
  void taken(char type) override {
    ++byType_[static_cast<unsigned char>(type)];
    if (type == 'W') noteHeartbeat();
  }
  // Per e-mail page, from the pager's mail transport.
  void pageSent() { ++pagesSent_; }
  void pageFailed() { ++pagesFailed_; }

  quint64 dispatched(char type) const { return byType_[static_cast<unsigned char>(type)]; }
  quint64 pagesSent() const { return pagesSent_; }
  quint64 pagesFailed() const { return pagesFailed_; }
  // Seconds since the last "W"; nothing before the first.
  std::optional<double> heartbeatAgeSeconds() const;

  // The metrics page of this one gateway in the text exposition format
  // (MetricsPage with no gateway label).
  QByteArray page(const Snapshot &now) const;

  // Label value of a type letter: the letter itself when it is a printable
  // ASCII character, otherwise "0x" and two hex digits.
  static QByteArray typeLabel(unsigned char type);

 private:
  void noteHeartbeat();

  const Clock &clock_;
  std::array<quint64, 256> byType_{};
  quint64 pagesSent_ = 0;
  quint64 pagesFailed_ = 0;
  qint32 lastHeartbeatTick_ = 0;
  bool heartbeatSeen_ = false;
};
