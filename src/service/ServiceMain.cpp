#include "service/ServiceMain.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>
#include <cstdio>
#include <optional>

#include "alarms/AlarmListRules.h"
#include "app/Settings.h"
#include "app/StartUp.h"
#include "platform/Clock.h"
#include "platform/HostInfo.h"
#include "platform/MailPassword.h"
#include "platform/ProcessControl.h"
#include "platform/SmtpMailer.h"
#include "platform/VbText.h"
#include "platform/Yield.h"
#include "preferences/Preferences.h"
#include "service/LoggingMailer.h"
#include "service/ServiceLog.h"
#include "service/ServiceMetrics.h"
#include "service/SignalWatcher.h"
#include "service/SystemdNotifier.h"
#include "session/AlertingWiring.h"
#include "session/RelaySession.h"
#include "session/SessionAlarms.h"
#include "tools/MessageLogRecorder.h"

namespace {

// There are no windows to end here.
class NoProcessControl final : public ProcessControl {
 public:
  Result terminateByWindowTitle(const QString &) override { return Result::NoWindow; }
};

LogPriority priorityOf(MessageLogRecorder::Notice kind) {
  return kind == MessageLogRecorder::Notice::EndOfPlayback ? LogPriority::Info : LogPriority::Error;
}

}  // namespace

struct LookoutService::Parts {
  Parts(const ServiceOptions &o, const Settings &settings, ServiceLog &l)
      : options(o),
        log(l),
        smtp(
            [this] {
              const Settings &s = session->settings();
              return SmtpConfig{s.MailSmtp, s.MailFrom, s.MailUser};
            },
            [this] { return password(); }),
        mailer(smtp, log),
        services{clock,       [](int ms) { Yield(ms); }, processControl,
                 preferences, settings.ComputerName,     nullptr,
                 &mailer},
        session(std::make_unique<RelaySession>(settings, services)) {}

  ServiceOptions options;
  ServiceLog &log;
  SystemClock clock;
  NoProcessControl processControl;
  Preferences preferences;  // every choice beyond the classic console at its default
  MailPassword password;
  SmtpMailer smtp;
  LoggingMailer mailer;
  SessionServices services;
  std::unique_ptr<RelaySession> session;
  std::unique_ptr<ServiceMetrics> metrics;
  std::unique_ptr<AlertingWiring> alerting;
  SystemdNotifier notifier;
  SignalWatcher watcher;
  bool ready = false;
  bool stopped = false;
};

LookoutService::LookoutService(const ServiceOptions &options, const Settings &settings,
                               ServiceLog &log, QObject *parent)
    : QObject(parent), p_(std::make_unique<Parts>(options, settings, log)) {
  Parts &p = *p_;
  RelaySession &s = *p.session;

  QString problem;
  const QByteArray secret = p.password();
  p.log.addSecret(secret);
  if (!p.password.credentialProblem().isEmpty())
    p.log.write(servicelog::notice(p.password.credentialProblem()));

  // Every line of the alarm log, the watchdog's reports with their own
  // priorities.
  AlarmLog &alarmLog = s.alarms().log();
  connect(&alarmLog, &AlarmLog::linesAdded, this, [&p, &alarmLog, &s](int first, int last) {
    const WatchdogReport *report = s.alarms().watchdogLine();
    for (int row = first; row <= last; ++row) {
      const QString &line = alarmLog.at(row).line;
      p.log.write(servicelog::alarmLogLine(line, report));
    }
  });
  connect(&s, &RelaySession::notice, this,
          [&p](const QString &text) { p.log.write(servicelog::notice(text)); });
  connect(&s.messageLog(), &MessageLogRecorder::notice, this,
          [&p](MessageLogRecorder::Notice kind, const QString &text) {
            p.log.write(servicelog::notice(text, priorityOf(kind)));
          });

  // Ready once the start-up conversation is done.
  connect(&s, &RelaySession::showWanted, this, [&p] {
    if (p.ready || !p.session->state().StartupDone) return;
    p.ready = true;
    p.log.write(servicelog::notice(QStringLiteral("start-up done"), LogPriority::Info));
    p.notifier.ready(QStringLiteral("watching ") + p.session->settings().WindowTitle);
  });

  if (p.options.metrics) {
    p.metrics = std::make_unique<ServiceMetrics>(s, p.clock);
    if (!p.metrics->listen(*p.options.metrics, &problem)) {
      p.log.write(servicelog::notice(QStringLiteral("cannot serve metrics on %1 (%2); running "
                                                    "without metrics")
                                         .arg(p.options.metrics->text(), problem)));
      p.metrics.reset();
    }
  }
  if (!p.options.alertmanagers.isEmpty())
    p.alerting = std::make_unique<AlertingWiring>(
        s.alarms(), s.settings(), p.preferences, p.clock, p.options.alertmanagers,
        [&p](const QString &text) { p.log.write(servicelog::notice(text)); });

  connect(&p.watcher, &SignalWatcher::stopRequested, this, [this, &p](int signal) {
    p.log.write(
        servicelog::notice(QStringLiteral("stopping on signal %1").arg(signal), LogPriority::Info));
    stop();
    emit finished(0);
  });
  connect(&p.watcher, &SignalWatcher::reopenRequested, this, [&p] {
    MessageLogRecorder &recorder = p.session->messageLog();
    if (!recorder.recording()) return;
    recorder.stopRecording();
    if (recorder.startRecording())
      p.log.write(servicelog::notice(QStringLiteral("message log reopened: ") + recorder.logPath(),
                                     LogPriority::Info));
  });
}

LookoutService::~LookoutService() { stop(); }

void LookoutService::start() {
  Parts &p = *p_;
  RelaySession &s = *p.session;
  const Settings &settings = s.settings();
  if (p.options.record) s.messageLog().startRecording();

  // The load, as the window loads.
  s.beginLoad();
  s.alarms().log().append(QStringLiteral("Alarm list started on ") +
                          vb::generalDate(QDateTime::currentDateTime()));
  if (settings.DemoMode)
    s.messageLog().startPlayback();
  else
    s.connectRelay();
  if (p.stopped) return;
  s.endLoad();

  // What the window applies once it is shown.
  if (settings.PagerAtStart) s.switches().setPagerOn(true);
  if (const auto text = MaxListCountFor(settings.MaxAlarms))
    s.alarms().log().setMaximum(alarmlist::MaxListValue(*text));
  if (const auto interval = Timer3IntervalFor(settings.WatchdogTo)) s.Timer3.setInterval(*interval);
}

void LookoutService::stop() {
  Parts &p = *p_;
  if (p.stopped) return;
  p.stopped = true;
  p.notifier.stopping();
  p.session->Timer2.stop();
  p.session->Timer3.stop();
  p.session->close();
  if (p.session->messageLog().recording()) p.session->messageLog().stopRecording();
}

int RunService(const QStringList &arguments) {
  const QString folder = HostInfo::ProgramFolder();
  const ServiceCommandLine line = ParseServiceCommandLine(arguments, folder);
  if (line.answer) {
    std::fputs(line.answer->toLocal8Bit().constData(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  ServiceLog log;
  if (!line.error.isEmpty()) {
    log.write(servicelog::notice(line.error, LogPriority::Error));
    return 2;
  }
  Settings settings;
  if (!PrepareSettings(folder, line.options.iniPath, HostInfo::ComputerName(), settings)) {
    log.write(servicelog::notice(IniNotFoundMessage(settings.IniPath), LogPriority::Error));
    return 2;
  }
  LookoutService service(line.options, settings, log);
  std::optional<int> status;
  QObject::connect(&service, &LookoutService::finished, QCoreApplication::instance(),
                   [&status](int code) {
                     status = code;
                     QCoreApplication::exit(code);
                   });
  service.start();
  // A signal that came during the load's waits ends the service here.
  if (status) return *status;
  return QCoreApplication::exec();
}
