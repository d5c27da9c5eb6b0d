#pragma once
// Serves the metrics page of the window's relay session (--metrics): the
// session's tap (SessionMetrics) counts every message the dispatcher takes
// from the relay (a log replayed under the replay controls is no relay
// traffic) and every page the pager sends, and a scrape reads the link, the
// ring, the channel cells and the alarm book as they are at that moment.
// Made only when the option is given; without it nothing of this runs.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "metrics/MetricsOption.h"

class Clock;
class MetricsRegistry;
class MetricsServer;
class MonitorSession;
class SessionMetrics;

class MetricsWiring final : public QObject {
  Q_OBJECT

 public:
  // `clock` times the heartbeat age; it must outlive the wiring.
  MetricsWiring(MonitorSession &session, const Clock &clock);
  ~MetricsWiring() override;

  // Serves the page on `address`. False when it cannot be bound: that is
  // said once (SayMetricsProblem) and the monitor runs on without metrics.
  bool listen(const MetricsAddress &address);

  MetricsRegistry &registry();
  MetricsServer &server() { return *server_; }
  // The page as a scrape would get it now.
  QByteArray page() const;

 private:
  MonitorSession &session_;
  std::unique_ptr<SessionMetrics> tap_;
  std::unique_ptr<MetricsServer> server_;
};

// Tells the operator why there are no metrics: one line on standard error
// and the same in the debug window.
void SayMetricsProblem(MonitorSession &session, const QString &why);
