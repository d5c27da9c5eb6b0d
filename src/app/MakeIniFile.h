#pragma once
// The Options menu's "&Make &ini file with current settings": write the
// configuration file, then open it in the plain-text editor.

#include "app/IniFile.h"
#include "platform/Launcher.h"

// Writes the file (WriteIniFile, keeping a ".old" backup), then starts the
// TEXT_EDITOR program with the file's path as one whole argument, or hands
// the path to the desktop's default opener when TEXT_EDITOR is empty or the
// editor cannot be started. Does not wait for the editor. Returns whether
// an editor or opener was started.
bool MakeIniFile(const Settings &settings, const IniWindowState &window, Launcher &launcher);

// The editor step alone. textEditor is a program path, or a program with
// fixed arguments ("emacsclient -c"); a text naming an existing executable
// file is taken whole, blanks included.
bool OpenInTextEditor(const QString &iniPath, const QString &textEditor, Launcher &launcher);
