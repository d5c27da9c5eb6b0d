/*
 * Holds what all the sessions share and hands it to each as one SessionServices. The caller's
 * process control is wrapped once, so every session goes through the same wrapper. Mail transports
 * are made anew at each makeMailer() call.
 */
#include "fleet_host/FleetServices.h"

#include "fleet_host/SerialProcessControl.h"
#include "platform/TonePlayer.h"

FleetServices::FleetServices(Preferences &preferences, const Clock &clock,
                             ProcessControl &processControl, QString computerName, Tone *toneDevice)
    : preferences_(preferences),
      clock_(clock),
      processControl_(std::make_unique<SerialProcessControl>(processControl)),
      computerName_(std::move(computerName)),
      player_(toneDevice != nullptr ? std::make_unique<TonePlayer>(*toneDevice) : nullptr) {}

FleetServices::FleetServices(Preferences &preferences, const Clock &clock,
                             ProcessControl &processControl, QString computerName,
                             TonePlayer &player)
    : FleetServices(preferences, clock, processControl, std::move(computerName)) {
  // The other constructor was given no tone device, so player_ is empty here and the caller keeps
  // ownership of this player.
  sharedPlayer_ = &player;
}

FleetServices::~FleetServices() = default;

std::unique_ptr<Mailer> FleetServices::makeMailer(std::function<SmtpConfig()> config) const {
  if (mailerFactory_) return mailerFactory_(std::move(config));
  // The password is asked of this object when the mailer needs it, so the mailer must not outlive
  // it.
  return std::make_unique<SmtpMailer>(std::move(config), [this] { return password_(); });
}

SessionServices FleetServices::forSession(std::function<void(int ms)> wait, Mailer *mailer) const {
  return SessionServices{
      clock_, std::move(wait), *processControl_, preferences_, computerName_, tonePlayer(), mailer};
}
