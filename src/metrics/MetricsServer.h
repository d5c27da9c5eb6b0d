#pragma once
// The HTTP endpoint of the metrics page: GET /metrics answers the page in
// the Prometheus text format. libmicrohttpd does the HTTP on a thread of its
// own, within bounds (Limits): what a peer sends or leaves unread costs the
// monitor a fixed amount, and the window's thread never touches a socket of
// it.
//
// The page is built on the thread that made the server (the window's, where
// the registry and the cells live) when a scrape asks for it: the server's
// thread asks for a page and holds the scrape until the bytes come back.
// Scrapes that arrive while a page is being asked for share it, and pages
// are built at most every Limits::minPageIntervalMs, so however many
// scrapes come the window pays for a few pages a second at most.

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <cstddef>
#include <functional>
#include <memory>

class QTimer;
struct MHD_Daemon;

class MetricsServer final : public QObject {
  Q_OBJECT

 public:
  using Page = std::function<QByteArray()>;
  static constexpr const char *kContentType = "text/plain; version=0.0.4; charset=utf-8";

  struct Limits {
    // Connections served at once. Further ones wait in the listening
    // socket's backlog, holding no file of the monitor's, until one ends.
    unsigned connections = 32;
    // A connection that sends nothing for this long (whole seconds) is
    // closed, whether it is between requests or in the middle of one.
    unsigned idleTimeoutSeconds = 10;
    // Memory of one connection. The request line and its headers must fit:
    // a longer line is answered 414, longer headers 431, and the connection
    // is closed. Requests sent ahead (pipelined) wait in it too; nothing more
    // is read until they are answered one by one, so a peer that never reads
    // its answers holds one page and this at most.
    std::size_t connectionBytes = 16 * 1024;
    // A page is built at most this often; a scrape that comes sooner waits
    // for the next one.
    int minPageIntervalMs = 50;
  };

  explicit MetricsServer(Page page, QObject *parent = nullptr);
  ~MetricsServer() override;

  // Taken at the next listen().
  void setLimits(const Limits &limits) { limits_ = limits; }
  const Limits &limits() const { return limits_; }

  // Listens on address:port (port 0: any free port). False, with the reason
  // in *error, when the address cannot be bound; the server stays closed.
  bool listen(const QHostAddress &address, quint16 port, QString *error);
  // The port listened on; 0 when not listening.
  quint16 port() const { return port_; }
  // Stops listening and drops the connections; scrapes still waiting for a
  // page are answered 503.
  void close();

  // Pages built since the server was made.
  quint64 pagesBuilt() const { return pagesBuilt_; }
  // Scrapes waiting for a page now.
  int scrapesWaiting() const;

 private:
  struct Shared;  // what the server's thread and this one share

  // On this thread: builds the page for every scrape waiting, or, when the
  // last page is too recent, comes back once it is old enough.
  void buildPage();

  Page page_;
  Limits limits_;
  std::unique_ptr<Shared> shared_;
  MHD_Daemon *daemon_ = nullptr;
  quint16 port_ = 0;
  quint64 pagesBuilt_ = 0;
  QElapsedTimer lastPage_;
  QTimer *pageLater_;
};
