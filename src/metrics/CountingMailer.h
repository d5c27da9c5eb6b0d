#pragma once
// Stands between the pager and its mail transport and counts the pages for
// the metrics: each send the transport accepts is a page sent; each sign-on
// or send it refuses is a page failed. Everything else passes unchanged.

#include "platform/Mailer.h"

class MetricsRegistry;

class CountingMailer final : public Mailer {
 public:
  CountingMailer(Mailer &inner, MetricsRegistry &registry) : inner_(inner), registry_(registry) {}

  MailStatus signOn() override;
  MailStatus send(const MailMessage &message) override;
  void signOff() override { inner_.signOff(); }

  Mailer &inner() const { return inner_; }

 private:
  Mailer &inner_;
  MetricsRegistry &registry_;
};
