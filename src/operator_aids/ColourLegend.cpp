#include "operator_aids/ColourLegend.h"

#include <array>
#include <map>
#include <set>

#include "gateway_view/ChannelTable.h"
#include "gateway_view/Colours.h"
#include "operator_aids/SpanCondition.h"

namespace {

// The state codes with a colour of their own; every other code is drawn as
// code 0 is. The monitor knows of a code only what its rules say: the low
// three bits tell idle (0, 1, 4) from in use (a call carried or set up), bit
// value 8 a call coming in on the DS0, which keeps the colour, so an in-use
// colour stands for a code out and that code + 8 in. What else a gateway
// means by a code is its own, so the legend does not guess it.
constexpr std::array<qint16, 10> kStateCodes = {0, 1, 2, 3, 4, 5, 6, 7, 21, 22};

bool idle(qint16 code) {
  const int low = code & 7;
  return low == 0 || low == 1 || low == 4;
}

// The codes a colour stands for, first, as they are what tells one state
// colour from another: "State 0", "State 2 out, 10 in", and for code 14,
// the incoming code of 6's colour with a meaning of its own, "State 6 out;
// 14 in, marked ? and without a light".
QString stateCodes(qint16 code) {
  if (idle(code)) return QStringLiteral("State %1").arg(code);
  const int in = code + 8;
  if (in == 14)
    return QStringLiteral("State %1 out; 14 in, marked ? and without a light").arg(code);
  return QStringLiteral("State %1 out, %2 in").arg(code).arg(in);
}

QString stateCodesOf(Colour colour) {
  QStringList names;
  for (const qint16 code : kStateCodes)
    if (StateColor(code) == colour) names << stateCodes(code);
  return names.join(QStringLiteral("; or "));
}

// Up to four ids, then an ellipsis.
QString idList(const std::set<qint32> &ids) {
  QStringList names;
  for (const qint32 id : ids) {
    if (names.size() == 4) {
      names << QStringLiteral("…");
      break;
    }
    names << QString::number(id);
  }
  return names.join(QStringLiteral(", "));
}

// What the cells of one state colour show now.
struct StateTally {
  int channels = 0;
  int out = 0;
  int in = 0;
  std::set<qint32> ids;
};

// "State 0: idle"; "State 2 out, 10 in: in use, 2 out and 1 in, peers 5, 7".
QString stateMeaning(Colour colour, const StateTally &tally, bool ds0Groups) {
  const QString codes = stateCodesOf(colour);
  // Black is also the colour of every code without one of its own; such
  // cells are idle as far as the monitor can tell.
  bool inUse = false;
  for (const qint16 code : kStateCodes)
    if (StateColor(code) == colour && !idle(code)) inUse = true;
  if (!inUse) return codes + QStringLiteral(": idle");
  QStringList parts;
  if (tally.out > 0) parts << QStringLiteral("%1 out").arg(tally.out);
  if (tally.in > 0) parts << QStringLiteral("%1 in").arg(tally.in);
  QString text = codes + QStringLiteral(": in use");
  if (!parts.isEmpty()) text += QStringLiteral(", ") + parts.join(QStringLiteral(" and "));
  if (!tally.ids.empty()) {
    const QString what = ds0Groups ? QStringLiteral("DS0 group") : QStringLiteral("peer");
    text +=
        QStringLiteral(", %1%2 %3")
            .arg(what, tally.ids.size() > 1 ? QStringLiteral("s") : QString(), idList(tally.ids));
  }
  return text;
}

struct Tally {
  int channels = 0;
  int idle = 0;
  std::set<qint32> ids;
  bool incoming = false;
};

QString groupMeaning(const Tally &tally, bool ds0Groups) {
  const std::set<qint32> &ids = tally.ids;
  // Idle channels often report peer 0: say so when every channel of the
  // colour is idle, which is what the cells show.
  if (!ds0Groups && ids == std::set<qint32>{0} && tally.idle == tally.channels)
    return QStringLiteral("Peer 0, idle channels only");
  const QString what = ds0Groups ? QStringLiteral("DS0 group") : QStringLiteral("Peer");
  return QStringLiteral("%1%2 %3%4")
      .arg(what, ids.size() > 1 ? QStringLiteral("s") : QString(), idList(ids),
           tally.incoming ? QStringLiteral(", incoming calls") : QString());
}

}  // namespace

QList<LegendRow> colourLegend(const ChannelTable &table) {
  std::map<quint32, StateTally> states;
  std::map<quint32, Tally> groups;
  std::map<quint32, int> lights;
  for (const auto &[ch, cell] : table.cells()) {
    if (cell.Sh_State.visible) {
      StateTally &t = states[cell.Sh_State.back.rgb];
      ++t.channels;
      const StateTip::Kind kind = cell.Sh_State.tip.kind;
      if (kind == StateTip::Kind::In || kind == StateTip::Kind::Out) {
        ++(kind == StateTip::Kind::In ? t.in : t.out);
        t.ids.insert(cell.Sh_State.tip.peer);
      }
    }
    const GroupSquare &sq = cell.Sh_Group;
    if (sq.visible && sq.opaque) {
      Tally &t = groups[sq.back.rgb];
      ++t.channels;
      if (cell.Sh_State.tip.kind == StateTip::Kind::Idle) ++t.idle;
      t.ids.insert(sq.peerId);
      // The colour of an incoming call's peer is shifted in phase.
      const double spread = table.groupColor();
      if (sq.back == PeerColor(sq.peerId, 1, spread) && sq.back != PeerColor(sq.peerId, 0, spread))
        t.incoming = true;
    }
    if (cell.BadLight.visible) ++lights[cell.BadLight.colour.rgb];
  }

  QList<LegendRow> rows;
  for (const auto &[rgb, tally] : states) {
    const Colour c = Colour::fromRgb(rgb);
    rows.append(
        {LegendRow::Kind::State, c, stateMeaning(c, tally, table.Ds0Groups()), tally.channels});
  }
  rows.append({LegendRow::Kind::Direction, std::nullopt,
               QStringLiteral("State box in the top-left corner: outgoing call (Ds0 out)"), 0});
  rows.append({LegendRow::Kind::Direction, std::nullopt,
               QStringLiteral("State box in the bottom-right corner: incoming call (Ds0 in)"), 0});
  if (!lights.empty()) {
    int n = 0;
    for (const auto &[rgb, count] : lights) n += count;
    rows.append({LegendRow::Kind::Light, colours::Red,
                 QStringLiteral("Quality light: redder for the red weight, bluer for the blue "
                                "weight, larger for both together"),
                 n});
  }
  for (const auto &[rgb, tally] : groups)
    rows.append({LegendRow::Kind::Group, Colour::fromRgb(rgb),
                 groupMeaning(tally, table.Ds0Groups()), tally.channels});
  for (const auto &[condition, meaning] :
       {std::pair{SpanCondition::Loss, QStringLiteral("Span label: loss of signal or down")},
        std::pair{SpanCondition::Alarm, QStringLiteral("Span label: span alarm")}})
    rows.append({LegendRow::Kind::Span, spanConditionColour(condition), meaning, 0});
  return rows;
}
