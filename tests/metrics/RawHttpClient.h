#pragma once
// A peer of the metrics server on a plain loopback socket, for the tests of
// what a peer may do to it: send any bytes (a request, half of one, a header
// without end), send ahead without reading, hold the connection silently.
// While it waits it lets the test thread's events run, since that thread
// builds the page. Non-blocking throughout: every wait has a deadline.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QList>
#include <cerrno>
#include <functional>
#include <optional>

struct HttpResponse {
  int status = 0;
  QByteArray head;  // status line and headers
  QByteArray body;

  QByteArray header(const QByteArray &name) const {
    for (const QByteArray &line : head.split('\n')) {
      const qsizetype colon = line.indexOf(':');
      if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
        return line.mid(colon + 1).trimmed();
    }
    return {};
  }
};

class RawHttpClient {
 public:
  // Connects to 127.0.0.1:port (::1 when ipv6) without waiting for the
  // connection to be accepted.
  explicit RawHttpClient(quint16 port, bool ipv6 = false) {
    fd_ = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return;
    int rc;
    if (ipv6) {
      sockaddr_in6 a{};
      a.sin6_family = AF_INET6;
      a.sin6_port = htons(port);
      a.sin6_addr = in6addr_loopback;
      rc = ::connect(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a);
    } else {
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(port);
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      rc = ::connect(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a);
    }
    if (rc != 0 && errno != EINPROGRESS) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~RawHttpClient() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawHttpClient(const RawHttpClient &) = delete;
  RawHttpClient &operator=(const RawHttpClient &) = delete;

  bool valid() const { return fd_ >= 0; }
  // The server closed (or reset) the connection.
  bool closed() const { return closed_; }
  QByteArray &received() { return received_; }

  // Sends all of data unless the connection ends or the deadline passes
  // first (or, untilAnswered, something comes back); the bytes the kernel
  // took.
  qint64 send(const QByteArray &data, int ms = 5000, bool untilAnswered = false) {
    QDeadlineTimer deadline(ms);
    qint64 sent = 0;
    const qsizetype had = received_.size();
    while (sent < data.size() && !closed_ && !deadline.hasExpired() &&
           !(untilAnswered && received_.size() > had)) {
      const ssize_t n = ::send(fd_, data.constData() + sent,
                               static_cast<size_t>(data.size() - sent), MSG_NOSIGNAL);
      if (n > 0) {
        sent += n;
        continue;
      }
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOTCONN) {
        closed_ = true;
        break;
      }
      step(POLLOUT);
      if (untilAnswered) read();
    }
    return sent;
  }

  // Sends a short request without letting events run (as when the test
  // thread is as busy as a window can be).
  bool sendQuietly(const QByteArray &data) {
    QDeadlineTimer deadline(5000);
    qint64 sent = 0;
    while (sent < data.size() && !deadline.hasExpired()) {
      const ssize_t n = ::send(fd_, data.constData() + sent,
                               static_cast<size_t>(data.size() - sent), MSG_NOSIGNAL);
      if (n > 0) {
        sent += n;
      } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOTCONN) {
        return false;
      } else {
        pollfd p{fd_, POLLOUT, 0};
        ::poll(&p, 1, 2);
      }
    }
    return sent == data.size();
  }

  // Reads what has come, without waiting.
  void read() {
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n > 0) {
        received_.append(buffer, n);
        continue;
      }
      if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOTCONN)) closed_ = true;
      return;
    }
  }

  // Lets events run and reads until done() or the deadline; done() then.
  bool waitFor(const std::function<bool()> &done, int ms = 5000) {
    QDeadlineTimer deadline(ms);
    for (;;) {
      read();
      if (done()) return true;
      if (deadline.hasExpired()) return false;
      step(POLLIN);
    }
  }

  // The next whole response, taken out of what has come (a response with a
  // Content-Length, as the server gives them).
  std::optional<HttpResponse> takeResponse() {
    const qsizetype end = received_.indexOf("\r\n\r\n");
    if (end < 0) return std::nullopt;
    HttpResponse r;
    r.head = received_.left(end);
    const QList<QByteArray> status = r.head.left(r.head.indexOf('\r')).split(' ');
    if (status.size() < 2) return std::nullopt;
    r.status = status.at(1).toInt();
    const qsizetype length = r.header("Content-Length").toLongLong();
    if (received_.size() < end + 4 + length) return std::nullopt;
    r.body = received_.mid(end + 4, length);
    received_.remove(0, end + 4 + length);
    return r;
  }

  // Waits for the next whole response.
  std::optional<HttpResponse> response(int ms = 5000) {
    std::optional<HttpResponse> r;
    waitFor([&] { return (r = takeResponse()).has_value() || closed_; }, ms);
    if (!r) r = takeResponse();
    return r;
  }

  // Waits until the server ends the connection.
  bool waitForClose(int ms = 5000) {
    return waitFor([this] { return closed_; }, ms);
  }

 private:
  void step(short events) {
    QCoreApplication::processEvents();
    pollfd p{fd_, events, 0};
    ::poll(&p, 1, 2);
  }

  int fd_ = -1;
  bool closed_ = false;
  QByteArray received_;
};

inline QByteArray scrapeRequest(const QByteArray &extraHeaders = {}) {
  return "GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders + "\r\n";
}
