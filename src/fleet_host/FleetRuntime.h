#pragma once
// Every gateway of a relays file, each in a thread of its own (GatewayHost),
// over one set of process-wide services. Entries that do not run (an
// unreadable or a repeated configuration) get one snapshot with their
// problem and no thread. start() starts every thread at once, so the
// gateways' start-up conversations run side by side; the snapshots and alarm
// lines of all of them reach the runtime's thread queued.

#include <QObject>
#include <memory>
#include <vector>

#include "fleet/GatewaySnapshot.h"
#include "fleet_host/GatewayWorker.h"
#include "fleet_host/RelaysFile.h"

class FleetServices;
class GatewayHost;

class FleetRuntime final : public QObject {
  Q_OBJECT

 public:
  FleetRuntime(RelaysFile file, const FleetServices &services, GatewayWorker::Prepare prepare = {},
               QObject *parent = nullptr);
  ~FleetRuntime() override;

  const RelaysFile &file() const { return file_; }
  int gatewayCount() const { return static_cast<int>(file_.entries.size()); }
  // The gateways that run (one thread each).
  int runningCount() const;

  // Sends the problem entries' snapshots and starts every other gateway.
  void start();
  // Ends every session and thread; nothing more is sent after it.
  void stop();

  // A line of a gateway's alarm log acknowledged there (the console's
  // acknowledgement); nothing for a gateway that does not run.
  void acknowledge(int gateway, quint64 lineId);
  // The running gateway's host (its session's thread, lending); none for an
  // entry that does not run.
  GatewayHost *host(int gateway) const;

 signals:
  void snapshot(const GatewaySnapshot &snapshot);
  void alarmLine(const GatewayAlarmLine &line);
  void notice(int gateway, const QString &text);

 private:
  RelaysFile file_;
  const FleetServices &services_;
  GatewayWorker::Prepare prepare_;
  // By entry index; none for an entry that does not run.
  std::vector<std::unique_ptr<GatewayHost>> hosts_;
  bool started_ = false;
};
