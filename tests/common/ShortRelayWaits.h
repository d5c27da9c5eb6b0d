#pragma once
// Start-up tests whose configurations name no relay: the load's refresh
// binds a loopback port and gives up on the replies at once.

#include <QHostAddress>

#include "main_window/MonitorMain.h"
#include "main_window/MonitorSession.h"
#include "relay/RelayLink.h"

inline void shortRelayWaits(MonitorMain &w) {
  RelayLink &link = w.session().link();
  RelayLink::Timing timing;
  timing.connectPassMs = 1;
  timing.replyPasses = 1;
  timing.replyPassMs = 1;
  link.setTiming(timing);
  link.setUdpBindAddress(QHostAddress::LocalHost);
}
