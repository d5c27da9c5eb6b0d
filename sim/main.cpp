// relay-sim: plays the gateway relay on a local address for the monitor's
// end-to-end tests and its demonstration. See README.md or --help.

#include <sys/resource.h>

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
  // A fleet holds two sockets per gateway and one per monitor: more than
  // the customary soft limit of 1024 descriptors at a few hundred gateways.
  // The hard limit is this process's to take.
  if (parsed.options.gateways > 1) {
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
      files.rlim_cur = files.rlim_max;
      ::setrlimit(RLIMIT_NOFILE, &files);
    }
  }
  sim::Simulator simulator(parsed.options);
  QString error;
  if (!simulator.start(&error)) {
    std::fprintf(stderr, "relay-sim: %s\n", error.toLocal8Bit().constData());
    return 1;
  }
  return app.exec();
}
