#pragma once
// The program's start: splash, identity, configuration file, the process's
// services, the relay session, the main window over it and the settings that
// live on the window. main() supplies the dialogs and the launcher; a test
// supplies doubles.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "app/IniFile.h"
#include "main_window/DesktopRelay.h"
#include "main_window/DesktopServices.h"
#include "main_window/MonitorMain.h"
#include "preferences/Preferences.h"
#include "tools/frmSplash.h"

class Dialogs;
class Launcher;
struct Settings;

struct StartUpContext {
  Settings &settings;     // the global module, filled here
  Dialogs &dialogs;       // message boxes
  QString programFolder;  // the executable's folder, no trailing "/"
  QString computerName;   // the computer's network name
  // How the windows end the program (CANCEL, closing the main window).
  std::function<void(int)> endProgram;
  // Runs on the main window after it is made and before it loads (tests
  // shorten the relay link's waits here). May be empty.
  std::function<void(MonitorMain &)> beforeLoad;
  // Starts the text editor on the configuration file written by the
  // Options menu's MakeIniFile. Without one the file is still written.
  Launcher *launcher = nullptr;
  // The file of the operator's choices beyond the classic console
  // (lookout.conf); empty: none read, every such feature off.
  QString preferencesPath;

  // Made by the start, in this order; they live for the run and go in the
  // reverse order: the window before its relay session, the session before
  // the process's services.
  std::unique_ptr<frmSplash> splash;
  std::unique_ptr<Preferences> preferences;  // one for the process
  std::unique_ptr<DesktopServices> services;
  std::unique_ptr<DesktopRelay> relay;  // the relay session with its mail transport
  std::unique_ptr<MonitorMain> main;    // the window over relay
};

// Runs the start in order. Returns the exit status when the program must end
// (configuration file missing), nothing when the main window is shown and the
// program goes on with its events. arguments is the whole command line, the
// program's own name first.
std::optional<int> StartUp(const QStringList &arguments, StartUpContext &ctx);

// The state of the window's controls that the configuration writer saves:
// TCP mode, the AllowSounds and EnablePager check marks, the interval of
// Timer3 and the text of MaxListCount, as they stand now.
IniWindowState IniWindowStateOf(const Settings &settings, const MonitorMain &window);

// Options menu "&Make &ini file with current settings": the file from the
// settings and the window as they are now, then the editor on it (written
// only, with no launcher).
void MakeIniFileClicked(const Settings &s, const MonitorMain &w, Launcher *launcher);

// Exit status of a start that found no configuration file.
inline constexpr int kExitNoIniFile = 2;
