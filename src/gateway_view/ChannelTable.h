#pragma once
// The channel cells of the span panel, ordered by channel number, and the
// panel's layout bookkeeping. Each cell holds exactly what its three drawn
// items show: the group square (peer colour), the state box (state colour,
// mark, tool tip, call text) and the quality light. All geometry is in twips,
// relative to the panel's top-left corner.
//
// The table applies the relay's channel status ("t") and call information
// ("c"/"C") messages, the hover highlight, marks and the group colour modes.
// It reports what the window has to do as signals: the rectangles it dirtied
// for the painter, new span labels, the window widening, and the colours and
// texts of the call information line, the call detail lines and the debug
// window.

#include <QByteArrayView>
#include <QMetaType>
#include <QObject>
#include <QRect>
#include <QString>
#include <array>
#include <functional>
#include <map>
#include <vector>

#include "gateway_view/Colours.h"

// Border styles of a group square, with the numbers the menus and the
// configuration talk about.
enum class BorderStyle : qint16 { None = 0, Solid = 1, InsideSolid = 6 };

struct GroupSquare {
  QRect box;  // drawn as a square: side = the smaller of width and height, centred
  Colour back = colours::Black;
  Colour border = colours::Black;
  BorderStyle borderStyle = BorderStyle::InsideSolid;
  bool opaque = true;
  bool visible = false;
  qint32 peerId = 0;  // low 24 bits of the last status's peer id
};

// What the tool tip of a state box speaks of, as the last status left it.
// The text is built only when it is read: a status costs no text.
struct StateTip {
  enum class Kind : quint8 { None, In, Out, Idle };
  Kind kind = Kind::None;
  bool ds0Groups = false;  // the peer field in force when the status came
  qint16 ch = 0;
  qint32 peer = 0;
  constexpr bool operator==(const StateTip &) const = default;
  // " 417 - R VoIP ID  30170", " 417 - O Pots ID  9", " 417 Idle", the DS0
  // group forms while `ds0Groups`; empty before the first status.
  QString text() const;
};

struct StateBox {
  QRect box;
  Colour back = colours::Black;
  Colour fore = colours::White;
  QString caption;  // the mark: "", "X", "x", "?" or "!"
  StateTip tip;
  QString tag;  // the last call information text, unchanged
  bool visible = false;
  QString toolTip() const { return tip.text(); }
};

struct Light {
  QRect box;
  Colour colour = colours::Red;
  bool visible = false;
  QString tag;  // "R" or "O": direction of the last status that had a call
};

struct ChannelCell {
  GroupSquare Sh_Group;
  StateBox Sh_State;
  Light BadLight;
};

struct SpanLabel {
  QRect box;
  QString caption;  // with "&" before the access key
};

// The rubber band used to mark several cells at once.
struct Band {
  QRect box;
  bool visible = false;
};

class ChannelTable : public QObject {
  Q_OBJECT

  using CellMap = std::map<qint16, ChannelCell>;

 public:
  // What the relay's messages build in the table, as plain values: the
  // cells, the span labels and the layout bookkeeping, with the colour
  // spread they were coloured with. Taken before a log is played and given
  // back to go back in it.
  struct Contents {
    CellMap cells;
    std::map<qint16, SpanLabel> spanLabels;
    qint16 cellOriginX = 0;
    qint16 cellOriginY = 0;
    qint16 gblBrdMin = 0;
    qint16 gblBrdMax = 0;
    qint32 lastChannelLoaded = 0;
    qint32 highestChannelLoaded = 0;
    int ownWindowWidth = 0;
    double groupColor = 0;
  };

  // Designed sizes, in twips.
  static constexpr int kCellWidth = 345;
  static constexpr int kCellHeight = 300;
  static constexpr int kStateBoxSize = 150;
  static constexpr int kLightSize = 180;
  static constexpr int kSpanLabelLeft = 50;
  static constexpr int kSpanLabelWidth = 1455;
  static constexpr int kSpanLabelHeight = 240;
  static constexpr int kDesignedWindowWidth = 12090;
  static constexpr int kWidenStep = 10 * kCellWidth;

  enum class Background { Design, ButtonFace };

  // `groupColor` is the global GroupColor setting: read for every peer
  // colour, written by the colour scroll. It must outlive the table.
  explicit ChannelTable(double &groupColor, QObject *parent = nullptr);

  // The main window's width in twips, compared with each new square's right
  // edge. Without a query the table assumes the designed width, or the width
  // the last query gave before it was removed, grown by every widening it
  // asked for since.
  void setWindowWidthQuery(std::function<int()> query);
  // The width the table compares with: the query's answer, or its own.
  int windowWidth() const;
  // Whether the span label of a span is checked (call texts of its marked
  // channels go to the debug window). Without a query no span is traced.
  void setTraceQuery(std::function<bool(qint16 span)> query);

  // Relay messages; the payload is the message without its type letter.
  void channelStatus(QByteArrayView payload);
  void callInformation(QByteArrayView payload);

  // Applies one status to the cell of `ch`, creating the cell first.
  void UpdateChannel(qint16 ch, qint16 state, qint32 peer, qint16 RedWeight, qint16 BlueWeight);

  // Hover highlight: the cell under the pointer gets a contrasting border.
  void hoverCell(qint16 ch);
  void clearHover();

  // Marks and the rubber band.
  void setMark(qint16 ch, const QString &caption);
  void toggleMark(qint16 ch);
  void setGrouper(const QRect &box, bool visible);
  const Band &Grouper() const { return grouper_; }
  // Toggles, in ascending channel order, the mark of every cell whose state
  // box has its top-left corner strictly inside `band` (twips).
  void toggleInside(const QRect &band);
  // Clears every caption that is not empty ("X", "x", "?" and "!").
  void unmarkAll();

  // Peer field: while set, tool tips speak of DS0 groups.
  void setDs0Groups(bool on) { ds0Groups_ = on; }
  bool Ds0Groups() const { return ds0Groups_; }

  // Colour modes. `setGroupColorMode` covers the panel side of a click on
  // the colour mode menu (the menu's check marks are the caller's);
  // `colorScrollChanged` recolours every square from the scroll value.
  void setGroupColorMode(qint16 i);
  void colorScrollChanged(int value);
  qint16 GroupColorMode() const { return groupColorMode_; }
  BorderStyle NormalBorderStyle() const { return normalBorderStyle_; }
  double groupColor() const { return groupColor_; }
  Background background() const { return background_; }

  // Reading the cells.
  const ChannelCell *cell(qint16 ch) const;
  const std::map<qint16, ChannelCell> &cells() const { return cells_; }
  const SpanLabel *spanLabel(qint16 span) const;
  const std::map<qint16, SpanLabel> &spanLabels() const { return spanLabels_; }
  // Bounding rectangle of every square and span label.
  QRect extent() const;

  qint16 gblidx() const { return gblidx_; }
  qint16 CellOriginX() const { return cellOriginX_; }
  qint16 CellOriginY() const { return cellOriginY_; }
  qint16 GblBrdMin() const { return gblBrdMin_; }
  qint16 GblBrdMax() const { return gblBrdMax_; }
  qint32 LastChannelLoaded() const { return lastChannelLoaded_; }
  qint32 HighestChannelLoaded() const { return highestChannelLoaded_; }

  // The cells as they stand, the hover highlight taken off.
  Contents contents() const;
  // Puts back contents taken earlier: cells made since go, the others get
  // their state back. What the operator chose in the meantime stays: the
  // colour mode (squares recoloured when the spread moved), the peer field,
  // the rubber band; the hover highlight ends. Sends restored() once.
  void restore(const Contents &contents);

 signals:
  // Everything may have changed: cells came, went or moved, span labels
  // too. Whoever keeps anything per cell or per span reads it all again.
  void restored();

  // Something inside this rectangle (twips) must be painted again.
  void dirtied(const QRect &twips);
  // A drawn item of the cell of `ch` moved or changed size (sent before the
  // cell's dirtied()).
  void cellGeometryChanged(qint16 ch);
  // The whole panel must be painted again (background or colour mode).
  void panelChanged();
  // A span label was created or moved.
  void spanLabelChanged(qint16 span);
  // The main window must grow by this many twips.
  void widenWindow(int twips);
  // The call information line: its colours and its text.
  void callTextColoured(TextColours colours);
  void callTextChanged(const QString &text);
  // The line of DS0 `ds0` (1 to 31) in every visible call detail window
  // showing `span`.
  void callDetailLineColoured(qint16 span, qint16 ds0, TextColours colours);
  void callDetailLineText(qint16 span, qint16 ds0, const QString &text);
  // Text for the debug window.
  void debugPrint(const QString &text);

 private:
  struct PaintedLook;
  ChannelCell &CreateChannelCell(qint16 ch, qint16 state, qint32 peer);
  // The cell of a channel, found in one step (nullptr when there is none).
  ChannelCell *findCell(qint16 ch) const;
  void reindex();
  void reportChange(qint16 ch, const PaintedLook &before, const ChannelCell &after);
  // PeerColor of the spread in force, remembered per recent peer and phase:
  // most statuses come from peers seen a moment ago, and the colour costs
  // three sines.
  Colour peerColour(qint32 peer, qint16 phase);

  double &groupColor_;
  std::function<int()> windowWidthQuery_;
  std::function<bool(qint16)> traceQuery_;
  int ownWindowWidth_ = kDesignedWindowWidth;

  CellMap cells_;
  // The cells by channel number (cells exist only above 100), beside the
  // ordered map that owns them.
  std::vector<ChannelCell *> byChannel_;
  std::map<qint16, SpanLabel> spanLabels_;
  Band grouper_;

  qint16 gblidx_ = 0;
  qint16 cellOriginX_ = 0;
  qint16 cellOriginY_ = 100;
  qint16 gblBrdMin_ = 100;
  qint16 gblBrdMax_ = 0;
  qint32 lastChannelLoaded_ = 1;
  qint32 highestChannelLoaded_ = 1;

  bool ds0Groups_ = false;
  qint16 groupColorMode_ = 0;
  BorderStyle normalBorderStyle_ = BorderStyle::InsideSolid;
  bool squaresOpaque_ = true;
  Background background_ = Background::Design;

  struct PeerColourSlot {
    qint32 peer = 0;
    qint16 phase = 0;
    double spread = 0;
    Colour colour;
    bool used = false;
  };
  std::array<PeerColourSlot, 256> peerColours_{};
};

Q_DECLARE_METATYPE(TextColours)
