#pragma once
// The mail system: a sign-on, messages of one subject, one body and one
// recipient each, and a sign-off. Every failure comes back as a number and a
// description. The program uses SmtpMailer; tests use RecordingMailer.

#include <QString>

struct MailStatus {
  int number = 0;  // 0: done
  QString description;
  bool ok() const { return number == 0; }
};

struct MailMessage {
  QString subject;
  QString body;  // lines separated by CR LF
  QString recipient;
};

class Mailer {
 public:
  // The number a sign-on reports when the server cannot be reached or does
  // not accept the sign-on.
  static constexpr int kLogonFailed = 32003;
  // The number a sign-on reports when no mail server is set at all: there is
  // nowhere to send to, and nothing an operator can answer.
  static constexpr int kNoServer = -2;

  virtual ~Mailer() = default;
  virtual MailStatus signOn() = 0;
  virtual MailStatus send(const MailMessage &message) = 0;
  virtual void signOff() = 0;
};
