/*
 * Joins a session's message tap to an HTTP server that gets its page through a callback on this
 * object, and closes that server before either member is destroyed.
 */
#include "service/ServiceMetrics.h"

#include "metrics/MetricsServer.h"
#include "session/SessionMetrics.h"

ServiceMetrics::ServiceMetrics(RelaySession &session, const Clock &clock)
    : tap_(std::make_unique<SessionMetrics>(session, clock)),
      server_(std::make_unique<MetricsServer>([this] { return page(); })) {}

ServiceMetrics::~ServiceMetrics() { server_->close(); }

bool ServiceMetrics::listen(const MetricsAddress &address, QString *error) {
  return server_->listen(address.address, address.port, error);
}

QByteArray ServiceMetrics::page() const { return tap_->page(); }
