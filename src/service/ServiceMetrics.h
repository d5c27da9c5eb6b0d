#pragma once
// The metrics page of a relay session with no window (--metrics): every
// message the session's dispatcher takes and every page its pager sends is
// counted, and a scrape reads the link, the ring and the channel cells as
// they are at that moment.

#include <QByteArray>
#include <memory>

#include "metrics/MetricsOption.h"

class Clock;
class CountingMailer;
class DispatchTap;
class MetricsRegistry;
class MetricsServer;
class RelaySession;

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
  RelaySession &session_;
  std::unique_ptr<MetricsRegistry> registry_;
  std::unique_ptr<DispatchTap> tap_;
  std::unique_ptr<CountingMailer> mailer_;
  std::unique_ptr<MetricsServer> server_;
};
