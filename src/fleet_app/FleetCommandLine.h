#pragma once
// The command line of a monitor that watches many gateways: "--relays FILE"
// or "--relays=FILE" names the relays file; without it the program is the
// classic one-gateway monitor. With it, "--console" opens the alarm console
// at start beside the wall.

#include <QString>
#include <QStringList>
#include <optional>

struct FleetCommandLine {
  QString relaysPath;    // as given
  QString error;         // why the option cannot be used; empty when it can
  bool console = false;  // --console: the alarm console opens at start
  // The arguments without --relays, its value and --console (the program's
  // name first).
  QStringList arguments;

  // Nothing when the arguments do not ask for the fleet.
  static std::optional<FleetCommandLine> take(const QStringList &arguments);
};
