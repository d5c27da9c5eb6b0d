#pragma once
// One gateway in a thread of its own: its relay session is made, loaded,
// looked at and destroyed on that thread (GatewayWorker), and the host, on
// the thread that made it (the window's), passes on the worker's snapshots
// and alarm lines queued, and the operator's acknowledgements back queued.
//
// stop() (and the destructor) ends the session on its thread and waits for
// the thread: a wait of the session that is running then (a page's pause,
// a mail transfer) ends first.

#include <QObject>
#include <QThread>
#include <memory>

#include "fleet/GatewaySnapshot.h"
#include "fleet_host/GatewayCounts.h"
#include "fleet_host/GatewayWorker.h"

class RelaySession;

class GatewayHost final : public QObject {
  Q_OBJECT

 public:
  GatewayHost(int index, QString title, Settings settings, const FleetServices &services,
              GatewayWorker::Prepare prepare = {}, QObject *parent = nullptr);
  ~GatewayHost() override;

  int index() const { return index_; }
  // Starts the thread; the session's load runs there.
  void start();
  // The session is asked to close; stop() then waits for it.
  void requestStop();
  // The session closes and goes on its thread, then the thread ends.
  void stop();
  bool running() const { return thread_.isRunning(); }

  // The line of this id in the gateway's alarm log acknowledged there.
  void acknowledge(quint64 lineId);

  // The session comes to the host's thread, for the gateway's own window:
  // lent(session) once it is there (it waits for a wait of the session to
  // end). Until giveBack() the session runs on the host's thread and may be
  // used there directly.
  void lend();
  // After the window over it is gone: the session returns to its thread.
  void giveBack();
  bool isLent() const { return worker_ && worker_->isLent(); }

  // Before start(): the session's metrics are counted (GatewayWorker).
  void countMetrics();
  // The latest copy of its counts; none before the first or once stopped.
  std::shared_ptr<const GatewayCounts> latestCounts() const;

 signals:
  void snapshot(const GatewaySnapshot &snapshot);
  void alarmLine(const GatewayAlarmLine &line);
  void notice(int gateway, const QString &text);
  void lent(RelaySession *session);

 private:
  const int index_;
  QThread thread_;
  std::unique_ptr<GatewayWorker> worker_;
  bool started_ = false;
};
