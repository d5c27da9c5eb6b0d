#pragma once
// The command line of a monitor that watches many gateways: "--relays FILE"
// or "--relays=FILE" names the relays file; without it the program is the
// classic one-gateway monitor.

#include <QString>
#include <QStringList>
#include <optional>

struct FleetCommandLine {
  QString relaysPath;  // as given
  QString error;       // why the option cannot be used; empty when it can
  // The arguments without --relays and its value (the program's name first).
  QStringList arguments;

  // Nothing when the arguments do not ask for the fleet.
  static std::optional<FleetCommandLine> take(const QStringList &arguments);
};
