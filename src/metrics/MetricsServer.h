#pragma once
// The HTTP endpoint of the metrics page: GET /metrics answers the page in
// the Prometheus text format. Qt HTTP Server does the HTTP; the page is
// built when it is asked for.

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QHttpServer;

class MetricsServer final : public QObject {
  Q_OBJECT

 public:
  using Page = std::function<QByteArray()>;
  static constexpr const char *kContentType = "text/plain; version=0.0.4; charset=utf-8";

  explicit MetricsServer(Page page, QObject *parent = nullptr);
  ~MetricsServer() override;

  // Listens on address:port (port 0: any free port). False, with the reason
  // in *error, when the address cannot be bound; the server stays closed.
  bool listen(const QHostAddress &address, quint16 port, QString *error);
  // The port listened on; 0 when not listening.
  quint16 port() const;
  // Stops listening and drops the connections.
  void close();

 private:
  Page page_;
  std::unique_ptr<QHttpServer> http_;
};
