#pragma once
// One relay and the gateway behind it: the two sockets, the simulated
// gateway, the answers to the monitors, the script and the timers of
// heartbeat, traffic, link load, status and alarms. relay-sim runs one of
// these for each of its --gateways, each on its own ports with its own
// model, seed and faults.

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>
#include <memory>

#include "Action.h"
#include "AlarmCycle.h"
#include "CommandHandler.h"
#include "Gateway.h"
#include "Options.h"
#include "RelayServer.h"

namespace sim {

class Script;

class GatewayRelay : public QObject {
  Q_OBJECT

 public:
  // `options` are this gateway's own (optionsOfGateway()); `clock` runs
  // from the start of the program and times the "recv" lines.
  GatewayRelay(const Options &options, const QElapsedTimer &clock, QObject *parent = nullptr);
  ~GatewayRelay() override;

  // Binds both sockets; a refusing gateway binds them as well, to take its
  // ports, and lets them go in closeIfRefusing(). False with `error` set
  // when a socket cannot be bound.
  bool listen(QString *error);
  void closeIfRefusing();
  // Brings the gateway to its time of day and starts the timers and
  // `script` (may be null). Each periodic timer first fires after `phase`
  // (0..1) of its interval more, so that the gateways of a fleet do not all
  // speak in the same millisecond, as real ones do not.
  void begin(const QList<Action> *script, double phase = 0);

  void run(const Action &action);

  quint16 tcpPort() const { return tcpPort_; }
  quint16 udpPort() const { return udpPort_; }
  // "tcp PORT udp PORT state STATE monitors N name NAME", STATE one of up,
  // gateway-silent, relay-silent or down (refusing or restarting).
  QByteArray describe() const;

 signals:
  // A line for stdout: "recv ...", "restarted ...".
  void lineReady(const QByteArray &line);
  // The script asked to end the program.
  void quitRequested();

 private:
  // The relay process goes away for `downMs` and comes back on its ports.
  void restart(int downMs);
  void onCommand(int id, Proto proto, const QByteArray &text);
  void onHeartbeat();
  void onTrafficTick();
  void onLoadTick();
  void startTimer(QTimer &timer, int intervalMs, double phase);

  Options options_;
  const QElapsedTimer &clock_;
  RelayServer server_;
  Gateway gateway_;
  CommandHandler handler_;
  std::unique_ptr<Script> script_;
  QTimer heartbeat_;
  QTimer traffic_;
  QTimer load_;
  QTimer status_;
  QTimer alarms_;
  QTimer flap_;
  AlarmCycle alarmCycle_;
  int heartbeats_ = 0;
  quint16 tcpPort_ = 0;
  quint16 udpPort_ = 0;
  // Who has fallen silent: nobody, the gateway (the relay still answers),
  // or the relay as well (it answers nothing).
  enum class Silence { None, Gateway, Relay };
  Silence silence_ = Silence::None;
  bool listening_ = false;
  bool restarting_ = false;
};

}  // namespace sim
