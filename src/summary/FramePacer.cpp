/*
 * Limits repeated drawing to one run per frame: a request either goes straight to run() or is held
 * until the timer or flush() reaches frameEnded().
 */
#include "summary/FramePacer.h"

#include <QElapsedTimer>
#include <memory>

FramePacer::FramePacer(std::function<void()> work, QObject *parent)
    : QObject(parent), work_(std::move(work)) {
  auto started = std::make_shared<QElapsedTimer>();
  started->start();
  clock_ = [started] { return started->elapsed(); };
  frame_.setSingleShot(true);
  frame_.setTimerType(Qt::PreciseTimer);
  connect(&frame_, &QTimer::timeout, this, &FramePacer::frameEnded);
}

void FramePacer::setClock(Clock clock) { clock_ = std::move(clock); }

void FramePacer::request() {
  if (held_) return;  // the held run draws the newest state
  const qint64 now = clock_();
  const qint64 since = now - lastRun_;
  // A negative difference means the clock went back; waiting it out would take longer than a
  // frame.
  if (!ranOnce_ || since >= kFrameMs || since < 0) {
    run();
    return;
  }
  held_ = true;
  frame_.start(static_cast<int>(kFrameMs - since));
}

void FramePacer::flush() {
  if (held_) frameEnded();
}

void FramePacer::frameEnded() {
  frame_.stop();
  if (!held_) return;
  held_ = false;
  run();
}

void FramePacer::run() {
  // Noted before the work runs, so a request made by the work itself is held instead of recursing.
  lastRun_ = clock_();
  ranOnce_ = true;
  ++runs_;
  if (work_) work_();
}
