#pragma once
// The link to the gateway relay: one socket, TCP (WinsockTCP) or UDP
// (WinsockUDP, bound to RelayUdpPort), chosen once by RelayProtocol.
// Received bytes become messages in the ring; commands leave through
// SendCommand. RefreshInfo reconnects and asks the relay for its state,
// waiting for the replies while the event loop runs (it may be entered again
// from inside its own waits).

#include <QAbstractSocket>
#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <deque>
#include <functional>

class QTimer;

#include "relay/TcpFramer.h"

class AckIndicator;
class MessageRing;
class MonitorView;
class QHostInfo;
class QTcpSocket;
class QUdpSocket;
struct Settings;

// State of the relay socket, with the numeric codes the link reports.
enum class LinkState : int {
  Closed = 0,
  Open = 1,  // UDP socket bound
  Listening = 2,
  ConnectionPending = 3,
  ResolvingHost = 4,
  HostResolved = 5,
  Connecting = 6,
  Connected = 7,
  Closing = 8,  // the relay closed the connection; stays so until the next refresh
  Error = 9,
};

constexpr int linkStateCode(LinkState state) { return static_cast<int>(state); }

class RelayLink : public QObject {
  Q_OBJECT

 public:
  // Bytes taken from the TCP connection per receive event at most.
  static constexpr qint64 kTcpReadSlice = 256 * 1024;
  // Messages waiting for the dispatcher beyond which nothing more is taken
  // from the TCP connection: the rest waits in the socket's buffers and the
  // relay's, so a long flood holds this much memory, not all of itself.
  // Reading goes on once the dispatcher has taken them below it.
  static constexpr qint32 kReadAheadMessages = 16384;
  static constexpr int kReadResumeMs = 1;
  // Bytes a closing connection is read beyond what it held as the close
  // began: what a relay that stopped sending still had in its own send
  // buffer (Linux's largest by default). A relay still flooding is read no
  // further.
  static constexpr qint64 kCloseSlackBytes = 4 * 1024 * 1024;

  // The waits' pass counts and intervals (tests shorten them).
  struct Timing {
    int connectPassMs = 20;     // one pass of the connection wait
    int connectingPasses = 10;  // the connecting state seen more often than this ends the wait
    int maxConnectPasses = 50;  // any state: the connection wait ends after this many passes
    int replyPasses = 51;       // passes of each reply wait of RefreshInfo
    int replyPassMs = 100;
  };
  // Sleeps about ms milliseconds while pending events run.
  using Wait = std::function<void(int ms)>;

  RelayLink(const Settings &settings, MessageRing &ring, AckIndicator &ack, MonitorView &view,
            QObject *parent = nullptr);
  ~RelayLink() override;

  void setTiming(const Timing &timing) { timing_ = timing; }
  const Timing &timing() const { return timing_; }
  // Default: the platform's Yield.
  void setWait(Wait wait);
  // Local address the UDP socket binds to (any address by default).
  void setUdpBindAddress(const QHostAddress &address) { udpBindAddress_ = address; }

  bool udpMode() const { return udpMode_; }
  LinkState state() const;
  // The socket's text for its last error ("Connection refused").
  QString errorText() const;
  const QByteArray &tcpCarry() const { return framer_.carry(); }
  // The bound local UDP port (0 when not bound).
  quint16 udpLocalPort() const;

  // Sends one command: followed by "|" over TCP, one datagram over UDP.
  // Nothing is sent in demo mode; failures are silent. Over TCP a text that
  // itself holds "|" would reach the relay as several commands, so it is not
  // sent at all.
  void SendCommand(const QByteArray &CmdStr);

  // Sets the socket up for the relay; in TCP mode starts connecting and waits
  // a little while the connection is being made.
  void ConnectRelay();
  // Closes the socket at once. What the connection had received is kept and
  // framed at the read-ahead's pace, before anything a later connection
  // sends.
  void CloseRelay();
  // "Refresh &Info": reconnect, then "$"+name, "SSSSS" (wait for "S"),
  // "CCCCC" (wait for "C"), and "OOOOO" or "UUUUU".
  void RefreshInfo();
  // "&ReQuery": "DDDDD" and privileged mode off until the relay grants it again.
  void Refresh();

 signals:
  void stateChanged(LinkState state);

 private:
  void startConnecting();
  void onTcpReadyRead();
  // Moves whatever the connection holds, in whatever state, into the
  // backlog as one stream.
  void drainTcp();
  // Frames one read slice of the oldest stream of the backlog.
  void frameBacklog();
  void onUdpReadyRead();
  void onSocketError(QAbstractSocket::SocketError error);
  void onHostFound(const QHostInfo &info);
  void noteState();
  // Waits until AckLbl's caption is letter, at most replyPasses passes.
  // False when the link was destroyed meanwhile.
  bool waitForCaption(const QString &letter);
  void scheduleRefresh();

  const Settings &settings_;
  MessageRing &ring_;
  AckIndicator &ack_;
  MonitorView &view_;
  Timing timing_;
  Wait wait_;

  QTcpSocket *WinsockTCP;
  QUdpSocket *WinsockUDP;
  QAbstractSocket *RelaySocket;
  const bool udpMode_;

  TcpFramer framer_;  // holds TcpCarry
  QByteArray readBuffer_;
  // Streams of closed connections not yet framed, oldest first. While it
  // holds any, the carry belongs to its first stream and the socket is not
  // read.
  std::deque<QByteArray> backlog_;
  qsizetype backlogOffset_ = 0;  // bytes of backlog_.front() already framed
  bool draining_ = false;
  bool errorSeen_ = false;
  bool peerClosed_ = false;
  bool wasConnected_ = false;
  LinkState lastState_ = LinkState::Closed;
  bool refreshQueued_ = false;
  QTimer *readResume_;  // looks again while reading waits for the dispatcher

  QHostAddress udpBindAddress_ = QHostAddress::Any;
  QHostAddress udpRemote_;
  quint16 udpRemotePort_ = 0;
  int lookupId_ = -1;
};
