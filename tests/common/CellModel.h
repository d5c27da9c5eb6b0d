#pragma once
// Everything the cells of a channel table show, one line per cell: what
// tests compare to tell that two monitors reached the same panel.

#include <QRect>
#include <QStringList>

#include "gateway_view/ChannelTable.h"

inline QStringList describeCells(const ChannelTable &table) {
  QStringList lines;
  auto rect = [](const QRect &r) {
    return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
  };
  for (const auto &[ch, c] : table.cells()) {
    const GroupSquare &g = c.Sh_Group;
    const StateBox &s = c.Sh_State;
    const Light &l = c.BadLight;
    lines << QStringLiteral(
                 "%1 sq %2 %3 %4 %5 %6 st %7 %8 %9 [%10] [%11] [%12] %13 li %14 %15 %16 %17")
                 .arg(ch)
                 .arg(rect(g.box))
                 .arg(g.back.rgb, 6, 16)
                 .arg(g.border.rgb, 6, 16)
                 .arg(g.visible)
                 .arg(g.peerId)
                 .arg(rect(s.box))
                 .arg(s.back.rgb, 6, 16)
                 .arg(s.fore.rgb, 6, 16)
                 .arg(s.caption, s.toolTip(), s.tag)
                 .arg(s.visible)
                 .arg(rect(l.box))
                 .arg(l.colour.rgb, 6, 16)
                 .arg(l.visible)
                 .arg(l.tag);
  }
  return lines;
}
