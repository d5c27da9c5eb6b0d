#include "fleet_app/ClassicGatewayWindow.h"

#include <QAction>

#include "alarm_handling/AlarmHandling.h"
#include "main_window/MonitorMain.h"
#include "main_window/MonitorSession.h"
#include "main_window/MonitorStartUp.h"
#include "platform/ProcessLauncher.h"
#include "session/RelaySession.h"

GatewayWindows::Factory ClassicGatewayWindow(DesktopServices &desktop, Dialogs &dialogs,
                                             ProcessLauncher &launcher) {
  return [&desktop, &dialogs, &launcher](RelaySession &session) -> QWidget * {
    auto *w = new MonitorMain(session, desktop, dialogs);
    // The window's alarm handling would tell the desktop of this gateway's
    // lines on its own, beside the fleet's pacer: it tells nothing. (Its
    // view gives the session no sink back when it goes, and the session
    // had none.)
    session.alarmHandling().setNotificationSink({});
    w->session().setLauncher(&launcher);
    QObject::connect(w->MakeIniFile, &QAction::triggered, w,
                     [w, &launcher] { MakeIniFileClicked(w->relay().settings(), *w, &launcher); });
    w->ShowRunningSession();
    return w;
  };
}
