/*
 * Walks the panel's cells once, tallying into ordered maps, then flattens the maps into the
 * vectors of a ChannelCensus. The map keys carry the order the result promises, so no sorting step
 * follows. Colours stay numbers while counting and get their names at the end.
 */
#include "metrics/ChannelCensus.h"

#include <map>
#include <set>
#include <tuple>

#include "gateway_view/ChannelTable.h"

QByteArray StateColourName(quint32 rgb) {
  switch (rgb) {
    case 0x000000:
      return QByteArrayLiteral("black");
    case 0xFF0000:
      return QByteArrayLiteral("red");
    case 0x00FF00:
      return QByteArrayLiteral("green");
    case 0xFFFF00:
      return QByteArrayLiteral("yellow");
    case 0x0000FF:
      return QByteArrayLiteral("blue");
    case 0xCCCCCC:
      return QByteArrayLiteral("grey");
    case 0x00FFFF:
      return QByteArrayLiteral("cyan");
    case 0xFFFFFF:
      return QByteArrayLiteral("white");
    case 0xFF00FF:
      return QByteArrayLiteral("magenta");
    case 0x00CC00:
      return QByteArrayLiteral("dark_green");
    default:
      // Padded to six digits: 0x00AB12 gives "00ab12".
      return QByteArray::number(rgb, 16).rightJustified(6, '0');
  }
}

namespace {
// In the order the page lists them.
constexpr const char *kStates[] = {"idle", "in_use", "unknown"};

// The result indexes kStates, so the two must change together.
int stateOf(StateTip::Kind kind) {
  switch (kind) {
    case StateTip::Kind::Idle:
      return 0;
    case StateTip::Kind::In:
    case StateTip::Kind::Out:
      return 1;
    case StateTip::Kind::None:
      break;
  }
  return 2;
}
}  // namespace

ChannelCensus TakeCensus(const ChannelTable &table) {
  std::set<qint16> spans;
  std::map<std::tuple<qint16, int, quint32>, int> ds0s;
  std::map<std::pair<qint32, bool>, int> calls;
  for (const auto &[ch, cell] : table.cells()) {
    // The hundreds of the key are the span: 2317 belongs to span 23.
    const qint16 span = static_cast<qint16>(ch / 100);
    spans.insert(span);
    const StateBox &st = cell.Sh_State;
    ++ds0s[{span, stateOf(st.tip.kind), st.back.rgb}];
    const bool peerTip = st.tip.kind == StateTip::Kind::In || st.tip.kind == StateTip::Kind::Out;
    // An incoming tip on a box of another colour has counted as in_use above but is no active
    // call.
    if (peerTip && st.back == colours::Green)
      ++calls[{st.tip.peer, st.tip.kind == StateTip::Kind::In}];
  }
  ChannelCensus c;
  c.spans = static_cast<int>(spans.size());
  c.ds0s.reserve(ds0s.size());
  for (const auto &[key, n] : ds0s)
    c.ds0s.push_back(
        {std::get<0>(key), kStates[std::get<1>(key)], StateColourName(std::get<2>(key)), n});
  c.calls.reserve(calls.size());
  // false sorts before true, which puts a peer's outgoing count ahead of its incoming one.
  for (const auto &[key, n] : calls) c.calls.push_back({key.first, key.second, n});
  return c;
}
