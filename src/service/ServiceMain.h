#pragma once
// lookout-service: one relay session with no window, supervised by systemd.
// It reads the configuration file as the window does, loads as the window
// loads (the start-up conversation, then the keep-alives and the watchdog),
// pages by mail and, when asked, through Alertmanager, serves the metrics
// page and records every message. There are no tones, no privileged
// commands and no dialogs: every alarm line, watchdog report, page and
// notice is a line of the service's log.

#include <QObject>
#include <QStringList>
#include <memory>

#include "service/ServiceOptions.h"

class ServiceLog;
struct Settings;

class LookoutService final : public QObject {
  Q_OBJECT

 public:
  LookoutService(const ServiceOptions &options, const Settings &settings, ServiceLog &log,
                 QObject *parent = nullptr);
  ~LookoutService() override;

  // The load: the start-up conversation with the relay (its waits run
  // events), then the settings the window applies once it is shown.
  void start();
  // The way out: the relay link closes and the message log reaches its file
  // whole. Once only.
  void stop();

 signals:
  // A signal asked the service to end; the event loop may end with status.
  void finished(int status);

 private:
  struct Parts;
  std::unique_ptr<Parts> p_;
};

// The whole program: the command line, the configuration file, the service
// until a signal ends it. Returns the exit status. Needs a QCoreApplication.
int RunService(const QStringList &arguments);
