#pragma once
// The call detail window: the call texts of one span, one line per DS0,
// coloured like the channels' state boxes, paged by the scroll bar at the
// left edge, Page Up / Page Down (wrapping) and the characters "!" and '"'
// (stopping at the ends). The lines follow the channel messages of their
// span.
//
// A flood of channel messages never costs a paint per message: the page
// model changes with every message, and the lines take its content at most
// once per frame, each only when its text or colours differ. One widget
// paints all 31 lines (CallDetailLines).

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "gateway_view/CallDetailLines.h"
#include "gateway_view/CallDetailPage.h"

class ChannelTable;
class LinePanelStyle;
class QLineEdit;
class QScrollBar;

class CallDetail : public QWidget {
  Q_OBJECT

 public:
  // Designed sizes, in twips.
  static constexpr int kDesignWidth = 8925;
  static constexpr int kDesignHeight = 8745;
  static constexpr int kLineWidth = 8535;
  static constexpr int kLineHeight = 285;
  static constexpr int kLinePitch = 360;
  // Time a changed line waits for the next frame.
  static constexpr int kFrameMs = 16;

  CallDetail(const ChannelTable &table, const QString &windowTitle, QWidget *mainWindow);

  // The window's load: widths, caption, scroll range, first span, lines.
  void Load();
  // Refills every line from the channel cells.
  void InitPage();

  // Live updates (only the span shown is concerned).
  void CallText(qint16 span, qint16 ds0, const QString &text);
  void LineColoured(qint16 span, qint16 ds0, TextColours colours);

  const CallDetailPage &page() const { return page_; }
  qint16 Span() const { return page_.Span; }

  // CallInfoCh(n), n = 1 to 31.
  const CallInfoLine *CallInfoCh(int n) const { return lines_->line(n); }
  // The widget that paints the lines.
  CallDetailLines *lines() const { return lines_; }
  QScrollBar *VScroll1 = nullptr;
  QLineEdit *ScrollVal = nullptr;
  // Draws the lines' panels (the lines use it as their style).
  LinePanelStyle *lineStyle() const { return lineStyle_; }

 protected:
  bool event(QEvent *e) override;
  bool eventFilter(QObject *watched, QEvent *e) override;
  void resizeEvent(QResizeEvent *e) override;

 private:
  // Operator keys; true when the key was taken.
  bool key(QKeyEvent *e);
  void scrolled(int value);
  void showScrollVal();
  // Lines take the page's content now / at the next frame.
  void applyNow();
  void applySoon();
  void placeBesideMainWindow();

  CallDetailPage page_;
  QString caption_;
  QPointer<QWidget> mainWindow_;
  CallDetailLines *lines_ = nullptr;
  LinePanelStyle *lineStyle_ = nullptr;
  QTimer frame_;
  bool loading_ = false;
};
