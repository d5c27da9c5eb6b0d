/*
 * Picks the relays option out of the arguments and leaves the other words, in order, for later
 * parsing. Words are copied one by one only once the option is found; those before it come from a
 * single mid() call.
 */
#include "fleet_app/FleetCommandLine.h"

namespace {
const QString kOption = QStringLiteral("--relays");
}

std::optional<FleetCommandLine> FleetCommandLine::take(const QStringList &arguments) {
  std::optional<FleetCommandLine> line;
  for (int i = 0; i < arguments.size(); ++i) {
    const QString &a = arguments.at(i);
    const bool joined = a.startsWith(kOption + QLatin1Char('='));
    if (i == 0 || (a != kOption && !joined)) {
      if (line) line->arguments << a;
      continue;
    }
    if (!line) {
      line.emplace();
      line->arguments = arguments.mid(0, i);
    } else if (line->error.isEmpty()) {
      line->error = QStringLiteral("--relays is given more than once");
    }
    QString value;
    if (joined) {
      value = a.mid(kOption.size() + 1);
    } else if (i + 1 < arguments.size()) {
      // Moving i on keeps the value out of the remaining arguments.
      value = arguments.at(++i);
    }
    if (value.isEmpty() && line->error.isEmpty())
      line->error = QStringLiteral("--relays needs the name of a relays file");
    if (line->relaysPath.isEmpty()) line->relaysPath = value;
  }
  // Only the fleet has a console: without --relays the word stays the
  // classic program's (a part of its ini name).
  if (line) {
    const QString console = QStringLiteral("--console");
    line->console = line->arguments.indexOf(console, 1) > 0;
    // Going backwards, a removal does not shift the words still to be checked; index 0, the
    // program's name, is left alone.
    for (qsizetype i = line->arguments.size() - 1; i >= 1; --i)
      if (line->arguments.at(i) == console) line->arguments.removeAt(i);
  }
  return line;
}
