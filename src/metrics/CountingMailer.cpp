/*
 * Passes sign-on and send to the inner mailer and returns its status untouched, counting the
 * outcome on the way.
 */
#include "metrics/CountingMailer.h"

#include "metrics/MetricsRegistry.h"

MailStatus CountingMailer::signOn() {
  MailStatus st = inner_.signOn();
  if (!st.ok()) registry_.pageFailed();
  return st;
}

MailStatus CountingMailer::send(const MailMessage &message) {
  MailStatus st = inner_.send(message);
  if (st.ok())
    registry_.pageSent();
  else
    registry_.pageFailed();
  return st;
}
