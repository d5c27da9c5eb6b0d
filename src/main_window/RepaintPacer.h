#pragma once
// Paces the repaints of one top-level window to the display: at most one
// repaint per frame (about 60 a second), however many event-loop passes
// change something in between.
//
// Widgets ask for repaints with update(); Qt collects the dirty region per
// window and asks for a repaint once per event-loop pass. During a flood of
// relay messages there are hundreds of passes a second. The pacer lets a
// repaint through when a frame has passed since the last one and otherwise
// holds it back, with a single-shot timer for the rest of the frame; the
// dirty region keeps growing meanwhile and is painted in one go. The timer
// runs only while a repaint is held back, so an idle window never wakes.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QWidget;

class RepaintPacer : public QObject {
  Q_OBJECT

 public:
  static constexpr int kFrameMs = 16;

  explicit RepaintPacer(QWidget &window);

  // Repaints let through since the pacer was made.
  qint64 repaints() const { return repaints_; }
  // Whether a repaint is being held back now.
  bool holding() const { return frame_.isActive(); }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void release();

  QWidget &window_;
  QTimer frame_;
  QElapsedTimer sinceRepaint_;
  bool releasing_ = false;
  qint64 repaints_ = 0;
};
