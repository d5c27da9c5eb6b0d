#pragma once
// A mail transport that says in the service's log how each page went: one
// line per recipient, sent or failed with the transport's number and
// description. The mail itself goes through the transport it wraps.

#include "platform/Mailer.h"

class ServiceLog;

class LoggingMailer final : public Mailer {
 public:
  LoggingMailer(Mailer &inner, const ServiceLog &log) : inner_(inner), log_(log) {}

  MailStatus signOn() override;
  MailStatus send(const MailMessage &message) override;
  void signOff() override { inner_.signOff(); }

 private:
  Mailer &inner_;
  const ServiceLog &log_;
};
