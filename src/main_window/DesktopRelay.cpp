/*
 * The mailer gets a callback instead of fixed values because it is built before the session whose
 * settings it reads; the session is in turn handed a pointer to that mailer.
 */
#include "main_window/DesktopRelay.h"

#include "app/Settings.h"
#include "main_window/DesktopServices.h"
#include "session/RelaySession.h"

DesktopRelay::DesktopRelay(const Settings &settings, DesktopServices &services)
    : mailer_([this] {
        SmtpConfig config;
        if (session_) {
          const Settings &s = session_->settings();
          config.url = s.MailSmtp;
          config.from = s.MailFrom;
          config.user = s.MailUser;
        }
        return config;
      }),
      session_(std::make_unique<RelaySession>(settings, services.forSession(&mailer_))) {}

DesktopRelay::~DesktopRelay() = default;
