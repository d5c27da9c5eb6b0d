#include "main_window/RepaintPacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

RepaintPacer::RepaintPacer(QWidget &window) : QObject(&window), window_(window) {
  frame_.setSingleShot(true);
  frame_.setTimerType(Qt::PreciseTimer);
  connect(&frame_, &QTimer::timeout, this, &RepaintPacer::release);
  window_.installEventFilter(this);
}

bool RepaintPacer::eventFilter(QObject *watched, QEvent *event) {
  if (watched != &window_ || event->type() != QEvent::UpdateRequest || releasing_) return false;
  if (frame_.isActive()) return true;  // the held-back repaint covers this one
  if (!sinceRepaint_.isValid() || sinceRepaint_.elapsed() >= kFrameMs) {
    sinceRepaint_.start();
    ++repaints_;
    return false;
  }
  frame_.start(static_cast<int>(kFrameMs - sinceRepaint_.elapsed()));
  return true;
}

void RepaintPacer::release() {
  // Qt asks for no further repaint of this window until this one is done,
  // so the request held back is sent now.
  sinceRepaint_.start();
  ++repaints_;
  releasing_ = true;
  QEvent request(QEvent::UpdateRequest);
  QCoreApplication::sendEvent(&window_, &request);
  releasing_ = false;
}
