/*
 * Takes on monitors over TCP and UDP, turns what they send into commandReceived signals and writes
 * messages back to them. The shared state is monitors_, which is searched by id again and again
 * because a signal handler or a send can remove an entry. TCP bytes pass through a splitter kept
 * per connection, while a datagram is already one text. TCP output goes through writeTcp(), which
 * drops a monitor that does not read. Removal erases the entry first, then lets go of the socket,
 * and emits monitorGone last.
 */
#include "RelayServer.h"

#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>
#include <cstdio>

namespace sim {

namespace {

constexpr int kCloseGraceMs = 2000;
// Above the largest UDP payload over IPv4 (65507 bytes), so a datagram is read whole before its
// size is compared with maxCommand.
constexpr qint64 kMaxDatagram = 65536;

void warn(const QByteArray &text) {
  std::fprintf(stderr, "relay-sim: %s\n", text.constData());
  std::fflush(stderr);
}

QByteArray endpoint(const QHostAddress &address, quint16 port) {
  return address.toString().toLatin1() + ':' + QByteArray::number(port);
}

}  // namespace

QByteArray MonitorInfo::displayName() const {
  if (registered && !name.isEmpty()) return name;
  return QByteArray(proto == Proto::Tcp ? "tcp " : "udp ") + endpoint(address, port);
}

RelayServer::RelayServer(Limits limits, QObject *parent)
    : QObject(parent), limits_(limits), tcp_(new QTcpServer(this)), udp_(new QUdpSocket(this)) {
  connect(tcp_, &QTcpServer::newConnection, this, &RelayServer::onNewConnection);
  connect(udp_, &QUdpSocket::readyRead, this, &RelayServer::onUdpReadyRead);
}

RelayServer::~RelayServer() {
  for (auto &[id, m] : monitors_) {
    if (m.socket) {
      // abort() can emit disconnected, whose slot would erase from monitors_ during this loop, so
      // the slots are cut off first.
      m.socket->disconnect(this);
      m.socket->abort();
    }
  }
}

bool RelayServer::listen(const QHostAddress &address, quint16 tcpPort, quint16 udpPort,
                         QString *error) {
  if (!tcp_->listen(address, tcpPort)) {
    if (error) *error = QStringLiteral("tcp: ") + tcp_->errorString();
    return false;
  }
  if (!udp_->bind(address, udpPort)) {
    if (error) *error = QStringLiteral("udp: ") + udp_->errorString();
    // A failed call leaves neither port taken, so listen() can be tried again.
    tcp_->close();
    return false;
  }
  return true;
}

quint16 RelayServer::tcpPort() const { return tcp_->serverPort(); }

quint16 RelayServer::udpPort() const { return udp_->localPort(); }

// Returns a copy in ascending order. Loops that may drop monitors run over it, since erasing from
// monitors_ would invalidate the iterator of a direct loop.
QList<int> RelayServer::monitorIds() const {
  QList<int> ids;
  for (const auto &[id, m] : monitors_) ids.append(id);
  return ids;
}

// The pointer stays good while other monitors come and go, but dangles once this one is dropped.
MonitorInfo *RelayServer::monitor(int id) {
  const auto it = monitors_.find(id);
  return it == monitors_.end() ? nullptr : &it->second.info;
}

bool RelayServer::anyRegistered() const {
  for (const auto &[id, m] : monitors_) {
    if (m.info.registered) return true;
  }
  return false;
}

int RelayServer::count(Proto proto) const {
  int n = 0;
  for (const auto &[id, m] : monitors_) n += m.info.proto == proto ? 1 : 0;
  return n;
}

void RelayServer::onNewConnection() {
  while (QTcpSocket *socket = tcp_->nextPendingConnection()) {
    if (count(Proto::Tcp) >= limits_.maxMonitors) {
      warn("too many TCP monitors, connection refused");
      socket->abort();
      socket->deleteLater();
      continue;
    }
    // Ids start at 1 and are not reused, so 0 can mean "not found" in onUdpReadyRead() and a late
    // signal for a dropped id matches nothing.
    const int id = nextId_++;
    Monitor m;
    m.info.id = id;
    m.info.proto = Proto::Tcp;
    m.info.address = socket->peerAddress();
    m.info.port = socket->peerPort();
    m.socket = socket;
    m.splitter = std::make_unique<FrameSplitter>(limits_.maxCommand);
    // The entry must exist before the slots below can run, as they find the monitor by id.
    monitors_.emplace(id, std::move(m));
    connect(socket, &QTcpSocket::readyRead, this, [this, id] { onTcpReadyRead(id); });
    connect(socket, &QTcpSocket::disconnected, this, [this, id] { drop(id, nullptr); });
    connect(socket, &QTcpSocket::errorOccurred, this,
            [this, id](QAbstractSocket::SocketError) { drop(id, nullptr); });
    // Bytes may have arrived before the connections above were made.
    if (socket->bytesAvailable() > 0) onTcpReadyRead(id);
  }
}

void RelayServer::onTcpReadyRead(int id) {
  auto it = monitors_.find(id);
  if (it == monitors_.end()) return;
  QTcpSocket *socket = it->second.socket;
  const QByteArray data = socket->readAll();
  FrameSplitter &splitter = *it->second.splitter;
  // Comparing the counter around feed() gives one warning per read, even when several commands
  // were discarded in it.
  const int discardedBefore = splitter.discarded();
  const QList<QByteArray> texts = splitter.feed(data);
  if (splitter.discarded() != discardedBefore) {
    warn("discarded an oversize command from " + it->second.info.displayName());
  }
  for (const QByteArray &text : texts) {
    // A handler may drop this monitor (or the closing of all connections may).
    if (monitors_.find(id) == monitors_.end()) return;
    emit commandReceived(id, Proto::Tcp, text);
  }
}

void RelayServer::onUdpReadyRead() {
  while (udp_->hasPendingDatagrams()) {
    const QNetworkDatagram datagram = udp_->receiveDatagram(kMaxDatagram);
    if (!datagram.isValid()) break;
    const QHostAddress address = datagram.senderAddress();
    const auto port = static_cast<quint16>(datagram.senderPort());
    int id = 0;
    // A UDP monitor is only an address and port, so both must match; the same host on another port
    // is another monitor.
    for (const auto &[key, m] : monitors_) {
      if (m.info.proto == Proto::Udp && m.info.port == port && m.info.address == address) {
        id = key;
        break;
      }
    }
    if (id == 0) {
      if (count(Proto::Udp) >= limits_.maxMonitors) {
        if (!warnedUdpFull_) warn("too many UDP monitors, further sources ignored");
        // The datagram has been read by now, so skipping it lets the loop go on to known sources;
        // the flag keeps the warning to a single one.
        warnedUdpFull_ = true;
        continue;
      }
      id = nextId_++;
      Monitor m;
      m.info.id = id;
      m.info.proto = Proto::Udp;
      m.info.address = address;
      m.info.port = port;
      monitors_.emplace(id, std::move(m));
    }
    const QByteArray text = datagram.data();
    if (text.size() > limits_.maxCommand) {
      warn("discarded an oversize datagram from " + endpoint(address, port));
      continue;
    }
    emit commandReceived(id, Proto::Udp, text);
  }
}

// The limit is tested before the write, so one write may carry the pending output past maxPending.
// After a drop `m` refers to an erased entry, and callers must not touch it again.
void RelayServer::writeTcp(Monitor &m, const QByteArray &bytes) {
  if (m.socket->bytesToWrite() > limits_.maxPending) {
    drop(m.info.id, "output not read");
    return;
  }
  m.socket->write(bytes);
}

void RelayServer::send(int id, const QByteArray &message) {
  auto it = monitors_.find(id);
  if (it == monitors_.end()) return;
  Monitor &m = it->second;
  if (m.info.proto == Proto::Tcp) {
    writeTcp(m, frame(message));
  } else {
    udp_->writeDatagram(message, m.info.address, m.info.port);
  }
}

void RelayServer::sendAll(const QByteArray &message) {
  for (int id : monitorIds()) send(id, message);
}

void RelayServer::burstAll(int n, const QByteArray &prefix, bool numbered) {
  QByteArray joined;
  // Eight bytes per message leave room for the number and the delimiter without regrowing the
  // buffer.
  joined.reserve(static_cast<qsizetype>(n) * (prefix.size() + 8));
  for (int i = 0; i < n; ++i) {
    joined += prefix;
    if (numbered) joined += QByteArray::number(i);
    joined += kDelimiter;
  }
  for (int id : monitorIds()) {
    auto it = monitors_.find(id);
    if (it == monitors_.end()) continue;
    if (it->second.info.proto == Proto::Tcp) {
      // The text already holds its delimiters, so it bypasses frame(). With n = 3 and prefix "A"
      // it is "A0|A1|A2|", and the output limit is tested once for the whole burst.
      writeTcp(it->second, joined);
      continue;
    }
    const QHostAddress address = it->second.info.address;
    const quint16 port = it->second.info.port;
    for (int i = 0; i < n; ++i)
      udp_->writeDatagram(numbered ? prefix + QByteArray::number(i) : prefix, address, port);
  }
}

void RelayServer::rawAll(const QByteArray &bytes) {
  for (int id : monitorIds()) {
    auto it = monitors_.find(id);
    if (it != monitors_.end() && it->second.info.proto == Proto::Tcp) writeTcp(it->second, bytes);
  }
}

// The server goes on listening, so monitors may connect again, and UDP monitors are left alone.
void RelayServer::closeTcp() {
  for (int id : monitorIds()) {
    auto it = monitors_.find(id);
    if (it == monitors_.end() || it->second.info.proto != Proto::Tcp) continue;
    QTcpSocket *socket = it->second.socket;
    monitors_.erase(it);
    release(socket, true);
    emit monitorGone(id);
  }
}

void RelayServer::shutdown() {
  // Closing the listeners first keeps new monitors from being taken on while the old ones are
  // dropped.
  tcp_->close();
  udp_->close();
  for (int id : monitorIds()) drop(id, nullptr);
}

// An unknown id is ignored, which matters because a failing connection can report both
// errorOccurred and disconnected. A null `why` drops without a warning.
void RelayServer::drop(int id, const char *why) {
  auto it = monitors_.find(id);
  if (it == monitors_.end()) return;
  if (why) warn("dropped " + it->second.info.displayName() + ": " + why);
  QTcpSocket *socket = it->second.socket;
  monitors_.erase(it);
  if (socket) release(socket, false);
  emit monitorGone(id);
}

void RelayServer::release(QTcpSocket *socket, bool graceful) {
  socket->disconnect(this);
  if (!graceful) {
    socket->abort();
    // Deletion is deferred because this may run inside one of the socket's own signals.
    socket->deleteLater();
    return;
  }
  // Connected before disconnectFromHost(), which may emit disconnected at once when no output is
  // pending.
  connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  // A peer that does not read would keep the connection closing for ever.
  QTimer::singleShot(kCloseGraceMs, socket, [socket] {
    socket->abort();
    socket->deleteLater();
  });
  socket->disconnectFromHost();
}

}  // namespace sim
