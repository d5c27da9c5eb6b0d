#pragma once
// Tells systemd how the service is doing (sd_notify): READY=1 once it is
// up, WATCHDOG=1 from the event loop at half the unit's WatchdogSec (so a
// loop that stalls stops the pings and systemd restarts the service),
// STATUS= for "systemctl status", STOPPING=1 on the way out. Without
// NOTIFY_SOCKET (not started by systemd, or not as Type=notify) it does
// nothing.

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>

class SystemdNotifier : public QObject {
  Q_OBJECT

 public:
  // Reads NOTIFY_SOCKET and WATCHDOG_USEC / WATCHDOG_PID now; the watchdog
  // pings begin at once when the unit asks for them.
  explicit SystemdNotifier(QObject *parent = nullptr);

  // systemd listens: NOTIFY_SOCKET is set.
  bool enabled() const { return enabled_; }
  // Half the watchdog's timeout; zero when the unit has no watchdog for
  // this process.
  std::chrono::milliseconds watchdogInterval() const { return interval_; }

  // READY=1, with a status line when one is given.
  bool ready(const QString &status = {});
  bool status(const QString &text);
  // STOPPING=1; the watchdog pings end.
  bool stopping(const QString &status = {});

 signals:
  // A WATCHDOG=1 went out.
  void watchdogPinged();

 private:
  bool send(const QByteArray &state);
  void ping();

  bool enabled_ = false;
  std::chrono::milliseconds interval_{0};
  QTimer watchdog_;
};
