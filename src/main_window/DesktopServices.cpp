/*
 * Puts the process-wide services together with one session's mail transport, passing the wait as a
 * lambda around Yield().
 */
#include "main_window/DesktopServices.h"

#include "platform/Yield.h"

DesktopServices::DesktopServices(Preferences &preferences, const QString &computerName)
    : preferences_(preferences), computerName_(computerName), player_(tone_) {}

SessionServices DesktopServices::forSession(Mailer *mailer) {
  return SessionServices{
      clock_, [](int ms) { Yield(ms); }, processControl_, preferences_, computerName_, &player_,
      mailer};
}
