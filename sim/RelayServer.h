#pragma once
// The relay's two sockets: a TCP server (each connection is one monitor,
// messages framed with "|") and a UDP socket (a monitor is known by the
// address and port its datagrams come from; one message per datagram).
//
// Limits keep a misbehaving monitor from hurting the others: a command text
// longer than maxCommand is discarded, a TCP monitor whose unsent output
// exceeds maxPending (it does not read) is dropped, and sources beyond
// maxMonitors are not taken on.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <map>
#include <memory>

#include "Framing.h"

class QTcpServer;
class QTcpSocket;
class QUdpSocket;

namespace sim {

enum class Proto { Tcp, Udp };

struct MonitorInfo {
  int id = 0;
  Proto proto = Proto::Tcp;
  QHostAddress address;
  quint16 port = 0;
  bool registered = false;  // sent "$" + its name
  QByteArray name;
  bool groupMode = false;          // peer field holds DS0 groups ("OOOOO")
  bool failedCallReports = false;  // "M0002" on
  int failedCalls = 0;             // reported since failed-call reports were turned on
  int unknownDestinations = 0;

  // The name, or protocol and address for a monitor that has not registered.
  QByteArray displayName() const;
};

class RelayServer : public QObject {
  Q_OBJECT

 public:
  struct Limits {
    qsizetype maxCommand = 64 * 1024;
    qint64 maxPending = 64 * 1024 * 1024;
    int maxMonitors = 256;  // per protocol
  };

  explicit RelayServer(Limits limits, QObject *parent = nullptr);
  ~RelayServer() override;

  // Binds both sockets; port 0 takes a free port. False with `error` set
  // when either cannot be bound.
  bool listen(const QHostAddress &address, quint16 tcpPort, quint16 udpPort, QString *error);
  quint16 tcpPort() const;
  quint16 udpPort() const;

  QList<int> monitorIds() const;
  MonitorInfo *monitor(int id);
  bool anyRegistered() const;

  // One message to one monitor, or to every monitor. A send can drop a
  // monitor (output limit), so callers look monitors up again afterwards.
  void send(int id, const QByteArray &message);
  void sendAll(const QByteArray &message);
  // PREFIX0..PREFIX(n-1): one write per TCP monitor, n datagrams per UDP
  // monitor; with numbered false, PREFIX alone n times over (a burst of
  // one text).
  void burstAll(int n, const QByteArray &prefix, bool numbered = true);
  // Bytes written as they are to every TCP monitor (UDP monitors get nothing).
  void rawAll(const QByteArray &bytes);
  // Closes every TCP connection after its pending output.
  void closeTcp();
  // Stops listening and receiving, and drops every monitor at once, as the
  // end of the process would; listen() starts again.
  void shutdown();

 signals:
  void commandReceived(int id, Proto proto, const QByteArray &text);
  void monitorGone(int id);

 private:
  struct Monitor {
    MonitorInfo info;
    QTcpSocket *socket = nullptr;  // TCP only
    std::unique_ptr<FrameSplitter> splitter;
  };

  void onNewConnection();
  void onTcpReadyRead(int id);
  void onUdpReadyRead();
  void writeTcp(Monitor &m, const QByteArray &bytes);
  void drop(int id, const char *why);
  void release(QTcpSocket *socket, bool graceful);
  int count(Proto proto) const;

  Limits limits_;
  QTcpServer *tcp_ = nullptr;
  QUdpSocket *udp_ = nullptr;
  std::map<int, Monitor> monitors_;
  int nextId_ = 1;
  bool warnedUdpFull_ = false;
};

}  // namespace sim
