#pragma once
// The main window's load, in its order: state, version label, first alarm
// line, span panel, relay link or playback, end of the splash, time-registry
// strips; Timer2 and Timer3 tick from its start.

#include <functional>

class MonitorMain;

// unloadSplash closes the splash window; it may be empty.
void LoadMonitor(MonitorMain &window, const std::function<void()> &unloadSplash);

// A window over a session already past its load (connected or playing back,
// cells in its table, lines in its alarm log): only the window's own steps
// of the load (version label, time-registry strips), then the session's
// state as it stands now. Nothing of the session is loaded again.
void ShowRunningSession(MonitorMain &window);
