#include "main_window/MetricsWiring.h"

#include <cstdio>

#include "alarm_handling/AlarmHandling.h"
#include "alarms/AlarmSubsystem.h"
#include "alarms/Pager.h"
#include "main_window/MainWindowView.h"
#include "main_window/MonitorSession.h"
#include "metrics/ChannelCensus.h"
#include "metrics/CountingMailer.h"
#include "metrics/MetricsRegistry.h"
#include "metrics/MetricsServer.h"
#include "relay/Dispatcher.h"
#include "relay/RelayLink.h"

MetricsWiring::MetricsWiring(MonitorSession &session, const Clock &clock)
    : session_(session),
      registry_(std::make_unique<MetricsRegistry>(clock)),
      server_(std::make_unique<MetricsServer>([this] { return page(); })) {
  session_.dispatcher().setTap(registry_.get());
  Pager &pager = session_.alarms().pager();
  mailer_ = std::make_unique<CountingMailer>(pager.mailer(), *registry_);
  pager.setMailer(*mailer_);
}

MetricsWiring::~MetricsWiring() {
  server_->close();
  session_.dispatcher().setTap(nullptr);
  Pager &pager = session_.alarms().pager();
  if (&pager.mailer() == mailer_.get()) pager.setMailer(mailer_->inner());
}

bool MetricsWiring::listen(const MetricsAddress &address) {
  QString error;
  if (server_->listen(address.address, address.port, &error)) return true;
  SayMetricsProblem(session_,
                    QStringLiteral("cannot serve metrics on %1 (%2)").arg(address.text(), error));
  return false;
}

QByteArray MetricsWiring::page() const {
  MetricsRegistry::Snapshot now;
  now.relayUp = session_.relayUp();
  now.queueDepth = session_.ring().pendingCount();
  now.channels = TakeCensus(session_.table());
  AlarmHandling &handling = session_.alarmHandling();
  if (handling.choices().acknowledge) now.unacknowledgedAlarms = handling.book().unacknowledged();
  return registry_->page(now);
}

void SayMetricsProblem(MonitorSession &session, const QString &why) {
  const QString line =
      QStringLiteral("lookout: ") + why + QStringLiteral("; running without metrics");
  std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
  std::fflush(stderr);
  session.view().DebugPrint(line);
}
