#pragma once
// The "state first" palette of the channel panel: each cell's square is
// filled with its state colour and its peer or DS0 group colour becomes a
// thin border, so the state is what the eye meets first. It is painted
// over the classic cells of the region being painted (the panel's overlay),
// so the classic paint stays as it is and nothing is drawn while the
// palette is not chosen.

class ChannelPanel;
class ChannelTable;
class QPainter;
class QRegion;

class StateFirstPainter {
 public:
  StateFirstPainter(const ChannelTable &table, const ChannelPanel &panel);

  // Paints the cells the panel has just drawn.
  void paint(QPainter &p, const QRegion &region) const;

  // Width of the group colour border, in pixels.
  static constexpr int kBorderPx = 2;

 private:
  const ChannelTable &table_;
  const ChannelPanel &panel_;
};
