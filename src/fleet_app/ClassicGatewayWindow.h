#pragma once
// What a tile of the wall opens: the gateway's classic main window over its
// running session (lent to the window's thread), with the full behaviour of
// the one-gateway program but for the desktop notifications, which the
// fleet sends for every gateway through its one pacer (FleetNotices).

#include "fleet_app/GatewayWindows.h"

class DesktopServices;
class Dialogs;
class ProcessLauncher;

GatewayWindows::Factory ClassicGatewayWindow(DesktopServices &desktop, Dialogs &dialogs,
                                             ProcessLauncher &launcher);
