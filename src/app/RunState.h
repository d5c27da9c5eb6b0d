#pragma once
// State of the running monitor besides the settings: the global watchdog
// counter and the main window's phase flags. One plain struct, owned by the
// main window's session for the whole run and passed by reference to the
// parts that read or change it (dispatcher view, watchdog, chat, message log).

#include <QtGlobal>

struct RunState {
  // Timer3 ticks since the last gateway heartbeat; reset by "W" and by a
  // "T" that comes late.
  qint32 WatchdogCount = 0;

  // Millisecond tick count when message recording began.
  qint32 RecordStartTick = 0;

  bool WdAckSeen = false;      // the relay acknowledged the last keep-alive
  bool RelayDown = false;      // the relay missed its acknowledgement deadline
  bool StartupDone = false;    // the start-up phase of the main window is over
  bool ChatAllowed = false;    // lists of connected monitors are accepted
  bool NoRouteWanted = false;  // failed-call details wanted from the relay
};
