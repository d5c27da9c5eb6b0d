#pragma once
// The process-wide services of the classic program, made once for the whole
// process: the system clock, the wait that lets events run, process control
// by window title on X11, the operator's preferences, the computer's name and
// the tone device with the player that sounds every tone on a thread of its
// own. Every relay session and every window of the process shares them.
//
// Mail is not among them: each relay names its own mail server, sender and
// user, so each session has a mail transport of its own (DesktopRelay).

#include <QString>

#include "platform/AlsaTone.h"
#include "platform/Clock.h"
#include "platform/TonePlayer.h"
#include "platform/X11ProcessControl.h"
#include "session/SessionServices.h"

class Mailer;
class Preferences;

class DesktopServices {
 public:
  DesktopServices(Preferences &preferences, const QString &computerName);

  DesktopServices(const DesktopServices &) = delete;
  DesktopServices &operator=(const DesktopServices &) = delete;

  // The services as one relay session takes them, with that session's mail
  // transport (none: every page fails with no mail server).
  SessionServices forSession(Mailer *mailer);
  Preferences &preferences() const { return preferences_; }
  const QString &computerName() const { return computerName_; }
  TonePlayer &tonePlayer() { return player_; }

 private:
  Preferences &preferences_;
  QString computerName_;
  SystemClock clock_;
  X11ProcessControl processControl_;
  AlsaTone tone_;
  TonePlayer player_;  // after tone_: it stops before the device goes
};
