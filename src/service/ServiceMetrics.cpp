#include "service/ServiceMetrics.h"

#include "alarms/Pager.h"
#include "metrics/ChannelCensus.h"
#include "metrics/CountingMailer.h"
#include "metrics/MetricsRegistry.h"
#include "metrics/MetricsServer.h"
#include "relay/Dispatcher.h"
#include "relay/MessageRing.h"
#include "session/RelaySession.h"
#include "session/SessionAlarms.h"

namespace {

class Taken final : public DispatchTap {
 public:
  explicit Taken(MetricsRegistry &registry) : registry_(registry) {}
  void taken(char type) override { registry_.taken(type); }

 private:
  MetricsRegistry &registry_;
};

}  // namespace

ServiceMetrics::ServiceMetrics(RelaySession &session, const Clock &clock)
    : session_(session),
      registry_(std::make_unique<MetricsRegistry>(clock)),
      tap_(std::make_unique<Taken>(*registry_)),
      server_(std::make_unique<MetricsServer>([this] { return page(); })) {
  session_.dispatcher().setTap(tap_.get());
  Pager &pager = session_.alarms().pager();
  mailer_ = std::make_unique<CountingMailer>(pager.mailer(), *registry_);
  pager.setMailer(*mailer_);
}

ServiceMetrics::~ServiceMetrics() {
  server_->close();
  session_.dispatcher().setTap(nullptr);
  Pager &pager = session_.alarms().pager();
  if (&pager.mailer() == mailer_.get()) pager.setMailer(mailer_->inner());
}

bool ServiceMetrics::listen(const MetricsAddress &address, QString *error) {
  return server_->listen(address.address, address.port, error);
}

QByteArray ServiceMetrics::page() const {
  MetricsRegistry::Snapshot now;
  now.relayUp = session_.relayUp();
  now.queueDepth = session_.ring().pendingCount();
  now.channels = TakeCensus(session_.table());
  return registry_->page(now);
}
