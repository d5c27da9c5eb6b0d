#include "relay/RelayLink.h"

#include <sys/ioctl.h>

#include <QHostInfo>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>
#include <algorithm>

#include "app/Settings.h"
#include "platform/Colour.h"
#include "platform/Yield.h"
#include "relay/AckIndicator.h"
#include "relay/Commands.h"
#include "relay/MessageRing.h"
#include "relay/MonitorView.h"

namespace {
// Ports are kept as 16-bit settings; the socket wants the unsigned port.
quint16 portOf(qint16 setting) { return static_cast<quint16>(setting); }

// Bytes the system holds received on a socket and not yet read.
qint64 systemHeld(qintptr descriptor) {
  int held = 0;
  if (descriptor < 0 || ::ioctl(static_cast<int>(descriptor), FIONREAD, &held) != 0) return 0;
  return held;
}
}  // namespace

RelayLink::RelayLink(const Settings &settings, MessageRing &ring, AckIndicator &ack,
                     MonitorView &view, QObject *parent)
    : QObject(parent),
      settings_(settings),
      ring_(ring),
      ack_(ack),
      view_(view),
      wait_([](int ms) { Yield(ms); }),
      WinsockTCP(new QTcpSocket(this)),
      WinsockUDP(new QUdpSocket(this)),
      udpMode_(settings.RelayProtocol != 0),
      readResume_(new QTimer(this)) {
  readResume_->setSingleShot(true);
  readResume_->setInterval(kReadResumeMs);
  connect(readResume_, &QTimer::timeout, this, &RelayLink::onTcpReadyRead);
  RelaySocket = udpMode_ ? static_cast<QAbstractSocket *>(WinsockUDP)
                         : static_cast<QAbstractSocket *>(WinsockTCP);
  // Qt reads at most this much from the connection per receive event, so a
  // burst is taken in slices between which timers, input and painting run;
  // the rest waits in the system's socket buffer.
  WinsockTCP->setReadBufferSize(kTcpReadSlice);
  if (udpMode_)
    connect(WinsockUDP, &QUdpSocket::readyRead, this, &RelayLink::onUdpReadyRead);
  else
    connect(WinsockTCP, &QTcpSocket::readyRead, this, &RelayLink::onTcpReadyRead);
  connect(RelaySocket, &QAbstractSocket::errorOccurred, this, &RelayLink::onSocketError);
  connect(RelaySocket, &QAbstractSocket::stateChanged, this, &RelayLink::noteState);
}

RelayLink::~RelayLink() {
  if (lookupId_ >= 0) QHostInfo::abortHostLookup(lookupId_);
}

void RelayLink::setWait(Wait wait) {
  if (wait) wait_ = std::move(wait);
}

LinkState RelayLink::state() const {
  switch (RelaySocket->state()) {
    case QAbstractSocket::UnconnectedState:
      if (errorSeen_) return LinkState::Error;
      if (peerClosed_) return LinkState::Closing;
      return LinkState::Closed;
    case QAbstractSocket::HostLookupState:
      return LinkState::ResolvingHost;
    case QAbstractSocket::ConnectingState:
      return LinkState::Connecting;
    case QAbstractSocket::ConnectedState:
      return LinkState::Connected;
    case QAbstractSocket::BoundState:
      return LinkState::Open;
    case QAbstractSocket::ListeningState:
      return LinkState::Listening;
    case QAbstractSocket::ClosingState:
      return LinkState::Closing;
  }
  return LinkState::Closed;
}

QString RelayLink::errorText() const { return RelaySocket->errorString(); }

quint16 RelayLink::udpLocalPort() const {
  return WinsockUDP->state() == QAbstractSocket::BoundState ? WinsockUDP->localPort() : 0;
}

void RelayLink::noteState() {
  if (!udpMode_ && WinsockTCP->state() == QAbstractSocket::ConnectedState) wasConnected_ = true;
  const LinkState now = state();
  if (now == lastState_) return;
  lastState_ = now;
  emit stateChanged(now);
}

void RelayLink::onSocketError(QAbstractSocket::SocketError error) {
  if (udpMode_) {
    // A failed send leaves a bound socket usable; only a failed bind counts.
    if (WinsockUDP->state() != QAbstractSocket::BoundState) errorSeen_ = true;
  } else if (error == QAbstractSocket::RemoteHostClosedError || wasConnected_) {
    peerClosed_ = true;  // the relay ended an established connection
  } else {
    errorSeen_ = true;  // the connection could not be made
  }
  noteState();
}

void RelayLink::SendCommand(const QByteArray &CmdStr) {
  if (settings_.DemoMode) return;
  if (!udpMode_) {
    if (CmdStr.contains('|')) return;
    const auto s = WinsockTCP->state();
    // While the connection is being made the socket buffers the text and
    // sends it once connected.
    if (s == QAbstractSocket::UnconnectedState || s == QAbstractSocket::ClosingState) return;
    WinsockTCP->write(CmdStr + '|');
    return;
  }
  if (udpRemote_.isNull()) return;
  WinsockUDP->writeDatagram(CmdStr, udpRemote_, udpRemotePort_);
}

void RelayLink::startConnecting() {
  // A connection that is up or on its way is left alone.
  if (WinsockTCP->state() != QAbstractSocket::UnconnectedState) return;
  drainTcp();  // what a connection the relay closed left in the buffer
  // Bytes of an earlier connection never prefix the new stream; with a
  // backlog that happens as its last stream is framed.
  if (backlog_.empty()) framer_.clear();
  errorSeen_ = false;
  peerClosed_ = false;
  wasConnected_ = false;
  WinsockTCP->connectToHost(settings_.RelayIp, portOf(settings_.RelayTcpPort));
  noteState();
}

void RelayLink::onHostFound(const QHostInfo &info) {
  lookupId_ = -1;
  const auto addresses = info.addresses();
  for (const QHostAddress &a : addresses) {
    if (a.protocol() == QAbstractSocket::IPv4Protocol) {
      udpRemote_ = a;
      return;
    }
  }
  if (!addresses.isEmpty()) udpRemote_ = addresses.first();
}

void RelayLink::ConnectRelay() {
  view_.setNoRouteChecked(false);

  if (udpMode_) {
    udpRemotePort_ = portOf(settings_.RelayTcpPort);
    udpRemote_ = QHostAddress();
    if (lookupId_ >= 0) QHostInfo::abortHostLookup(lookupId_);
    lookupId_ = -1;
    const QHostAddress literal(settings_.RelayIp);
    if (!literal.isNull())
      udpRemote_ = literal;
    else if (!settings_.RelayIp.isEmpty())
      lookupId_ = QHostInfo::lookupHost(settings_.RelayIp, this, &RelayLink::onHostFound);
    errorSeen_ = false;
    if (WinsockUDP->state() != QAbstractSocket::BoundState)
      WinsockUDP->bind(udpBindAddress_, portOf(settings_.RelayUdpPort));  // failure: stays closed
    noteState();
    // A relay given by name: wait a little for its address, as the TCP
    // connection wait does, so the first commands are not lost.
    QPointer<RelayLink> self(this);
    const Wait wait = wait_;
    for (int pass = 0; lookupId_ >= 0 && pass < timing_.maxConnectPasses; ++pass) {
      wait(timing_.connectPassMs);
      if (!self) return;
    }
    return;
  }

  startConnecting();
  QPointer<RelayLink> self(this);
  const Wait wait = wait_;  // stays valid even if the link goes away meanwhile
  int counter = 0;
  for (int pass = 0; pass < timing_.maxConnectPasses; ++pass) {
    const LinkState s = state();
    if (s == LinkState::Error || s == LinkState::Connected) break;
    if (s == LinkState::Open) {
      startConnecting();
    } else if (s == LinkState::Connecting) {
      if (++counter > timing_.connectingPasses) break;  // may still connect later
      wait(timing_.connectPassMs);
      if (!self) return;
    }
    wait(timing_.connectPassMs);
    if (!self) return;
  }
}

void RelayLink::drainTcp() {
  // The bytes the read-ahead left in the socket's buffers are the relay's
  // messages all the same, also when the relay has closed and the socket
  // holds the rest of its stream unconnected. They are kept as they are, to
  // be framed at the read-ahead's pace: a refresh amid a flood does not
  // turn megabytes into messages at once.
  if (udpMode_ || !WinsockTCP->isOpen()) return;
  const qint64 limit =
      WinsockTCP->bytesAvailable() + systemHeld(WinsockTCP->socketDescriptor()) + kCloseSlackBytes;
  draining_ = true;  // readyRead comes from inside the waits below
  WinsockTCP->setReadBufferSize(0);
  QByteArray stream;
  try {
    stream = WinsockTCP->readAll();
    while (stream.size() < limit && WinsockTCP->state() == QAbstractSocket::ConnectedState &&
           WinsockTCP->waitForReadyRead(0))
      stream += WinsockTCP->readAll();
    stream += WinsockTCP->readAll();  // what came with the relay's close
  } catch (...) {
    // Out of memory: what was read is kept, and the link reads on.
  }
  WinsockTCP->setReadBufferSize(kTcpReadSlice);
  draining_ = false;
  if (stream.isEmpty()) return;
  backlog_.push_back(std::move(stream));
  if (!readResume_->isActive()) readResume_->start();
}

void RelayLink::frameBacklog() {
  // The slice counts as taken before it is framed, as bytes read from the
  // socket do: a failing receive never stores a message twice.
  const QByteArray stream = backlog_.front();
  const qsizetype from = backlogOffset_;
  const qsizetype n = std::min<qsizetype>(stream.size() - from, kTcpReadSlice);
  backlogOffset_ += n;
  const bool last = backlogOffset_ >= stream.size();
  if (last) {
    backlog_.pop_front();
    backlogOffset_ = 0;
  }
  framer_.receive(QByteArrayView(stream).sliced(from, n), ring_);
  if (last) framer_.clear();  // the end of that connection's stream
}

void RelayLink::CloseRelay() {
  drainTcp();
  RelaySocket->abort();
  if (backlog_.empty()) framer_.clear();
  errorSeen_ = false;
  peerClosed_ = false;
  wasConnected_ = false;
  noteState();
}

bool RelayLink::waitForCaption(const QString &letter) {
  QPointer<RelayLink> self(this);
  const Wait wait = wait_;
  const int passes = timing_.replyPasses;
  const int passMs = timing_.replyPassMs;
  for (int pass = 0; pass < passes; ++pass) {
    if (ack_.caption() == letter) return true;
    wait(passMs);
    if (!self) return false;
  }
  return true;
}

void RelayLink::RefreshInfo() {
  QPointer<RelayLink> self(this);
  CloseRelay();
  ConnectRelay();
  if (!self) return;
  ack_.setBackground(colours::Yellow);
  ack_.enableTimer1();
  SendCommand(commands::identify(settings_.ComputerName));
  SendCommand(commands::status());
  if (!waitForCaption(QStringLiteral("S"))) return;
  SendCommand(commands::spanQuery());
  if (!waitForCaption(QStringLiteral("C"))) return;
  SendCommand(view_.ds0GroupsChecked() ? commands::ds0GroupsOn() : commands::peerIds());
}

void RelayLink::Refresh() {
  SendCommand(commands::registrations());
  view_.setPrivileged(false);
}

void RelayLink::scheduleRefresh() {
  // Run outside the receive handler: the socket does not signal new data
  // while its own readyRead handler is still running.
  if (refreshQueued_) return;
  refreshQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    refreshQueued_ = false;
    RefreshInfo();
  });
}

void RelayLink::onTcpReadyRead() {
  if (draining_) return;
  if (ring_.pendingCount() >= kReadAheadMessages) {
    if (!readResume_->isActive()) readResume_->start();
    return;
  }
  try {
    if (!backlog_.empty()) {
      frameBacklog();
      // The backlog's rest, or what the socket received meanwhile, next.
      if (!readResume_->isActive()) readResume_->start();
      return;
    }
    const qint64 available = WinsockTCP->bytesAvailable();
    if (available <= 0) return;
    // One buffer for every receive, so that a slice's worth of memory is not
    // taken and given back each time (freeing that much makes the allocator
    // sweep up every small block freed since). It asks for one byte more
    // than the socket holds: the read then always reaches the socket itself,
    // which is what lets it listen again after its buffer was full while the
    // dispatcher caught up.
    readBuffer_.resize(static_cast<qsizetype>(available) + 1);
    const qint64 got = WinsockTCP->read(readBuffer_.data(), available + 1);
    if (got < 0) {
      scheduleRefresh();
      return;
    }
    framer_.receive(QByteArrayView(readBuffer_.constData(), static_cast<qsizetype>(got)), ring_);
  } catch (...) {
    scheduleRefresh();
  }
}

void RelayLink::onUdpReadyRead() {
  while (WinsockUDP->hasPendingDatagrams()) {
    try {
      // Read into the link's one receive buffer (a UDP link has no TCP
      // stream), so that a datagram costs no allocation of its own.
      const qint64 size = WinsockUDP->pendingDatagramSize();
      if (size < 0) break;
      readBuffer_.resize(static_cast<qsizetype>(size) + 1);
      const qint64 got = WinsockUDP->readDatagram(readBuffer_.data(), size);
      // A failing receive loses that datagram only; the link carries on.
      if (got < 0) break;
      ring_.storeCopy(QByteArrayView(readBuffer_.constData(), static_cast<qsizetype>(got)));
    } catch (...) {
      break;
    }
  }
}
