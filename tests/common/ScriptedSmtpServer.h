#pragma once
// A misbehaving SMTP server for fault tests, on a free loopback port and the
// test's own event loop (the mail transport works on a thread of its own
// while the monitor yields, so the loop serves this server meanwhile).
//
//   Silent     takes the connection and never greets: slow beyond any timeout
//   DropInData greets, takes the envelope and "DATA", then drops the
//              connection once part of the message has arrived
//   RefuseMail greets and takes the sign-on, then refuses every sender with
//              530 (authentication required)
//
// The well-behaved server is aiosmtpd (SmtpSinkProcess).

#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

class ScriptedSmtpServer : public QObject {
 public:
  enum class Mode { Silent, DropInData, RefuseMail };

  explicit ScriptedSmtpServer(Mode mode) : mode_(mode) {
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket *s = server_.nextPendingConnection()) {
        ++connections_;
        if (mode_ == Mode::Silent) {
          held_ << s;  // open, unanswered
          continue;
        }
        s->write("220 scripted ESMTP\r\n");
        connect(s, &QTcpSocket::readyRead, s, [this, s] { onReadyRead(s); });
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
      }
    });
  }

  bool listen() { return server_.listen(QHostAddress::LocalHost); }
  QString url() const { return QStringLiteral("smtp://127.0.0.1:%1").arg(server_.serverPort()); }
  int connections() const { return connections_; }
  // Messages whose data began to arrive.
  int dataStarted() const { return dataStarted_; }

 private:
  void onReadyRead(QTcpSocket *s) {
    if (inData_.contains(s)) {
      s->readAll();
      s->abort();  // half a message has arrived: the line drops
      return;
    }
    while (s->canReadLine()) {
      const QByteArray line = s->readLine().trimmed();
      const QByteArray verb = line.left(4).toUpper();
      if (verb == "EHLO" || verb == "HELO") {
        s->write("250 scripted\r\n");
      } else if (verb == "MAIL") {
        s->write(mode_ == Mode::RefuseMail ? "530 5.7.0 Authentication required\r\n"
                                           : "250 OK\r\n");
      } else if (verb == "RCPT") {
        s->write("250 OK\r\n");
      } else if (verb == "DATA") {
        ++dataStarted_;
        inData_ << s;
        s->write("354 go ahead\r\n");
        return;
      } else if (verb == "QUIT") {
        s->write("221 bye\r\n");
        s->disconnectFromHost();
        return;
      } else {
        s->write("250 OK\r\n");  // NOOP, RSET
      }
    }
  }

  Mode mode_;
  QTcpServer server_;
  QList<QPointer<QTcpSocket>> held_;
  QList<QTcpSocket *> inData_;
  int connections_ = 0;
  int dataStarted_ = 0;
};
