#pragma once
// Mail through an SMTP server with libcurl. The sign-on opens a session
// (greeting, EHLO, STARTTLS or SMTPS as the URL says, AUTH when a user is
// set) and checks it with NOOP; messages go over that session; the sign-off
// ends it with QUIT. Every transfer runs on a worker thread while the
// caller yields to the event loop, so the window stays responsive; each one
// is bounded by the timeout.
//
// The password of MAIL_USER comes from the environment variable
// LOOKOUT_SMTP_PASSWORD or from ~/.netrc (the machine named as in the URL);
// it is never stored or shown. A password source given to the constructor
// (MailPassword: a systemd credential first) takes the variable's place;
// when it gives nothing, ~/.netrc is read. With a user set over smtp://, STARTTLS is
// required, so a password never travels in the clear.
//
// Only smtp:// and smtps:// addresses are used; libcurl is told to speak
// nothing else, redirects included.
//
// Failures: a sign-on that cannot reach the server, gets no answer, or is
// refused, and an address that is not smtp:// or smtps://, give
// Mailer::kLogonFailed with a description; no address at all gives
// Mailer::kNoServer; any other failure gives libcurl's own code and
// description. A send without a sign-on reports why the sign-on failed.

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

#include "platform/Mailer.h"

struct SmtpConfig {
  QString url;   // smtp://host:port or smtps://host:port
  QString from;  // sender address
  QString user;  // empty: no AUTH
  int timeoutMs = 20000;
};

class SmtpMailer final : public Mailer {
 public:
  static constexpr const char *kPasswordVariable = "LOOKOUT_SMTP_PASSWORD";

  // Asked at every sign-on with a user; an empty answer leaves the
  // password to ~/.netrc.
  using PasswordSource = std::function<QByteArray()>;

  // config is read at every sign-on; without a password source the
  // password comes from LOOKOUT_SMTP_PASSWORD.
  explicit SmtpMailer(std::function<SmtpConfig()> config, PasswordSource password = {});
  ~SmtpMailer() override;

  MailStatus signOn() override;
  MailStatus send(const MailMessage &message) override;
  void signOff() override;

  struct Session;

 private:
  std::function<SmtpConfig()> config_;
  PasswordSource password_;
  SmtpConfig active_;
  std::shared_ptr<Session> session_;
  MailStatus signOnFailure_;
  bool busy_ = false;
};
