#include "metrics/MetricsServer.h"

#include <QHttpServer>
#include <QHttpServerResponse>
#include <QTcpServer>

MetricsServer::MetricsServer(Page page, QObject *parent)
    : QObject(parent), page_(std::move(page)) {}

MetricsServer::~MetricsServer() = default;

bool MetricsServer::listen(const QHostAddress &address, quint16 port, QString *error) {
  close();
  // The listening socket is made here rather than by QHttpServer::listen(),
  // which only logs why it failed: the reason is ours to tell.
  auto tcp = std::make_unique<QTcpServer>();
  if (!tcp->listen(address, port)) {
    if (error) *error = tcp->errorString();
    return false;
  }
  http_ = std::make_unique<QHttpServer>();
  http_->route(QStringLiteral("/metrics"), QHttpServerRequest::Method::Get,
               [this] { return QHttpServerResponse(QByteArray(kContentType), page_()); });
  tcp->setParent(http_.get());
  http_->bind(tcp.release());
  return true;
}

quint16 MetricsServer::port() const {
  if (!http_) return 0;
  const QList<QTcpServer *> servers = http_->servers();
  return servers.isEmpty() ? 0 : servers.first()->serverPort();
}

void MetricsServer::close() { http_.reset(); }
