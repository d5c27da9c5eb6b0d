/*
 * Drives one simulated gateway behind a relay server. Timers advance the gateway and send
 * unsolicited messages to the monitors, received commands go to the handler, and an optional
 * script injects messages, faults and restarts. The listen call must come first, since it records
 * the ports that a restart reuses; begin then starts the timers and the script. One silence state
 * is shared by all of this: either kind of silence stops the timer-driven messages, but only relay
 * silence also leaves commands unanswered.
 */
#include "GatewayRelay.h"

#include <functional>
#include <memory>
#include <random>

#include "Script.h"
#include "Text.h"

namespace sim {

namespace {

constexpr int kRelistenRetryMs = 200;

quint64 seedOf(const Options &options) {
  // A given seed makes the traffic repeatable; otherwise two 32-bit draws fill the high and low
  // halves of a random one.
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
  // The mask has a fixed width, so it does not reveal the password's length. A bare "E" carries
  // none and is shown as it is.
  if (text.startsWith('E') && text.size() > 1) return "E*****";
  return escapeBytes(text);
}

}  // namespace

GatewayRelay::GatewayRelay(const Options &options, const QElapsedTimer &clock, QObject *parent)
    : QObject(parent),
      options_(options),
      clock_(clock),
      server_(RelayServer::Limits{}),
      gateway_(options.spans, seedOf(options), options.trafficIntervalMs, options.model),
      handler_(server_, gateway_, identityOf(options)) {
  // A muted relay starts silent and stays so until a script action changes the state.
  if (options_.mute) silence_ = Silence::Relay;
  connect(&server_, &RelayServer::commandReceived, this, &GatewayRelay::onCommand);
  connect(&heartbeat_, &QTimer::timeout, this, &GatewayRelay::onHeartbeat);
  connect(&traffic_, &QTimer::timeout, this, &GatewayRelay::onTrafficTick);
  connect(&load_, &QTimer::timeout, this, &GatewayRelay::onLoadTick);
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

GatewayRelay::~GatewayRelay() = default;

bool GatewayRelay::listen(QString *error) {
  if (!server_.listen(options_.bind, options_.tcpPort, options_.udpPort, error)) return false;
  tcpPort_ = server_.tcpPort();
  udpPort_ = server_.udpPort();
  listening_ = true;
  return true;
}

// Gives up the ports just taken but keeps their numbers, so the description still names them, with
// state "down".
void GatewayRelay::closeIfRefusing() {
  if (!options_.refuse) return;
  server_.shutdown();
  listening_ = false;
}

void GatewayRelay::begin(const QList<Action> *script, double phase) {
  if (script) {
    // The script asks for registrations through the callback and also hears of new ones by signal;
    // both are in place before it starts.
    script_ = std::make_unique<Script>(*script, [this] { return server_.anyRegistered(); });
    connect(script_.get(), &Script::actionRequested, this, &GatewayRelay::run);
    connect(&handler_, &CommandHandler::monitorRegistered, script_.get(),
            &Script::monitorRegistered);
  }
  if (options_.traffic) gateway_.startInitialTraffic();
  if (options_.heartbeatMs > 0) startTimer(heartbeat_, options_.heartbeatMs, phase);
  // Runs even with traffic off, because calls already set up, such as test calls, move through
  // their phases only on ticks.
  startTimer(traffic_, options_.trafficIntervalMs, phase);
  if (options_.traffic && options_.loadIntervalMs > 0)
    startTimer(load_, options_.loadIntervalMs, phase);
  if (options_.statusIntervalMs > 0) startTimer(status_, options_.statusIntervalMs, phase);
  if (options_.alarmIntervalMs > 0) startTimer(alarms_, options_.alarmIntervalMs, phase);
  if (options_.flapIntervalMs > 0) startTimer(flap_, options_.flapIntervalMs, phase);
  if (script_) script_->start();
}

// The phase is a fraction of the interval that delays the timer's start, not its first timeout:
// 1000 ms at phase 0.25 starts after 250 ms and first fires at about 1250 ms. The timer is
// captured by reference, so it must be a member that lives as long as this object.
void GatewayRelay::startTimer(QTimer &timer, int intervalMs, double phase) {
  const int delayMs = static_cast<int>(intervalMs * phase);
  if (delayMs <= 0) {
    timer.start(intervalMs);
    return;
  }
  QTimer::singleShot(delayMs, this, [&timer, intervalMs] { timer.start(intervalMs); });
}

QByteArray GatewayRelay::describe() const {
  // Being down takes precedence over either silence.
  const char *state = !listening_                    ? "down"
                      : silence_ == Silence::Relay   ? "relay-silent"
                      : silence_ == Silence::Gateway ? "gateway-silent"
                                                     : "up";
  return "tcp " + QByteArray::number(tcpPort_) + " udp " + QByteArray::number(udpPort_) +
         " state " + state + " monitors " + QByteArray::number(server_.monitorIds().size()) +
         " name " + options_.name;
}

// Script sends do not look at the silence state, so they go out even while the timers are quiet.
void GatewayRelay::run(const Action &action) {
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
      emit quitRequested();
      break;
    case Action::Kind::Silence:
      // Any text other than "relay" selects gateway silence.
      silence_ = action.text == "relay" ? Silence::Relay : Silence::Gateway;
      break;
    case Action::Kind::Resume:
      silence_ = Silence::None;
      break;
    case Action::Kind::Restart:
      restart(action.count);
      break;
    case Action::Kind::Span:
      // The count holds the span number; any text other than "down" brings the span back up.
      handler_.publish(gateway_.setSpanDown(action.count, action.text == "down"));
      break;
    case Action::Kind::Sleep:
    case Action::Kind::WaitMonitor:
    case Action::Kind::ListGateways:
      break;  // the script's own pauses; the list is the program's
  }
}

void GatewayRelay::restart(int downMs) {
  // A second restart during the down time is ignored, so only one chain of listen attempts runs.
  if (restarting_) return;
  restarting_ = true;
  listening_ = false;
  server_.shutdown();
  // The same ports again, as a restarted process would take them; until the
  // system lets them go, try again.
  auto relisten = std::make_shared<std::function<void()>>();
  *relisten = [this, relisten] {
    QString error;
    // Uses the recorded ports, not those in the options, so monitors find the relay where it was.
    // The gateway's calls and the silence state carry over.
    if (!server_.listen(options_.bind, tcpPort_, udpPort_, &error)) {
      QTimer::singleShot(kRelistenRetryMs, this, *relisten);
      return;
    }
    restarting_ = false;
    listening_ = true;
    emit lineReady("restarted tcp " + QByteArray::number(tcpPort_) + " udp " +
                   QByteArray::number(udpPort_));
  };
  QTimer::singleShot(downMs, this, *relisten);
}

void GatewayRelay::onCommand(int id, Proto proto, const QByteArray &text) {
  // Reported before the silence check, so commands that get no answer still appear.
  emit lineReady("recv " + QByteArray::number(clock_.elapsed()) +
                 (proto == Proto::Tcp ? " tcp " : " udp ") + shown(text));
  if (silence_ == Silence::Relay) return;
  handler_.handle(id, text);
}

void GatewayRelay::onHeartbeat() {
  if (silence_ != Silence::None) return;
  server_.sendAll("W");
  // With a clock setting of 3, every third heartbeat is followed by the time. Testing for zero
  // first avoids a division by zero, and silent beats are not counted.
  if (options_.clockEvery > 0 && ++heartbeats_ % options_.clockEvery == 0)
    server_.sendAll("T" + handler_.clockText());
}

void GatewayRelay::onTrafficTick() {
  // Without ticks simulated time stands still, so calls resume where they were when the silence
  // ends.
  if (silence_ != Silence::None) return;
  handler_.publish(gateway_.tick(options_.traffic));
}

void GatewayRelay::onLoadTick() {
  if (silence_ != Silence::None) return;
  // Rounds to the nearest second, at least 1: 1499 ms gives 1, 1500 ms gives 2 and 400 ms gives 1.
  const int secs = qMax(1, (options_.loadIntervalMs + 500) / 1000);
  server_.sendAll("G" + gateway_.linkLoadPayload(secs));
}

}  // namespace sim
