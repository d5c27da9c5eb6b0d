#pragma once
// The metrics page in the text exposition format, built from the counts and
// the scrape-time snapshot of each gateway the process watches. Every
// family is written once, with the samples of every gateway in the order
// given; a gateway with a name puts it first in each sample's labels as
// "gateway", one without (a process watching one gateway) adds no label.

#include <QByteArray>
#include <vector>

#include "metrics/MetricsRegistry.h"

struct GatewayMetrics {
  QByteArray gateway;  // the "gateway" label's value; empty: no label
  const MetricsRegistry &counts;
  MetricsRegistry::Snapshot now;
};

QByteArray MetricsPage(const std::vector<GatewayMetrics> &gateways);
