#pragma once
// lookout --relays: every gateway of a relays file in one process. The
// process-wide services are made once here (the clock, process control, the
// tone device and its one player, the mail password): the sessions and the
// gateways' own windows share them. Each gateway's relay
// session runs in a thread of its own (FleetRuntime); the window's thread
// holds the wall, the alarm console and their models, which follow the
// sessions' snapshots and alarm lines. Closing the wall ends the program.

#include <QObject>
#include <memory>

#include "fleet/AlarmConsoleModel.h"
#include "fleet/FleetWallModel.h"
#include "fleet_app/GatewayWindows.h"
#include "fleet_host/FleetRuntime.h"
#include "fleet_host/FleetServices.h"
#include "fleet_host/RelaysFile.h"
#include "main_window/DesktopServices.h"

class AlarmConsole;
class DesktopNotifier;
class FleetMetrics;
class FleetNotices;
class FleetTray;
class FleetWall;
class Preferences;

class FleetMonitor final : public QObject {
  Q_OBJECT

 public:
  FleetMonitor(RelaysFile file, Preferences &preferences, QString computerName,
               GatewayWorker::Prepare prepare = {}, QObject *parent = nullptr);

  // How a gateway's own window is made over its session (none: the tiles
  // open nothing).
  void setWindowFactory(GatewayWindows::Factory factory);
  GatewayWindows &gatewayWindows() { return *windows_; }
  ~FleetMonitor() override;

  FleetRuntime &runtime() { return runtime_; }
  // The process's services, as a gateway's own window takes them.
  DesktopServices &desktop() { return desktop_; }
  FleetWallModel &wallModel() { return wallModel_; }
  AlarmConsoleModel &consoleModel() { return consoleModel_; }
  FleetWall &wall() { return *wall_; }
  AlarmConsole &console() { return *console_; }

  // --metrics: every gateway counted, one page for all; before start().
  FleetMetrics &enableMetrics();
  // None without enableMetrics().
  FleetMetrics *metrics() const { return metrics_.get(); }

  // The desktop notifications of every gateway.
  FleetNotices &notices() { return *notices_; }
  // The one tray icon for the worst state of all.
  FleetTray &tray() { return *tray_; }

  // Shows the wall and starts every gateway.
  void start();
  // Ends every gateway (the wall's close does this, then the program ends).
  void stop();

 signals:
  // The wall was closed: the program is to end.
  void ended();

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void showConsole();
  void showWall();
  DesktopNotifier &notifier();
  void sayNotice(int gateway, const QString &text);

  DesktopServices desktop_;
  FleetServices services_;
  FleetRuntime runtime_;
  FleetWallModel wallModel_;
  AlarmConsoleModel consoleModel_;
  std::unique_ptr<FleetWall> wall_;
  std::unique_ptr<AlarmConsole> console_;
  std::unique_ptr<GatewayWindows> windows_;
  std::unique_ptr<FleetMetrics> metrics_;
  // Made at the first notification: none while they are off.
  std::unique_ptr<DesktopNotifier> notifier_;
  std::unique_ptr<FleetNotices> notices_;
  std::unique_ptr<FleetTray> tray_;
  bool stopped_ = false;
};

// The whole fleet program from its command line (after the application
// object exists): the relays file read, the wall shown, the event loop run.
// Returns the exit status.
int RunFleet(const QStringList &arguments);
