/*
 * Turns a snapshot and a time into what a tile shows: staleness, one worst state, words and
 * colours. The functions keep no state; the model works out isStale() first, passes its result to
 * worstOf(), and hands both on to describe(), which takes them as given. Times are passed in as
 * epoch milliseconds, so one reading of the clock can serve many gateways. The switches over the
 * enums have no default, which lets a compiler warn when a new value is left out.
 */
#include "fleet/GatewayState.h"

#include <QStringList>

#include "platform/Clock.h"

namespace gatewaystate {

qint64 nowMs(const Clock &clock) { return clock.epochMs(); }

// The limit itself is still fresh: with 10000 ms allowed, a snapshot 10000 ms old is not stale and
// one of 10001 ms is. A snapshot stamped later than now gives a negative age and counts as fresh.
bool isStale(const GatewaySnapshot &s, qint64 now, qint64 staleAfterMs) {
  if (s.link == GatewayLink::Unreadable) return false;
  return now - s.takenMs > staleAfterMs;
}

int spansInTrouble(const GatewaySnapshot &s) {
  int n = 0;
  for (const SpanCondition c : s.spans)
    if (c == SpanCondition::Alarm || c == SpanCondition::Down) ++n;
  return n;
}

// The first match wins, so the order of the tests is the ranking and has to agree with the order
// of WorstState, which severity() uses. A silent link stays Silent however old its snapshot is. A
// gateway that is still starting but has a span down shows SpanTrouble.
WorstState worstOf(const GatewaySnapshot &s, bool stale) {
  switch (s.link) {
    case GatewayLink::Unreadable:
      return WorstState::Unreadable;
    case GatewayLink::Refused:
      return WorstState::Refused;
    case GatewayLink::Silent:
      return WorstState::Silent;
    case GatewayLink::Starting:
    case GatewayLink::Connected:
      break;
  }
  if (stale) return WorstState::Stale;
  if (spansInTrouble(s) > 0) return WorstState::SpanTrouble;
  if (s.unacknowledged > 0) return WorstState::Unacknowledged;
  if (s.link == GatewayLink::Starting) return WorstState::Starting;
  return WorstState::Ok;
}

QString nameOf(WorstState w) {
  switch (w) {
    case WorstState::Ok:
      return QStringLiteral("ok");
    case WorstState::Starting:
      return QStringLiteral("starting");
    case WorstState::Unacknowledged:
      return QStringLiteral("unacknowledged alarms");
    case WorstState::SpanTrouble:
      return QStringLiteral("span alarm");
    case WorstState::Stale:
      return QStringLiteral("stale");
    case WorstState::Silent:
      return QStringLiteral("silent");
    case WorstState::Refused:
      return QStringLiteral("refused");
    case WorstState::Unreadable:
      return QStringLiteral("unreadable");
  }
  return {};
}

// Units change at two of the next one and fractions are cut: 119 s stays "119 s", 120 s is "2
// min", 7199 s is "119 min" and 7200 s is "2 h". A negative age reads "0 s".
QString ageText(qint64 ms) {
  const qint64 s = ms < 0 ? 0 : ms / 1000;
  if (s < 120) return QStringLiteral("%1 s").arg(s);
  if (s < 2 * 3600) return QStringLiteral("%1 min").arg(s / 60);
  if (s < 2 * 86400) return QStringLiteral("%1 h").arg(s / 3600);
  return QStringLiteral("%1 d").arg(s / 86400);
}

QString linkText(const GatewaySnapshot &s, qint64 now) {
  QString text;
  switch (s.link) {
    case GatewayLink::Starting:
      text = QStringLiteral("starting");
      break;
    case GatewayLink::Connected:
      text = QStringLiteral("connected");
      break;
    case GatewayLink::Silent:
      text = s.silentSinceMs >= 0
                 ? QStringLiteral("silent for %1").arg(ageText(now - s.silentSinceMs))
                 : QStringLiteral("silent");
      break;
    case GatewayLink::Refused:
      text = QStringLiteral("refused");
      break;
    case GatewayLink::Unreadable:
      return QStringLiteral("unreadable");
  }
  // The data's age: since the relay's last message, or, when the snapshot
  // itself is older than that, since the snapshot.
  qint64 since = s.lastMessageMs >= 0 ? s.lastMessageMs : -1;
  // With the last message at 8000, the snapshot at 9500 and now at 20000, since is 8000 and the
  // text ends "data 12 s old". Without a message the snapshot's own time is used.
  if (since < 0 || s.takenMs < since) since = s.takenMs;
  const qint64 age = now - since;
  // A silent link already gives its duration, and an age below a second would read "0 s".
  if (s.link != GatewayLink::Silent && age >= 1000)
    text += QStringLiteral(", data %1 old").arg(ageText(age));
  return text;
}

QString describe(const GatewaySnapshot &s, WorstState w, bool stale, qint64 now) {
  QStringList parts;
  parts << nameOf(w);
  // Silent or refused outranks staleness, so the word is added there; when the state is Stale,
  // nameOf() has said it.
  if (stale && w != WorstState::Stale) parts << QStringLiteral("stale");
  if (stale) parts << QStringLiteral("no news for %1").arg(ageText(now - s.takenMs));
  if (s.link == GatewayLink::Unreadable) {
    if (!s.problem.isEmpty()) parts << s.problem;
    return parts.join(QStringLiteral("; "));
  }
  parts << linkText(s, now);
  if (!s.spans.isEmpty())
    parts << QStringLiteral("%1 of %2 spans in trouble").arg(spansInTrouble(s)).arg(s.spans.size());
  parts << QStringLiteral("%1 calls in progress").arg(s.callsInProgress);
  parts << QStringLiteral("%1 unacknowledged alarms").arg(s.unacknowledged);
  if (!s.lastAlarm.isEmpty()) parts << QStringLiteral("last alarm: %1").arg(s.lastAlarm);
  return parts.join(QStringLiteral("; "));
}

Colour fillOf(WorstState w) {
  switch (w) {
    case WorstState::Ok:
      return Colour::fromRgb(0x2E7D32);  // green
    case WorstState::Starting:
      return Colour::fromRgb(0x1565C0);  // blue
    case WorstState::Unacknowledged:
      return Colour::fromRgb(0xF9A825);  // amber
    case WorstState::SpanTrouble:
      return Colour::fromRgb(0xE65100);  // deep orange
    case WorstState::Stale:
      return Colour::fromRgb(0x757575);  // grey: nothing live about it
    case WorstState::Silent:
      return Colour::fromRgb(0xC62828);  // red
    case WorstState::Refused:
      return Colour::fromRgb(0x880E4F);  // crimson
    case WorstState::Unreadable:
      return Colour::fromRgb(0x4A148C);  // purple
  }
  return colours::Grey;
}

Colour textOn(Colour fill) {
  // Relative luminance, roughly (ITU-R BT.601 weights).
  const int y = (299 * fill.red() + 587 * fill.green() + 114 * fill.blue()) / 1000;
  // Amber 0xF9A825 gives 177 and takes black text; green 0x2E7D32 gives 92 and takes white.
  return y > 150 ? colours::Black : colours::White;
}

Colour spanColour(SpanCondition c) {
  switch (c) {
    case SpanCondition::Unknown:
      return colours::LightGrey;
    case SpanCondition::Up:
      return Colour::fromRgb(0x66BB6A);
    case SpanCondition::Alarm:
      return Colour::fromRgb(0xFF1744);
    case SpanCondition::Down:
      return colours::Black;
  }
  return colours::Grey;
}

}  // namespace gatewaystate
