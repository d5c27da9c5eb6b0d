#pragma once
// What the colours of the channel panel mean, built from the same colour
// rules the panel paints with and from the cells as they are now: one row
// per state colour in use, per group square colour in use (with the peers
// or DS0 groups that have it), the quality light's colours while lights
// show, the two corners that give a call's direction and the span labels'
// condition colours.

#include <QList>
#include <QString>
#include <optional>

#include "platform/Colour.h"

class ChannelTable;

struct LegendRow {
  enum class Kind { State, Direction, Light, Group, Span };
  Kind kind;
  std::optional<Colour> colour;  // none for a row that only explains
  QString meaning;
  int channels = 0;  // cells showing this colour now
  bool operator==(const LegendRow &) const = default;
};

QList<LegendRow> colourLegend(const ChannelTable &table);
