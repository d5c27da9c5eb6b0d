/*
 * Attaches counting to a session and takes it off again. The constructor puts a tap on the
 * dispatcher and a counting mailer around the pager's own, both feeding one registry; the
 * destructor undoes this. Counts build up as traffic passes, while the snapshot is read from the
 * session when asked, and a page joins the two.
 */
#include "session/SessionMetrics.h"

#include "alarm_handling/AlarmHandling.h"
#include "alarms/Pager.h"
#include "metrics/ChannelCensus.h"
#include "metrics/CountingMailer.h"
#include "relay/Dispatcher.h"
#include "relay/MessageRing.h"
#include "session/RelaySession.h"
#include "session/SessionAlarms.h"

namespace {

// Hands the registry the messages the dispatcher takes, those the host
// counts.
class Taken final : public DispatchTap {
 public:
  Taken(MetricsRegistry &registry, const std::function<bool()> &counting)
      : registry_(registry), counting_(counting) {}
  void taken(char type) override {
    // An empty function counts everything. The member refers to the public one of SessionMetrics,
    // so a host may set it after construction.
    if (!counting_ || counting_()) registry_.taken(type);
  }

 private:
  MetricsRegistry &registry_;
  const std::function<bool()> &counting_;
};

}  // namespace

SessionMetrics::SessionMetrics(RelaySession &session, const Clock &clock)
    : session_(session),
      registry_(std::make_unique<MetricsRegistry>(clock)),
      tap_(std::make_unique<Taken>(*registry_, counting)) {
  session_.dispatcher().setTap(tap_.get());
  Pager &pager = session_.alarms().pager();
  mailer_ = std::make_unique<CountingMailer>(pager.mailer(), *registry_);
  pager.setMailer(*mailer_);
}

SessionMetrics::~SessionMetrics() {
  session_.dispatcher().setTap(nullptr);
  Pager &pager = session_.alarms().pager();
  // Unwraps only while the pager still uses this wrapper; a mailer set later by others stays.
  if (&pager.mailer() == mailer_.get()) pager.setMailer(mailer_->inner());
}

MetricsRegistry::Snapshot SessionMetrics::snapshot() const {
  MetricsRegistry::Snapshot now;
  now.relayUp = session_.relayUp();
  now.queueDepth = session_.ring().pendingCount();
  now.channels = TakeCensus(session_.table());
  if (reportsUnacknowledged) {
    AlarmHandling &handling = session_.alarmHandling();
    if (handling.choices().acknowledge) now.unacknowledgedAlarms = handling.book().unacknowledged();
  }
  return now;
}

GatewayMetrics SessionMetrics::gatewayMetrics(const QByteArray &gateway) const {
  return GatewayMetrics{gateway, *registry_, snapshot()};
}

QByteArray SessionMetrics::page() const { return MetricsPage({gatewayMetrics()}); }
