#pragma once
// What the watchdog reports, as a plain value: which of its events it is and
// the text it lists or pages for it. Hosts and the alarm handling act on the
// kind; the text is what the alarm list, the log and the page show.

#include <QString>

struct WatchdogReport {
  enum class Kind : unsigned char {
    GatewaySilent,       // no heartbeat for too long, the relay answering
    RelaySilent,         // no heartbeat, and the relay missed its keep-alive
    GatewayBack,         // a heartbeat again after GatewaySilent
    RelayBack,           // a heartbeat again after RelaySilent
    RelayTerminated,     // the relay's UDP process was ended
    RelayNotTerminated,  // ending it failed
    RelayNotFound,       // no window of it to end
  };

  Kind kind = Kind::GatewaySilent;
  QString text;
  // A page of it rather than its line in the alarm list.
  bool paged = false;

  // Silent: an outage has begun.
  bool outage() const { return kind == Kind::GatewaySilent || kind == Kind::RelaySilent; }
  // The return after an outage.
  bool back() const { return kind == Kind::GatewayBack || kind == Kind::RelayBack; }
};
