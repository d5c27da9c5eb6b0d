#pragma once
// What a scrape of the fleet's metrics page reads of one gateway: its
// session's counts and the scrape's snapshot of it, copied on the session's
// own thread (the counts are written there, per message) and read on the
// window's. The heartbeat's age is reckoned when the page is built, from the
// copied time of the last heartbeat.

#include "metrics/MetricsRegistry.h"

struct GatewayCounts {
  MetricsRegistry counts;
  MetricsRegistry::Snapshot now;
};
