#include "main_window/DesktopServices.h"

#include "app/Settings.h"
#include "platform/Yield.h"

DesktopServices::DesktopServices(Preferences &preferences, const QString &computerName)
    : player_(tone_),
      mailer_([this] {
        SmtpConfig config;
        if (mailSettings_ != nullptr) {
          config.url = mailSettings_->MailSmtp;
          config.from = mailSettings_->MailFrom;
          config.user = mailSettings_->MailUser;
        }
        return config;
      }),
      services_{
          clock_,  [](int ms) { Yield(ms); }, processControl_, preferences, computerName, &player_,
          &mailer_} {}
