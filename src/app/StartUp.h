#pragma once
// Start-up rules that do not need a window.

#include <QString>
#include <QStringList>
#include <optional>

#include "app/Settings.h"

// Full path of the configuration file for the trimmed argument: an absolute
// path as it is; otherwise the program's folder, "/" and the argument, or
// "overseer.ini" when the argument is empty.
QString IniPathFor(const QString &programFolder, const QString &argument);

// The answer to a command line that asks about the program instead of
// naming a configuration file: "--help" or "--version" as the whole
// argument (blanks around it ignored). The text goes to standard output
// before any window or display is touched. Nothing for every other command
// line.
std::optional<QString> CommandLineAnswer(const QStringList &arguments,
                                         const QString &programFolder);

// Default message log path: the program's folder + "/Monitor.Log".
QString DefaultLogFilePath(const QString &programFolder);

// Interval of Timer3 for a WATCHDOG_TO value: value * 10 ms computed in 16
// bits; nothing when the product overflows (Timer3 then keeps 1500 ms).
// Nothing as well for a value of 0 or below: a timer cannot run at such an
// interval, and the watchdog keeps its 1500 ms.
std::optional<int> Timer3IntervalFor(qint16 watchdogTo);

// The command line as one text: the program's arguments (without the
// program itself) joined by blanks.
QString CommandLineArgument(const QStringList &arguments);

// Text of the message box shown when the configuration file cannot be read.
QString IniNotFoundMessage(const QString &iniPath);

// Settings before the main window exists: group colour 3 and watchdog
// timeout 150, the computer name, the log file and configuration file paths,
// then the configuration file itself. False when the file cannot be read
// (the caller shows IniNotFoundMessage(settings.IniPath) and ends).
bool PrepareSettings(const QString &programFolder, const QString &argument,
                     const QString &computerName, Settings &settings);

// Text for the alarm list limit MaxListCount from the MAX_ALARMS item text:
// the text itself when its numeric value is not 0, otherwise nothing (the
// limit keeps its "200").
std::optional<QString> MaxListCountFor(const QString &maxAlarms);

// Index of the GroupColors menu item to check for a GroupColor value: the
// value rounded to the nearest whole number (halves to even), when such an
// item exists (0 "&No Color", 1 "&Scroll a color").
std::optional<int> GroupColorsItemFor(double groupColor);
