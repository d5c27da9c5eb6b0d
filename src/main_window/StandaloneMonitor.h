#pragma once
// The main window with everything under it of its own: its preferences, the
// process's services, and a relay session made from the given settings,
// made before the window and gone after it, as start-up makes them for the
// program. For programs and tests of one window that share nothing.

#include "app/Settings.h"
#include "main_window/DesktopRelay.h"
#include "main_window/DesktopServices.h"
#include "main_window/MonitorMain.h"
#include "preferences/Preferences.h"
#include "session/RelaySession.h"

class Dialogs;

// What the window stands on; a base, so that it is made before the window.
struct StandaloneMonitorParts {
  explicit StandaloneMonitorParts(const Settings &settings)
      : ownServices(ownPreferences, settings.ComputerName), ownRelay(settings, ownServices) {}

  Preferences ownPreferences;
  DesktopServices ownServices;
  DesktopRelay ownRelay;
};

class StandaloneMonitor : private StandaloneMonitorParts, public MonitorMain {
 public:
  StandaloneMonitor(const Settings &settings, Dialogs &dialogs, QWidget *parent = nullptr)
      : StandaloneMonitorParts(settings),
        MonitorMain(ownRelay.session(), ownServices, dialogs, parent) {}
};
