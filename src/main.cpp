// Lookout: monitor and remote control for VoIP gateways.

#include <QApplication>
#include <QScreen>
#include <QStringList>
#include <cstdio>

#include "app/Settings.h"
#include "app/StartUp.h"
#include "fleet_app/FleetCommandLine.h"
#include "fleet_app/FleetMonitor.h"
#include "main_window/MonitorStartUp.h"
#include "platform/HostInfo.h"
#include "platform/LocalTimeZone.h"
#include "platform/ProcessLauncher.h"
#include "platform/QtDialogs.h"
#include "platform/Twips.h"
#include "preferences/Preferences.h"
#include "tools/EndProgram.h"
#include "warm_up/FontConfigWarmUp.h"

int main(int argc, char *argv[]) {
  // --help and --version answer before the application object exists: it
  // needs a display, and they must work without one.
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  if (const auto answer = CommandLineAnswer(arguments, HostInfo::ProgramFolder())) {
    std::fputs(answer->toLocal8Bit().constData(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }

  PinLocalTimeZone();
  // The font configuration loads while the application object connects to
  // the display; the splash's texts are the first to need it.
  FontConfigWarmUp fonts;
  QApplication app(argc, argv);
  fonts.wait();
  QApplication::setApplicationName(QStringLiteral("Lookout"));
  // Ties the windows to the menu entry (its icon and name) on desktops that ask.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.lookout.Lookout"));
  if (const QScreen *screen = QGuiApplication::primaryScreen())
    Twips::setDpi(screen->logicalDotsPerInch());
  // Many gateways, one window: the fleet wall instead of the classic window.
  if (FleetCommandLine::take(QApplication::arguments())) return RunFleet(QApplication::arguments());

  Settings settings;
  QtDialogs dialogs;
  ProcessLauncher launcher;
  StartUpContext ctx{settings,
                     dialogs,
                     HostInfo::ProgramFolder(),
                     HostInfo::ComputerName(),
                     EndProgramNow,
                     {},
                     &launcher,
                     Preferences::defaultPath(),
                     {},
                     {},
                     {},
                     {},
                     {}};
  if (const auto status = StartUp(QApplication::arguments(), ctx)) return *status;
  return QApplication::exec();
}
