/*
 * Sends state strings to systemd when the environment names a notify socket. The constructor
 * decides that once, and every message passes send(), which returns false without one. A timer set
 * from the watchdog's timeout calls ping() until stopping() halts it.
 */
#include "service/SystemdNotifier.h"

#include <systemd/sd-daemon.h>

#include <cstdlib>

namespace {
// A status is one assignment: a line break would end it.
QByteArray statusLine(const QString &text) {
  QByteArray line = text.toUtf8();
  for (char &c : line)
    if (c == '\n' || c == '\r') c = ' ';
  return "STATUS=" + line;
}
}  // namespace

SystemdNotifier::SystemdNotifier(QObject *parent) : QObject(parent) {
  const char *socket = std::getenv("NOTIFY_SOCKET");
  enabled_ = socket != nullptr && *socket != '\0';
  if (!enabled_) return;
  uint64_t usec = 0;
  // Positive only when WATCHDOG_PID, if set, names this process.
  if (sd_watchdog_enabled(0, &usec) > 0 && usec > 0) {
    // Dividing by 2000 halves the microseconds and makes them milliseconds: 30000000 gives 15000.
    // The floor of 1 avoids a zero interval, which would fire on each pass of the event loop.
    interval_ = std::chrono::milliseconds(std::max<uint64_t>(1, usec / 2000));
    watchdog_.setInterval(interval_);
    connect(&watchdog_, &QTimer::timeout, this, &SystemdNotifier::ping);
    watchdog_.start();
  }
}

bool SystemdNotifier::ready(const QString &status) {
  return send(status.isEmpty() ? QByteArray("READY=1") : "READY=1\n" + statusLine(status));
}

bool SystemdNotifier::status(const QString &text) { return send(statusLine(text)); }

bool SystemdNotifier::stopping(const QString &status) {
  watchdog_.stop();
  return send(status.isEmpty() ? QByteArray("STOPPING=1") : "STOPPING=1\n" + statusLine(status));
}

bool SystemdNotifier::send(const QByteArray &state) {
  if (!enabled_) return false;
  // The 0 keeps NOTIFY_SOCKET in the environment for later calls.
  return sd_notify(0, state.constData()) > 0;
}

void SystemdNotifier::ping() {
  if (send("WATCHDOG=1")) emit watchdogPinged();
}
