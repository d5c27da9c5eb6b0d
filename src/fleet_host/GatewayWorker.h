#pragma once
// One gateway's relay session on the thread the worker was moved to: made
// there, loaded there (the start-up conversation and its waits run that
// thread's events only), looked at there every kSnapshotMs for a snapshot
// sent when anything in it changed, and closed and destroyed there.
//
// Every alarm line the session's log takes leaves as a GatewayAlarmLine, and
// again each time its acknowledgement changes. The worker's slots and
// signals cross threads queued; nothing of the session leaves the thread but
// plain values.

#include <QMutex>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>

#include "app/Settings.h"
#include "fleet/GatewaySnapshot.h"

class FleetServices;
class Mailer;
class RelaySession;
class SessionMetrics;
struct GatewayCounts;

class GatewayWorker final : public QObject {
  Q_OBJECT

 public:
  // How often the session is looked at: a change reaches the window within
  // this and the queue's delay.
  static constexpr int kSnapshotMs = 100;
  // An unchanged session is sent again after this long, so that its tile
  // shows live data (the wall counts a gateway silent for 10 s as stale).
  static constexpr int kHeartbeatMs = 2000;

  // Called on the worker's thread with the session just made, before its
  // load (tests shorten the relay link's waits here).
  using Prepare = std::function<void(RelaySession &session)>;

  GatewayWorker(int index, QString title, Settings settings, const FleetServices &services,
                Prepare prepare = {});
  ~GatewayWorker() override;

  // From any thread: the session is to close. Its waits end at once; the
  // session is destroyed on its thread once no wait of it runs, and then
  // finished() is sent.
  void requestStop();

  // Before the worker's thread starts (--metrics): the session's messages
  // and pages are counted from its first message on, and the counts with a
  // scrape's snapshot are copied at every look (kSnapshotMs), wherever the
  // session runs (lent to the window's thread too).
  void countMetrics() { countsMetrics_ = true; }
  // From any thread: the latest copy; none before the first.
  std::shared_ptr<const GatewayCounts> latestCounts() const;

 public slots:
  // On the worker's thread: makes the session and loads it.
  void run();
  // On the worker's thread: the line of this id acknowledged, as the
  // gateway's own list acknowledges it.
  void acknowledge(quint64 lineId);
  // On the worker's thread: the session, and this worker with it, go to the
  // thread `to` (the window's, for the gateway's own window) as soon as no
  // wait of the session runs; lent() says so from there.
  void lendTo(QThread *to);

 public:
  // On the thread the session was lent to: the session and this worker go
  // back to `home`; false (nothing done) while a wait of the session runs
  // there, so that no handler of it is left on the stack of that thread.
  bool giveBack(QThread *home);
  bool isLent() const { return lent_; }
  // The session, for the thread it is lent to; none before it is made.
  RelaySession *session() const { return session_.get(); }

 signals:
  void snapshot(const GatewaySnapshot &snapshot);
  // The lines taken or acknowledged since the last event-loop pass of the
  // session's thread, in order: one queued event a pass, however many lines
  // a burst brings.
  void alarmLines(const QVector<GatewayAlarmLine> &lines);
  void notice(int gateway, const QString &text);
  // The session is gone; the thread may end.
  void finished();
  // The session now lives on the thread it was lent to.
  void lent();

 private:
  void wire();
  void waitFor(int ms);
  void look();
  GatewaySnapshot take();
  void sendLine(int row, bool acknowledged,
                GatewayAlarmLine::Tells tells = GatewayAlarmLine::Tells::Nothing);
  GatewayAlarmLine::Tells tellsOf(quint64 lineId) const;
  void flushLines();
  void finishWhenIdle();
  void copyCounts();

  const int index_;
  const QString title_;
  Settings settings_;
  const FleetServices &services_;
  Prepare prepare_;
  std::unique_ptr<Mailer> mailer_;
  const Settings *mailSettings_ = nullptr;  // the session's, while it lives
  std::unique_ptr<RelaySession> session_;
  QTimer *looker_ = nullptr;
  std::atomic<bool> stopping_ = false;
  int waitDepth_ = 0;
  bool finished_ = false;
  bool closed_ = false;  // closed early, while a wait ran
  bool loaded_ = false;  // the load, and with it the start-up conversation, is over
  bool sentAny_ = false;
  bool lent_ = false;
  GatewaySnapshot last_;
  QVector<GatewayAlarmLine> pendingLines_;
  quint64 lastStored_ = 0;
  qint64 lastMessageMs_ = -1;
  qint64 silentSinceMs_ = -1;
  QSet<quint64> acknowledged_;  // the ids sent as acknowledged
  bool countsMetrics_ = false;
  std::unique_ptr<SessionMetrics> metrics_;  // goes before the session it taps
  mutable QMutex countsMutex_;
  std::shared_ptr<const GatewayCounts> counts_;  // under countsMutex_
};
