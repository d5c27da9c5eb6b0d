#include "platform/Yield.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

void Yield(int ms) {
  if (QCoreApplication::instance() == nullptr) {
    if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
    return;
  }
  if (ms <= 0) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return;
  }
  // A local loop: timers, sockets and input keep running while we wait;
  // handlers started here run nested inside the caller.
  QEventLoop loop;
  QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::AllEvents);
}
