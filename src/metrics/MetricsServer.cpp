#include "metrics/MetricsServer.h"

#include <fcntl.h>
#include <unistd.h>

#include <QTcpServer>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include "metrics/HttpLibrary.h"

namespace {

// Loaded by the first listen(), before any of these are called.
const HttpLibrary &http() { return *HttpLibrary::get(nullptr); }

// One request for the page, from its headers to its answer.
struct Scrape {
  MHD_Connection *connection;
  bool wanted;      // GET /metrics; anything else is not found
  bool asked;       // the page has been asked for
  QByteArray page;  // null: the server stopped before a page came
};

MHD_Result answerEmpty(MHD_Connection *connection, unsigned status) {
  MHD_Response *response = http().responseFromBuffer(0, nullptr, MHD_RESPMEM_PERSISTENT);
  if (!response) return MHD_NO;
  const MHD_Result queued = http().queueResponse(connection, status, response);
  http().destroyResponse(response);
  return queued;
}

void letGoOfPage(void *bytes) { delete static_cast<QByteArray *>(bytes); }

MHD_Result answerPage(MHD_Connection *connection, const QByteArray &page) {
  // The response keeps a reference to the page's bytes, no copy.
  auto *bytes = new QByteArray(page);
  MHD_Response *response =
      http().responseWithFree(static_cast<std::size_t>(bytes->size()),
                              const_cast<char *>(bytes->constData()), &letGoOfPage, bytes);
  if (!response) {
    delete bytes;
    return MHD_NO;
  }
  http().addHeader(response, MHD_HTTP_HEADER_CONTENT_TYPE, MetricsServer::kContentType);
  const MHD_Result queued = http().queueResponse(connection, MHD_HTTP_OK, response);
  http().destroyResponse(response);
  return queued;
}

}  // namespace

struct MetricsServer::Shared {
  explicit Shared(MetricsServer *owner) : server(owner) {}

  // On the server's thread: holds the scrape until a page comes and asks
  // for one unless that is done already. False once the server stops.
  bool wait(Scrape *scrape) {
    const std::lock_guard lock(mutex);
    if (stopping) return false;
    waiting.push_back(scrape);
    http().suspend(scrape->connection);
    if (!pageAsked) {
      pageAsked = true;
      MetricsServer *s = server;
      QMetaObject::invokeMethod(
          s, [s] { s->buildPage(); }, Qt::QueuedConnection);
    }
    return true;
  }

  // On the window's thread: the scrapes waiting now become those the page
  // about to be built is for; later ones wait for the next. False when
  // none waits.
  bool takeWaiting() {
    const std::lock_guard lock(mutex);
    pageAsked = false;
    building.insert(building.end(), waiting.begin(), waiting.end());
    waiting.clear();
    return !building.empty();
  }

  // Answers the scrapes taken with the page built for them.
  void answer(const QByteArray &page) {
    const std::lock_guard lock(mutex);
    for (Scrape *scrape : building) {
      scrape->page = page;
      http().resume(scrape->connection);
    }
    building.clear();
  }

  // Lets every waiting scrape go on without a page; no scrape waits after.
  void stop() {
    const std::lock_guard lock(mutex);
    stopping = true;
    for (Scrape *scrape : waiting) http().resume(scrape->connection);
    for (Scrape *scrape : building) http().resume(scrape->connection);
    waiting.clear();
    building.clear();
  }

  // On the server's thread, once the scrape is resumed.
  QByteArray pageOf(const Scrape *scrape) {
    const std::lock_guard lock(mutex);
    return scrape->page;
  }

  int waitingCount() {
    const std::lock_guard lock(mutex);
    return static_cast<int>(waiting.size());
  }

  // The server's thread calls this for each request: first when its headers
  // are in (*context is null), then for each part of its body, then with
  // nothing more to read. The answer is queued only then: one queued sooner
  // would close the connection. A scrape waits (suspended) for its page
  // there and is called once more when the page has come.
  static MHD_Result onRequest(void *cls, MHD_Connection *connection, const char *url,
                              const char *method, const char *, const char *,
                              std::size_t *uploadSize, void **context) {
    auto *shared = static_cast<Shared *>(cls);
    auto *scrape = static_cast<Scrape *>(*context);
    if (!scrape) {
      const bool wanted =
          std::strcmp(method, MHD_HTTP_METHOD_GET) == 0 && std::strcmp(url, "/metrics") == 0;
      *context = new Scrape{connection, wanted, false, {}};
      return MHD_YES;
    }
    if (*uploadSize != 0) {  // a body is read and let go
      *uploadSize = 0;
      return MHD_YES;
    }
    if (!scrape->wanted) return answerEmpty(connection, MHD_HTTP_NOT_FOUND);
    if (!scrape->asked) {
      scrape->asked = true;
      if (shared->wait(scrape)) return MHD_YES;
    }
    const QByteArray page = shared->pageOf(scrape);
    if (page.isNull()) return answerEmpty(connection, MHD_HTTP_SERVICE_UNAVAILABLE);
    return answerPage(connection, page);
  }

  static void onRequestEnded(void *, MHD_Connection *, void **context, MHD_RequestTerminationCode) {
    delete static_cast<Scrape *>(*context);
    *context = nullptr;
  }

  MetricsServer *const server;
  std::mutex mutex;
  std::vector<Scrape *> waiting;   // for the next page
  std::vector<Scrape *> building;  // for the page being built
  bool pageAsked = false;
  bool stopping = false;
};

MetricsServer::MetricsServer(Page page, QObject *parent)
    : QObject(parent), page_(std::move(page)), pageLater_(new QTimer(this)) {
  pageLater_->setSingleShot(true);
  connect(pageLater_, &QTimer::timeout, this, &MetricsServer::buildPage);
}

MetricsServer::~MetricsServer() { close(); }

bool MetricsServer::listen(const QHostAddress &address, quint16 port, QString *error) {
  close();
  // Qt binds the address (and words the reason when it cannot); the
  // server's thread listens on a duplicate of that socket, which stays
  // open when Qt's is closed.
  QTcpServer bound;
  if (!bound.listen(address, port)) {
    if (error) *error = bound.errorString();
    return false;
  }
  const int fd = ::fcntl(static_cast<int>(bound.socketDescriptor()), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) {
    if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
  }
  const quint16 boundPort = bound.serverPort();
  bound.close();

  if (!HttpLibrary::get(error)) {
    ::close(fd);
    return false;
  }
  shared_ = std::make_unique<Shared>(this);
  unsigned flags = MHD_USE_AUTO_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME;
  if (address.protocol() == QAbstractSocket::IPv6Protocol) flags |= MHD_USE_IPv6;
  daemon_ = http().startDaemon(
      flags, 0, nullptr, nullptr, &Shared::onRequest, shared_.get(), MHD_OPTION_LISTEN_SOCKET,
      static_cast<MHD_socket>(fd), MHD_OPTION_CONNECTION_LIMIT, limits_.connections,
      MHD_OPTION_CONNECTION_TIMEOUT, limits_.idleTimeoutSeconds, MHD_OPTION_CONNECTION_MEMORY_LIMIT,
      limits_.connectionBytes, MHD_OPTION_NOTIFY_COMPLETED, &Shared::onRequestEnded, nullptr,
      MHD_OPTION_END);
  if (!daemon_) {
    ::close(fd);
    shared_.reset();
    if (error) *error = QStringLiteral("the HTTP server did not start");
    return false;
  }
  port_ = boundPort;
  return true;
}

void MetricsServer::close() {
  pageLater_->stop();
  if (!daemon_) return;
  shared_->stop();
  http().stopDaemon(daemon_);  // joins the server's thread and closes the socket
  daemon_ = nullptr;
  shared_.reset();
  port_ = 0;
}

int MetricsServer::scrapesWaiting() const { return shared_ ? shared_->waitingCount() : 0; }

void MetricsServer::buildPage() {
  if (!shared_) return;
  if (lastPage_.isValid()) {
    const qint64 wait = limits_.minPageIntervalMs - lastPage_.elapsed();
    if (wait > 0) {
      if (!pageLater_->isActive()) pageLater_->start(static_cast<int>(wait));
      return;
    }
  }
  if (!shared_->takeWaiting()) return;
  const QByteArray page = page_();
  ++pagesBuilt_;
  lastPage_.start();
  if (shared_) shared_->answer(page);
}
