#pragma once
// Start-up rules that do not need a window.

#include <QString>

#include <optional>

// Full path of the configuration file: the program's folder, "/" and the
// trimmed argument, or "overseer.ini" when the argument is empty.
QString IniPathFor(const QString &programFolder, const QString &argument);

// Default message log path: the program's folder + "/Monitor.Log".
QString DefaultLogFilePath(const QString &programFolder);

// Interval of Timer3 for a WATCHDOG_TO value: value * 10 ms computed in 16
// bits; nothing when the product overflows (Timer3 then keeps 1500 ms).
std::optional<int> Timer3IntervalFor(qint16 watchdogTo);
