#pragma once
// The program's start: splash, identity, configuration file, main window and
// the settings that live on it. main() supplies the services; a test supplies
// doubles.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "app/IniFile.h"
#include "main_window/MonitorMain.h"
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

  // Windows created by the start; they live for the run.
  std::unique_ptr<frmSplash> splash;
  std::unique_ptr<MonitorMain> main;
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

// Exit status of a start that found no configuration file.
inline constexpr int kExitNoIniFile = 2;
