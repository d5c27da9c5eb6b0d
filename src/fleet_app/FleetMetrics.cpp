/*
 * Builds one metrics page from the latest counts of each gateway and serves it through a
 * MetricsServer. The constructor asks the hosts to count and gives the server a callback to
 * page(), which gathers the shared copies anew at each call.
 */
#include "fleet_app/FleetMetrics.h"

#include <QSet>
#include <vector>

#include "fleet_host/FleetRuntime.h"
#include "fleet_host/GatewayHost.h"
#include "metrics/MetricsPage.h"
#include "metrics/MetricsServer.h"

FleetMetrics::FleetMetrics(FleetRuntime &runtime, QObject *parent)
    : QObject(parent),
      runtime_(runtime),
      labels_(labelsOf(runtime.file())),
      server_(std::make_unique<MetricsServer>([this] { return page(); })) {
  for (int g = 0; g < runtime_.gatewayCount(); ++g)
    if (GatewayHost *host = runtime_.host(g)) host->countMetrics();
}

// The callback captures this, so the server is closed while the members page() reads still exist.
FleetMetrics::~FleetMetrics() { server_->close(); }

bool FleetMetrics::listen(const MetricsAddress &address, QString *error) {
  return server_->listen(address.address, address.port, error);
}

QByteArray FleetMetrics::page() const {
  // The copies stay alive while the page is written from them.
  std::vector<std::shared_ptr<const GatewayCounts>> copies;
  std::vector<GatewayMetrics> gateways;
  copies.reserve(static_cast<size_t>(runtime_.gatewayCount()));
  gateways.reserve(copies.capacity());
  for (int g = 0; g < runtime_.gatewayCount(); ++g) {
    const GatewayHost *host = runtime_.host(g);
    auto copy = host != nullptr ? host->latestCounts() : nullptr;
    // With no host or no copy yet the gateway is left out; the others keep their labels, as these
    // go by g.
    if (!copy) continue;
    gateways.push_back(GatewayMetrics{labels_.value(g), copy->counts, copy->now});
    copies.push_back(std::move(copy));
  }
  return MetricsPage(gateways);
}

QList<QByteArray> FleetMetrics::labelsOf(const RelaysFile &file) {
  QList<QByteArray> labels;
  QSet<QByteArray> taken;
  for (const RelaysEntry &entry : file.entries) {
    const QByteArray title = entry.title().toUtf8();
    QByteArray label = title;
    // The suffixed name is checked too: the titles North, North, "North (2)" become North, "North
    // (2)", "North (2) (2)".
    for (int n = 2; taken.contains(label); ++n) label = title + " (" + QByteArray::number(n) + ')';
    taken.insert(label);
    labels << label;
  }
  return labels;
}
