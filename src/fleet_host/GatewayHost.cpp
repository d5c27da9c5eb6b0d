#include "fleet_host/GatewayHost.h"

#include <QTimer>

GatewayHost::GatewayHost(int index, QString title, Settings settings, const FleetServices &services,
                         GatewayWorker::Prepare prepare, QObject *parent)
    : QObject(parent),
      index_(index),
      worker_(std::make_unique<GatewayWorker>(index, std::move(title), std::move(settings),
                                              services, std::move(prepare))) {
  qRegisterMetaType<GatewaySnapshot>();
  qRegisterMetaType<GatewayAlarmLine>();
  qRegisterMetaType<QVector<GatewayAlarmLine>>();
  thread_.setObjectName(QStringLiteral("gateway %1").arg(index));
  worker_->moveToThread(&thread_);
  // The worker sends from its thread; these reach the host's queued.
  connect(worker_.get(), &GatewayWorker::snapshot, this, &GatewayHost::snapshot);
  // A burst's lines come in one event; each goes on as a line of its own.
  connect(worker_.get(), &GatewayWorker::alarmLines, this,
          [this](const QVector<GatewayAlarmLine> &lines) {
            for (const GatewayAlarmLine &line : lines) emit alarmLine(line);
          });
  connect(worker_.get(), &GatewayWorker::notice, this, &GatewayHost::notice);
  connect(
      worker_.get(), &GatewayWorker::lent, this,
      [this] {
        if (worker_ && worker_->isLent() && worker_->session() != nullptr)
          emit lent(worker_->session());
      },
      Qt::QueuedConnection);
  // The session gone, the thread's loop ends.
  connect(worker_.get(), &GatewayWorker::finished, &thread_, &QThread::quit, Qt::DirectConnection);
}

GatewayHost::~GatewayHost() { stop(); }

void GatewayHost::start() {
  if (started_) return;
  started_ = true;
  QMetaObject::invokeMethod(worker_.get(), &GatewayWorker::run, Qt::QueuedConnection);
  thread_.start();
}

void GatewayHost::requestStop() {
  if (worker_ && started_) worker_->requestStop();
}

void GatewayHost::stop() {
  if (!worker_) return;
  // A session lent to this thread goes home first: it ends on its own thread.
  giveBack();
  if (started_) {
    worker_->requestStop();
    thread_.wait();
  }
  // The thread has ended: nothing of the worker runs any more.
  worker_.reset();
}

void GatewayHost::acknowledge(quint64 lineId) {
  if (!worker_) return;
  GatewayWorker *worker = worker_.get();
  QMetaObject::invokeMethod(
      worker, [worker, lineId] { worker->acknowledge(lineId); }, Qt::QueuedConnection);
}

void GatewayHost::countMetrics() {
  if (worker_ && !started_) worker_->countMetrics();
}

std::shared_ptr<const GatewayCounts> GatewayHost::latestCounts() const {
  return worker_ ? worker_->latestCounts() : nullptr;
}

void GatewayHost::lend() {
  if (!worker_ || !started_ || worker_->isLent()) return;
  GatewayWorker *worker = worker_.get();
  QThread *to = thread();
  QMetaObject::invokeMethod(
      worker, [worker, to] { worker->lendTo(to); }, Qt::QueuedConnection);
}

void GatewayHost::giveBack() {
  if (!worker_ || !worker_->isLent()) return;
  if (worker_->giveBack(&thread_)) return;
  // A wait of the session runs on this thread's stack: once it is over.
  QTimer::singleShot(5, this, [this] { giveBack(); });
}
