#pragma once
// The 31 lines of a call detail window, painted by one widget. Each line
// looks as a read-only line edit of the window's style would: its panel in
// the line's colours (copied from a kept picture by LinePanelStyle), its
// text at the same place. A line's text is laid out once, when it changes,
// and every paint draws that layout; a paint draws only the lines it
// touches.
//
// Text is selected with the mouse within one line (a double click takes a
// word), copied with the copy key, and the right button opens a menu with
// Copy and Select All (createStandardContextMenu(), for callers that add
// their own items). Tab and Backtab move between the lines shown.

#include <QGlyphRun>
#include <QList>
#include <QPalette>
#include <QTextLayout>
#include <QWidget>
#include <array>
#include <memory>

#include "gateway_view/CallDetailPage.h"

class CallDetailLines;
class QMenu;

// One line as its callers see it: what it shows and where it is.
class CallInfoLine {
 public:
  QString text() const;
  TextColours colours() const;
  // Shown, and so is the widget up to `ancestor`.
  bool isVisibleTo(const QWidget *ancestor) const;
  // In the coordinates of the widget's parent (the window).
  QRect geometry() const;
  int y() const { return geometry().y(); }
  int width() const { return geometry().width(); }

 private:
  friend class CallDetailLines;
  const CallDetailLines *lines_ = nullptr;
  int n_ = 0;
};

class CallDetailLines : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kLines = CallDetailPage::kLines;

  // Line n (1 to 31) at tops[n - 1] of this widget, `lineHeight` high; the
  // widget's width is the lines' width.
  CallDetailLines(const std::array<int, kLines> &tops, int lineHeight, QWidget *parent);

  // Line n shows `line` from now on; only a line that looks different is
  // repainted.
  void setLine(int n, const CallDetailLine &line);
  const CallInfoLine *line(int n) const { return &handles_.at(static_cast<size_t>(n - 1)); }
  const CallDetailLine &content(int n) const { return at(n).content; }
  // Line n's rectangle in this widget.
  QRect lineRect(int n) const;
  // The line under `at`, 0 for none shown there.
  int lineAt(const QPoint &at) const;

  // Selection: at most one, within one line.
  void select(int n, int start, int length);
  void selectAll();
  void deselect();
  QString selectedText() const;
  bool hasSelectedText() const { return selLine_ != 0 && selStart_ != selEnd_; }
  void copy() const;
  // The line with the keyboard focus while the widget has it (1 to 31).
  int currentLine() const { return current_; }
  void setCurrentLine(int n);

  // Copy and Select All of the line under `at` (which becomes current); the
  // caller owns the menu.
  QMenu *createStandardContextMenu(const QPoint &at);

  // Lines drawn by the paints so far.
  qint64 linesPainted() const { return linesPainted_; }

 protected:
  bool event(QEvent *e) override;
  void paintEvent(QPaintEvent *e) override;
  void mousePressEvent(QMouseEvent *e) override;
  void mouseMoveEvent(QMouseEvent *e) override;
  void mouseReleaseEvent(QMouseEvent *e) override;
  void mouseDoubleClickEvent(QMouseEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;
  void contextMenuEvent(QContextMenuEvent *e) override;
  void focusInEvent(QFocusEvent *e) override;
  void focusOutEvent(QFocusEvent *e) override;
  bool focusNextPrevChild(bool next) override;
  void changeEvent(QEvent *e) override;

 private:
  struct Line {
    CallDetailLine content;
    QPalette palette;
    QTextLayout layout;
    // The layout's glyphs, drawn as they are while nothing is selected.
    QList<QGlyphRun> glyphs;
    // Height the text is centred by, as a line edit works it out.
    int textHeight = 0;
    // The line's cursor (where a selection ends, the start after a new
    // text) and how far the text is scrolled to show it, in pixels.
    int cursor = 0;
    int scroll = 0;
  };
  Line &at(int n) { return *lines_[static_cast<size_t>(n - 1)]; }
  const Line &at(int n) const { return *lines_[static_cast<size_t>(n - 1)]; }
  void layOut(Line &l);
  void colour(Line &l);
  void paintLine(QPainter &p, int n);
  // Where line n's text starts (its layout's origin) and the rectangle it
  // is clipped to, in this widget.
  QPoint textOrigin(int n, const QRect &contents) const;
  // Scrolls line n's text, when it is wider than the line, so that its
  // cursor shows.
  void follow(int n, const QRect &contents);
  QRect contentsRect(int n) const;
  // Cursor position in line n's text nearest to `x` (this widget's).
  int positionAt(int n, int x) const;
  void updateLine(int n);
  void setSelectionEnd(int position);
  void copyToSelection() const;

  std::array<int, kLines> tops_;
  int lineHeight_;
  std::array<std::unique_ptr<Line>, kLines> lines_;
  std::array<CallInfoLine, kLines> handles_;
  int current_ = 1;
  int selLine_ = 0, selStart_ = 0, selEnd_ = 0;
  bool dragging_ = false;
  qint64 linesPainted_ = 0;
};
