#pragma once
// A label of the top strip or the status tab whose text comes from the relay
// and may be longer than the label. The label keeps its geometry; a text that
// does not fit keeps its most telling part in view and the whole text goes
// into the tool tip, below the label's own tip.
//
// - Keep::Start (the gateway clock "11:51:13.779 UTC Tue Dec 15 2026"): the
//   start stays, left-aligned, and the end is cut with an ellipsis.
// - Keep::Whole (a figure such as the bandwidth " 10000"): the figure is
//   shown without its surrounding blanks, in a smaller font where needed; only
//   below the smallest font is its end cut.
//
// A label may overlap the caption that names it (the bandwidth overlaps the
// end of "BW :"); its text then stays clear of the caption's text, whatever
// its length: the caption is never covered.

#include <QLabel>
#include <QPointer>

class FittingLabel : public QLabel {
  Q_OBJECT

 public:
  enum class Keep { Start, Whole };
  // The smallest font a Keep::Whole label shrinks to, in points, and the
  // narrowest it is condensed to (per cent of its width).
  static constexpr double kSmallestPoints = 6.0;
  static constexpr int kNarrowestStretch = 75;

  explicit FittingLabel(Keep keep, QWidget *parent = nullptr);

  // A left-aligned caption with the same parent whose text this label's text
  // must not run into; nullptr for none.
  void setCaptionOnLeft(const QLabel *caption) { captionOnLeft_ = caption; }

  // What the label shows now: the whole text in its own font, or the part
  // and font chosen to fit, and the room they are fitted into (pixels, in the
  // label's coordinates).
  struct Shown {
    QString text;
    QFont font;
    QRect room;
    Qt::Alignment alignment;
    bool whole = true;
  };
  Shown shown() const;

  // The tool tip the pointer brings up: the label's own tip, and when the
  // text is cut or shrunk, the whole text on the next line.
  QString toolTipShown() const;

 protected:
  bool event(QEvent *e) override;
  void paintEvent(QPaintEvent *e) override;

 private:
  QRect room() const;

  Keep keep_;
  QPointer<const QLabel> captionOnLeft_;
};
