/*
 * Turns the command line and the program's folder into paths, answers and a filled settings
 * struct, and converts raw setting values into ones the window can use. PrepareSettings ties the
 * path rules together: defaults first, then the configuration path, then the read. The converters
 * return nothing when a value is unusable, which leaves the caller's present value in force.
 * Nothing is kept between calls.
 */
#include "app/StartUp.h"

#include "app/IniFile.h"
#include "platform/HostInfo.h"
#include "platform/VbText.h"

namespace {
// Strips repeated slashes too, so callers can add exactly one. The root folder "/" becomes empty,
// and "/" plus the name still gives a correct path such as "/overseer.ini".
QString withoutTrailingSlash(QString folder) {
  while (folder.endsWith(QLatin1Char('/'))) folder.chop(1);
  return folder;
}
}  // namespace

// With folder "/opt/x/", the argument " my.ini " gives "/opt/x/my.ini" and a blank one
// "/opt/x/overseer.ini"; "/etc/a.ini" ignores the folder.
QString IniPathFor(const QString &programFolder, const QString &argument) {
  const QString name = argument.trimmed();
  if (name.startsWith(QLatin1Char('/'))) return name;
  return withoutTrailingSlash(programFolder) + QLatin1Char('/') +
         (name.isEmpty() ? QStringLiteral("overseer.ini") : name);
}

std::optional<QString> CommandLineAnswer(const QStringList &arguments,
                                         const QString &programFolder) {
  // The joined text must match as a whole: "--help" followed by another word gets no answer here.
  const QString argument = CommandLineArgument(arguments).trimmed();
  if (argument == QLatin1String("--version"))
    return QStringLiteral("lookout ") + HostInfo::VersionText() + QLatin1Char('\n');
  if (argument != QLatin1String("--help")) return std::nullopt;
  const QString folder = withoutTrailingSlash(programFolder);
  // The text names %1 twice; the single arg() call fills both places.
  return QStringLiteral(
             "Usage: lookout [INIFILE]\n"
             "       lookout [--metrics [ADDRESS:]PORT] [--alertmanager URL]... [INIFILE]\n"
             "       lookout --relays FILE [--console]\n"
             "       lookout --help | --version\n"
             "\n"
             "Monitor and remote control for VoIP gateways, through a gateway relay.\n"
             "\n"
             "INIFILE    the configuration file: an absolute path is read as it is, any\n"
             "           other name in the program's folder (%1/).\n"
             "           Without it: %1/overseer.ini\n"
             "           Several words are joined by blanks into that one name.\n"
             "--metrics [ADDRESS:]PORT\n"
             "           serve Prometheus metrics at http://ADDRESS:PORT/metrics; without\n"
             "           an address on the loopback address 127.0.0.1. Off by default.\n"
             "--alertmanager URL\n"
             "           page through the Alertmanager at URL (http://HOST:9093) as well:\n"
             "           alarms, outages and returns become alerts. Repeat it for each\n"
             "           Alertmanager of a cluster. Off by default.\n"
             "--relays FILE\n"
             "           watch many gateways in one window: FILE names one configuration\n"
             "           file a line (taken as INIFILE is; relative to FILE's folder),\n"
             "           blank lines and lines starting with \"#\" skipped. Each gateway\n"
             "           runs its own session; the wall shows one tile a gateway, a\n"
             "           double click opens that gateway's own window.\n"
             "--console  with --relays: open the alarm console (every gateway's alarm\n"
             "           lines) at start, beside the wall.\n"
             "--help     show this text and end\n"
             "--version  show the version and end\n"
             "\n"
             "Options > Make ini file writes the settings back to the file read at\n"
             "start. See lookout(1).\n")
      .arg(folder);
}

QString DefaultLogFilePath(const QString &programFolder) {
  return withoutTrailingSlash(programFolder) + QStringLiteral("/Monitor.Log");
}

std::optional<int> Timer3IntervalFor(qint16 watchdogTo) {
  // The multiplication runs in int, so it cannot wrap before the check: 3276 gives 32760 and
  // passes, 3277 gives 32770 and is refused.
  const int product = watchdogTo * 10;
  if (product > 32767 || product <= 0) return std::nullopt;
  return product;
}

QString CommandLineArgument(const QStringList &arguments) {
  // With no arguments beyond the program, or an empty list, the result is empty, which IniPathFor
  // turns into the default name.
  return arguments.mid(1).join(QLatin1Char(' '));
}

QString IniNotFoundMessage(const QString &iniPath) {
  return QStringLiteral("INI file not found at ") + iniPath;
}

bool PrepareSettings(const QString &programFolder, const QString &argument,
                     const QString &computerName, Settings &settings) {
  // Defaults must precede the read, or they would overwrite what the file assigned. IniPath is set
  // even when the read fails, so the caller can name the file in its message.
  settings.GroupColor = 3.0;
  settings.WatchdogTo = 150;
  settings.ComputerName = computerName;
  settings.LogFilePath = DefaultLogFilePath(programFolder);
  settings.IniPath = IniPathFor(programFolder, argument);
  return ReadIniFile(settings.IniPath, settings);
}

std::optional<QString> MaxListCountFor(const QString &maxAlarms) {
  // The number only decides; the text is handed on unchanged. Text whose value comes out as 0
  // counts as no limit given.
  if (vb::valNoBlanks(maxAlarms) == 0.0) return std::nullopt;
  return maxAlarms;
}

std::optional<int> GroupColorsItemFor(double groupColor) {
  // The range is tested after rounding: 1.5 rounds to 2 and marks no item, 0.5 rounds to 0 and
  // marks the first. The default of 3 marks none.
  const std::optional<qint16> item = vb::toInt16(groupColor);
  if (!item || *item < 0 || *item > 1) return std::nullopt;
  return *item;
}
