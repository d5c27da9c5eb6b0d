#pragma once
// The process-wide services of the classic program as a relay session takes
// them: the system clock, the wait that lets events run, process control by
// window title on X11, the operator's preferences, the computer's name, the
// tone device with the player that sounds every tone on a thread of its own,
// and the SMTP mail transport.

#include <QString>
#include <memory>

#include "platform/AlsaTone.h"
#include "platform/Clock.h"
#include "platform/SmtpMailer.h"
#include "platform/TonePlayer.h"
#include "platform/X11ProcessControl.h"
#include "session/SessionServices.h"

class Preferences;
struct Settings;

class DesktopServices {
 public:
  DesktopServices(Preferences &preferences, const QString &computerName);

  DesktopServices(const DesktopServices &) = delete;
  DesktopServices &operator=(const DesktopServices &) = delete;

  const SessionServices &session() const { return services_; }
  TonePlayer &tonePlayer() { return player_; }
  // The mail server, sender and user are read from these settings at each
  // sign-on (the session's, once it exists); none: no mail server.
  void setMailSettings(const Settings *settings) { mailSettings_ = settings; }

 private:
  SystemClock clock_;
  X11ProcessControl processControl_;
  AlsaTone tone_;
  TonePlayer player_;  // after tone_: it stops before the device goes
  const Settings *mailSettings_ = nullptr;
  SmtpMailer mailer_;
  SessionServices services_;
};
