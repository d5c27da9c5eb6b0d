#pragma once
// The main window's load, in its order: state, version label, first alarm
// line, span panel, relay link or playback, end of the splash, time-registry
// strips; Timer2 and Timer3 tick from its start.

#include <functional>

class MonitorMain;

// unloadSplash closes the splash window; it may be empty.
void LoadMonitor(MonitorMain &window, const std::function<void()> &unloadSplash);
