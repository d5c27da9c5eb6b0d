/*
 * Paints the lines and handles mouse, keys, focus and accessibility for them in one widget.
 * setLine stores new content and renews the kept layout or palette if its part changed; paintEvent
 * then draws from these. Line numbers start at 1, with 0 for no line, while the arrays behind them
 * start at 0. The line with the focus (current_) and the line with the selection (selLine_) are
 * separate and can differ. Painting and hit testing both go through textOrigin, so a click finds
 * the character drawn there.
 */
#include "gateway_view/CallDetailLines.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextLine>

namespace {

// A line edit keeps this much room between its contents' edge and the text.
constexpr int kHorizontalMargin = 2;

// QColor's QRgb constructor ignores the alpha byte, so the colour is opaque whatever the top byte
// holds.
QColor qcolor(Colour c) { return QColor(static_cast<QRgb>(c.rgb)); }

// What a line edit shows for a text: control characters but the tab, and
// line and paragraph breaks, as spaces.
QString displayText(const QString &text) {
  // Characters are replaced one for one and not removed, so a position in the layout is also a
  // position in content.text. A text "A", line feed, "B" shows as "A B", yet selectedText still
  // returns the line feed.
  QString shown = text;
  for (QChar &c : shown)
    if ((c.unicode() < 0x20 && c.unicode() != 0x09) || c == QChar::LineSeparator ||
        c == QChar::ParagraphSeparator || c == QChar::ObjectReplacementCharacter)
      c = QChar(0x20);
  return shown;
}

// One line for assistive technology: a read-only text, as a line edit's.
class LineAccessible final : public QAccessibleInterface {
 public:
  LineAccessible(CallDetailLines *lines, int n) : lines_(lines), n_(n) {}
  // The QPointer turns null when the widget goes, so an interface still held by a client reports
  // itself invalid instead of reading a dead widget.
  bool isValid() const override { return !lines_.isNull(); }
  // A line has no QObject of its own, which is why LinesAccessible registers these interfaces and
  // keeps their ids.
  QObject *object() const override { return nullptr; }
  QWindow *window() const override { return lines_ ? lines_->window()->windowHandle() : nullptr; }
  QAccessibleInterface *parent() const override {
    return QAccessible::queryAccessibleInterface(lines_.data());
  }
  QAccessibleInterface *child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface *) const override { return -1; }
  QAccessibleInterface *childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text t) const override {
    if (!lines_ || (t != QAccessible::Name && t != QAccessible::Value)) return QString();
    return lines_->content(n_).text;
  }
  void setText(QAccessible::Text, const QString &) override {}
  QRect rect() const override {
    if (!lines_) return QRect();
    const QRect r = lines_->lineRect(n_);
    return QRect(lines_->mapToGlobal(r.topLeft()), r.size());
  }
  QAccessible::Role role() const override { return QAccessible::EditableText; }
  QAccessible::State state() const override {
    QAccessible::State s;
    s.readOnly = true;
    s.focusable = true;
    s.selectableText = true;
    if (!lines_) return s;
    s.invisible = !lines_->content(n_).visible || !lines_->isVisible();
    s.focused = lines_->hasFocus() && lines_->currentLine() == n_;
    return s;
  }

 private:
  QPointer<CallDetailLines> lines_;
  int n_;
};

// The lines' widget for assistive technology: a list of its 31 lines (those
// not shown are invisible).
class LinesAccessible final : public QAccessibleWidget {
 public:
  explicit LinesAccessible(CallDetailLines *lines)
      : QAccessibleWidget(lines, QAccessible::List), lines_(lines) {}
  ~LinesAccessible() override {
    // Registered interfaces belong to Qt's accessibility cache and would outlive the list unless
    // removed here. An id of 0 marks a line that was not asked for.
    for (QAccessible::Id id : ids_)
      if (id != 0) QAccessible::deleteAccessibleInterface(id);
  }
  int childCount() const override { return CallDetailLines::kLines; }
  QAccessibleInterface *child(int index) const override {
    if (index < 0 || index >= CallDetailLines::kLines) return nullptr;
    // Made at the first request and then kept by id, so a line gives the same interface each time
    // and indexOfChild can find it by pointer.
    QAccessible::Id &id = ids_[size_t(index)];
    if (id == 0)
      id = QAccessible::registerAccessibleInterface(new LineAccessible(lines_, index + 1));
    return QAccessible::accessibleInterface(id);
  }
  int indexOfChild(const QAccessibleInterface *child) const override {
    for (int i = 0; i < CallDetailLines::kLines; ++i)
      if (ids_[size_t(i)] != 0 && QAccessible::accessibleInterface(ids_[size_t(i)]) == child)
        return i;
    return -1;
  }
  QAccessibleInterface *childAt(int x, int y) const override {
    const int n = lines_->lineAt(lines_->mapFromGlobal(QPoint(x, y)));
    return n != 0 ? child(n - 1) : nullptr;
  }

 private:
  CallDetailLines *lines_;
  mutable std::array<QAccessible::Id, CallDetailLines::kLines> ids_{};
};

QAccessibleInterface *linesAccessible(const QString &key, QObject *object) {
  if (key == QLatin1String("CallDetailLines"))
    if (auto *lines = qobject_cast<CallDetailLines *>(object)) return new LinesAccessible(lines);
  // Null tells Qt that this factory does not know the class, so it goes on to its other factories.
  return nullptr;
}

}  // namespace

// A handle keeps no copy: it reads the line's present content at each call, so callers may hold on
// to it across updates.
QString CallInfoLine::text() const { return lines_->content(n_).text; }

TextColours CallInfoLine::colours() const { return lines_->content(n_).colours; }

bool CallInfoLine::isVisibleTo(const QWidget *ancestor) const {
  return lines_->content(n_).visible && lines_->isVisibleTo(ancestor);
}

QRect CallInfoLine::geometry() const { return lines_->lineRect(n_).translated(lines_->pos()); }

CallDetailLines::CallDetailLines(const std::array<int, kLines> &tops, int lineHeight,
                                 QWidget *parent)
    : QWidget(parent), tops_(tops), lineHeight_(lineHeight) {
  setObjectName(QStringLiteral("CallInfoCh"));
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled, false);
  // Without tracking, moves arrive only while a button is down, and mouseMoveEvent could not
  // change the cursor over a line.
  setMouseTracking(true);
  // The function-local static installs the factory once per process, however many of these widgets
  // are made.
  static const bool accessible = [] {
    QAccessible::installFactory(linesAccessible);
    return true;
  }();
  Q_UNUSED(accessible);
  for (int n = 1; n <= kLines; ++n) {
    const auto i = static_cast<size_t>(n - 1);
    lines_[i] = std::make_unique<Line>();
    handles_[i].lines_ = this;
    handles_[i].n_ = n;
    Line &l = at(n);
    l.layout.setCacheEnabled(true);
    // setLine returns early for content equal to the default, so a line that stays empty would
    // otherwise have neither colours nor the layout line that textOrigin and follow read.
    colour(l);
    layOut(l);
  }
}

QRect CallDetailLines::lineRect(int n) const {
  return QRect(0, tops_[static_cast<size_t>(n - 1)], width(), lineHeight_);
}

int CallDetailLines::lineAt(const QPoint &at) const {
  for (int n = 1; n <= kLines; ++n)
    if (content(n).visible && lineRect(n).contains(at)) return n;
  return 0;
}

void CallDetailLines::colour(Line &l) {
  // Starting from the widget's palette keeps its highlight colours. setColor without a group sets
  // all groups, so a line keeps its channel colours in an inactive window too.
  l.palette = palette();
  l.palette.setColor(QPalette::Base, qcolor(l.content.colours.back));
  l.palette.setColor(QPalette::Window, qcolor(l.content.colours.back));
  l.palette.setColor(QPalette::Text, qcolor(l.content.colours.text));
}

void CallDetailLines::layOut(Line &l) {
  const QString shown = displayText(l.content.text);
  l.layout.setText(shown);
  l.layout.setFont(font());
  QTextOption option;
  // Makes naturalTextWidth count trailing spaces, so follow can scroll to a cursor that stands
  // after them.
  option.setFlags(QTextOption::IncludeTrailingSpaces);
  option.setTextDirection(layoutDirection());
  l.layout.setTextOption(option);
  l.layout.beginLayout();
  // No width is set, so the whole text stays on one layout line however long it is; the other
  // methods rely on lineAt(0) alone.
  QTextLine line = l.layout.createLine();
  l.layout.endLayout();
  l.glyphs = l.layout.glyphRuns();
  // A line edit centres by the taller of the font's height and the text's
  // bounding box, which only differs when a fallback font reaches further.
  const QFontMetrics fm(font());
  const QFontMetricsF fmf(font());
  l.textHeight = fm.height();
  if (line.isValid() && (line.ascent() > fmf.ascent() || line.descent() > fmf.descent()))
    l.textHeight = qMax(fm.boundingRect(shown).height(), fm.height());
}

void CallDetailLines::setLine(int n, const CallDetailLine &line) {
  Line &l = at(n);
  // The window hands over all its lines at each update, so this test is what keeps unchanged lines
  // from being laid out and repainted.
  if (l.content == line) return;
  // Compared before l.content is overwritten; layOut and colour below read the new content.
  const bool textChanged = l.content.text != line.text;
  const bool coloursChanged = l.content.colours != line.colours;
  const bool wasVisible = l.content.visible;
  l.content = line;
  if (textChanged) {
    // The selection's positions count characters of the old text and mean nothing in the new one.
    if (selLine_ == n) deselect();
    l.cursor = 0;
    layOut(l);
  }
  if (coloursChanged) colour(l);
  if (wasVisible && !line.visible && current_ == n) {
    // The focus goes on to the next line shown, as it would from a hidden
    // line edit.
    for (int k = 1; k <= kLines; ++k) {
      // Wraps round after the last line: from n = 30, k = 1 gives 31 and k = 2 gives 1. The last k
      // comes back to n, now hidden, so with no line shown current_ stays as it is.
      const int next = (n - 1 + k) % kLines + 1;
      if (content(next).visible) {
        setCurrentLine(next);
        break;
      }
    }
  }
  // A selection left on a hidden line could still be copied though nobody sees it.
  if (!line.visible && selLine_ == n) deselect();
  updateLine(n);
  // A screen reader that follows the window hears the new text.
  if ((textChanged || wasVisible != line.visible) && QAccessible::isActive())
    if (QAccessibleInterface *list = QAccessible::queryAccessibleInterface(this))
      if (QAccessibleInterface *item = list->child(n - 1)) {
        QAccessibleEvent changed(item, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
      }
}

void CallDetailLines::updateLine(int n) { update(lineRect(n)); }

void CallDetailLines::setCurrentLine(int n) {
  if (n < 1 || n > kLines || n == current_) return;
  const int was = current_;
  current_ = n;
  // paintLine marks the current line only while the widget has the focus; without it both lines
  // look the same as before.
  if (hasFocus()) {
    updateLine(was);
    updateLine(n);
  }
}

QRect CallDetailLines::contentsRect(int n) const {
  // Has to give the same rectangle that paintLine clips to, or positionAt would find characters
  // beside the ones drawn.
  QStyleOptionFrame panel;
  panel.initFrom(this);
  panel.rect = lineRect(n);
  panel.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, this);
  panel.state |= QStyle::State_Sunken | QStyle::State_ReadOnly;
  return style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
}

QPoint CallDetailLines::textOrigin(int n, const QRect &contents) const {
  const Line &l = at(n);
  const QFontMetrics fm = fontMetrics();
  // The + 1 puts an odd spare pixel above the text: 18 high with a text height of 13 leaves 3
  // above and 2 below.
  const int top = contents.y() + (contents.height() - l.textHeight + 1) / 2;
  const int left = contents.x() + kHorizontalMargin;
  const QTextLine line = l.layout.lineAt(0);
  // Keeps the baseline where the widget's font has it. If a fallback font gives the line an ascent
  // of 14 against the font's 11, the origin moves up 3 and the baseline stays at top + 11.
  return QPoint(left - l.scroll, top - (qRound(line.ascent()) - fm.ascent()));
}

void CallDetailLines::follow(int n, const QRect &contents) {
  Line &l = at(n);
  const QTextLine line = l.layout.lineAt(0);
  const int width = contents.width() - 2 * kHorizontalMargin;
  // The extra pixel leaves room for the cursor after the last character.
  const int used = qRound(line.naturalTextWidth()) + 1;
  const int x = qRound(line.cursorToX(l.cursor));
  // With width 100, used 151 and scroll 0, a cursor at 120 sets scroll to 21 and shows in the last
  // column, 99; moving it back to 10 sets scroll to 10. If the line then widens so that blank
  // space would follow the text, the scroll shrinks until the text's end meets the right edge.
  if (used <= width)
    l.scroll = 0;
  else if (x - l.scroll >= width)
    l.scroll = x - width + 1;
  else if (x - l.scroll < 0 && l.scroll < used)
    l.scroll = x;
  else if (used - l.scroll < width)
    l.scroll = used - width + 1;
  else
    l.scroll = qMax(0, l.scroll);
}

void CallDetailLines::paintEvent(QPaintEvent *e) {
  QPainter p(this);
  for (int n = 1; n <= kLines; ++n)
    if (content(n).visible && e->region().intersects(lineRect(n))) paintLine(p, n);
}

void CallDetailLines::paintLine(QPainter &p, int n) {
  Line &l = at(n);
  QStyleOptionFrame panel;
  panel.initFrom(this);
  // initFrom reports focus and hover for the whole widget; they are cleared so that only the
  // current line gets the focus look.
  panel.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
  if (n == current_ && hasFocus()) panel.state |= QStyle::State_HasFocus;
  // The line's kept palette does not follow the window's state, so the group initFrom found
  // (active, inactive or disabled) is carried over to it.
  const QPalette::ColorGroup group = panel.palette.currentColorGroup();
  panel.palette = l.palette;
  panel.palette.setCurrentColorGroup(group);
  panel.rect = lineRect(n);
  panel.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, this);
  panel.midLineWidth = 0;
  panel.state |= QStyle::State_Sunken | QStyle::State_ReadOnly;
  panel.features = QStyleOptionFrame::None;
  style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &p, this);

  const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
  // Keeps scrolled text off the panel's frame. The clip is lifted again at the end, or the next
  // line's panel would be cut away.
  p.setClipRect(contents);
  p.setPen(panel.palette.text().color());
  QList<QTextLayout::FormatRange> selections;
  if (selLine_ == n && selStart_ != selEnd_) {
    QTextLayout::FormatRange range;
    // A drag to the left leaves the end before the start: from 8 to 3 becomes start 3, length 5.
    range.start = qMin(selStart_, selEnd_);
    range.length = qAbs(selEnd_ - selStart_);
    range.format.setBackground(panel.palette.brush(QPalette::Highlight));
    range.format.setForeground(panel.palette.brush(QPalette::HighlightedText));
    selections.append(range);
  }
  // Comes before textOrigin, which subtracts the scroll that this sets.
  follow(n, contents);
  const QPoint origin = textOrigin(n, contents);
  if (selections.isEmpty()) {
    for (const QGlyphRun &run : l.glyphs) p.drawGlyphRun(origin, run);
  } else {
    // The kept glyph runs carry no selection colours, so a line with a selection is drawn through
    // its layout.
    l.layout.draw(&p, origin, selections, contents);
  }
  p.setClipping(false);
  ++linesPainted_;
}

int CallDetailLines::positionAt(int n, int x) const {
  // Uses the scroll left by the last paint, so x is matched to the text as it stands on the
  // screen.
  const QPoint origin = textOrigin(n, contentsRect(n));
  return at(n).layout.lineAt(0).xToCursor(x - origin.x(), QTextLine::CursorBetweenCharacters);
}

void CallDetailLines::select(int n, int start, int length) {
  if (n < 1 || n > kLines) return;
  const int size = int(content(n).text.size());
  // Out-of-range values are cut to the text: with 10 characters, start 8 and length 5 select 8 to
  // 10.
  start = qBound(0, start, size);
  const int end = qBound(0, start + length, size);
  const int was = selLine_;
  selLine_ = n;
  selStart_ = start;
  selEnd_ = end;
  // The cursor goes to the selection's end, so the next paint scrolls a long text to show that
  // end.
  at(n).cursor = end;
  if (was != 0 && was != n) updateLine(was);
  updateLine(n);
}

void CallDetailLines::selectAll() { select(current_, 0, int(content(current_).text.size())); }

void CallDetailLines::deselect() {
  if (selLine_ == 0) return;
  const int was = selLine_;
  selLine_ = 0;
  selStart_ = selEnd_ = 0;
  updateLine(was);
}

QString CallDetailLines::selectedText() const {
  if (!hasSelectedText()) return QString();
  return content(selLine_).text.mid(qMin(selStart_, selEnd_), qAbs(selEnd_ - selStart_));
}

void CallDetailLines::copy() const {
  if (hasSelectedText()) QGuiApplication::clipboard()->setText(selectedText());
}

void CallDetailLines::copyToSelection() const {
  QClipboard *clipboard = QGuiApplication::clipboard();
  // Only platforms with a separate mouse selection, such as X11, have this second clipboard;
  // elsewhere nothing is copied here.
  if (hasSelectedText() && clipboard->supportsSelection())
    clipboard->setText(selectedText(), QClipboard::Selection);
}

void CallDetailLines::setSelectionEnd(int position) {
  // Moves that stay at the same character position cost no repaint.
  if (selEnd_ == position) return;
  selEnd_ = position;
  at(selLine_).cursor = position;
  updateLine(selLine_);
}

void CallDetailLines::mousePressEvent(QMouseEvent *e) {
  const int n = lineAt(e->position().toPoint());
  if (n == 0) {
    QWidget::mousePressEvent(e);
    return;
  }
  // Any button makes the line current, but only the left one goes on to start a selection.
  setCurrentLine(n);
  if (e->button() != Qt::LeftButton) return;
  const int position = positionAt(n, e->position().toPoint().x());
  if (selLine_ != n) deselect();
  selLine_ = n;
  // Start and end are equal, so hasSelectedText stays false until the pointer moves.
  selStart_ = position;
  selEnd_ = position;
  at(n).cursor = position;
  updateLine(n);
  dragging_ = true;
}

void CallDetailLines::mouseMoveEvent(QMouseEvent *e) {
  if (!dragging_ || !(e->buttons() & Qt::LeftButton)) {
    // The text cursor over a line, the window's between them.
    const bool overLine = lineAt(e->position().toPoint()) != 0;
    // WA_SetCursor tells whether the text cursor is set already, so the cursor changes only when
    // the pointer enters or leaves a line.
    if (overLine != testAttribute(Qt::WA_SetCursor)) {
      if (overLine)
        setCursor(Qt::IBeamCursor);
      else
        unsetCursor();
    }
    return;
  }
  // Above the line selects to its start, below it to its end.
  const QPoint at = e->position().toPoint();
  const QRect line = lineRect(selLine_);
  if (at.y() < line.top())
    setSelectionEnd(0);
  else if (at.y() > line.bottom())
    setSelectionEnd(int(content(selLine_).text.size()));
  else
    setSelectionEnd(positionAt(selLine_, at.x()));
}

void CallDetailLines::mouseReleaseEvent(QMouseEvent *e) {
  if (e->button() == Qt::LeftButton && dragging_) {
    dragging_ = false;
    // After a plain click nothing is selected, and the platform's selection keeps what it held.
    copyToSelection();
  }
}

void CallDetailLines::mouseDoubleClickEvent(QMouseEvent *e) {
  const int n = lineAt(e->position().toPoint());
  if (n == 0 || e->button() != Qt::LeftButton) return;
  // The word under the pointer, as a line edit takes it.
  const QTextLayout &layout = at(n).layout;
  const int position = positionAt(n, e->position().toPoint().x());
  // One word forward, then one back, finds the word's start from anywhere inside it. In "call from
  // 12" a click at 6 goes to 10, then back to 5; the end is 10 again, and the loop below drops the
  // space, leaving 5 to 9, "from". That loop stops at the clicked position.
  const int start = layout.previousCursorPosition(
      layout.nextCursorPosition(position, QTextLayout::SkipWords), QTextLayout::SkipWords);
  int end = layout.nextCursorPosition(start, QTextLayout::SkipWords);
  const QString &text = content(n).text;
  while (end > position && end > 0 && end <= text.size() && text[end - 1].isSpace()) --end;
  setCurrentLine(n);
  select(n, start, end - start);
  // With dragging off, moving the pointer before the button comes up leaves the word selected as
  // it is.
  dragging_ = false;
  copyToSelection();
}

void CallDetailLines::keyPressEvent(QKeyEvent *e) {
  if (e == QKeySequence::Copy) {
    copy();
  } else if (e == QKeySequence::SelectAll) {
    selectAll();
  } else {
    // The base class ignores keys it has no use for, so they go on to the window.
    QWidget::keyPressEvent(e);
  }
}

QMenu *CallDetailLines::createStandardContextMenu(const QPoint &at) {
  // Select All works on the current line, so the line under the pointer becomes current first.
  // Copy takes the selection, which may be in another line.
  if (const int n = lineAt(at)) setCurrentLine(n);
  auto *menu = new QMenu(this);
  QAction *copyItem = menu->addAction(tr("&Copy"), this, &CallDetailLines::copy);
  copyItem->setShortcut(QKeySequence::Copy);
  copyItem->setEnabled(hasSelectedText());
  menu->addSeparator();
  QAction *all = menu->addAction(tr("Select All"), this, &CallDetailLines::selectAll);
  all->setShortcut(QKeySequence::SelectAll);
  all->setEnabled(!content(current_).text.isEmpty());
  return menu;
}

void CallDetailLines::contextMenuEvent(QContextMenuEvent *e) {
  QMenu *menu = createStandardContextMenu(e->pos());
  // popup returns at once, so the menu has to delete itself when it closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(e->globalPos());
}

void CallDetailLines::focusInEvent(QFocusEvent *e) {
  // The current line may have been hidden while no other was shown; the focus then starts at the
  // first visible line.
  if (!content(current_).visible)
    for (int n = 1; n <= kLines; ++n)
      if (content(n).visible) {
        current_ = n;
        break;
      }
  if (e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason) {
    // Backtab enters at the last line shown, whereas Tab stays on the current line. Either selects
    // the whole line unless a selection already exists.
    if (e->reason() == Qt::BacktabFocusReason)
      for (int n = kLines; n >= 1; --n)
        if (content(n).visible) {
          current_ = n;
          break;
        }
    if (!hasSelectedText()) selectAll();
  }
  updateLine(current_);
  QWidget::focusInEvent(e);
}

void CallDetailLines::focusOutEvent(QFocusEvent *e) {
  // Another window or a popup takes the focus only for a while; keeping the selection lets the
  // context menu's Copy still find it.
  if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason) deselect();
  updateLine(current_);
  QWidget::focusOutEvent(e);
}

bool CallDetailLines::focusNextPrevChild(bool next) {
  // From line to line first, as between the line edits of a form.
  for (int n = current_ + (next ? 1 : -1); n >= 1 && n <= kLines; n += next ? 1 : -1) {
    if (!content(n).visible) continue;
    deselect();
    setCurrentLine(n);
    selectAll();
    return true;
  }
  // Past the last line: on to the window's next widget, or round to the
  // first line when no other takes the focus.
  if (QWidget::focusNextPrevChild(next) && !hasFocus()) return true;
  for (int k = 0; k < kLines; ++k) {
    const int n = next ? k + 1 : kLines - k;
    if (!content(n).visible) continue;
    deselect();
    setCurrentLine(n);
    selectAll();
    break;
  }
  return true;
}

void CallDetailLines::changeEvent(QEvent *e) {
  QWidget::changeEvent(e);
  // Layouts and palettes are kept between paints, so they would go on showing the old font,
  // direction or colours unless renewed here. Each kind of change renews only what depends on it.
  if (e->type() == QEvent::FontChange || e->type() == QEvent::LayoutDirectionChange) {
    for (int n = 1; n <= kLines; ++n) layOut(at(n));
    update();
  } else if (e->type() == QEvent::PaletteChange) {
    for (int n = 1; n <= kLines; ++n) colour(at(n));
    update();
  }
}

bool CallDetailLines::event(QEvent *e) {
  // Between the lines the window is beneath: its menu, not a line's.
  if (e->type() == QEvent::ContextMenu && lineAt(static_cast<QContextMenuEvent *>(e)->pos()) == 0) {
    // An ignored event is passed on by Qt to the parent widget.
    e->ignore();
    return false;
  }
  return QWidget::event(e);
}
