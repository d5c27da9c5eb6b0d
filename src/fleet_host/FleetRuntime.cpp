/*
 * Makes a GatewayHost for each entry that runs, passes its signals on as the runtime's own, and
 * starts and stops the hosts as a group. A gateway's number is its place in hosts_, where an empty
 * slot means that it does not run. After stop() every slot is empty, so acknowledge() and host()
 * then find nothing.
 */
#include "fleet_host/FleetRuntime.h"

#include "fleet_host/FleetServices.h"
#include "fleet_host/GatewayHost.h"
#include "platform/Clock.h"

FleetRuntime::FleetRuntime(RelaysFile file, const FleetServices &services,
                           GatewayWorker::Prepare prepare, QObject *parent)
    : QObject(parent), file_(std::move(file)), services_(services), prepare_(std::move(prepare)) {
  // One slot for every entry, running or not, so entry.index must lie below the number of entries.
  // Three entries with the second unreadable give a host, an empty slot and a host.
  hosts_.resize(file_.entries.size());
  for (const RelaysEntry &entry : file_.entries) {
    if (!entry.runs()) continue;
    auto host = std::make_unique<GatewayHost>(entry.index, entry.title(), entry.settings, services_,
                                              prepare_);
    connect(host.get(), &GatewayHost::snapshot, this, &FleetRuntime::snapshot);
    connect(host.get(), &GatewayHost::alarmLine, this, &FleetRuntime::alarmLine);
    connect(host.get(), &GatewayHost::notice, this, &FleetRuntime::notice);
    hosts_[static_cast<size_t>(entry.index)] = std::move(host);
  }
}

FleetRuntime::~FleetRuntime() { stop(); }

int FleetRuntime::runningCount() const {
  int n = 0;
  for (const auto &host : hosts_)
    if (host) ++n;
  return n;
}

void FleetRuntime::start() {
  if (started_) return;
  started_ = true;
  const qint64 now = services_.clock().epochMs();
  for (const RelaysEntry &entry : file_.entries) {
    if (entry.runs()) continue;
    GatewaySnapshot shot;
    shot.index = entry.index;
    shot.title = entry.title();
    shot.problem = entry.problem;
    shot.link = GatewayLink::Unreadable;
    shot.takenMs = now;
    // Sent from within start() and not repeated, so receivers must be connected before start() is
    // called.
    emit snapshot(shot);
  }
  for (const auto &host : hosts_)
    if (host) host->start();
}

void FleetRuntime::stop() {
  // Every session is asked to end before the first thread is waited for,
  // so they close side by side.
  for (const auto &host : hosts_)
    if (host) host->requestStop();
  // The slots stay and only the hosts go, so the destructor's stop() after an earlier one does
  // nothing.
  for (auto &host : hosts_) host.reset();
}

void FleetRuntime::acknowledge(int gateway, quint64 lineId) {
  // The negative case is checked before the cast, which would turn -1 into a huge index.
  if (gateway < 0 || gateway >= static_cast<int>(hosts_.size())) return;
  if (const auto &host = hosts_[static_cast<size_t>(gateway)]) host->acknowledge(lineId);
}

GatewayHost *FleetRuntime::host(int gateway) const {
  if (gateway < 0 || gateway >= static_cast<int>(hosts_.size())) return nullptr;
  return hosts_[static_cast<size_t>(gateway)].get();
}
