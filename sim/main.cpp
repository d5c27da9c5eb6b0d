// relay-sim: plays the gateway relay on a local address for the monitor's
// end-to-end tests and its demonstration. See README.md or --help.

#include <QCoreApplication>
#include <cstdio>

#include "Options.h"
#include "Simulator.h"

int main(int argc, char *argv[]) {
  QCoreApplication app(argc, argv);
  const sim::ParseResult parsed = sim::parseOptions(QCoreApplication::arguments());
  if (parsed.outcome == sim::ParseResult::Outcome::Help ||
      parsed.outcome == sim::ParseResult::Outcome::Version) {
    std::fputs(parsed.message.toLocal8Bit().constData(), stdout);
    return 0;
  }
  if (parsed.outcome == sim::ParseResult::Outcome::Error) {
    std::fprintf(stderr, "relay-sim: %s (see --help)\n", parsed.message.toLocal8Bit().constData());
    return 2;
  }
  sim::Simulator simulator(parsed.options);
  QString error;
  if (!simulator.start(&error)) {
    std::fprintf(stderr, "relay-sim: %s\n", error.toLocal8Bit().constData());
    return 1;
  }
  return app.exec();
}
