#pragma once
// Runs one piece of drawing at most once per display frame (about 60 a
// second), however often it is asked for in between.
//
// The first request after a quiet frame runs at once, so a window that is
// asked seldom draws as soon as it is asked. A request within a frame of the
// last run is held, with a single-shot timer for the rest of the frame;
// further requests while it is held are covered by it, so only the newest
// state is drawn when the frame ends. The timer runs only while a request is
// held: an idle window never wakes.

#include <QObject>
#include <QTimer>
#include <functional>

class FramePacer final : public QObject {
  Q_OBJECT

 public:
  static constexpr int kFrameMs = 16;
  // Monotonic milliseconds; tests inject one.
  using Clock = std::function<qint64()>;

  FramePacer(std::function<void()> work, QObject *parent = nullptr);

  // Runs the work now when a frame has passed since it last ran, otherwise
  // once when the frame ends.
  void request();
  // Runs held work now (before something reads what it draws); nothing
  // when none is held.
  void flush();
  // Whether work is held for the end of the frame.
  bool holding() const { return held_; }
  // Times the work ran.
  qint64 runs() const { return runs_; }

  void setClock(Clock clock);
  // The end of the frame: what the timer does (tests call it).
  void frameEnded();

 private:
  void run();

  std::function<void()> work_;
  Clock clock_;
  QTimer frame_;
  qint64 lastRun_ = 0;
  bool ranOnce_ = false;
  bool held_ = false;
  qint64 runs_ = 0;
};
