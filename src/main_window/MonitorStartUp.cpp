#include "main_window/MonitorStartUp.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <cstdio>

#include "alerting/AlertmanagerOption.h"
#include "app/IniFile.h"
#include "app/MakeIniFile.h"
#include "app/Settings.h"
#include "app/StartUp.h"
#include "gateway_view/GroupColorMenu.h"
#include "main_window/DesktopRelay.h"
#include "main_window/DesktopServices.h"
#include "main_window/MainWindowView.h"
#include "main_window/MetricsWiring.h"
#include "main_window/MonitorMain.h"
#include "main_window/MonitorSession.h"
#include "metrics/MetricsOption.h"
#include "platform/Caption.h"
#include "platform/Dialogs.h"
#include "preferences/Preferences.h"
#include "session/AlertingWiring.h"
#include "session/RelaySession.h"
#include "tools/ProgramIcon.h"
#include "tools/frmSplash.h"

namespace {

// Settings that live on the main window, in this order.
void ApplyWindowSettings(const Settings &s, MonitorMain &w) {
  if (s.PlaySound) w.AllowSounds->setChecked(true);

  if (s.PagerAtStart) {
    w.EnablePager->setChecked(true);
    for (QAction *a : {w.PromptAddresses, w.PageNumberMask, w.PageStrAllow, w.PageStringMask})
      a->setEnabled(true);
  }

  if (const auto text = MaxListCountFor(s.MaxAlarms)) w.MaxListCount->setText(*text);

  w.session().groupColorMenu().checkAtStart(s.GroupColor);

  if (const auto interval = Timer3IntervalFor(s.WatchdogTo)) w.Timer3.setInterval(*interval);
}

// Said on the standard error and in the debug information, once each time.
void SayPreferencesProblem(MonitorMain &w, const QString &line) {
  const QString text = QStringLiteral("lookout: ") + line;
  std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
  std::fflush(stderr);
  w.session().view().DebugPrint(text);
}

// The operator's choices beyond the classic console: a file that cannot be
// used leaves every choice at its default for the run, and a save that
// fails keeps the choice for the run; both are said.
void UsePreferencesFile(MonitorMain &w, const QString &path) {
  Preferences &prefs = w.preferences();
  prefs.useFile(path);
  if (!prefs.fileProblem().isEmpty())
    SayPreferencesProblem(
        w, prefs.fileProblem() + QStringLiteral("; running with the default choices"));
  QObject::connect(&prefs, &Preferences::saveFailed, &w, [&w](const QString &why) {
    SayPreferencesProblem(w, why + QStringLiteral("; the choice holds for this run only"));
  });
}

// An Alertmanager's reports (down, back, refused) and option values that
// cannot be used: on the standard error and in the debug information.
void SayAlertingNotice(MonitorMain &w, const QString &line) {
  const QString text = QStringLiteral("lookout: ") + line;
  std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
  std::fflush(stderr);
  w.session().view().DebugPrint(text);
}

// Alertmanager as a pager (--alertmanager URL...): owned by the session.
void UseAlertmanagers(MonitorMain &w, const Settings &s, const AlertmanagerCommandLine &option) {
  for (const QString &error : option.errors)
    SayAlertingNotice(w, error + QStringLiteral("; that Alertmanager is not paged"));
  if (option.alertmanagers.isEmpty()) return;
  MonitorSession &session = w.session();
  new AlertingWiring(
      w.relay().alarms(), s, w.preferences(), session.clock(), option.alertmanagers,
      [&w](const QString &notice) { SayAlertingNotice(w, notice); }, &session);
}

}  // namespace

// Options menu "&Make &ini file with current settings": the file from the
// settings and the window as they are now, then the editor on it.
void MakeIniFileClicked(const Settings &s, const MonitorMain &w, Launcher *launcher) {
  const IniWindowState state = IniWindowStateOf(s, w);
  if (launcher != nullptr) {
    MakeIniFile(s, state, *launcher);
  } else {
    WriteIniFile(s, state);
  }
}

IniWindowState IniWindowStateOf(const Settings &settings, const MonitorMain &window) {
  IniWindowState state;
  state.tcpMode = settings.RelayProtocol == 0;
  state.allowSounds = window.session().switches().soundsAllowed();
  state.enablePager = window.session().switches().pagerOn();
  state.timer3IntervalMs = window.Timer3.interval();
  state.maxListCount = window.MaxListCount->text();
  return state;
}

std::optional<int> StartUp(const QStringList &arguments, StartUpContext &ctx) {
  Settings &s = ctx.settings;
  // --metrics and its value are not part of the configuration file's name.
  const MetricsCommandLine commandLine = TakeMetricsOption(arguments);
  // Nor are --alertmanager and its values.
  const AlertmanagerCommandLine alertingLine = TakeAlertmanagerOption(commandLine.arguments);

  // Every window, the splash first, carries the program's icon.
  QApplication::setWindowIcon(ProgramIcon());

  // 1. Splash.
  ctx.splash = std::make_unique<frmSplash>();
  if (ctx.endProgram) ctx.splash->EndProgram = ctx.endProgram;
  ctx.splash->show();

  // 2.-5. Start values, identity, paths and the configuration file; without
  // the file the start ends here.
  if (!PrepareSettings(ctx.programFolder, CommandLineArgument(alertingLine.arguments),
                       ctx.computerName, s)) {
    ctx.dialogs.message(IniNotFoundMessage(s.IniPath));
    ctx.splash.reset();
    return kExitNoIniFile;
  }
  if (!s.LogoPath.isEmpty()) ctx.splash->ShowLogo(s.LogoPath);

  // 6. The process's services, the relay session from the settings, and
  // the main window over it, which loads (and closes the splash); then its
  // caption.
  ctx.preferences = std::make_unique<Preferences>();
  ctx.services = std::make_unique<DesktopServices>(*ctx.preferences, s.ComputerName);
  ctx.relay = std::make_unique<DesktopRelay>(s, *ctx.services);
  ctx.main = std::make_unique<MonitorMain>(ctx.relay->session(), *ctx.services, ctx.dialogs);
  if (ctx.endProgram) ctx.main->EndProgram = ctx.endProgram;
  ctx.main->session().setLauncher(ctx.launcher);
  if (!ctx.preferencesPath.isEmpty()) UsePreferencesFile(*ctx.main, ctx.preferencesPath);
  if (ctx.beforeLoad) ctx.beforeLoad(*ctx.main);
  // The metrics count from the first message on.
  if (commandLine.metrics)
    ctx.main->session().enableMetrics().listen(*commandLine.metrics);
  else if (!commandLine.error.isEmpty())
    SayMetricsProblem(ctx.main->session(), commandLine.error);
  UseAlertmanagers(*ctx.main, ctx.main->relay().settings(), alertingLine);
  QObject::connect(ctx.main->MakeIniFile, &QAction::triggered, ctx.main.get(),
                   [w = ctx.main.get(), launcher = ctx.launcher] {
                     MakeIniFileClicked(w->relay().settings(), *w, launcher);
                   });
  // The window's counterpart on the display is made while the load waits
  // for the relay's first replies, so that showing it below only maps it.
  QTimer::singleShot(0, ctx.main.get(), [w = ctx.main.get()] { w->winId(); });
  ctx.main->Load([&ctx] { ctx.splash.reset(); });
  if (!s.WindowTitle.isEmpty()) ctx.main->setWindowTitle(literalCaption(s.WindowTitle));

  // 7. Show it.
  ctx.main->show();

  // 8. Settings that live on the window.
  ApplyWindowSettings(s, *ctx.main);
  return std::nullopt;
}
