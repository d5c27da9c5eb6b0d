#include "main_window/MetricsWiring.h"

#include <cstdio>

#include "alarm_handling/AlarmHandling.h"
#include "alarms/AlarmSubsystem.h"
#include "alarms/Pager.h"
#include "main_window/MainWindowView.h"
#include "main_window/MonitorSession.h"
#include "main_window/ReplayWiring.h"
#include "metrics/ChannelCensus.h"
#include "metrics/CountingMailer.h"
#include "metrics/MetricsRegistry.h"
#include "metrics/MetricsServer.h"
#include "relay/Dispatcher.h"
#include "relay/RelayLink.h"

namespace {

// Hands the registry the messages of the relay; those a replay fed pass by.
class RelayTraffic final : public DispatchTap {
 public:
  RelayTraffic(MetricsRegistry &registry, ReplayWiring &replay)
      : registry_(registry), replay_(replay) {}
  void taken(char type) override {
    if (!replay_.replayedOffset()) registry_.taken(type);
  }

 private:
  MetricsRegistry &registry_;
  ReplayWiring &replay_;
};

}  // namespace

MetricsWiring::MetricsWiring(MonitorSession &session, const Clock &clock)
    : session_(session),
      registry_(std::make_unique<MetricsRegistry>(clock)),
      tap_(std::make_unique<RelayTraffic>(*registry_, session.replay())),
      server_(std::make_unique<MetricsServer>([this] { return page(); })) {
  session_.dispatcher().setTap(tap_.get());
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
