#pragma once
// Command line of relay-sim.

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <optional>

#include "Action.h"
#include "TrafficModel.h"

namespace sim {

// One gateway's own setting (--gateway-option): OPTION ("--heartbeat",
// "mute", ...) with its VALUE for the gateways of `gateways`.
struct GatewayOption {
  GatewayRange gateways;
  QString option;
  QString value;
};

struct Options {
  quint16 tcpPort = 0;  // 0: a free port chosen by the system
  quint16 udpPort = 0;
  QHostAddress bind = QHostAddress::LocalHost;
  QByteArray password;
  int spans = 4;
  QByteArray name = "gw-sim";
  QByteArray version = "1.0";
  QString script;
  bool traffic = false;
  int trafficIntervalMs = 200;
  int heartbeatMs = 1000;     // 0: no heartbeat
  int clockEvery = 5;         // the clock "T" with every Nth heartbeat; 0: never
  int loadIntervalMs = 5000;  // 0: no link load reports (only with traffic)
  int statusIntervalMs = 0;   // 0: "S" only as the answer to "SSSSS"
  int alarmIntervalMs = 0;    // 0: no scheduled alarms
  int flapIntervalMs = 0;     // 0: no flapping alarm
  QByteArray flapText = "#31 Span 2 frame slip";  // the flapping alarm's payload
  std::optional<quint64> seed;
  TrafficOptions model;                 // the traffic offered with --traffic
  int gateways = 1;                     // relays in this process, on consecutive ports
  bool mute = false;                    // takes connections and commands, answers nothing
  bool refuse = false;                  // does not listen
  QList<GatewayOption> gatewayOptions;  // in the order given
};

struct ParseResult {
  enum class Outcome { Run, Help, Version, Error };
  Outcome outcome = Outcome::Run;
  Options options;
  QString message;  // the text for Help and Version, the reason for Error
};

ParseResult parseOptions(const QStringList &arguments);
// What gateway `index` (from 0) of `options.gateways` runs with: its ports
// (the base ports + index, or 0 for a free port), its seed (the seed +
// index), its name ("NAME-01", ... when there are several), then its own
// --gateway-option settings in their order. With one gateway: `options`.
Options optionsOfGateway(const Options &options, int index);
QString usageText();

}  // namespace sim
