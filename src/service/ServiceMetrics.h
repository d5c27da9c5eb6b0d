#pragma once
// Serves the metrics page of a relay session with no window (--metrics):
// the session's tap (SessionMetrics) counts every message its dispatcher
// takes and every page its pager sends, and a scrape reads the link, the
// ring and the channel cells as they are at that moment.

#include <QByteArray>
#include <memory>

#include "metrics/MetricsOption.h"

class Clock;
class MetricsServer;
class RelaySession;
class SessionMetrics;

class ServiceMetrics {
 public:
  ServiceMetrics(RelaySession &session, const Clock &clock);
  ~ServiceMetrics();

  ServiceMetrics(const ServiceMetrics &) = delete;
  ServiceMetrics &operator=(const ServiceMetrics &) = delete;

  // Serves the page on address; false, with the reason in *error, when it
  // cannot be bound.
  bool listen(const MetricsAddress &address, QString *error);
  QByteArray page() const;

 private:
  std::unique_ptr<SessionMetrics> tap_;
  std::unique_ptr<MetricsServer> server_;
};
