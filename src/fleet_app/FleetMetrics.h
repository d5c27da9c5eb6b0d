#pragma once
// lookout --relays --metrics: one page for every gateway of the fleet, each
// series under a "gateway" label, on one endpoint (MetricsServer).
//
// The counts are written on each session's thread, per message; the page is
// built on this (the window's) thread from the copy each gateway's worker
// makes at its snapshot pace (GatewayWorker::kSnapshotMs), so a scrape
// sees every gateway as it was at most that long ago, or longer while the
// gateway's thread is held in a wait (a page's pauses). A gateway enters the
// page with its first copy; one that does not run (its configuration could
// not be read) has no series.
//
// The label is the gateway's title. Titles are names for people and two
// configurations may share one: a repeated title is told apart by its
// place among those of that title, "North", "North (2)", "North (3)", in the
// relays file's order, so that every series stays one gateway's.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <memory>

#include "metrics/MetricsOption.h"

class FleetRuntime;
class MetricsServer;
struct RelaysFile;

class FleetMetrics final : public QObject {
  Q_OBJECT

 public:
  // Every running gateway of the runtime is counted: made before the
  // runtime starts, so that the counts begin with the first message.
  explicit FleetMetrics(FleetRuntime &runtime, QObject *parent = nullptr);
  ~FleetMetrics() override;

  // Serves the page on `address`; false, with the reason in *error, when it
  // cannot be bound.
  bool listen(const MetricsAddress &address, QString *error);
  MetricsServer &server() { return *server_; }
  // The page as a scrape would get it now.
  QByteArray page() const;

  // The label of every entry of the file, by entry index.
  static QList<QByteArray> labelsOf(const RelaysFile &file);

 private:
  FleetRuntime &runtime_;
  QList<QByteArray> labels_;
  std::unique_ptr<MetricsServer> server_;
};
