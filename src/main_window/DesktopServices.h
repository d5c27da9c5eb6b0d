#pragma once
// The process-wide services of the classic program as a relay session takes
// them: the system clock, the wait that lets events run, process control by
// window title on X11, the operator's preferences and the computer's name.

#include <QString>

#include "platform/Clock.h"
#include "platform/X11ProcessControl.h"
#include "session/SessionServices.h"

class Preferences;

class DesktopServices {
 public:
  DesktopServices(Preferences &preferences, const QString &computerName);

  DesktopServices(const DesktopServices &) = delete;
  DesktopServices &operator=(const DesktopServices &) = delete;

  const SessionServices &session() const { return services_; }

 private:
  SystemClock clock_;
  X11ProcessControl processControl_;
  SessionServices services_;
};
