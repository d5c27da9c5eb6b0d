#include "gateway_view/ChannelTable.h"

#include <array>
#include <cstring>
#include <optional>

#include "platform/VbText.h"
#include "relay/Fields.h"

namespace {

constexpr qint16 kCodeHoldsLight = 14;  // in use, incoming, shown without a light

bool isMarked(const QString &caption) {
  return caption.size() == 1 && (caption.front() == u'X' || caption.front() == u'x');
}

// Whether a call text holds "Blocked". The text is the payload's bytes, one
// character each, so the bytes are searched (memmem: Qt's general search
// costs several times as much for a needle this short).
bool mentionsBlocked(QByteArrayView payload) {
  static constexpr char kBlocked[] = "Blocked";
  if (payload.size() < qsizetype(sizeof kBlocked - 1)) return false;  // and never a null text
  return ::memmem(payload.data(), static_cast<size_t>(payload.size()), kBlocked,
                  sizeof kBlocked - 1) != nullptr;
}

bool inUse(qint16 state) {
  // Only the low three bits decide, so 10 (8 + 2) is in use just as 2 is.
  const int low = state & 7;
  return !(low == 0 || low == 1 || low == 4);
}

bool incoming(qint16 state) { return (state & 8) != 0; }

// Nearest whole twip, halves to even.
int roundTwips(double v) { return vb::toInt32(v).value_or(0); }

// Light colour from the two quality weights. Nothing when the light keeps its
// colour: both weights 0 or below, or a negative mixed component. The mixing
// product is 16-bit: beyond that range the mixed component is 0.
std::optional<Colour> lightColour(qint16 redWeight, qint16 blueWeight) {
  // Past this test the larger weight is above 0, so mix() never divides by zero.
  if (!(redWeight > 0 || blueWeight > 0)) return std::nullopt;
  auto mix = [](qint16 smaller, qint16 larger) -> std::optional<int> {
    const int product = smaller * 255;
    // 128 * 255 = 32640 still fits, 129 * 255 = 32895 does not: from 129 on, the smaller weight
    // contributes nothing.
    if (product > 32767 || product < -32768) return 0;
    const auto c = vb::toInt16(static_cast<double>(product) / larger);
    if (!c || *c < 0 || *c > 255) return std::nullopt;
    return *c;
  };
  // The component of the larger weight stays at 255 and the other is scaled: red 100 with blue 20
  // gives 20 * 255 / 100 = 51, so the light is 0xFF0033. Equal weights take the second branch.
  int red = 255;
  int blue = 255;
  if (blueWeight > redWeight) {
    const auto m = mix(redWeight, blueWeight);
    if (!m) return std::nullopt;
    red = *m;
  } else {
    const auto m = mix(blueWeight, redWeight);
    if (!m) return std::nullopt;
    blue = *m;
  }
  return Colour::fromRgb(static_cast<quint32>(red) << 16 | static_cast<quint32>(blue));
}

// The fields of a channel status: chained comma searches, each field the
// leading number of the text after its comma. A field that does not fit its
// width reads as 0, and so does a field whose comma is missing.
struct StatusFields {
  qint16 ch = 0;
  qint32 peer = 0;
  qint16 state = 0;
  qint16 red = 0;
  qint16 blue = 0;
};

StatusFields parseStatus(QByteArrayView payload) {
  std::array<double, 5> v{};
  qsizetype comma = 0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    // The first field starts at position 1, hence comma 0. Stopping at a missing comma matters,
    // because a search result of 0 would make the next field read the channel number again.
    if (i > 0 && (comma = fields::commaAfter(payload, comma)) == 0) break;
    v[i] = fields::numberAt(payload, comma + 1);
  }
  StatusFields f;
  f.ch = vb::toInt16(v[0]).value_or(0);
  f.peer = vb::toInt32(v[1]).value_or(0);
  f.state = vb::toInt16(v[2]).value_or(0);
  f.red = vb::toInt16(v[3]).value_or(0);
  f.blue = vb::toInt16(v[4]).value_or(0);
  return f;
}

}  // namespace

// What a painter shows of a cell; tool tips and tags do not count.
struct ChannelTable::PaintedLook {
  QRect squareBox, stateBox, lightBox;
  Colour squareBack, squareBorder;
  BorderStyle borderStyle = BorderStyle::None;
  bool opaque = false, squareVisible = false;
  Colour stateBack, stateFore;
  QString caption;
  bool stateVisible = false;
  Colour lightColour;
  bool lightVisible = false;
  bool operator==(const PaintedLook &) const = default;

  explicit PaintedLook(const ChannelCell &c)
      : squareBox(c.Sh_Group.box),
        stateBox(c.Sh_State.box),
        lightBox(c.BadLight.box),
        squareBack(c.Sh_Group.back),
        squareBorder(c.Sh_Group.border),
        borderStyle(c.Sh_Group.borderStyle),
        opaque(c.Sh_Group.opaque),
        squareVisible(c.Sh_Group.visible),
        stateBack(c.Sh_State.back),
        stateFore(c.Sh_State.fore),
        caption(c.Sh_State.caption),
        stateVisible(c.Sh_State.visible),
        lightColour(c.BadLight.colour),
        lightVisible(c.BadLight.visible) {}

  QRect bounds() const { return squareBox.united(stateBox).united(lightBox); }
};

ChannelTable::ChannelTable(double &groupColor, QObject *parent)
    : QObject(parent), groupColor_(groupColor) {
  // Window load: span 1's label exists from the start; the first cell
  // column begins 100 twips right of it.
  SpanLabel first;
  first.box = QRect(kSpanLabelLeft, cellOriginY_, kSpanLabelWidth, kSpanLabelHeight);
  first.caption = QStringLiteral("Span &1 dwn");
  spanLabels_.emplace(qint16{1}, first);
  // 50 + 1455 + 100 = 1605. Left plus width is used because QRect::right() is one less than the
  // real edge.
  cellOriginX_ = vb::toInt16(first.box.left() + first.box.width() + 100).value_or(cellOriginX_);
}

void ChannelTable::setWindowWidthQuery(std::function<int()> query) {
  // A window that goes leaves its width to the table, which widens on
  // from there.
  if (windowWidthQuery_ && !query) ownWindowWidth_ = windowWidthQuery_();
  windowWidthQuery_ = std::move(query);
}

void ChannelTable::setTraceQuery(std::function<bool(qint16)> query) {
  traceQuery_ = std::move(query);
}

int ChannelTable::windowWidth() const {
  return windowWidthQuery_ ? windowWidthQuery_() : ownWindowWidth_;
}

const ChannelCell *ChannelTable::cell(qint16 ch) const { return findCell(ch); }

ChannelCell *ChannelTable::findCell(qint16 ch) const {
  if (ch < 0 || static_cast<size_t>(ch) >= byChannel_.size()) return nullptr;
  return byChannel_[static_cast<size_t>(ch)];
}

void ChannelTable::reindex() {
  byChannel_.assign(cells_.empty() ? 0 : static_cast<size_t>(cells_.rbegin()->first) + 1, nullptr);
  for (auto &[ch, c] : cells_)
    if (ch >= 0) byChannel_[static_cast<size_t>(ch)] = &c;
}

const SpanLabel *ChannelTable::spanLabel(qint16 span) const {
  const auto it = spanLabels_.find(span);
  return it == spanLabels_.end() ? nullptr : &it->second;
}

QRect ChannelTable::extent() const {
  QRect r;
  for (const auto &[span, label] : spanLabels_) r = r.united(label.box);
  for (const auto &[ch, c] : cells_) r = r.united(c.Sh_Group.box);
  return r;
}

QString StateTip::text() const {
  switch (kind) {
    case Kind::None:
      return {};
    case Kind::In:
      return vb::numberText(qint64{ch}) +
             (ds0Groups ? QStringLiteral(" - R Ds0 group ") : QStringLiteral(" - R VoIP ID ")) +
             vb::numberText(qint64{peer});
    case Kind::Out:
      return vb::numberText(qint64{ch}) +
             (ds0Groups ? QStringLiteral(" - O Ds0 group ") : QStringLiteral(" - O Pots ID ")) +
             vb::numberText(qint64{peer});
    case Kind::Idle:
      return ds0Groups ? vb::numberText(qint64{ch}) + QStringLiteral(" Idle Ds0 Grp") +
                             vb::numberText(qint64{peer})
                       : vb::numberText(qint64{ch}) + QStringLiteral(" Idle");
  }
  return {};
}

Colour ChannelTable::peerColour(qint32 peer, qint16 phase) {
  const double spread = groupColor_;
  PeerColourSlot &slot = peerColours_[((static_cast<quint32>(peer) * 0x9E3779B1u) >> 24 ^
                                       static_cast<quint32>(phase)) %
                                      peerColours_.size()];
  // A spread that is not a number never equals itself: such colours are
  // computed every time.
  if (!slot.used || slot.peer != peer || slot.phase != phase || !(slot.spread == spread)) {
    slot = PeerColourSlot{peer, phase, spread, PeerColor(peer, phase, spread), true};
  }
  return slot.colour;
}

void ChannelTable::reportChange(qint16 ch, const PaintedLook &before, const ChannelCell &after) {
  const PaintedLook now(after);
  if (before == now) return;
  if (before.squareBox != now.squareBox || before.stateBox != now.stateBox ||
      before.lightBox != now.lightBox)
    emit cellGeometryChanged(ch);
  emit dirtied(before.bounds().united(now.bounds()));
}

// ---------------------------------------------------------------------------
// Cell creation

ChannelCell &ChannelTable::CreateChannelCell(qint16 ch, qint16 state, qint32 peer) {
  const int s = ch / 100;
  const int d = ch % 100;
  const int k = (d - 1) + (d - 1) / 6;  // one empty column after every six DS0s
  const int xo = k * kCellWidth;
  const int yo = (s - 1) * kCellHeight;

  // New squares follow the colour mode in force, so that cells created
  // after "&No Color" stay uncoloured like the others.
  ChannelCell c;
  GroupSquare &sq = c.Sh_Group;
  sq.box = QRect(cellOriginX_ + xo, cellOriginY_ + yo, kCellWidth, kCellHeight);
  sq.opaque = squaresOpaque_;
  sq.borderStyle = normalBorderStyle_;
  const bool widen = sq.box.left() + sq.box.width() > windowWidth();
  sq.peerId = peer & 0xFFFFFF;

  if (s > gblBrdMax_) gblBrdMax_ = static_cast<qint16>(s);
  if (s < gblBrdMin_ && ch >= 100) gblBrdMin_ = static_cast<qint16>(s);

  const auto span = static_cast<qint16>(s);
  const bool newLabel = spanLabels_.find(span) == spanLabels_.end();
  if (newLabel) {
    SpanLabel label;
    label.box = QRect(kSpanLabelLeft, sq.box.top(), kSpanLabelWidth, kSpanLabelHeight);
    label.caption = QStringLiteral("Span &") + QString::number(s);
    spanLabels_.emplace(span, label);
  }
  SpanLabel &label = spanLabels_[span];
  const bool labelMoved = label.box.top() != sq.box.top();
  label.box.moveTop(sq.box.top());

  c.Sh_State.box =
      QRect(cellOriginX_ + (kCellWidth - kStateBoxSize) / 2 + xo,
            cellOriginY_ + (kCellHeight - kStateBoxSize) / 2 + yo, kStateBoxSize, kStateBoxSize);
  c.BadLight.box =
      QRect(cellOriginX_ + (kCellWidth - kLightSize) / 2 + xo,
            cellOriginY_ + (kCellHeight - kLightSize) / 2 + yo, kLightSize, kLightSize);

  if (ch > highestChannelLoaded_) highestChannelLoaded_ = ch;
  lastChannelLoaded_ = ch;

  c.Sh_State.back = StateColor(state);
  sq.back = peerColour(peer, incoming(state) && peer > 31 ? 1 : 0);
  sq.border = sq.back;
  c.BadLight.tag = incoming(state) ? QStringLiteral("R") : QStringLiteral("O");

  ChannelCell &made = cells_.emplace(ch, std::move(c)).first->second;
  if (static_cast<size_t>(ch) >= byChannel_.size()) byChannel_.resize(static_cast<size_t>(ch) + 1);
  byChannel_[static_cast<size_t>(ch)] = &made;
  // The cell is in the table before anyone hears of it: a handler of these
  // signals may run further messages.
  if (widen) {
    if (!windowWidthQuery_) ownWindowWidth_ += kWidenStep;
    emit widenWindow(kWidenStep);
  }
  if (newLabel || labelMoved) emit spanLabelChanged(span);
  return made;
}

// ---------------------------------------------------------------------------
// Channel status

void ChannelTable::channelStatus(QByteArrayView payload) {
  const StatusFields f = parseStatus(payload);
  UpdateChannel(f.ch, f.state, f.peer, f.red, f.blue);
  const ChannelCell *c = cell(f.ch);
  // Channel numbers up to 100 never get a cell, so there is no state colour to pass on.
  if (!c) return;
  const TextColours colours = TextSetColor(c->Sh_State.back);
  if (f.ch == gblidx_) emit callTextColoured(colours);
  const auto ds0 = static_cast<qint16>(f.ch % 100);
  if (ds0 >= 1 && ds0 <= 31)
    emit callDetailLineColoured(static_cast<qint16>(f.ch / 100), ds0, colours);
}

void ChannelTable::UpdateChannel(qint16 ch, qint16 state, qint32 peer, qint16 RedWeight,
                                 qint16 BlueWeight) {
  if (ch <= 100) return;
  ChannelCell *found = findCell(ch);
  ChannelCell &c = found ? *found : CreateChannelCell(ch, state, peer);
  const PaintedLook before(c);
  GroupSquare &sq = c.Sh_Group;
  StateBox &st = c.Sh_State;
  Light &light = c.BadLight;

  st.back = StateColor(state);
  st.fore = ContrastTextColor(st.back);

  const bool busy = inUse(state);
  const bool dirR = incoming(state);
  sq.back = peerColour(peer, dirR && busy && peer > 31 ? 1 : 0);
  if (ch != gblidx_) sq.border = sq.back;  // the hovered cell keeps its highlight
  sq.peerId = peer & 0xFFFFFF;

  const QRect &b = sq.box;
  st.tip.ch = ch;
  st.tip.peer = peer;
  st.tip.ds0Groups = ds0Groups_;
  if (busy && dirR) {
    light.tag = QStringLiteral("R");
    st.tip.kind = StateTip::Kind::In;
    st.box.moveTo(b.left() + b.width() - st.box.width() - 40,
                  b.top() + b.height() - st.box.height() - 10);
  }
  if (busy && !dirR) {
    light.tag = QStringLiteral("O");
    st.tip.kind = StateTip::Kind::Out;
    st.box.moveTo(b.left() + 40, b.top() + 20);
  }
  if (busy) {
    // 16-bit sum: beyond it the light has no size; a negative size is not
    // applied and the light keeps its box.
    const int sum = RedWeight + BlueWeight;
    int size = 0;
    if (sum >= -32768 && sum <= 32767)
      size = roundTwips(static_cast<double>(sum) * st.box.width() / 100.0);
    if (size >= 0) {
      light.box = QRect(roundTwips((b.width() - size) / 2.0 + b.left()),
                        roundTwips((b.height() - size) / 2.0 + b.top()), size, size);
    }
  } else {
    st.tip.kind = StateTip::Kind::Idle;
    st.box.moveTo(roundTwips((b.width() - st.box.width()) / 2.0 + b.left()),
                  roundTwips((b.height() - st.box.height()) / 2.0 + b.top()));
  }

  sq.visible = true;
  st.visible = true;

  if (state != kCodeHoldsLight && busy) {
    if (const auto colour = lightColour(RedWeight, BlueWeight)) light.colour = *colour;
    light.visible = true;
    st.caption = isMarked(st.caption) ? QStringLiteral("X") : QString();
  } else {
    if (state == kCodeHoldsLight)
      st.caption = isMarked(st.caption) ? QStringLiteral("x") : QStringLiteral("?");
    light.visible = false;
  }
  reportChange(ch, before, c);
}

// ---------------------------------------------------------------------------
// Call information

void ChannelTable::callInformation(QByteArrayView payload) {
  const qint16 ch = vb::toInt16(vb::val(payload)).value_or(0);
  const QString text = QString::fromLatin1(payload);
  const auto span = static_cast<qint16>(ch / 100);
  const auto ds0 = static_cast<qint16>(ch % 100);

  ChannelCell *c = findCell(ch);
  if (c) {
    const PaintedLook before(*c);
    StateBox &st = c->Sh_State;
    st.tag = text;
    if (mentionsBlocked(payload) && !isMarked(st.caption)) st.caption = QStringLiteral("!");
    reportChange(ch, before, *c);
    // Traced by the label of the span the cell sits in.
    if (st.caption == u"X" && traceQuery_ && traceQuery_(span)) emit debugPrint(text);
  }
  if (ch == gblidx_ || gblidx_ == 0) {
    if (c) emit callTextColoured(TextSetColor(c->Sh_State.back));
    emit callTextChanged(text);
  }
  if (ds0 >= 1 && ds0 <= 31) emit callDetailLineText(span, ds0, text);
}

// ---------------------------------------------------------------------------
// Hover, marks, rubber band

void ChannelTable::hoverCell(qint16 ch) {
  if (gblidx_ == ch) return;
  const auto it = cells_.find(ch);
  if (it == cells_.end()) return;
  // A pointer that jumps from one state box to another without crossing the
  // background must not leave the first one highlighted.
  clearHover();
  ChannelCell &c = it->second;
  const PaintedLook before(c);
  c.Sh_Group.border = GetBorderColor(c.Sh_Group.back);
  c.Sh_Group.borderStyle = BorderStyle::Solid;
  gblidx_ = ch;
  reportChange(ch, before, c);
  emit callTextColoured(TextSetColor(c.Sh_State.back));
  emit callTextChanged(c.Sh_State.tag);
}

void ChannelTable::clearHover() {
  if (gblidx_ == 0) return;
  const auto it = cells_.find(gblidx_);
  if (it != cells_.end()) {
    ChannelCell &c = it->second;
    const PaintedLook before(c);
    c.Sh_Group.border = c.Sh_Group.back;
    c.Sh_Group.borderStyle = normalBorderStyle_;
    reportChange(gblidx_, before, c);
  }
  gblidx_ = 0;
}

void ChannelTable::setMark(qint16 ch, const QString &caption) {
  const auto it = cells_.find(ch);
  if (it == cells_.end()) return;
  const PaintedLook before(it->second);
  it->second.Sh_State.caption = caption;
  reportChange(ch, before, it->second);
}

void ChannelTable::toggleMark(qint16 ch) {
  const ChannelCell *c = cell(ch);
  if (!c) return;
  // "?" and "!" count as unmarked and become "X"; "x" is cleared.
  setMark(ch, isMarked(c->Sh_State.caption) ? QString() : QStringLiteral("X"));
}

void ChannelTable::toggleInside(const QRect &band) {
  const int left = band.left();
  const int top = band.top();
  // Walk by channel number: a handler of the dirtied signal may run further
  // messages that create cells.
  for (auto it = cells_.begin(); it != cells_.end();) {
    const qint16 ch = it->first;
    const QRect &b = it->second.Sh_State.box;
    // All four comparisons are strict, so a band without width or height toggles nothing.
    if (b.top() > top && top + band.height() > b.top() && b.left() > left &&
        left + band.width() > b.left())
      toggleMark(ch);
    // Continues at the next higher channel number, which also reaches cells added further on
    // during the signal.
    it = cells_.upper_bound(ch);
  }
}

void ChannelTable::unmarkAll() {
  for (auto it = cells_.begin(); it != cells_.end();) {
    const qint16 ch = it->first;
    if (!it->second.Sh_State.caption.isEmpty()) setMark(ch, QString());
    it = cells_.upper_bound(ch);
  }
}

void ChannelTable::setGrouper(const QRect &box, bool visible) {
  const Band before = grouper_;
  grouper_ = Band{box, visible};
  // A hidden band may change its box without a repaint; the new box is stored all the same.
  if (before.visible == grouper_.visible && (!visible || before.box == box)) return;
  QRect r;
  if (before.visible) r = r.united(before.box);
  if (grouper_.visible) r = r.united(grouper_.box);
  // The dotted outline lies on the rectangle's edges.
  emit dirtied(r.adjusted(-15, -15, 15, 15));
}

// ---------------------------------------------------------------------------
// Colour modes

void ChannelTable::setGroupColorMode(qint16 i) {
  if (i < 0) return;
  groupColorMode_ = i;
  background_ = Background::ButtonFace;
  // Only mode 0 alters the squares. The two defaults change with them, because new cells and
  // clearHover() read those.
  if (i == 0) {
    normalBorderStyle_ = BorderStyle::None;
    squaresOpaque_ = false;
    for (auto &[ch, c] : cells_) {
      c.Sh_Group.opaque = false;
      c.Sh_Group.borderStyle = BorderStyle::None;
    }
  }
  emit panelChanged();
}

void ChannelTable::colorScrollChanged(int value) {
  // Writes through the reference to the shared setting, and must precede the loop that reads it: a
  // scroll value of 25 becomes 2.5.
  groupColor_ = value / 10.0;
  normalBorderStyle_ = BorderStyle::InsideSolid;
  squaresOpaque_ = true;
  for (auto &[ch, c] : cells_) {
    GroupSquare &sq = c.Sh_Group;
    sq.opaque = true;
    sq.borderStyle = BorderStyle::InsideSolid;
    // The state code is not kept in the cell, so the direction comes from the light's tag.
    const bool phase = sq.peerId > 31 && c.BadLight.tag == u"R";
    sq.back = PeerColor(sq.peerId, phase ? 1 : 0, groupColor_);
    sq.border = sq.back;
  }
  emit panelChanged();
}

// ---------------------------------------------------------------------------
// Contents

ChannelTable::Contents ChannelTable::contents() const {
  Contents c;
  c.cells = cells_;
  c.spanLabels = spanLabels_;
  c.cellOriginX = cellOriginX_;
  c.cellOriginY = cellOriginY_;
  c.gblBrdMin = gblBrdMin_;
  c.gblBrdMax = gblBrdMax_;
  c.lastChannelLoaded = lastChannelLoaded_;
  c.highestChannelLoaded = highestChannelLoaded_;
  c.ownWindowWidth = ownWindowWidth_;
  c.groupColor = groupColor_;
  if (const auto it = c.cells.find(gblidx_); it != c.cells.end()) {
    GroupSquare &sq = it->second.Sh_Group;
    sq.border = sq.back;
    sq.borderStyle = normalBorderStyle_;
  }
  return c;
}

void ChannelTable::restore(const Contents &contents) {
  gblidx_ = 0;
  cells_ = contents.cells;
  reindex();
  spanLabels_ = contents.spanLabels;
  cellOriginX_ = contents.cellOriginX;
  cellOriginY_ = contents.cellOriginY;
  gblBrdMin_ = contents.gblBrdMin;
  gblBrdMax_ = contents.gblBrdMax;
  lastChannelLoaded_ = contents.lastChannelLoaded;
  highestChannelLoaded_ = contents.highestChannelLoaded;
  ownWindowWidth_ = contents.ownWindowWidth;
  // The squares follow the colour mode in force now, as new ones do. A
  // spread that is not a number never equals itself: then they are
  // recoloured too.
  const bool recolour = !(contents.groupColor == groupColor_);
  for (auto &[ch, c] : cells_) {
    GroupSquare &sq = c.Sh_Group;
    sq.opaque = squaresOpaque_;
    sq.borderStyle = normalBorderStyle_;
    if (recolour) {
      const bool phase = sq.peerId > 31 && c.BadLight.tag == u"R";
      sq.back = PeerColor(sq.peerId, phase ? 1 : 0, groupColor_);
    }
    sq.border = sq.back;
  }
  emit restored();
}
