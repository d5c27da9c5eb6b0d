#pragma once
// The channel panel: paints the cells of a ChannelTable (square, then state
// box with its mark, then light), repaints only what the table reports as
// changed, hit-tests the pointer for the hover highlight and the tool tips,
// and carries the span labels as real check boxes.
//
// Changes reported by the table are gathered, one bounding rectangle per
// span row, and handed to Qt once per event-loop pass; the window repaints
// them at the display's pace.
//
// A paint draws only the cells that lie in the region being painted: they
// are found from the cell grid, not by walking the table, and drawn from
// pixel rectangles kept per cell, which are converted from twips again only
// when the cell's geometry or the screen's resolution changes.

#include <QFont>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

class ChannelTable;
struct ChannelCell;
class QCheckBox;
class QPainter;
class QRegion;

class ChannelPanel : public QWidget {
  Q_OBJECT

 public:
  explicit ChannelPanel(ChannelTable &table, QWidget *parent = nullptr);
  ~ChannelPanel() override;

  // The span label of a span, nullptr when the span has none yet.
  QCheckBox *Trace(qint16 span) const;

  QSize sizeHint() const override;

  // Tool tip text that Qt shows literally: a tool tip that looks like rich
  // text is rendered as HTML, so text from outside is escaped and kept on
  // one line with its blanks.
  static QString toolTipMarkup(const QString &plain);

  // The square drawn for a group square's box: its side is the smaller of
  // the box's width and height, centred in the box.
  static QRect squareOf(const QRect &box);

  // The channels whose cells the last paint drew, in channel order.
  const std::vector<qint16> &paintedCells() const { return painted_; }

  // Drawn over the cells (under the rubber band) in every paint, within the
  // region being painted; none by default. Setting it repaints the panel.
  using Overlay = std::function<void(QPainter &, const QRegion &)>;
  void setOverlay(Overlay overlay);

  // The grid drawn larger than designed: cells, gaps, marks, span labels
  // and every hit test grow together. 1, the designed size, by default.
  void setScale(double scale);
  double scale() const { return scale_; }
  // Twips of the grid to panel pixels at the panel's scale, and back; at
  // scale 1 the same as the window's own conversion.
  int toPx(int twips) const;
  QPoint toPx(QPoint twips) const { return {toPx(twips.x()), toPx(twips.y())}; }
  QRect toPx(const QRect &twips) const;
  int fromPx(int px) const;

  // The channel whose state box is under the pixel; 0 for none.
  qint16 stateBoxAt(QPoint px) const;

  // Each used column's DS0 number in the margin above the first row; off
  // by default.
  void setColumnNumbers(bool shown);
  bool columnNumbers() const { return columnNumbers_; }
  // Where column d's number is drawn, in pixels.
  QRect columnNumberRect(int d) const;

 signals:
  // Left button pressed and released on the same state box; right button
  // released on a state box, wherever it was pressed.
  void stateBoxClicked(qint16 ch, Qt::MouseButton button);

 protected:
  bool event(QEvent *e) override;
  bool eventFilter(QObject *watched, QEvent *e) override;
  void paintEvent(QPaintEvent *e) override;
  void mouseMoveEvent(QMouseEvent *e) override;
  void mousePressEvent(QMouseEvent *e) override;
  void mouseReleaseEvent(QMouseEvent *e) override;

 private:
  void syncSpanLabel(qint16 span);
  // Asks Qt once for the repaint of what the table gathered (dirt()).
  void flushDirty();
  double scaledDpi() const;
  void applyScaleToLabels();
  void paintColumnNumbers(QPainter &p, const QRegion &region);

  // Rubber band, in panel pixels: started by a press on the background or
  // on a span label, sized by moves with a button held, applied on release.
  void startBand(QPoint px);
  void sizeBand(QPoint px);
  void releaseBand(Qt::MouseButton button, Qt::MouseButtons stillHeld);
  // A state box dragged with the left button: the band follows the pointer
  // over the background or a span label.
  void dragStateBox(QPoint px);
  QPoint twipsOf(QPoint px) const;
  void watchParent();
  // A cell's items in pixels, with the twips they were converted from.
  struct PxCell {
    QRect squareTw, stateTw, lightTw;
    QRect square, state, light;
  };
  const PxCell &pxCell(qint16 ch, const ChannelCell &c);
  void noteGeometry(qint16 ch);
  // The table was given other contents: every cell's pixels, the column
  // numbers, the reach beyond a cell and the span labels are made again.
  void reloadAll();
  // Channels whose cells may reach into the pixel rectangle, in channel order.
  void cellsNear(const QRect &px, std::vector<qint16> &out) const;

  ChannelTable &table_;
  QPointer<ChannelTable> tableAlive_;
  QFont captionFont_;  // the marks' font, made again only for a new scale
  double scale_ = 1.0;
  bool columnNumbers_ = false;
  // DS0 numbers (1..99) that have a cell in some span.
  std::vector<bool> columnUsed_ = std::vector<bool>(100, false);
  std::map<qint16, QPointer<QCheckBox>> trace_;
  qint16 pressedCh_ = 0;
  Qt::MouseButton pressedButton_ = Qt::NoButton;
  bool banding_ = false;   // a band is being drawn
  bool dragging_ = false;  // a state box is being dragged
  qint16 BandStartX = 0;   // twips
  qint16 BandStartY = 0;
  QPointer<QWidget> watchedParent_;

  std::unordered_map<qint16, PxCell> px_;
  double pxDpi_ = 0;
  // How far (twips) any item reaches beyond its own cell; only grows.
  int overhang_ = 0;
  std::vector<qint16> painted_;
  Overlay overlay_;

  // Runs once at the end of the event-loop pass in which the table first
  // gathered something to paint.
  QTimer flush_;
};

// The legend beside the panel: a square with a small box in its top-left
// corner ("Ds0 out") and one in its bottom-right corner ("Ds0 in"), placed
// as the state boxes are placed on the cells.
class ChannelLegend : public QWidget {
  Q_OBJECT

 public:
  explicit ChannelLegend(QWidget *parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent *e) override;
};
