#pragma once
// The metrics tap of one relay session (--metrics): the counts of every
// message its dispatcher takes and every page its pager sends, and, when a
// scrape asks, a snapshot of the link, the ring, the channel cells (and the
// alarm book while asked to). Made by a host only when the option is given;
// without it nothing of this runs. The host serves the page: one session's
// alone (page()), or, in a process with many, MetricsPage over the
// gatewayMetrics() of each.

#include <QByteArray>
#include <functional>
#include <memory>

#include "metrics/MetricsPage.h"
#include "metrics/MetricsRegistry.h"

class Clock;
class CountingMailer;
class DispatchTap;
class RelaySession;

class SessionMetrics {
 public:
  // `clock` times the heartbeat age; the session and the clock must outlive
  // the tap, which leaves the dispatcher and the pager as they were when it
  // goes.
  SessionMetrics(RelaySession &session, const Clock &clock);
  ~SessionMetrics();

  SessionMetrics(const SessionMetrics &) = delete;
  SessionMetrics &operator=(const SessionMetrics &) = delete;

  // Whether the message the dispatcher takes now is counted; unset: every
  // one. (The window leaves out what its replay feeds: no relay traffic.)
  std::function<bool()> counting;
  // The snapshot holds the alarms not yet acknowledged while the session's
  // alarm handling tracks acknowledgements; off: never (the family is left
  // out).
  bool reportsUnacknowledged = false;

  MetricsRegistry &counts() { return *registry_; }
  const MetricsRegistry &counts() const { return *registry_; }
  // The session as a scrape sees it now.
  MetricsRegistry::Snapshot snapshot() const;
  // Counts and snapshot under a gateway label (empty: none).
  GatewayMetrics gatewayMetrics(const QByteArray &gateway = {}) const;
  // The page of this session alone.
  QByteArray page() const;

 private:
  RelaySession &session_;
  std::unique_ptr<MetricsRegistry> registry_;
  std::unique_ptr<DispatchTap> tap_;
  std::unique_ptr<CountingMailer> mailer_;
};
