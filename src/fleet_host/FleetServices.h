#pragma once
// The process-wide services of a monitor that runs one relay session per
// gateway, each in a thread of its own, made once and shared by every
// session:
//
// - one Preferences (its calls may come from any thread; a change reaches a
//   session queued into the session's thread);
// - one clock (the system clock holds no state);
// - one process control, one call at a time;
// - one tone player: melodies of every gateway wait in its one queue, merged
//   and bounded as it does, and no session waits while one sounds; none when
//   the process has no tone device;
// - one mail password source. The mail transport itself is one per session,
//   made on the session's thread over that session's settings: a transport
//   holds one sign-on at a time, and each session's pager signs on, sends
//   and signs off on its own, pausing in between.
//
// Every service outlives the sessions that use it.

#include <QString>
#include <functional>
#include <memory>

#include "platform/MailPassword.h"
#include "platform/SmtpMailer.h"
#include "session/SessionServices.h"

class Clock;
class Mailer;
class Preferences;
class ProcessControl;
class SerialProcessControl;
class Tone;
class TonePlayer;

class FleetServices {
 public:
  // toneDevice: the device the one player sounds on; none: no tones.
  FleetServices(Preferences &preferences, const Clock &clock, ProcessControl &processControl,
                QString computerName, Tone *toneDevice = nullptr);
  // The same over a player the process has already (a window's tones and
  // the sessions' go through one queue).
  FleetServices(Preferences &preferences, const Clock &clock, ProcessControl &processControl,
                QString computerName, TonePlayer &player);
  ~FleetServices();
  FleetServices(const FleetServices &) = delete;
  FleetServices &operator=(const FleetServices &) = delete;

  Preferences &preferences() const { return preferences_; }
  const Clock &clock() const { return clock_; }
  const QString &computerName() const { return computerName_; }
  // The player every session sounds through; none without a device.
  TonePlayer *tonePlayer() const {
    return sharedPlayer_ != nullptr ? sharedPlayer_ : player_.get();
  }

  // Makes one session's mail transport; config is read at every sign-on.
  using MailerFactory = std::function<std::unique_ptr<Mailer>(std::function<SmtpConfig()> config)>;
  // By default an SmtpMailer whose password comes from the one source.
  void setMailerFactory(MailerFactory factory) { mailerFactory_ = std::move(factory); }
  std::unique_ptr<Mailer> makeMailer(std::function<SmtpConfig()> config) const;

  // What one session gets: these services, its own wait and mail transport.
  SessionServices forSession(std::function<void(int ms)> wait, Mailer *mailer) const;

 private:
  Preferences &preferences_;
  const Clock &clock_;
  std::unique_ptr<SerialProcessControl> processControl_;
  QString computerName_;
  std::unique_ptr<TonePlayer> player_;
  TonePlayer *sharedPlayer_ = nullptr;
  MailPassword password_;
  MailerFactory mailerFactory_;
};
