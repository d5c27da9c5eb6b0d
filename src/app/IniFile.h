#pragma once
// Reader and writer of the configuration file (overseer.ini).

#include <QByteArray>
#include <QString>

#include "app/Settings.h"

// State of the main window's controls that the writer saves with the settings.
struct IniWindowState {
  bool tcpMode = false;                          // RelayProtocol is 0
  bool allowSounds = false;                      // menu item AllowSounds checked
  bool enablePager = false;                      // menu item EnablePager checked
  int timer3IntervalMs = 1500;                   // interval of Timer3
  QString maxListCount = QStringLiteral("200");  // text of MaxListCount
};

// The window state as it stands right after start-up applied the settings:
// the starting point for the main window, which then puts in its live values.
IniWindowState IniWindowStateFrom(const Settings &settings);

// Reads the file at iniPath into settings. False only when the file cannot
// be opened (or is not a regular file); a bad value skips just its own
// assignment. At most the first 64 MiB are read.
bool ReadIniFile(const QString &iniPath, Settings &settings);

// Same reading rules on bytes already in memory.
void ReadIniText(const QByteArray &text, Settings &settings);

// The file's text as the writer produces it (lines end in CR LF).
QByteArray IniFileText(const Settings &settings, const IniWindowState &window);

// Keeps the previous file as iniPath + ".old" and writes a new one at
// settings.IniPath. Every step's failure is ignored; returns whether the new
// file was written.
bool WriteIniFile(const Settings &settings, const IniWindowState &window);
