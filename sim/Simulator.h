#pragma once
// relay-sim put together: the sockets, the simulated gateway, the answers,
// the console, the script and the timers of heartbeat, traffic and link load.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <memory>

#include "Action.h"
#include "AlarmCycle.h"
#include "CommandHandler.h"
#include "Console.h"
#include "Gateway.h"
#include "Options.h"
#include "RelayServer.h"
#include "SignalWatcher.h"

namespace sim {

class Script;

class Simulator : public QObject {
  Q_OBJECT

 public:
  explicit Simulator(const Options &options, QObject *parent = nullptr);
  ~Simulator() override;

  // Loads the script, binds the sockets, prints the "listening" line and
  // starts the timers, the console and the script. False with `error` set
  // when the script cannot be read or a socket cannot be bound.
  bool start(QString *error);

 private:
  void run(const Action &action);
  // The relay process goes away for `downMs` and comes back on its ports.
  void restart(int downMs);
  void onCommand(int id, Proto proto, const QByteArray &text);
  void onHeartbeat();
  void onTrafficTick();
  void onLoadTick();

  Options options_;
  QElapsedTimer clock_;
  SignalWatcher signalWatcher_;
  Console console_;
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
  // Who has fallen silent: nobody, the gateway (the relay still answers),
  // or the relay as well (it answers nothing).
  enum class Silence { None, Gateway, Relay };
  Silence silence_ = Silence::None;
  bool restarting_ = false;
};

}  // namespace sim
