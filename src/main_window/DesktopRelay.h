#pragma once
// One relay session as the desktop program makes it: the process's services
// with a mail transport of the session's own, which signs on with this
// relay's mail server, sender and user (its MAIL_SMTP, MAIL_FROM and
// MAIL_USER, read at every sign-on, so a change made through the session's
// settings holds for the next page). The session goes before its transport.

#include <memory>

#include "platform/SmtpMailer.h"

class DesktopServices;
class RelaySession;
struct Settings;

class DesktopRelay {
 public:
  DesktopRelay(const Settings &settings, DesktopServices &services);
  ~DesktopRelay();

  DesktopRelay(const DesktopRelay &) = delete;
  DesktopRelay &operator=(const DesktopRelay &) = delete;

  RelaySession &session() { return *session_; }
  Mailer &mailer() { return mailer_; }

 private:
  SmtpMailer mailer_;
  std::unique_ptr<RelaySession> session_;
};
