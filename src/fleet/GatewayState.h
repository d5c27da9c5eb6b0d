#pragma once
// A gateway's worst state, the one thing its tile on the wall says first,
// and the words and colours that go with it.
//
// The states in order, worst first (what needs the operator soonest):
//   Unreadable   its configuration file could not be read: it never runs
//   Refused      the relay refused the connection or could not be reached
//   Silent       the watchdog reports the relay silent (an outage)
//   Stale        no snapshot for longer than the wall's threshold: what the
//                wall knows of it is old (its session may be stuck)
//   SpanTrouble  a span in alarm or down
//   Unacknowledged  alarm lines not acknowledged
//   Starting     connecting or in its start-up conversation
//   Ok           connected, every span up or unknown, nothing to acknowledge

#include <QString>

#include "fleet/GatewaySnapshot.h"
#include "platform/Colour.h"

class Clock;

enum class WorstState : quint8 {
  Ok,
  Starting,
  Unacknowledged,
  SpanTrouble,
  Stale,
  Silent,
  Refused,
  Unreadable
};
inline constexpr int kWorstStates = 8;

namespace gatewaystate {

// Clock ms as the snapshots' stamps are taken: milliseconds since the epoch
// of the clock's time (a ManualClock moves it with advance()).
qint64 nowMs(const Clock &clock);

// Whether a snapshot taken at takenMs is stale at nowMs. A gateway whose file
// could not be read never runs, so it is never stale.
bool isStale(const GatewaySnapshot &s, qint64 nowMs, qint64 staleAfterMs);

// The worst state of the snapshot at nowMs.
WorstState worstOf(const GatewaySnapshot &s, bool stale);

// Higher is worse.
constexpr int severity(WorstState w) { return static_cast<int>(w); }

// Spans in alarm or down.
int spansInTrouble(const GatewaySnapshot &s);

// One word or two for the state ("silent", "span alarm").
QString nameOf(WorstState w);

// The link as its tile says it: "connected", "silent for 35 s", "refused",
// "starting", "unreadable", with the data's age when it is a second or more
// ("connected, data 12 s old").
QString linkText(const GatewaySnapshot &s, qint64 nowMs);

// The whole state in words, for the tile's accessible description and its
// tool tip: "span alarm; connected; 2 of 16 spans in trouble; 45 calls in
// progress; 3 unacknowledged alarms; last alarm: ...".
QString describe(const GatewaySnapshot &s, WorstState w, bool stale, qint64 nowMs);

// Seconds as the tiles say them: "42 s", "3 min", "2 h".
QString ageText(qint64 ms);

// The tile's fill colour for the state, and the text colour readable on it.
Colour fillOf(WorstState w);
Colour textOn(Colour fill);
// A span's small square.
Colour spanColour(SpanCondition c);

}  // namespace gatewaystate
