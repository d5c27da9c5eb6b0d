// Lookout: monitor and remote control for VoIP gateways.

#include <QApplication>
#include <QScreen>

#include "app/Settings.h"
#include "main_window/MonitorStartUp.h"
#include "platform/HostInfo.h"
#include "platform/ProcessLauncher.h"
#include "platform/QtDialogs.h"
#include "platform/Twips.h"
#include "tools/EndProgram.h"

// Starts the program and runs its event loop. The QApplication comes first because the screen
// query and the widgets need it, and the twips scale is set before StartUp runs. A status returned
// by StartUp ends the program without entering the loop. The launcher is passed by pointer and
// lives until main returns.
int main(int argc, char *argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Lookout"));
  if (const QScreen *screen = QGuiApplication::primaryScreen())
    Twips::setDpi(screen->logicalDotsPerInch());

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
                     {},
                     {}};
  if (const auto status = StartUp(QApplication::arguments(), ctx)) return *status;
  return QApplication::exec();
}
