#include "operator_aids/ColourLegend.h"

#include <array>
#include <map>
#include <set>

#include "gateway_view/ChannelTable.h"
#include "gateway_view/Colours.h"
#include "operator_aids/SpanCondition.h"

namespace {

// The state codes that have a colour of their own; every other code is
// drawn as code 0 is.
constexpr std::array<qint16, 10> kColouredCodes = {0, 1, 2, 3, 4, 5, 6, 7, 21, 22};

bool idle(qint16 code) {
  const int low = code & 7;
  return low == 0 || low == 1 || low == 4;
}

QString stateMeaning(Colour colour) {
  QStringList codes;
  bool anyIdle = false, anyInUse = false;
  for (const qint16 code : kColouredCodes) {
    if (StateColor(code) != colour) continue;
    codes << QString::number(code);
    (idle(code) ? anyIdle : anyInUse) = true;
  }
  const QString use = anyIdle && anyInUse ? QStringLiteral("idle or in use")
                      : anyIdle           ? QStringLiteral("idle")
                                          : QStringLiteral("in use");
  return QStringLiteral("State %1: %2").arg(codes.join(QStringLiteral(", ")), use);
}

struct Tally {
  int channels = 0;
  std::set<qint32> ids;
  bool incoming = false;
};

QString groupMeaning(const Tally &tally, bool ds0Groups) {
  const std::set<qint32> &ids = tally.ids;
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
