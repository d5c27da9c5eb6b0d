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
struct StateName {
  qint16 code;
  const char *words;
};
constexpr std::array<StateName, 10> kStateNames = {{
    {0, "Idle"},
    {1, "Idle"},
    {2, "In use: a call carried or set up"},
    {3, "In use: a call carried or set up"},
    {4, "Idle"},
    {5, "In use: a call carried or set up"},
    {6, "In use: a call carried or set up"},
    {7, "In use: a call carried or set up"},
    {21, "In use: a call carried or set up"},
    {22, "In use: a call carried or set up"},
}};

bool idle(qint16 code) {
  const int low = code & 7;
  return low == 0 || low == 1 || low == 4;
}

// "Idle (state 0)", "In use: a call carried or set up (state 2 out, 10 in)".
QString stateName(const StateName &s) {
  if (idle(s.code)) return QStringLiteral("%1 (state %2)").arg(QLatin1String(s.words)).arg(s.code);
  const int in = s.code + 8;
  // Code 14 is the incoming code of 6's colour with a meaning of its own.
  if (in == 14)
    return QStringLiteral("%1 (state %2 out); in, marked ? and without a light (state 14 in)")
        .arg(QLatin1String(s.words))
        .arg(s.code);
  return QStringLiteral("%1 (state %2 out, %3 in)").arg(QLatin1String(s.words)).arg(s.code).arg(in);
}

QString stateMeaning(Colour colour) {
  QStringList names;
  for (const StateName &s : kStateNames)
    if (StateColor(s.code) == colour) names << stateName(s);
  return names.join(QStringLiteral("; or "));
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
  QStringList names;
  for (const qint32 id : ids) {
    if (names.size() == 4) {
      names << QStringLiteral("…");
      break;
    }
    names << QString::number(id);
  }
  const QString what = ds0Groups ? QStringLiteral("DS0 group") : QStringLiteral("Peer");
  return QStringLiteral("%1%2 %3%4")
      .arg(what, ids.size() > 1 ? QStringLiteral("s") : QString(), names.join(QStringLiteral(", ")),
           tally.incoming ? QStringLiteral(", incoming calls") : QString());
}

}  // namespace

QList<LegendRow> colourLegend(const ChannelTable &table) {
  std::map<quint32, int> states;
  std::map<quint32, Tally> groups;
  std::map<quint32, int> lights;
  for (const auto &[ch, cell] : table.cells()) {
    if (cell.Sh_State.visible) ++states[cell.Sh_State.back.rgb];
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
  for (const auto &[rgb, n] : states) {
    const Colour c = Colour::fromRgb(rgb);
    rows.append({LegendRow::Kind::State, c, stateMeaning(c), n});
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
