/*
 * Ties the fleet together: it owns the runtime, the wall, the console, the notices, the tray and
 * the gateway windows, and joins them by signals. Snapshots go from the runtime to the wall model,
 * alarm lines to the console model and the notices; acknowledgements go back from the console to
 * the runtime. RunFleet() reads the command line and files, sets the window factory and metrics
 * before start(), and runs the event loop. Closing the wall emits ended(), which quits the loop,
 * and stop() then closes windows, metrics and sessions in that order.
 */
#include "fleet_app/FleetMonitor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QScreen>
#include <cstdio>

#include "alarm_handling/DesktopNotifier.h"
#include "fleet/AlarmConsole.h"
#include "fleet/FleetWall.h"
#include "fleet_app/ClassicGatewayWindow.h"
#include "fleet_app/FleetCommandLine.h"
#include "fleet_app/FleetMetrics.h"
#include "fleet_app/FleetNotices.h"
#include "fleet_app/FleetTray.h"
#include "main_window/MonitorStartUp.h"
#include "metrics/MetricsOption.h"
#include "platform/HostInfo.h"
#include "platform/ProcessLauncher.h"
#include "platform/QtDialogs.h"
#include "preferences/Preferences.h"
#include "session/RelaySession.h"
#include "tools/ProgramIcon.h"

// isStale() subtracts the snapshots' stamps from the wall model's time, so the services and the
// model have to share one time base; both take their clock from desktop_.
FleetMonitor::FleetMonitor(RelaysFile file, Preferences &preferences, QString computerName,
                           GatewayWorker::Prepare prepare, QObject *parent)
    : QObject(parent),
      desktop_(preferences, computerName),
      services_(preferences, desktop_.forSession(nullptr).clock,
                desktop_.forSession(nullptr).processControl, computerName, desktop_.tonePlayer()),
      runtime_(std::move(file), services_, std::move(prepare)),
      wallModel_(desktop_.forSession(nullptr).clock),
      wall_(std::make_unique<FleetWall>(wallModel_)),
      console_(std::make_unique<AlarmConsole>(consoleModel_, preferences)) {
  // The console's title is set from each snapshot, even from one that the wall model then drops as
  // too old.
  connect(&runtime_, &FleetRuntime::snapshot, this, [this](const GatewaySnapshot &s) {
    consoleModel_.setTitle(s.index, s.title);
    wallModel_.take(s);
  });
  connect(&runtime_, &FleetRuntime::alarmLine, &consoleModel_, &AlarmConsoleModel::take);
  FleetNotices::Sink sink;
  sink.show = [this](const QString &key, const QString &summary, const QString &body,
                     alarm_handling::Urgency urgency) {
    notifier().notify(key, summary, body, urgency);
  };
  // Uses notifier_ and not notifier(): while no notifier has been made nothing has been shown, so
  // there is nothing to withdraw and no need to make one.
  sink.withdraw = [this](const QString &key) {
    if (notifier_) notifier_->close(key);
  };
  notices_ = std::make_unique<FleetNotices>(preferences, desktop_.forSession(nullptr).clock,
                                            std::move(sink));
  // The title is empty until the gateway's first snapshot has reached the wall model.
  notices_->titleOf = [this](int gateway) {
    const int row = wallModel_.rowOf(gateway);
    return row >= 0 ? wallModel_.entryAt(row).snapshot.title : QString();
  };
  notices_->looking = [] { return QApplication::activeWindow() != nullptr; };
  connect(&runtime_, &FleetRuntime::alarmLine, notices_.get(), &FleetNotices::take);
  tray_ = std::make_unique<FleetTray>(wallModel_, preferences);
  connect(tray_.get(), &FleetTray::raiseWanted, this, &FleetMonitor::showWall);
  connect(&runtime_, &FleetRuntime::notice, this, &FleetMonitor::sayNotice);
  connect(console_.get(), &AlarmConsole::acknowledge, &runtime_, &FleetRuntime::acknowledge);
  connect(wall_.get(), &FleetWall::consoleWanted, this, &FleetMonitor::showConsole);
  windows_ = std::make_unique<GatewayWindows>(runtime_, GatewayWindows::Factory{});
  connect(wall_.get(), &FleetWall::openGateway, windows_.get(), &GatewayWindows::open);
  wall_->installEventFilter(this);
}

FleetMonitor::~FleetMonitor() {
  stop();
  // The wall can still get events while it is being destroyed, and the filter reads wall_.
  wall_->removeEventFilter(this);
}

// Destroying the old GatewayWindows also drops its connection to the wall, so one openGateway is
// not handled twice. RunFleet() calls this before start(), while the wall is not yet shown and no
// tile can have been opened.
void FleetMonitor::setWindowFactory(GatewayWindows::Factory factory) {
  windows_ = std::make_unique<GatewayWindows>(runtime_, std::move(factory));
  connect(wall_.get(), &FleetWall::openGateway, windows_.get(), &GatewayWindows::open);
}

FleetMetrics &FleetMonitor::enableMetrics() {
  if (!metrics_) metrics_ = std::make_unique<FleetMetrics>(runtime_);
  return *metrics_;
}

void FleetMonitor::start() {
  // A wall is for looking at from afar: it opens over most of the screen.
  if (const QScreen *screen = QGuiApplication::primaryScreen())
    wall_->resize(screen->availableGeometry().size() * 0.8);
  wall_->show();
  runtime_.start();
}

void FleetMonitor::stop() {
  // The destructor calls stop() too, so a second call has to do nothing.
  if (stopped_) return;
  stopped_ = true;
  // The windows go and their sessions home; then every session ends on its
  // own thread.
  windows_->closeAll();
  console_->hide();
  // No scrape reads a gateway that is going.
  metrics_.reset();
  // This comes last because the windows and the metrics both work on the runtime's gateways.
  runtime_.stop();
}

bool FleetMonitor::eventFilter(QObject *watched, QEvent *event) {
  // The wall closed: the program ends once the event loop is back at its
  // top (no wait of a session lent to this thread is then running), and
  // the sessions end after it.
  if (watched == wall_.get() && event->type() == QEvent::Close) emit ended();
  // The base returns false, so the wall still handles its own close.
  return QObject::eventFilter(watched, event);
}

DesktopNotifier &FleetMonitor::notifier() {
  if (!notifier_) {
    notifier_ = std::make_unique<DesktopNotifier>();
    // A click on a notification brings the wall up.
    connect(notifier_.get(), &DesktopNotifier::activated, this, &FleetMonitor::showWall);
    connect(notifier_.get(), &DesktopNotifier::unavailable, this, [](const QString &why) {
      std::fprintf(stderr, "lookout: desktop notifications are not available: %s\n",
                   why.toLocal8Bit().constData());
      std::fflush(stderr);
    });
  }
  return *notifier_;
}

void FleetMonitor::showWall() {
  // show() alone would leave a minimized wall minimized.
  if (wall_->isMinimized()) wall_->showNormal();
  wall_->show();
  wall_->raise();
  wall_->activateWindow();
}

void FleetMonitor::showConsole() {
  console_->show();
  console_->raise();
  console_->activateWindow();
}

// What a session would have shown in a box: with dozens of gateways a box
// each would bury the wall, so it goes to the standard error, named.
void FleetMonitor::sayNotice(int gateway, const QString &text) {
  // A notice can come before the first snapshot; gateway 0 is then named "gateway 1".
  const int row = wallModel_.rowOf(gateway);
  const QString title = row >= 0 ? wallModel_.entryAt(row).snapshot.title
                                 : QStringLiteral("gateway %1").arg(gateway + 1);
  std::fprintf(stderr, "lookout: [%s] %s\n", title.toLocal8Bit().constData(),
               text.toLocal8Bit().constData());
  std::fflush(stderr);
}

int RunFleet(const QStringList &arguments) {
  const auto line = FleetCommandLine::take(arguments);
  auto fail = [](const QString &why) {
    std::fprintf(stderr, "lookout: %s\n", why.toLocal8Bit().constData());
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Lookout"), why, QMessageBox::Ok);
    // A non-empty LOOKOUT_NO_BOXES keeps the box away, so a run with nobody at the screen does not
    // wait in exec(); the message has gone to the standard error by then.
    if (qEnvironmentVariableIsEmpty("LOOKOUT_NO_BOXES")) box.exec();
    return 2;
  };
  if (!line) return fail(QStringLiteral("no relays file"));
  if (!line->error.isEmpty()) return fail(line->error);
  // --metrics serves every gateway's series on one page.
  const MetricsCommandLine metricsLine = TakeMetricsOption(line->arguments);
  auto sayNoMetrics = [](const QString &why) {
    std::fprintf(stderr, "lookout: %s; running without metrics\n", why.toLocal8Bit().constData());
    std::fflush(stderr);
  };
  // Trouble with metrics is reported and the program goes on, unlike a bad relays file, which
  // makes it return 2.
  if (!metricsLine.error.isEmpty()) sayNoMetrics(metricsLine.error);

  QApplication::setWindowIcon(ProgramIcon());
  Preferences preferences;
  preferences.useFile(Preferences::defaultPath());
  if (const QString problem = preferences.fileProblem(); !problem.isEmpty())
    std::fprintf(stderr, "lookout: %s\n", problem.toLocal8Bit().constData());

  const QString computerName = HostInfo::ComputerName();
  QString error;
  auto file = RelaysFile::read(line->relaysPath, HostInfo::ProgramFolder(), computerName, &error);
  if (!file) return fail(error);

  // The window factory keeps references to these two, so they are declared before monitor and
  // outlive it: locals are destroyed in reverse order.
  QtDialogs dialogs;
  ProcessLauncher launcher;
  FleetMonitor monitor(std::move(*file), preferences, computerName);
  // A tile opens its gateway's classic window, over the gateway's session.
  monitor.setWindowFactory(ClassicGatewayWindow(monitor.desktop(), dialogs, launcher));
  if (metricsLine.metrics) {
    QString why;
    if (!monitor.enableMetrics().listen(*metricsLine.metrics, &why))
      sayNoMetrics(
          QStringLiteral("cannot serve metrics on %1 (%2)").arg(metricsLine.metrics->text(), why));
  }
  QObject::connect(&monitor, &FleetMonitor::ended, qApp, &QCoreApplication::quit,
                   Qt::QueuedConnection);
  monitor.start();
  if (line->console) monitor.console().show();
  // When the loop ends, monitor's destructor calls stop(), so the sessions end after exec() has
  // returned.
  return QApplication::exec();
}
