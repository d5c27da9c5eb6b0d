/*
 * Builds the gateways, starts them in a fixed order and passes lines between them and the console.
 * Console actions go to the gateways chosen by number, and their output lines come back through
 * writeGatewayLine(). A termination signal, a gateway's quit request and a console quit all end
 * the Qt event loop. Gateways are numbered from 1 for the user but from 0 in gateways_.
 */
#include "Simulator.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <map>

#include "Script.h"

namespace sim {

// Needs an existing QCoreApplication, as the quit connections use qApp.
Simulator::Simulator(const Options &options, QObject *parent) : QObject(parent), options_(options) {
  clock_.start();
  connect(&signalWatcher_, &SignalWatcher::terminationRequested, qApp, &QCoreApplication::quit);
  connect(&console_, &Console::actionRequested, this, &Simulator::onConsole);
  for (int i = 0; i < options_.gateways; ++i) {
    gateways_.push_back(std::make_unique<GatewayRelay>(optionsOfGateway(options_, i), clock_));
    GatewayRelay *gateway = gateways_.back().get();
    connect(gateway, &GatewayRelay::lineReady, this,
            [this, i](const QByteArray &line) { writeGatewayLine(i, line); });
    connect(gateway, &GatewayRelay::quitRequested, qApp, &QCoreApplication::quit);
  }
}

// gateways_ is declared last and so destroyed first, while the console and clock still exist.
Simulator::~Simulator() = default;

bool Simulator::start(QString *error) {
  // Each script file is read once, however many gateways run it.
  std::map<QString, QList<Action>> scripts;
  // Scripts are read before a port is bound, so an unreadable one fails early. Lines that are not
  // understood only give warnings.
  for (int i = 0; i < options_.gateways; ++i) {
    const QString path = optionsOfGateway(options_, i).script;
    if (path.isEmpty() || scripts.count(path)) continue;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
      if (error) *error = QStringLiteral("cannot read script ") + path;
      return false;
    }
    QStringList warnings;
    scripts[path] = Script::parse(file.readAll(), &warnings);
    for (const QString &w : warnings) {
      std::fprintf(stderr, "relay-sim: %s: %s\n", path.toLocal8Bit().constData(),
                   w.toLocal8Bit().constData());
    }
  }
  const bool several = gateways_.size() > 1;
  for (size_t i = 0; i < gateways_.size(); ++i) {
    QString why;
    if (!gateways_[i]->listen(&why)) {
      if (error) *error = several ? QStringLiteral("gateway %1: %2").arg(i + 1).arg(why) : why;
      return false;
    }
  }
  // The ports of refusing gateways are let go only now, so that no other
  // gateway takes them.
  for (const auto &gateway : gateways_) gateway->closeIfRefusing();

  if (several) {
    for (size_t i = 0; i < gateways_.size(); ++i) {
      console_.writeLine("gateway " + QByteArray::number(static_cast<qulonglong>(i + 1)) + " tcp " +
                         QByteArray::number(gateways_[i]->tcpPort()) + " udp " +
                         QByteArray::number(gateways_[i]->udpPort()));
    }
  }
  // Printed after the per-gateway lines, when the sockets of all gateways have been bound. front()
  // needs at least one gateway.
  console_.writeLine("listening tcp " + QByteArray::number(gateways_.front()->tcpPort()) + " udp " +
                     QByteArray::number(gateways_.front()->udpPort()));
  // With 4 gateways the offsets are 0, 0.25, 0.5 and 0.75. The script pointer leads into the local
  // map and is valid only until start() returns.
  for (int i = 0; i < options_.gateways; ++i) {
    const QString path = optionsOfGateway(options_, i).script;
    // Spread over the intervals: gateway K speaks (K - 1) / N of an interval later.
    gateways_[static_cast<size_t>(i)]->begin(path.isEmpty() ? nullptr : &scripts[path],
                                             double(i) / options_.gateways);
  }
  // Input starts last, so no console action reaches a gateway before its begin().
  console_.startInput();
  return true;
}

void Simulator::onConsole(const Action &action, const QList<GatewayRange> &gateways) {
  // Quit ends the whole program, whatever gateways were named.
  if (action.kind == Action::Kind::Quit) {
    QCoreApplication::quit();
    return;
  }
  const int count = static_cast<int>(gateways_.size());
  QList<GatewayRange> targets = gateways;
  if (targets.isEmpty()) targets.append({1, count});
  // All ranges are checked before an action runs, so naming gateways 1 and 9 when there are 3 does
  // nothing at all, not even on gateway 1.
  for (const GatewayRange &range : std::as_const(targets)) {
    if (range.last > count) {
      std::fprintf(stderr, "relay-sim: no gateway %d: there %s %d\n", range.last,
                   count == 1 ? "is" : "are", count);
      std::fflush(stderr);
      return;
    }
  }
  for (const GatewayRange &range : std::as_const(targets)) {
    // Ranges include both ends. A gateway covered by two ranges gets the action twice.
    for (int k = range.first; k <= range.last; ++k) {
      GatewayRelay &gateway = *gateways_[static_cast<size_t>(k - 1)];
      if (action.kind == Action::Kind::ListGateways) {
        console_.writeLine("gateway " + QByteArray::number(k) + ' ' + gateway.describe());
      } else {
        gateway.run(action);
      }
    }
  }
}

void Simulator::writeGatewayLine(int index, const QByteArray &line) {
  if (gateways_.size() == 1) {
    console_.writeLine(line);
  } else {
    console_.writeLine('@' + QByteArray::number(index + 1) + ' ' + line);
  }
}

}  // namespace sim
