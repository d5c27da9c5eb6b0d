/*
 * Joins a counting tap on the relay session to a page server that calls back into this object for
 * its content, and turns a failed bind into a message instead of an error that stops the program.
 */
#include "main_window/MetricsWiring.h"

#include <cstdio>

#include "main_window/MainWindowView.h"
#include "main_window/MonitorSession.h"
#include "main_window/ReplayWiring.h"
#include "metrics/MetricsServer.h"
#include "session/SessionMetrics.h"

MetricsWiring::MetricsWiring(MonitorSession &session, const Clock &clock)
    : session_(session),
      tap_(std::make_unique<SessionMetrics>(session.relay(), clock)),
      server_(std::make_unique<MetricsServer>([this] { return page(); })) {
  // Evaluated whenever the tap asks, so counting stops while a replayed offset is set and resumes
  // once it is gone.
  tap_->counting = [&replay = session.replay()] { return !replay.replayedOffset(); };
  tap_->reportsUnacknowledged = true;
}

// The server closes first, because its page callback reads tap_ through this object.
MetricsWiring::~MetricsWiring() { server_->close(); }

MetricsRegistry &MetricsWiring::registry() { return tap_->counts(); }

bool MetricsWiring::listen(const MetricsAddress &address) {
  QString error;
  if (server_->listen(address.address, address.port, &error)) return true;
  SayMetricsProblem(session_,
                    QStringLiteral("cannot serve metrics on %1 (%2)").arg(address.text(), error));
  return false;
}

QByteArray MetricsWiring::page() const { return tap_->page(); }

void SayMetricsProblem(MonitorSession &session, const QString &why) {
  const QString line =
      QStringLiteral("lookout: ") + why + QStringLiteral("; running without metrics");
  std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
  std::fflush(stderr);
  session.view().DebugPrint(line);
}
