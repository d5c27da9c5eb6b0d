/*
 * Runs wholly on the Qt event loop: each new connection's data goes to read(), which gathers bytes
 * per socket until a request is complete, records it and answers in the same call. Nothing arrives
 * while a test blocks, so a test has to let events run before it looks at requests.
 */
#pragma once
// A stand-in for Alertmanager on a loopback port: it reads each HTTP
// request whole, keeps its path and body, and answers with the next status
// of its script (200 once the script runs out).

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

class ScriptedAlertmanager : public QTcpServer {
 public:
  struct Request {
    QByteArray method;
    QByteArray path;
    QByteArray body;
  };

  ScriptedAlertmanager() {
    connect(this, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket *s = nextPendingConnection()) {
        connect(s, &QTcpSocket::readyRead, s, [this, s] { read(s); });
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
      }
    });
  }
  bool start() { return listen(QHostAddress::LocalHost, 0); }
  QByteArray base() const { return "http://127.0.0.1:" + QByteArray::number(serverPort()); }

  // Taken from the front, one status per complete request, whichever connection it came on.
  QList<int> script;
  QList<Request> requests;

 private:
  void read(QTcpSocket *s) {
    QByteArray &buffer = buffers_[s];
    buffer += s->readAll();
    // One readyRead may bring half a request or several, so the loop answers each complete one and
    // leaves the rest in the buffer.
    for (;;) {
      const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
      if (headEnd < 0) return;
      const QByteArray head = buffer.left(headEnd);
      qsizetype length = 0;
      // Splitting at \n leaves a \r at the end of the line, which trimmed() drops before the
      // number is read.
      for (const QByteArray &line : head.split('\n')) {
        if (line.toLower().startsWith("content-length:"))
          length = line.mid(15).trimmed().toLongLong();
      }
      // With headEnd 60 and length 20, the request is complete at 84 bytes.
      if (buffer.size() < headEnd + 4 + length) return;
      const QList<QByteArray> first = head.left(head.indexOf('\r')).split(' ');
      requests.append({first.value(0), first.value(1), buffer.mid(headEnd + 4, length)});
      buffer.remove(0, headEnd + 4 + length);
      const int status = script.isEmpty() ? 200 : script.takeFirst();
      const QByteArray body = status == 200 ? QByteArray() : QByteArray("no such thing");
      s->write("HTTP/1.1 " + QByteArray::number(status) + " Scripted\r\nContent-Length: " +
               QByteArray::number(body.size()) + "\r\n\r\n" + body);
    }
  }

  QHash<QTcpSocket *, QByteArray> buffers_;
};
