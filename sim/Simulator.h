#pragma once
// relay-sim put together: the console, the signals that end it, and its
// gateways (GatewayRelay), one or many, each on its own ports.

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <memory>
#include <vector>

#include "Action.h"
#include "Console.h"
#include "GatewayRelay.h"
#include "Options.h"
#include "SignalWatcher.h"

namespace sim {

class Simulator : public QObject {
  Q_OBJECT

 public:
  explicit Simulator(const Options &options, QObject *parent = nullptr);
  ~Simulator() override;

  // Loads the scripts, binds every gateway's sockets, prints the ready
  // lines and starts the gateways, the console and the scripts. False with
  // `error` set when a script cannot be read or a socket cannot be bound.
  bool start(QString *error);

 private:
  // A console line for the gateways of `gateways` (every one when empty).
  void onConsole(const Action &action, const QList<GatewayRange> &gateways);
  // A gateway's line; with several gateways it starts with "@K ".
  void writeGatewayLine(int index, const QByteArray &line);

  Options options_;
  QElapsedTimer clock_;
  SignalWatcher signalWatcher_;
  Console console_;
  std::vector<std::unique_ptr<GatewayRelay>> gateways_;
};

}  // namespace sim
