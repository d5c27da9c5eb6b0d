/*
 * Renders the gateways' counts and snapshots as one text page. MetricsPage opens a family, then
 * PageWriter::each runs a small function for each gateway, which keeps a family's samples together
 * under its heading as the format requires. PageWriter puts the gateway label in front and hands
 * the rest to prom::TextWriter, which gathers the text. Optional values that are absent give no
 * sample rather than a zero.
 */
#include "metrics/MetricsPage.h"

#include <functional>

#include "metrics/PromText.h"

using prom::Type;

namespace {

// Writes the samples of one family: for each gateway, `each` gets the
// labels that lead every sample of that gateway.
class PageWriter {
 public:
  explicit PageWriter(const std::vector<GatewayMetrics> &gateways) : gateways_(gateways) {}

  void family(const char *name, const char *help, Type type) { w_.family(name, help, type); }

  // A sample of gateway g with the labels after its own.
  void sample(const GatewayMetrics &g, std::initializer_list<prom::Label> labels, double value) {
    // Emptied at each call so that one sample's labels do not carry over into the next; the vector
    // keeps its capacity between samples.
    labels_.clear();
    if (!g.gateway.isEmpty()) labels_.push_back({"gateway", g.gateway});
    labels_.insert(labels_.end(), labels.begin(), labels.end());
    w_.sample(std::span<const prom::Label>(labels_), value);
  }
  void sample(const GatewayMetrics &g, double value) { sample(g, {}, value); }

  void each(const std::function<void(const GatewayMetrics &)> &write) {
    for (const GatewayMetrics &g : gateways_) write(g);
  }

  const QByteArray &text() const { return w_.text(); }

 private:
  // A reference, so the vector must outlive the writer.
  const std::vector<GatewayMetrics> &gateways_;
  prom::TextWriter w_;
  std::vector<prom::Label> labels_;
};

}  // namespace

QByteArray MetricsPage(const std::vector<GatewayMetrics> &gateways) {
  PageWriter w(gateways);

  w.family("lookout_relay_up", "Whether the gateway relay link is up (1) or not (0).", Type::Gauge);
  w.each([&](const GatewayMetrics &g) { w.sample(g, g.now.relayUp ? 1 : 0); });

  w.family("lookout_gateway_heartbeat_age_seconds",
           "Seconds since the gateway's last heartbeat (W message); absent before the first.",
           Type::Gauge);
  // An age of 0 before the first heartbeat would read as one that had just arrived.
  w.each([&](const GatewayMetrics &g) {
    if (const auto age = g.counts.heartbeatAgeSeconds()) w.sample(g, *age);
  });

  w.family("lookout_spans", "Spans shown on the channel panel.", Type::Gauge);
  w.each([&](const GatewayMetrics &g) { w.sample(g, g.now.channels.spans); });

  w.family("lookout_ds0s",
           "DS0 channels by span, state (idle, in_use, unknown) and state box colour.",
           Type::Gauge);
  w.each([&](const GatewayMetrics &g) {
    // TakeCensus merges cells of equal span, state and colour into one entry, so a label set comes
    // up once per gateway; Prometheus does not accept the same series twice in a page.
    for (const Ds0Count &d : g.now.channels.ds0s) {
      const QByteArray span = QByteArray::number(d.span);
      w.sample(g, {{"span", span}, {"state", d.state}, {"colour", d.colour}}, d.count);
    }
  });

  w.family("lookout_active_calls",
           "Active calls by peer (or DS0 group while the panel shows DS0 groups) and direction, "
           "counted as the Stats button counts them.",
           Type::Gauge);
  w.each([&](const GatewayMetrics &g) {
    // A peer with calls both ways gives two samples: 3 incoming and 2 outgoing for peer 7 are two
    // lines, not a sum of 5.
    for (const CallCount &c : g.now.channels.calls) {
      const QByteArray peer = QByteArray::number(c.peer);
      w.sample(g, {{"peer", peer}, {"direction", c.incoming ? "in" : "out"}}, c.count);
    }
  });

  w.family("lookout_alarms_received_total", "Alarm messages (A) received from the relay.",
           Type::Counter);
  // The count is a 64-bit integer and the sample a double, which is exact up to 2^53.
  w.each(
      [&](const GatewayMetrics &g) { w.sample(g, static_cast<double>(g.counts.dispatched('A'))); });

  // Only while some gateway tracks acknowledgements.
  bool tracked = false;
  // Tests whether the optional holds a value, not what the value is: a gateway that tracks and has
  // 0 alarms open still brings the family in.
  for (const GatewayMetrics &g : gateways) tracked = tracked || g.now.unacknowledgedAlarms;
  if (tracked) {
    w.family("lookout_alarms_unacknowledged",
             "Alarms in the list not yet acknowledged (while acknowledgements are tracked).",
             Type::Gauge);
    w.each([&](const GatewayMetrics &g) {
      // A gateway that does not track gets no sample, even when another one has opened the family.
      if (g.now.unacknowledgedAlarms) w.sample(g, *g.now.unacknowledgedAlarms);
    });
  }

  w.family("lookout_pages_sent_total", "E-mail pages the mail server accepted, one per recipient.",
           Type::Counter);
  w.each([&](const GatewayMetrics &g) { w.sample(g, static_cast<double>(g.counts.pagesSent())); });
  // CountingMailer adds refused sign-ons here as well, so sent plus failed can exceed the number
  // of sends tried.
  w.family("lookout_pages_failed_total",
           "E-mail page sign-ons and sends that failed (each an e-mail error line).",
           Type::Counter);
  w.each(
      [&](const GatewayMetrics &g) { w.sample(g, static_cast<double>(g.counts.pagesFailed())); });

  w.family("lookout_messages_dispatched_total",
           "Relay messages taken by the dispatcher, by type letter.", Type::Counter);
  w.each([&](const GatewayMetrics &g) {
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // not end. Types with a count of zero are left out, so a series starts with the first message
    // of its type.
    for (int t = 0; t < 256; ++t) {
      // The registry turns the char back into an unsigned index, so byte 200 reads slot 200 even
      // where char is signed.
      const auto type = static_cast<char>(static_cast<unsigned char>(t));
      if (const quint64 n = g.counts.dispatched(type); n > 0) {
        const QByteArray label = MetricsRegistry::typeLabel(static_cast<unsigned char>(t));
        w.sample(g, {{"type", label}}, static_cast<double>(n));
      }
    }
  });

  w.family("lookout_dispatcher_queue_depth", "Messages waiting for the dispatcher.", Type::Gauge);
  w.each([&](const GatewayMetrics &g) { w.sample(g, g.now.queueDepth); });

  return w.text();
}
