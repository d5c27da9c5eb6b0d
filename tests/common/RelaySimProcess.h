#pragma once
// relay-sim as the peer of an end-to-end test: started on free loopback
// ports, told what to send through its console, asked what it received, and
// ended when the test ends (quit, or killed when it does not go).
// RELAY_SIM is the path of the built simulator.

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

class RelaySimProcess {
 public:
  quint16 tcpPort = 0;
  quint16 udpPort = 0;

  RelaySimProcess() = default;
  RelaySimProcess(const RelaySimProcess &) = delete;
  RelaySimProcess &operator=(const RelaySimProcess &) = delete;

  // Starts the simulator with the relay name "SimRelay", no heartbeat and
  // the given further options; true once it listens.
  bool start(const QStringList &options = {}) {
    process_.setProgram(QStringLiteral(RELAY_SIM));
    process_.setArguments(QStringList{QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                                      QStringLiteral("--name"), QStringLiteral("SimRelay"),
                                      QStringLiteral("--heartbeat"), QStringLiteral("0")} +
                          options);
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start();
    if (!process_.waitForStarted(5000)) return false;
    static const QRegularExpression listening(QStringLiteral("^listening tcp (\\d+) udp (\\d+)$"));
    while (process_.waitForReadyRead(5000) || process_.canReadLine()) {
      while (process_.canReadLine()) {
        const QString line = QString::fromLatin1(process_.readLine()).trimmed();
        const auto m = listening.match(line);
        if (m.hasMatch()) {
          tcpPort = static_cast<quint16>(m.captured(1).toUInt());
          udpPort = static_cast<quint16>(m.captured(2).toUInt());
          return true;
        }
      }
    }
    return false;
  }

  // One console line ("emit TEXT", "burst N PREFIX", "close", ...).
  void command(const QByteArray &line) { process_.write(line + '\n'); }

  // Texts of the commands received so far ("recv MS PROTO TEXT").
  QStringList received() {
    static const QRegularExpression recv(QStringLiteral("^recv \\d+ (tcp|udp) (.*)$"));
    while (process_.canReadLine()) {
      const QString line = QString::fromLatin1(process_.readLine()).chopped(1);
      const auto m = recv.match(line);
      if (m.hasMatch()) {
        received_ << m.captured(2);
        receivedMs_ << line.section(QLatin1Char(' '), 1, 1).toLongLong();
      }
    }
    return received_;
  }
  // When each of received() came, in ms of the simulator's own clock.
  QList<qint64> receivedMs() {
    received();
    return receivedMs_;
  }

  // Takes the relay away at once (SIGKILL), as a crash would.
  void kill() {
    process_.kill();
    process_.waitForFinished(3000);
  }

  ~RelaySimProcess() {
    if (process_.state() == QProcess::NotRunning) return;
    command("quit");
    if (!process_.waitForFinished(3000)) {
      process_.kill();
      process_.waitForFinished(3000);
    }
  }

 private:
  QProcess process_;
  QStringList received_;
  QList<qint64> receivedMs_;
};
