/*
 * Paints the channel table as a grid of squares, state boxes and lights, and turns mouse input
 * into hovers, clicks and selection bands. The table owns all positions in twips; the panel
 * converts them to pixels with the screen resolution and its own scale, and caches the result per
 * cell. Changes in the table are gathered as dirt, and a zero-length timer turns them into one
 * update, after which paintEvent looks up only the cells near the exposed region. Mouse handlers
 * write the band back to the table, which holds the single copy that is painted. A small separate
 * widget draws the legend.
 */
#include "gateway_view/ChannelPanel.h"

#include <QCheckBox>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "gateway_view/ChannelTable.h"
#include "platform/Twips.h"
#include "platform/VbText.h"

namespace {

// This QColor constructor ignores the alpha byte, so the result is opaque.
QColor qcolor(Colour c) { return QColor(static_cast<QRgb>(c.rgb)); }

QFont stateBoxFont(double scale = 1.0) {
  QFont f(QStringLiteral("Small Fonts"));
  f.setStyleHint(QFont::SansSerif);
  f.setPointSizeF(6 * scale);
  f.setBold(true);
  return f;
}

QFont spanLabelFont(double scale = 1.0) {
  QFont f(QStringLiteral("Courier New"));
  f.setStyleHint(QFont::Monospace);
  f.setPointSizeF(8.25 * scale);
  f.setBold(true);
  return f;
}

// A one-pixel outline drawn inside the rectangle.
void drawInsideBorder(QPainter &p, const QRect &r, const QColor &colour) {
  // An empty rectangle would end up with a negative size after the adjustment below.
  if (r.width() <= 0 || r.height() <= 0) return;
  p.setPen(QPen(colour, 0));
  p.setBrush(Qt::NoBrush);
  // QPainter draws a rectangle's right and bottom lines one pixel beyond its size, so a 10 pixel
  // box is drawn as 9 to cover exactly 10.
  p.drawRect(r.adjusted(0, 0, -1, -1));
}

}  // namespace

// Largest centred square in the box: 450 by 300 gives a side of 300, moved 75 to the right.
QRect ChannelPanel::squareOf(const QRect &box) {
  const int side = qMin(box.width(), box.height());
  return QRect(box.left() + (box.width() - side) / 2, box.top() + (box.height() - side) / 2, side,
               side);
}

ChannelPanel::ChannelPanel(ChannelTable &table, QWidget *parent)
    : QWidget(parent), table_(table), tableAlive_(&table), captionFont_(stateBoxFont()) {
  setObjectName(QStringLiteral("Picture1"));
  // Without tracking, moves arrive only while a button is held and hovering would not work.
  setMouseTracking(true);
  // Qt no longer clears the background, so paintEvent has to fill every exposed rectangle itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  flush_.setSingleShot(true);
  // Interval 0 lets all changes of one event-loop pass end in a single repaint.
  flush_.setInterval(0);
  connect(&flush_, &QTimer::timeout, this, &ChannelPanel::flushDirty);
  connect(&table_, &ChannelTable::dirtPending, this, [this] {
    if (!flush_.isActive()) flush_.start();
  });
  connect(&table_, &ChannelTable::cellGeometryChanged, this, &ChannelPanel::noteGeometry);
  connect(&table_, &ChannelTable::panelChanged, this, qOverload<>(&ChannelPanel::update));
  connect(&table_, &ChannelTable::spanLabelChanged, this, &ChannelPanel::syncSpanLabel);
  connect(&table_, &ChannelTable::restored, this, &ChannelPanel::reloadAll);
  // The query captures this panel; the destructor has to take it back.
  table_.setTraceQuery([this](qint16 span) {
    const QCheckBox *box = Trace(span);
    return box && box->isChecked();
  });
  // Labels and dirt that were there before the connections above were made raised no signal here,
  // so both are picked up by hand.
  for (const auto &[span, label] : table_.spanLabels()) syncSpanLabel(span);
  if (table_.hasDirt()) flush_.start();
  watchParent();
}

// Withdraws the trace query, which would otherwise call into a destroyed panel. The table may
// already be gone, hence the test.
ChannelPanel::~ChannelPanel() {
  if (tableAlive_) tableAlive_->setTraceQuery({});
}

QCheckBox *ChannelPanel::Trace(qint16 span) const {
  const auto it = trace_.find(span);
  return it == trace_.end() ? nullptr : it->second.data();
}

// Escaping keeps characters such as the ">" of an arrow literal, and the pre style keeps line
// breaks and runs of blanks and prevents wrapping.
QString ChannelPanel::toolTipMarkup(const QString &plain) {
  return QStringLiteral("<p style='white-space:pre'>") + plain.toHtmlEscaped() +
         QStringLiteral("</p>");
}

// Makes the span's check box on first need and afterwards only moves it, so its checked state
// survives geometry changes.
void ChannelPanel::syncSpanLabel(qint16 span) {
  const SpanLabel *label = table_.spanLabel(span);
  if (!label) return;
  QCheckBox *box = Trace(span);
  if (!box) {
    box = new QCheckBox(label->caption, this);
    box->setObjectName(QStringLiteral("Trace%1").arg(span));
    box->setFont(spanLabelFont(scale_));
    trace_[span] = box;
    // The filter lets a band start on the label, which would otherwise keep the mouse events to
    // itself.
    box->installEventFilter(this);
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    box->show();
  }
  box->setGeometry(toPx(label->box));
}

// Left plus width is used because QRect::right() is one less than the true edge. The 100 twips
// leave a margin beyond the last cell.
QSize ChannelPanel::sizeHint() const {
  const QRect r = table_.extent();
  return QSize(toPx(r.left() + r.width() + 100), toPx(r.top() + r.height() + 100));
}

double ChannelPanel::scaledDpi() const { return Twips::dpi() * scale_; }

// At 96 dpi and scale 1, 150 twips become 10 pixels; at scale 1.5 they become 15.
int ChannelPanel::toPx(int twips) const {
  return static_cast<int>(std::lround(twips * scaledDpi() / Twips::kPerInch));
}

// Position and size are rounded separately, so boxes of equal twips size have equal pixel size
// wherever they lie. Edges may therefore be a pixel off, which the dirt and lookup margins allow
// for.
QRect ChannelPanel::toPx(const QRect &twips) const {
  return {toPx(twips.topLeft()), QSize(toPx(twips.width()), toPx(twips.height()))};
}

// Undoes toPx except for rounding: at 96 dpi and scale 1 a pixel is 15 twips, so positions between
// such steps are lost.
int ChannelPanel::fromPx(int px) const {
  return static_cast<int>(std::lround(px * Twips::kPerInch / scaledDpi()));
}

// The negated comparison also turns away NaN. Cached cell pixels need no clearing here, since
// pxCell notices the changed resolution by itself.
void ChannelPanel::setScale(double scale) {
  if (!(scale > 0) || scale == scale_) return;
  scale_ = scale;
  captionFont_ = stateBoxFont(scale_);
  applyScaleToLabels();
  update();
}

void ChannelPanel::applyScaleToLabels() {
  const QFont font = spanLabelFont(scale_);
  for (const auto &[span, box] : trace_) {
    if (!box) continue;
    box->setFont(font);
    if (const SpanLabel *label = table_.spanLabel(span)) box->setGeometry(toPx(label->box));
  }
}

void ChannelPanel::setColumnNumbers(bool shown) {
  if (shown == columnNumbers_) return;
  columnNumbers_ = shown;
  // Only the strip above the first row changes.
  update(QRect(0, 0, width(), toPx(table_.CellOriginY())));
}

// One empty column follows every six channels: d = 6 gives k = 5, but d = 7 gives k = 7. Cutting
// the cell down with squareOf centres the number over the square as painted. cellsNear holds the
// inverse of this formula, so both must change together.
QRect ChannelPanel::columnNumberRect(int d) const {
  const int k = (d - 1) + (d - 1) / 6;  // as the cells are placed
  const int left = table_.CellOriginX() + k * ChannelTable::kCellWidth;
  const QRect square =
      toPx(squareOf(QRect(left, 0, ChannelTable::kCellWidth, ChannelTable::kCellHeight)));
  return QRect(square.left(), 0, square.width(), toPx(table_.CellOriginY()));
}

void ChannelPanel::paintColumnNumbers(QPainter &p, const QRegion &region) {
  const int strip = toPx(table_.CellOriginY());
  if (strip <= 0 || !region.intersects(QRect(0, 0, width(), strip))) return;
  QFont font = captionFont_;
  font.setBold(false);
  // The margin above the first row is all there is: the digits fill it.
  font.setPixelSize(qMax(6, strip));
  p.setFont(font);
  p.setPen(QColor(0x20, 0x20, 0x20));
  for (int d = 1; d < static_cast<int>(columnUsed_.size()); ++d) {
    // Only columns that noteGeometry has seen a cell in get a number.
    if (!columnUsed_[static_cast<std::size_t>(d)]) continue;
    const QRect r = columnNumberRect(d);
    if (!region.intersects(r)) continue;
    // The text rectangle is wider and taller than the column's, because drawText clips to it and
    // two digits may be wider than a small square.
    p.drawText(r.adjusted(-4, -strip, 4, 0), Qt::AlignHCenter | Qt::AlignBottom,
               QString::number(d));
  }
}

// Turns the gathered twips rectangles into one pixel region. Each is widened by the rim, 3 pixels
// at scale 1 and 4 at 1.5. Rows stay separate rectangles, so changes in distant rows do not
// repaint everything between them.
void ChannelPanel::flushDirty() {
  // Rounding at both edges (of a rectangle gathered from several), and the
  // light's antialiased rim.
  const int rim = static_cast<int>(std::ceil(2 * scale_)) + 1;
  const ChannelTable::Dirt &dirt = table_.dirt();
  QRegion region;
  for (const QRect &r : dirt.rows)
    if (!r.isNull()) region += toPx(r).adjusted(-rim, -rim, rim, rim);
  if (!dirt.other.isNull()) region += toPx(dirt.other).adjusted(-rim, -rim, rim, rim);
  // Cleared only after the region is built, since dirt is a reference into the table.
  table_.clearDirt();
  if (!region.isEmpty()) update(region);
}

// Searches from the highest channel down, the reverse of the painting order, so where boxes
// overlap the one in front wins. 0 means no box was hit.
qint16 ChannelPanel::stateBoxAt(QPoint px) const {
  const auto &cells = table_.cells();
  for (auto it = cells.rbegin(); it != cells.rend(); ++it) {
    const StateBox &box = it->second.Sh_State;
    if (box.visible && toPx(box.box).contains(px)) return it->first;
  }
  return 0;
}

bool ChannelPanel::event(QEvent *e) {
  if (e->type() == QEvent::ToolTip) {
    auto *help = static_cast<QHelpEvent *>(e);
    const qint16 ch = stateBoxAt(help->pos());
    const ChannelCell *c = ch ? table_.cell(ch) : nullptr;
    // The text is built here, when it is asked for.
    const QString tip = c ? c->Sh_State.toolTip() : QString();
    if (!tip.isEmpty()) {
      // With the rectangle given, Qt hides the tip as soon as the pointer leaves the state box.
      QToolTip::showText(help->globalPos(), toolTipMarkup(tip), this, toPx(c->Sh_State.box));
    } else {
      QToolTip::hideText();
      e->ignore();
    }
    return true;
  }
  // The filter has to move along when the panel is put into another container.
  if (e->type() == QEvent::ParentChange) watchParent();
  return QWidget::event(e);
}

void ChannelPanel::watchParent() {
  // The pointer passing over the tab page outside the panel ends the hover
  // highlight as the panel's background does.
  if (watchedParent_) watchedParent_->removeEventFilter(this);
  watchedParent_ = parentWidget();
  if (!watchedParent_) return;
  // The parent needs tracking too, or it would get no moves without a button held.
  watchedParent_->setMouseTracking(true);
  watchedParent_->installEventFilter(this);
}

// Records what later lookups need to know about a cell: that its column is in use, for example
// column 7 for channel 507, and how far its items reach out of the square.
void ChannelPanel::noteGeometry(qint16 ch) {
  const ChannelCell *c = table_.cell(ch);
  if (!c) return;
  const int d = ch % 100;
  if (d > 0 && !columnUsed_[static_cast<std::size_t>(d)]) {
    columnUsed_[static_cast<std::size_t>(d)] = true;
    if (columnNumbers_) update(columnNumberRect(d).adjusted(-4, 0, 4, 0));
  }
  // Items are placed relative to the square, which fills its grid cell; a
  // large light reaches into the neighbouring cells.
  const QRect &sq = c->Sh_Group.box;
  for (const QRect &r : {c->Sh_State.box, c->BadLight.box}) {
    if (r.isEmpty()) continue;
    // The largest reach on any side is kept: a light starting 60 twips left of its square makes it
    // at least 60. It only grows until reloadAll, and cellsNear relies on it to find cells whose
    // items reach into a region from outside.
    overhang_ = std::max({overhang_, sq.left() - r.left(), sq.top() - r.top(),
                          r.right() - sq.right(), r.bottom() - sq.bottom()});
  }
}

// Rebuilds everything derived from the table after its contents were replaced. The overhang and
// used columns are reset first because noteGeometry only ever adds to them.
void ChannelPanel::reloadAll() {
  px_.clear();
  overhang_ = 0;
  std::fill(columnUsed_.begin(), columnUsed_.end(), false);
  for (const auto &[ch, c] : table_.cells()) noteGeometry(ch);
  for (auto it = trace_.begin(); it != trace_.end();) {
    if (table_.spanLabel(it->first) == nullptr) {
      // A check box whose span is gone is deleted, and erase supplies the next iterator, as the
      // old one is no longer valid.
      delete it->second.data();
      it = trace_.erase(it);
    } else {
      ++it;
    }
  }
  for (const auto &[span, label] : table_.spanLabels()) syncSpanLabel(span);
  // Nothing gathered so far says enough: the whole panel is painted again.
  table_.clearDirt();
  flush_.stop();
  update();
  // The extent may differ now, so layouts have to ask sizeHint again.
  updateGeometry();
}

// Returns the cell's pixel rectangles, converting only those whose twips source changed.
// paintEvent keeps pointers to the returned entries while it looks up further cells, so px_ needs
// a container whose entries stay in place on insertion. The clearing on a new resolution falls on
// the first lookup of a paint, before such a pointer is held.
const ChannelPanel::PxCell &ChannelPanel::pxCell(qint16 ch, const ChannelCell &c) {
  if (pxDpi_ != scaledDpi()) {
    px_.clear();
    pxDpi_ = scaledDpi();
  }
  PxCell &p = px_[ch];
  const QRect squareTw = squareOf(c.Sh_Group.box);
  // The null test covers a fresh entry, whose pixels are not worked out yet even if the twips
  // happen to match.
  if (p.squareTw != squareTw || p.square.isNull()) {
    p.squareTw = squareTw;
    p.square = toPx(squareTw);
  }
  if (p.stateTw != c.Sh_State.box || p.state.isNull()) {
    p.stateTw = c.Sh_State.box;
    p.state = toPx(c.Sh_State.box);
  }
  if (p.lightTw != c.BadLight.box || p.light.isNull()) {
    p.lightTw = c.BadLight.box;
    p.light = toPx(c.BadLight.box);
  }
  return p;
}

// Computes the channels whose cells may touch the rectangle from the grid formula instead of
// testing every cell. The result may hold too many, which paintEvent sorts out, but must not miss
// one. It comes in ascending channel order, which stateBoxAt counts on for overlaps.
void ChannelPanel::cellsNear(const QRect &px, std::vector<qint16> &out) const {
  out.clear();
  if (px.isEmpty()) return;
  // The pixel rectangle in twips, widened by the rounding of both edges and
  // by whatever reaches beyond its cell.
  const int margin = fromPx(3) + overhang_;
  const int x0 = fromPx(px.left()) - margin - table_.CellOriginX();
  const int x1 = fromPx(px.right() + 1) + margin - table_.CellOriginX();
  const int y0 = fromPx(px.top()) - margin - table_.CellOriginY();
  const int y1 = fromPx(px.bottom() + 1) + margin - table_.CellOriginY();
  // The rectangle lies wholly left of or above the grid.
  if (x1 < 0 || y1 < 0) return;
  // Integer division in C++ rounds toward zero, which would put -1 into cell 0; this rounds down
  // and gives -1.
  auto floorDiv = [](int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
  // Rows are spans from 1; columns hold six DS0s, then one empty column.
  const int s0 = qMax(1, floorDiv(y0, ChannelTable::kCellHeight) + 1);
  // Span 327 is the last whose channel numbers fit 16 bits, as 328 × 100 is 32800.
  const int s1 = qMin(327, floorDiv(y1, ChannelTable::kCellHeight) + 1);
  const int k0 = qMax(0, floorDiv(x0, ChannelTable::kCellWidth));
  // Channel 99 of a span lies at k = 114, so 115 leaves out none; k = 115 itself gives 100 and is
  // dropped below.
  const int k1 = qMin(115, floorDiv(x1, ChannelTable::kCellWidth));
  for (int s = s0; s <= s1; ++s) {
    for (int k = k0; k <= k1; ++k) {
      if (k % 7 == 6) continue;
      // Inverse of the placement: k = 7 is the first column of the second group and gives 1 × 6 +
      // 0 + 1 = 7.
      const int d = (k / 7) * 6 + k % 7 + 1;
      const int ch = s * 100 + d;
      // Within span 327 the numbers end at 32767, so its DS0s above 67 are left out before the
      // cast.
      if (d > 99 || ch > 32767) continue;
      if (table_.cell(static_cast<qint16>(ch))) out.push_back(static_cast<qint16>(ch));
    }
  }
}

// Paints in layers from back to front: background, cells, column numbers, overlay and band.
// Everything is limited to the exposed region, so a small change costs little on a large grid.
void ChannelPanel::paintEvent(QPaintEvent *e) {
  QPainter p(this);
  const QRegion &region = e->region();
  const QColor back = table_.background() == ChannelTable::Background::Design
                          ? qcolor(colours::LightGrey)
                          : palette().color(QPalette::Button);
  for (const QRect &r : region) p.fillRect(r, back);

  // The cells near the region, then those of them that it really touches.
  std::vector<qint16> near;
  // The bounding rectangle of a scattered region can span many untouched cells, hence the exact
  // test in the loop.
  cellsNear(region.boundingRect(), near);
  struct Drawn {
    const ChannelCell *cell;
    const PxCell *px;
  };
  std::vector<Drawn> drawn;
  drawn.reserve(near.size());
  painted_.clear();
  for (const qint16 ch : near) {
    // Not null, because cellsNear returns only channels that have a cell.
    const ChannelCell *c = table_.cell(ch);
    const PxCell &pc = pxCell(ch, *c);
    if (region.intersects(pc.square) || region.intersects(pc.state) ||
        region.intersects(pc.light.adjusted(-1, -1, 1, 1))) {
      drawn.push_back({c, &pc});
      painted_.push_back(ch);
    }
  }

  // Stacking: every square, then every state box, then every light, so a
  // light is in front of the other items as it is brought there when shown.
  for (const Drawn &d : drawn) {
    const GroupSquare &sq = d.cell->Sh_Group;
    if (!sq.visible) continue;
    const QRect &r = d.px->square;
    if (!region.intersects(r)) continue;
    // Fill and outline are independent: a square that is not opaque can still show its border.
    if (sq.opaque) p.fillRect(r, qcolor(sq.back));
    if (sq.borderStyle != BorderStyle::None) drawInsideBorder(p, r, qcolor(sq.border));
  }
  p.setFont(captionFont_);
  for (const Drawn &d : drawn) {
    const StateBox &st = d.cell->Sh_State;
    if (!st.visible) continue;
    const QRect &r = d.px->state;
    if (!region.intersects(r)) continue;
    p.fillRect(r, qcolor(st.back));
    drawInsideBorder(p, r, Qt::black);
    if (!st.caption.isEmpty()) {
      p.setPen(qcolor(st.fore));
      p.drawText(r, Qt::AlignCenter, st.caption);
    }
  }
  // Smoothing is on for the round lights only; it would blur the one-pixel lines of the boxes.
  p.setRenderHint(QPainter::Antialiasing, true);
  for (const Drawn &d : drawn) {
    const Light &light = d.cell->BadLight;
    if (!light.visible || light.box.width() <= 0) continue;
    const QRect &r = d.px->light;
    if (!region.intersects(r.adjusted(-1, -1, 1, 1))) continue;
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(qcolor(light.colour));
    // The pen is centred on the path, so half a pixel is taken off each side: in a 10 pixel box
    // the path runs from 0.5 to 9.5 and the stroke covers 0 to 10.
    p.drawEllipse(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5));
  }
  p.setRenderHint(QPainter::Antialiasing, false);
  if (columnNumbers_) paintColumnNumbers(p, region);
  if (overlay_) overlay_(p, region);

  // Drawn last so that the band stays visible over cells and overlay.
  const Band &band = table_.Grouper();
  if (band.visible) {
    p.setPen(QPen(Qt::black, 0, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(toPx(band.box));
  }
}

// An empty function removes the overlay, since paintEvent tests it before the call.
void ChannelPanel::setOverlay(Overlay overlay) {
  overlay_ = std::move(overlay);
  update();
}

// The highlight follows the pointer onto a state box even while a button is held, but leaving for
// the background clears it only when none is. A running band takes precedence over dragging a box.
void ChannelPanel::mouseMoveEvent(QMouseEvent *e) {
  const QPoint px = e->position().toPoint();
  const qint16 ch = stateBoxAt(px);
  if (ch != 0)
    table_.hoverCell(ch);
  else if (e->buttons() == Qt::NoButton)
    table_.clearHover();
  if (banding_ && e->buttons() != Qt::NoButton)
    sizeBand(px);
  else if (pressedCh_ != 0 && pressedButton_ == Qt::LeftButton && (e->buttons() & Qt::LeftButton))
    dragStateBox(px);
  QWidget::mouseMoveEvent(e);
}

void ChannelPanel::mousePressEvent(QMouseEvent *e) {
  const QPoint px = e->position().toPoint();
  pressedCh_ = stateBoxAt(px);
  pressedButton_ = e->button();
  dragging_ = false;
  // A press with any button on empty panel space starts a band; on a state box it may become a
  // click or a drag.
  if (pressedCh_ == 0) startBand(px);
  QWidget::mousePressEvent(e);
}

// Ends a band, drops a dragged box or reports a click, in that order of precedence. A left click
// needs press and release on the same box, and a drag that came back to its own box counts as one
// too.
void ChannelPanel::mouseReleaseEvent(QMouseEvent *e) {
  const QPoint px = e->position().toPoint();
  const qint16 ch = stateBoxAt(px);
  if (banding_) {
    releaseBand(e->button(), e->buttons());
  } else if (dragging_ && ch != pressedCh_) {
    // A state box dropped anywhere but on itself does nothing but hide the
    // band it carried.
    const Band &band = table_.Grouper();
    table_.setGrouper(band.box, false);
  } else if (ch != 0 && ch == pressedCh_ && e->button() == pressedButton_ &&
             e->button() == Qt::LeftButton) {
    emit stateBoxClicked(ch, e->button());
  }
  // The right button acts on the box it is released over, wherever it was
  // pressed (a span label passes its right-button release on to here).
  if (ch != 0 && e->button() == Qt::RightButton) emit stateBoxClicked(ch, Qt::RightButton);
  // The press is forgotten only when the last button is up, so releasing one of two held buttons
  // does not end a drag.
  if (e->buttons() == Qt::NoButton) {
    pressedCh_ = 0;
    pressedButton_ = Qt::NoButton;
    dragging_ = false;
  }
  QWidget::mouseReleaseEvent(e);
}

bool ChannelPanel::eventFilter(QObject *watched, QEvent *e) {
  if (watched == watchedParent_ && e->type() == QEvent::MouseMove) {
    // Moves the panel ignored reach its parent too; only those outside the
    // panel count here.
    const auto *me = static_cast<QMouseEvent *>(e);
    // An event of the parent carries parent coordinates, the same as geometry(), so no mapping is
    // needed.
    if (me->buttons() == Qt::NoButton && !geometry().contains(me->position().toPoint()))
      table_.clearHover();
    return QWidget::eventFilter(watched, e);
  }
  // Span labels start, size and end bands too; the check box still gets
  // its own press and click.
  auto *label = qobject_cast<QCheckBox *>(watched);
  // Other watched objects pass through untouched; only check boxes directly on the panel are span
  // labels.
  if (label == nullptr || label->parentWidget() != this) return QWidget::eventFilter(watched, e);
  switch (e->type()) {
    case QEvent::MouseButtonPress: {
      auto *me = static_cast<QMouseEvent *>(e);
      if (me->button() == Qt::LeftButton) {
        // Clears an earlier state box press, so that this gesture cannot be taken for a drag.
        pressedCh_ = 0;
        pressedButton_ = me->button();
        dragging_ = false;
        // The label reports positions relative to itself, while bands are measured from the
        // panel's corner.
        startBand(label->mapToParent(me->position().toPoint()));
      }
      break;
    }
    case QEvent::MouseMove: {
      auto *me = static_cast<QMouseEvent *>(e);
      if (banding_ && me->buttons() != Qt::NoButton)
        sizeBand(label->mapToParent(me->position().toPoint()));
      break;
    }
    case QEvent::MouseButtonRelease: {
      auto *me = static_cast<QMouseEvent *>(e);
      if (banding_) releaseBand(me->button(), me->buttons());
      break;
    }
    default:
      break;
  }
  // The base class returns false, so the event goes on to the check box.
  return QWidget::eventFilter(watched, e);
}

// The inner qMax keeps the bounds in order when the panel has no width or height yet.
QPoint ChannelPanel::twipsOf(QPoint px) const {
  // A band dragged beyond the panel stops at its edges.
  const QPoint inside(qBound(0, px.x(), qMax(0, width() - 1)),
                      qBound(0, px.y(), qMax(0, height() - 1)));
  return {vb::toInt16(fromPx(inside.x())).value_or(0), vb::toInt16(fromPx(inside.y())).value_or(0)};
}

// Remembers the pressed point as the fixed corner that sizeBand measures from, and shows an empty
// band there.
void ChannelPanel::startBand(QPoint px) {
  const QPoint t = twipsOf(px);
  BandStartX = static_cast<qint16>(t.x());
  BandStartY = static_cast<qint16>(t.y());
  banding_ = true;
  table_.setGrouper(QRect(t, QSize(0, 0)), true);
}

// The pointer may move to any side of the start, so left and top take the smaller value: from x =
// 600 back to 450 the band begins at 450 and is 150 wide.
void ChannelPanel::sizeBand(QPoint px) {
  const QPoint t = twipsOf(px);
  const QRect band(qMin(t.x(), int{BandStartX}), qMin(t.y(), int{BandStartY}),
                   qAbs(t.x() - BandStartX), qAbs(t.y() - BandStartY));
  table_.setGrouper(band, true);
}

// The box is copied before the table's band is replaced, and the toggling then works on that copy.
void ChannelPanel::releaseBand(Qt::MouseButton button, Qt::MouseButtons stillHeld) {
  const QRect band = table_.Grouper().box;
  // A band drawn with another button stays shown until the next press.
  if (button == Qt::LeftButton) table_.setGrouper(band, false);
  if (stillHeld == Qt::NoButton) banding_ = false;
  table_.toggleInside(band);
}

// While a state box is dragged, the last band's rectangle travels with the pointer at its old
// size. It is hidden outside the panel and stays where it was while the pointer is over a state
// box.
void ChannelPanel::dragStateBox(QPoint px) {
  dragging_ = true;
  if (!rect().contains(px)) {
    table_.setGrouper(table_.Grouper().box, false);
    return;
  }
  if (stateBoxAt(px) != 0) return;
  QRect band = table_.Grouper().box;
  band.moveTopLeft(twipsOf(px));
  table_.setGrouper(band, true);
}

// ---------------------------------------------------------------------------
// Legend

namespace {
// Legend geometry in twips: a square with state-box-sized corner boxes,
// placed as on the cells (40 from the side, 20 from the top, 10 from the
// bottom), and a caption beside each box.
constexpr int kLegendSquare = 450;
constexpr int kLegendBox = 150;
constexpr int kLegendCaptionLeft = kLegendSquare + 90;
constexpr int kLegendCaptionWidth = 900;
constexpr int kLegendCaptionHeight = 225;
}  // namespace

// The captions are child labels with fixed positions, so no layout is involved; paintEvent draws
// only the square and its two boxes.
ChannelLegend::ChannelLegend(QWidget *parent) : QWidget(parent) {
  QFont font(QStringLiteral("Arial"));
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(8.25);
  auto caption = [&](const char *name, const QString &text, int top) {
    auto *label = new QLabel(text, this);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setGeometry(
        Twips::toPx(QRect(kLegendCaptionLeft, top, kLegendCaptionWidth, kLegendCaptionHeight)));
  };
  caption("Label10", QStringLiteral("Ds0 out"), 0);
  // 450 - 225 puts the top at 225, so the caption ends level with the bottom of the square.
  caption("Label11", QStringLiteral("Ds0 in"), kLegendSquare - kLegendCaptionHeight);
}

// 540 + 900 make 1440 twips, one inch of width.
QSize ChannelLegend::sizeHint() const {
  return Twips::toPx(QSize(kLegendCaptionLeft + kLegendCaptionWidth, kLegendSquare));
}

// Converts with the plain screen resolution, so the legend keeps its size when the panel's scale
// changes.
void ChannelLegend::paintEvent(QPaintEvent *) {
  QPainter p(this);
  const QRect shape1 = Twips::toPx(QRect(0, 0, kLegendSquare, kLegendSquare));
  p.fillRect(shape1, qcolor(colours::LightGrey));
  drawInsideBorder(p, shape1, Qt::black);
  const QRect shape2 = Twips::toPx(QRect(40, 20, kLegendBox, kLegendBox));
  // The box starts at 450 - 150 - 40 = 260 across and 450 - 150 - 10 = 290 down.
  const QRect shape3 = Twips::toPx(QRect(kLegendSquare - kLegendBox - 40,
                                         kLegendSquare - kLegendBox - 10, kLegendBox, kLegendBox));
  p.fillRect(shape2, Qt::black);
  p.fillRect(shape3, Qt::black);
}
