#pragma once
// A misbehaving relay for fault tests: a TCP server on a free loopback port
// that takes the monitor's connections and does only what the test tells it
// (answer nothing, write raw bytes, close its sending side, drop the
// connection). relay-sim plays a well-behaved relay; this one plays a broken
// one. It runs on the test's own event loop.

#include <sys/socket.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

class LoopbackRelay : public QObject {
 public:
  LoopbackRelay() {
    clock_.start();
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket *s = server_.nextPendingConnection()) {
        ++accepted_;
        current_ = s;
        connect(s, &QTcpSocket::readyRead, this, [this, s] { onReadyRead(s); });
      }
    });
  }

  bool listen() { return server_.listen(QHostAddress::LocalHost); }
  // Whether the keep-alive "W" gets its "+W", as from a live relay (on by
  // default, so that the watchdog does not reconnect under the test).
  void answerKeepAlives(bool on) { answerKeepAlives_ = on; }
  quint16 port() const { return server_.serverPort(); }

  // Connections taken so far, and whether the newest is still open.
  int accepted() const { return accepted_; }
  bool connected() const {
    return current_ && current_->state() == QAbstractSocket::ConnectedState;
  }
  // Everything any monitor sent, in order.
  const QByteArray &received() const { return received_; }
  // When each keep-alive "W" was read, in ms since the relay was made.
  const QList<qint64> &keepAlivesAt() const { return keepAlivesAt_; }

  // Raw bytes to the newest connection, as they stand.
  void write(const QByteArray &bytes) {
    if (current_) current_->write(bytes);
  }
  // Messages to the newest connection, each followed by "|".
  void send(const QList<QByteArray> &messages) {
    QByteArray bytes;
    for (const QByteArray &m : messages) bytes += m + '|';
    write(bytes);
  }
  // Waits, events running (the monitor reads on this same loop), until
  // everything written has left.
  bool flush(int ms = 20000) {
    return QTest::qWaitFor([this] { return !current_ || current_->bytesToWrite() == 0; }, ms);
  }
  // Closes the sending side only: the monitor sees the end of the stream,
  // the relay still reads.
  void halfClose() {
    flush();
    if (current_) ::shutdown(static_cast<int>(current_->socketDescriptor()), SHUT_WR);
  }
  // Drops the newest connection.
  void drop() {
    if (current_) current_->abort();
  }

 private:
  void onReadyRead(QTcpSocket *s) {
    const QByteArray data = s->readAll();
    received_ += data;
    pendingCommand_ += data;
    qsizetype end;
    while ((end = pendingCommand_.indexOf('|')) >= 0) {
      if (pendingCommand_.left(end) == "W") {
        keepAlivesAt_ << clock_.elapsed();
        if (answerKeepAlives_) s->write("+W|");
      }
      pendingCommand_.remove(0, end + 1);
    }
  }

  QTcpServer server_;
  QByteArray pendingCommand_;
  bool answerKeepAlives_ = true;
  QPointer<QTcpSocket> current_;
  QByteArray received_;
  QElapsedTimer clock_;
  QList<qint64> keepAlivesAt_;
  int accepted_ = 0;
};
