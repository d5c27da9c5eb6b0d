#include "service/LoggingMailer.h"

#include "service/ServiceLog.h"

MailStatus LoggingMailer::signOn() {
  const MailStatus status = inner_.signOn();
  if (!status.ok())
    log_.write(servicelog::pageFailed(QStringLiteral("the mail server"), status.number,
                                      status.description));
  return status;
}

MailStatus LoggingMailer::send(const MailMessage &message) {
  const MailStatus status = inner_.send(message);
  if (status.ok())
    log_.write(servicelog::pageSent(message.recipient, message.subject));
  else
    log_.write(servicelog::pageFailed(message.recipient, status.number, status.description));
  return status;
}
