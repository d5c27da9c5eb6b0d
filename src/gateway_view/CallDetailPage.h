#pragma once
// What one call detail window shows: the span `Span` and one line per DS0
// (1 to 31) with the channel's call text in the colours of its state box.
// Paging, the scroll bar's span and the resize rule of the lines are worked
// out here; the window only shows the result.

#include <QString>
#include <array>

#include "gateway_view/Colours.h"

class ChannelTable;

struct CallDetailLine {
  QString text;
  TextColours colours{colours::White, colours::Black};
  bool visible = false;
  bool operator==(const CallDetailLine &) const = default;
};

class CallDetailPage {
 public:
  static constexpr int kLines = 31;

  explicit CallDetailPage(const ChannelTable &table) : table_(table) {}

  // The window's load: the first span with cells, and its lines.
  void Load();
  // Refills every line from the channel cells of `Span`. A line whose cell
  // does not exist is hidden and emptied.
  void InitPage();

  // Page Up / Page Down: one span back or on, wrapping around at the ends.
  void PageUp();
  void PageDown();
  // The characters "!" and '"': one span back or on, stopping at the ends.
  void StepBack();
  void StepOn();
  // A scroll bar value: span = value \ 100.
  void ScrollTo(int value);
  // Scroll bar range, fixed at load: lowest and highest span × 100.
  int scrollMinimum() const { return scrollMin_; }
  int scrollMaximum() const { return scrollMax_; }

  // Live updates from the channel messages; false when the line shown did
  // not change (another span, or the same content).
  bool CallText(qint16 span, qint16 ds0, const QString &text);
  bool LineColoured(qint16 span, qint16 ds0, TextColours colours);

  // The window's width changed (twips): the lines follow by the same amount
  // unless they would vanish. False when the lines keep their width.
  bool Resized(int newWidth);
  void setWidths(int windowWidth, int lineWidth);
  int LastWidth() const { return lastWidth_; }
  int LineWidth() const { return lineWidth_; }

  qint16 Span = 0;
  // line(n) is CallInfoCh(n), n = 1 to 31.
  const CallDetailLine &line(int n) const { return lines_.at(static_cast<size_t>(n - 1)); }

 private:
  // Shows a line once its cell exists, so that channels that appear while
  // the window is open join it, with that cell's call text and colours.
  bool showIfCellExists(int n);

  const ChannelTable &table_;
  std::array<CallDetailLine, kLines> lines_{};
  int scrollMin_ = 0;
  int scrollMax_ = 0;
  qint32 lastWidth_ = 0;
  qint32 lineWidth_ = 0;
};
