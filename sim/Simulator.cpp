#include "Simulator.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>

#include "Script.h"
#include "Text.h"

namespace sim {

namespace {

constexpr int kRelistenRetryMs = 200;

quint64 seedOf(const Options &options) {
  if (options.seed) return *options.seed;
  std::random_device device;
  return (static_cast<quint64>(device()) << 32) ^ device();
}

RelayIdentity identityOf(const Options &options) {
  RelayIdentity id;
  id.name = options.name;
  id.version = options.version;
  id.password = options.password;
  return id;
}

// The console form of a received command; a password is never shown.
QByteArray shown(const QByteArray &text) {
  if (text.startsWith('E') && text.size() > 1) return "E*****";
  return escapeBytes(text);
}

}  // namespace

Simulator::Simulator(const Options &options, QObject *parent)
    : QObject(parent),
      options_(options),
      server_(RelayServer::Limits{}),
      gateway_(options.spans, seedOf(options), options.trafficIntervalMs, options.model),
      handler_(server_, gateway_, identityOf(options)) {
  clock_.start();
  connect(&signalWatcher_, &SignalWatcher::terminationRequested, qApp, &QCoreApplication::quit);
  connect(&console_, &Console::actionRequested, this, &Simulator::run);
  connect(&server_, &RelayServer::commandReceived, this, &Simulator::onCommand);
  connect(&heartbeat_, &QTimer::timeout, this, &Simulator::onHeartbeat);
  connect(&traffic_, &QTimer::timeout, this, &Simulator::onTrafficTick);
  connect(&load_, &QTimer::timeout, this, &Simulator::onLoadTick);
  connect(&status_, &QTimer::timeout, this, [this] {
    if (silence_ == Silence::None) server_.sendAll(handler_.statusMessage());
  });
  connect(&alarms_, &QTimer::timeout, this, [this] {
    if (silence_ == Silence::None) server_.sendAll("A" + alarmCycle_.next());
  });
  connect(&flap_, &QTimer::timeout, this, [this] {
    if (silence_ == Silence::None) server_.sendAll("A" + options_.flapText);
  });
}

Simulator::~Simulator() = default;

bool Simulator::start(QString *error) {
  if (!options_.script.isEmpty()) {
    QFile file(options_.script);
    if (!file.open(QIODevice::ReadOnly)) {
      if (error) *error = QStringLiteral("cannot read script ") + options_.script;
      return false;
    }
    QStringList warnings;
    const QList<Action> actions = Script::parse(file.readAll(), &warnings);
    for (const QString &w : warnings) {
      std::fprintf(stderr, "relay-sim: %s: %s\n", options_.script.toLocal8Bit().constData(),
                   w.toLocal8Bit().constData());
    }
    script_ = std::make_unique<Script>(actions, [this] { return server_.anyRegistered(); });
    connect(script_.get(), &Script::actionRequested, this, &Simulator::run);
    connect(&handler_, &CommandHandler::monitorRegistered, script_.get(),
            &Script::monitorRegistered);
  }
  if (!server_.listen(options_.bind, options_.tcpPort, options_.udpPort, error)) return false;

  console_.writeLine("listening tcp " + QByteArray::number(server_.tcpPort()) + " udp " +
                     QByteArray::number(server_.udpPort()));
  if (options_.traffic) gateway_.startInitialTraffic();
  if (options_.heartbeatMs > 0) heartbeat_.start(options_.heartbeatMs);
  traffic_.start(options_.trafficIntervalMs);
  if (options_.traffic && options_.loadIntervalMs > 0) load_.start(options_.loadIntervalMs);
  if (options_.statusIntervalMs > 0) status_.start(options_.statusIntervalMs);
  if (options_.alarmIntervalMs > 0) alarms_.start(options_.alarmIntervalMs);
  if (options_.flapIntervalMs > 0) flap_.start(options_.flapIntervalMs);
  console_.startInput();
  if (script_) script_->start();
  return true;
}

void Simulator::run(const Action &action) {
  switch (action.kind) {
    case Action::Kind::Emit:
      server_.sendAll(action.text);
      break;
    case Action::Kind::Burst:
      server_.burstAll(action.count, action.text);
      break;
    case Action::Kind::Repeat:
      server_.burstAll(action.count, action.text, false);
      break;
    case Action::Kind::Raw:
      server_.rawAll(action.text);
      break;
    case Action::Kind::Close:
      server_.closeTcp();
      break;
    case Action::Kind::Quit:
      QCoreApplication::quit();
      break;
    case Action::Kind::Silence:
      silence_ = action.text == "relay" ? Silence::Relay : Silence::Gateway;
      break;
    case Action::Kind::Resume:
      silence_ = Silence::None;
      break;
    case Action::Kind::Restart:
      restart(action.count);
      break;
    case Action::Kind::Span:
      handler_.publish(gateway_.setSpanDown(action.count, action.text == "down"));
      break;
    case Action::Kind::Sleep:
    case Action::Kind::WaitMonitor:
      break;  // the script's own pauses
  }
}

void Simulator::restart(int downMs) {
  if (restarting_) return;
  restarting_ = true;
  const quint16 tcpPort = server_.tcpPort();
  const quint16 udpPort = server_.udpPort();
  server_.shutdown();
  // The same ports again, as a restarted process would take them; until the
  // system lets them go, try again.
  auto relisten = std::make_shared<std::function<void()>>();
  *relisten = [this, tcpPort, udpPort, relisten] {
    QString error;
    if (!server_.listen(options_.bind, tcpPort, udpPort, &error)) {
      QTimer::singleShot(kRelistenRetryMs, this, *relisten);
      return;
    }
    restarting_ = false;
    console_.writeLine("restarted tcp " + QByteArray::number(tcpPort) + " udp " +
                       QByteArray::number(udpPort));
  };
  QTimer::singleShot(downMs, this, *relisten);
}

void Simulator::onCommand(int id, Proto proto, const QByteArray &text) {
  console_.writeLine("recv " + QByteArray::number(clock_.elapsed()) +
                     (proto == Proto::Tcp ? " tcp " : " udp ") + shown(text));
  if (silence_ == Silence::Relay) return;
  handler_.handle(id, text);
}

void Simulator::onHeartbeat() {
  if (silence_ != Silence::None) return;
  server_.sendAll("W");
  if (options_.clockEvery > 0 && ++heartbeats_ % options_.clockEvery == 0)
    server_.sendAll("T" + handler_.clockText());
}

void Simulator::onTrafficTick() {
  if (silence_ != Silence::None) return;
  handler_.publish(gateway_.tick(options_.traffic));
}

void Simulator::onLoadTick() {
  if (silence_ != Silence::None) return;
  const int secs = qMax(1, (options_.loadIntervalMs + 500) / 1000);
  server_.sendAll("G" + gateway_.linkLoadPayload(secs));
}

}  // namespace sim
