// The metrics server against peers on loopback sockets: what it answers and
// when it closes, and what a hostile or careless peer can take from the
// monitor (connections beyond the cap, the file limit while the relay
// reconnects, idle connections, requests that never end, answers never
// read). The page comes from a function on the test thread, as it comes
// from the window's.

#include <sys/resource.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <memory>
#include <vector>

#include "app/Settings.h"
#include "metrics/MetricsServer.h"
#include "metrics/RawHttpClient.h"
#include "relay/AckIndicator.h"
#include "relay/FakeMonitorView.h"
#include "relay/MessageRing.h"
#include "relay/RelayLink.h"

namespace {

qint64 rssBytes() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray &line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:"))
      return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
  return -1;
}

// Files open in this process; -1 when even the folder that lists them
// cannot be opened (the file limit is reached).
int openFiles() {
  const int n = static_cast<int>(QDir(QStringLiteral("/proc/self/fd"))
                                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                                     .size());
  return n > 0 ? n : -1;
}

// The soft limit on open files, put back at the end of the scope.
class FileLimit {
 public:
  explicit FileLimit(rlim_t soft) {
    getrlimit(RLIMIT_NOFILE, &old_);
    rlimit lowered = old_;
    lowered.rlim_cur = soft;
    ok_ = setrlimit(RLIMIT_NOFILE, &lowered) == 0;
  }
  ~FileLimit() { setrlimit(RLIMIT_NOFILE, &old_); }
  bool ok() const { return ok_; }

 private:
  rlimit old_{};
  bool ok_ = false;
};

constexpr qint64 kMiB = 1024 * 1024;

}  // namespace

class TestMetricsServer : public QObject {
  Q_OBJECT

 private slots:
  // First: nothing before it may have started a server.
  void libraryLoadsWithTheFirstServer();
  void init();
  void cleanup();
  void answers_data();
  void answers();
  void servesIPv6Loopback();
  void connectionsBeyondTheCapWait();
  void relayReconnectsWhileTheCapIsHeld();
  void idleConnectionsAreClosed();
  void oversizedRequestRefused_data();
  void oversizedRequestRefused();
  void unreadAnswersAreBounded();
  void burstOfScrapesCostsOnePage();
  void closeAnswersWaitingScrapes();

 private:
  void start(const MetricsServer::Limits &limits = {});
  // Lets events run until no page has been built for quietMs (or maxMs).
  void settle(int quietMs, int maxMs);

  std::unique_ptr<MetricsServer> server_;
  int pageBytes_ = 200;
  quint64 builds_ = 0;
  QByteArray lastPage_;
  bool builtElsewhere_ = false;  // a page built off the server's own thread
};

// Whether this process has libmicrohttpd mapped.
bool httpLibraryMapped() {
  QFile maps(QStringLiteral("/proc/self/maps"));
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libmicrohttpd.so");
}

// A monitor without --metrics never loads the HTTP library and what it
// pulls in; the first server to listen loads it.
void TestMetricsServer::libraryLoadsWithTheFirstServer() {
  QVERIFY(!httpLibraryMapped());
  MetricsServer server([] { return QByteArray("# page\n"); });
  QVERIFY(!httpLibraryMapped());
  QString error;
  QVERIFY2(server.listen(QHostAddress::LocalHost, 0, &error), qPrintable(error));
  QVERIFY(httpLibraryMapped());
  RawHttpClient client(server.port());
  const QByteArray request = "GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n";
  QCOMPARE(client.send(request), request.size());
  const std::optional<HttpResponse> r = client.response();
  QVERIFY(r.has_value());
  QCOMPARE(r->status, 200);
  QCOMPARE(r->body, QByteArray("# page\n"));
}

void TestMetricsServer::init() {
  pageBytes_ = 200;
  builds_ = 0;
  lastPage_.clear();
  builtElsewhere_ = false;
  server_ = std::make_unique<MetricsServer>([this] {
    if (QThread::currentThread() != server_->thread()) builtElsewhere_ = true;
    ++builds_;
    lastPage_ = "# page " + QByteArray::number(builds_) + '\n' + QByteArray(pageBytes_, 'x') + '\n';
    return lastPage_;
  });
}

void TestMetricsServer::cleanup() {
  server_.reset();
  QVERIFY(!builtElsewhere_);
}

void TestMetricsServer::start(const MetricsServer::Limits &limits) {
  server_->setLimits(limits);
  QString error;
  QVERIFY2(server_->listen(QHostAddress::LocalHost, 0, &error), qPrintable(error));
  QVERIFY(server_->port() != 0);
}

void TestMetricsServer::settle(int quietMs, int maxMs) {
  QElapsedTimer total;
  total.start();
  QElapsedTimer quiet;
  quiet.start();
  quint64 seen = builds_;
  while (quiet.elapsed() < quietMs && total.elapsed() < maxMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
    if (builds_ != seen) {
      seen = builds_;
      quiet.restart();
    }
  }
}

// What each request gets, and whether the connection then serves another.
void TestMetricsServer::answers_data() {
  QTest::addColumn<QByteArray>("request");
  QTest::addColumn<int>("status");
  QTest::addColumn<bool>("page");       // the body is the page
  QTest::addColumn<bool>("stillOpen");  // another scrape on the same connection is answered
  QTest::newRow("scrape") << scrapeRequest() << 200 << true << true;
  QTest::newRow("scrape, then close")
      << scrapeRequest("Connection: close\r\n") << 200 << true << false;
  QTest::newRow("scrape, Connection: Close")
      << scrapeRequest("Connection: Close\r\n") << 200 << true << false;
  QTest::newRow("HTTP/1.0 scrape")
      << QByteArray("GET /metrics HTTP/1.0\r\n\r\n") << 200 << true << false;
  QTest::newRow("HTTP/1.0 scrape, keep-alive")
      << QByteArray("GET /metrics HTTP/1.0\r\nConnection: keep-alive\r\n\r\n") << 200 << true
      << true;
  QTest::newRow("query string") << QByteArray("GET /metrics?x=1 HTTP/1.1\r\nHost: a\r\n\r\n") << 200
                                << true << true;
  QTest::newRow("root") << QByteArray("GET / HTTP/1.1\r\nHost: a\r\n\r\n") << 404 << false << true;
  QTest::newRow("below the page") << QByteArray("GET /metrics/x HTTP/1.1\r\nHost: a\r\n\r\n") << 404
                                  << false << true;
  QTest::newRow("another method") << QByteArray("DELETE /metrics HTTP/1.1\r\nHost: a\r\n\r\n")
                                  << 404 << false << true;
  QTest::newRow("not HTTP") << QByteArray("hello there\r\n\r\n") << 400 << false << false;
}

void TestMetricsServer::answers() {
  QFETCH(QByteArray, request);
  QFETCH(int, status);
  QFETCH(bool, page);
  QFETCH(bool, stillOpen);
  start();
  RawHttpClient client(server_->port());
  QCOMPARE(client.send(request), request.size());
  const std::optional<HttpResponse> r = client.response();
  QVERIFY(r.has_value());
  QCOMPARE(r->status, status);
  if (page) {
    QCOMPARE(r->header("Content-Type"), QByteArray(MetricsServer::kContentType));
    QCOMPARE(r->body, lastPage_);
  } else {
    QCOMPARE(builds_, quint64(0));
  }
  if (stillOpen) {
    client.send(scrapeRequest());
    const std::optional<HttpResponse> again = client.response();
    QVERIFY(again.has_value());
    QCOMPARE(again->status, 200);
    QCOMPARE(again->body, lastPage_);
  } else {
    QVERIFY(client.waitForClose());
    QVERIFY(client.received().isEmpty());
  }
}

void TestMetricsServer::servesIPv6Loopback() {
  if (QTcpServer probe; !probe.listen(QHostAddress::LocalHostIPv6, 0))
    QSKIP("no IPv6 loopback here");
  QString error;
  QVERIFY2(server_->listen(QHostAddress::LocalHostIPv6, 0, &error), qPrintable(error));
  RawHttpClient client(server_->port(), true);
  client.send(scrapeRequest());
  const std::optional<HttpResponse> r = client.response();
  QVERIFY(r.has_value());
  QCOMPARE(r->status, 200);
  QCOMPARE(r->body, lastPage_);
}

// With the cap held, a further peer is not served (it waits in the
// backlog), and is once a connection ends.
void TestMetricsServer::connectionsBeyondTheCapWait() {
  MetricsServer::Limits limits;
  limits.connections = 4;
  start(limits);
  std::vector<std::unique_ptr<RawHttpClient>> held;
  for (unsigned i = 0; i < limits.connections; ++i) {
    held.push_back(std::make_unique<RawHttpClient>(server_->port()));
    held.back()->send(scrapeRequest());
    const std::optional<HttpResponse> r = held.back()->response();
    QVERIFY(r.has_value());
    QCOMPARE(r->status, 200);
  }
  RawHttpClient late(server_->port());
  late.send(scrapeRequest());
  QVERIFY2(!late.waitFor([&] { return !late.received().isEmpty() || late.closed(); }, 300),
           late.received().left(40).constData());
  held.front().reset();
  const std::optional<HttpResponse> r = late.response();
  QVERIFY(r.has_value());
  QCOMPARE(r->status, 200);
}

// Many idle peers against a monitor near its file limit: the server holds
// no more files than its cap, so the relay link can still connect.
void TestMetricsServer::relayReconnectsWhileTheCapIsHeld() {
  constexpr int kPeers = 200;
  QTcpServer relay;
  QVERIFY(relay.listen(QHostAddress::LocalHost, 0));
  Settings settings;
  settings.RelayProtocol = 0;
  settings.RelayIp = QStringLiteral("127.0.0.1");
  settings.RelayTcpPort = static_cast<qint16>(relay.serverPort());
  MessageRing ring;
  AckIndicator ack;
  FakeMonitorView view;
  RelayLink link(settings, ring, ack, view);
  RelayLink::Timing timing;
  timing.connectPassMs = 1;
  link.setTiming(timing);
  link.setWait([](int ms) { QTest::qWait(ms); });
  start();

  const int base = openFiles();
  const unsigned cap = server_->limits().connections;
  FileLimit limit(static_cast<rlim_t>(base + kPeers + static_cast<int>(cap) + 16));
  QVERIFY(limit.ok());
  std::vector<std::unique_ptr<RawHttpClient>> peers;
  for (int i = 0; i < kPeers; ++i) {
    peers.push_back(std::make_unique<RawHttpClient>(server_->port()));
    QVERIFY(peers.back()->valid());
  }
  QTest::qWait(300);  // time for the server to take what it will
  const int files = openFiles();
  QVERIFY2(files > 0, "the file limit is reached");
  const int serverFiles = files - base - kPeers;
  QVERIFY2(serverFiles <= static_cast<int>(cap) + 2, qPrintable(QString::number(serverFiles)));

  link.ConnectRelay();
  QTRY_COMPARE_WITH_TIMEOUT(link.state(), LinkState::Connected, 5000);
  QTRY_VERIFY_WITH_TIMEOUT(relay.hasPendingConnections(), 5000);

  // Once the peers are gone, scrapes are served again.
  peers.clear();
  RawHttpClient client(server_->port());
  client.send(scrapeRequest());
  const std::optional<HttpResponse> r = client.response();
  QVERIFY(r.has_value());
  QCOMPARE(r->status, 200);
}

// Silent, halfway through a request, or between requests: a connection
// that sends nothing for the idle time is closed.
void TestMetricsServer::idleConnectionsAreClosed() {
  MetricsServer::Limits limits;
  limits.idleTimeoutSeconds = 1;
  start(limits);
  RawHttpClient silent(server_->port());
  RawHttpClient half(server_->port());
  RawHttpClient between(server_->port());
  half.send("GET /metr");
  between.send(scrapeRequest());
  const std::optional<HttpResponse> r = between.response();
  QVERIFY(r.has_value());
  QCOMPARE(r->status, 200);
  QVERIFY(silent.waitForClose());
  QVERIFY(half.waitForClose());
  QVERIFY(between.waitForClose());
  QVERIFY(half.received().isEmpty());
}

// A request line or headers that never end are refused once they outgrow
// a connection's memory: an error status, the connection closed, and the
// monitor no bigger for all that was sent.
void TestMetricsServer::oversizedRequestRefused_data() {
  QTest::addColumn<QByteArray>("head");
  QTest::addColumn<QByteArray>("filler");  // repeated after the head without end
  QTest::addColumn<int>("status");
  QTest::newRow("a header without end")
      << QByteArray("GET /metrics HTTP/1.1\r\nHost: a\r\nX-Filler: ") << QByteArray("a") << 431;
  QTest::newRow("headers without end")
      << QByteArray("GET /metrics HTTP/1.1\r\nHost: a\r\n") << QByteArray("X-Filler: a\r\n") << 431;
  QTest::newRow("a path without end") << QByteArray("GET /metrics?") << QByteArray("a") << 414;
}

void TestMetricsServer::oversizedRequestRefused() {
  QFETCH(QByteArray, head);
  QFETCH(QByteArray, filler);
  QFETCH(int, status);
  start();
  const qint64 before = rssBytes();
  RawHttpClient client(server_->port());
  client.send(head);
  const QByteArray chunk = filler.repeated(64 * 1024 / filler.size());
  qint64 sent = 0;
  QElapsedTimer spent;
  spent.start();
  while (!client.closed() && client.received().isEmpty() && sent < 64 * kMiB &&
         spent.elapsed() < 5000)
    sent += client.send(chunk, 100, true);
  const qint64 grown = rssBytes() - before;
  QVERIFY2(grown < 8 * kMiB,
           qPrintable(QStringLiteral("%1 bytes sent, RSS grown by %2 bytes").arg(sent).arg(grown)));
  const std::optional<HttpResponse> r = client.response();
  QVERIFY2(r.has_value(), qPrintable(QStringLiteral("no answer after %1 bytes").arg(sent)));
  QCOMPARE(r->status, status);
  QVERIFY(client.waitForClose());
  QCOMPARE(builds_, quint64(0));
}

// A peer that sends thousands of scrapes ahead and reads none of the
// answers: the server answers as far as the sockets take and waits, so the
// answers held stay bounded; once the peer reads, they come in order.
void TestMetricsServer::unreadAnswersAreBounded() {
  constexpr int kRequests = 8192;
  pageBytes_ = 16 * 1024;
  MetricsServer::Limits limits;
  limits.minPageIntervalMs = 0;
  start(limits);
  const qint64 before = rssBytes();
  RawHttpClient client(server_->port());
  client.send(scrapeRequest().repeated(kRequests), 3000);
  settle(300, 5000);
  // All 8192 answers would be 128 MiB; the few the sockets take are some
  // 4 MiB (the margin is for the sanitizers' own bookkeeping of them).
  const qint64 grown = rssBytes() - before;
  QVERIFY2(
      grown < 48 * kMiB,
      qPrintable(QStringLiteral("%1 pages built, RSS grown by %2 bytes").arg(builds_).arg(grown)));
  QVERIFY2(builds_ < quint64(kRequests) / 4, qPrintable(QString::number(builds_)));

  QByteArray previous;
  for (int i = 0; i < 20; ++i) {
    const std::optional<HttpResponse> r = client.response();
    QVERIFY(r.has_value());
    QCOMPARE(r->status, 200);
    QVERIFY(r->body.startsWith("# page "));
    QVERIFY(r->body.endsWith(QByteArray(pageBytes_, 'x') + '\n'));
    QVERIFY(r->body != previous);  // each its own page, in order
    previous = r->body;
  }
}

// Scrapes that come while the window is busy wait for it and then share
// one page, built on the window's thread.
void TestMetricsServer::burstOfScrapesCostsOnePage() {
  constexpr int kScrapes = 20;
  start();
  std::vector<std::unique_ptr<RawHttpClient>> clients;
  for (int i = 0; i < kScrapes; ++i) {
    clients.push_back(std::make_unique<RawHttpClient>(server_->port()));
    QVERIFY(clients.back()->sendQuietly(scrapeRequest()));
  }
  QDeadlineTimer deadline(5000);
  while (server_->scrapesWaiting() < kScrapes && !deadline.hasExpired()) QThread::msleep(1);
  QCOMPARE(server_->scrapesWaiting(), kScrapes);
  QCOMPARE(builds_, quint64(0));
  for (const auto &client : clients) {
    const std::optional<HttpResponse> r = client->response();
    QVERIFY(r.has_value());
    QCOMPARE(r->status, 200);
    QCOMPARE(r->body, lastPage_);
  }
  QCOMPARE(builds_, quint64(1));
  QCOMPARE(server_->pagesBuilt(), quint64(1));
}

// Closing the server while scrapes wait for a page ends them (503) and
// the server can listen again.
void TestMetricsServer::closeAnswersWaitingScrapes() {
  start();
  std::vector<std::unique_ptr<RawHttpClient>> clients;
  for (int i = 0; i < 3; ++i) {
    clients.push_back(std::make_unique<RawHttpClient>(server_->port()));
    QVERIFY(clients.back()->sendQuietly(scrapeRequest()));
  }
  QDeadlineTimer deadline(5000);
  while (server_->scrapesWaiting() < 3 && !deadline.hasExpired()) QThread::msleep(1);
  QCOMPARE(server_->scrapesWaiting(), 3);
  server_->close();
  QCOMPARE(server_->port(), quint16(0));
  QCOMPARE(server_->scrapesWaiting(), 0);
  for (const auto &client : clients) {
    QVERIFY(client->waitForClose());
    if (const std::optional<HttpResponse> r = client->takeResponse()) QCOMPARE(r->status, 503);
  }
  QTest::qWait(20);  // a page asked for before the close is not built after it
  QCOMPARE(builds_, quint64(0));

  start();
  RawHttpClient client(server_->port());
  client.send(scrapeRequest());
  const std::optional<HttpResponse> r = client.response();
  QVERIFY(r.has_value());
  QCOMPARE(r->status, 200);
}

QTEST_GUILESS_MAIN(TestMetricsServer)
#include "tst_metricsserver.moc"
