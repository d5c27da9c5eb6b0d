#pragma once
// Test double of the Mailer service: records the sign-ons, messages and
// sign-offs in order, and answers with the statuses a test sets.

#include <QList>
#include <deque>
#include <functional>

#include "platform/Mailer.h"

class RecordingMailer final : public Mailer {
 public:
  struct Call {
    enum class Kind { SignOn, Send, SignOff } kind;
    MailMessage message;  // for Send
  };

  // Status of the following sign-ons; the next send statuses, one per send
  // (then ok).
  void setSignOnStatus(MailStatus status) { signOnStatus_ = std::move(status); }
  void queueSendStatus(MailStatus status) { sendStatuses_.push_back(std::move(status)); }
  // Runs inside each send, after it is recorded (a test makes things happen
  // while a message is on its way).
  std::function<void(const MailMessage &)> duringSend;
  std::function<void()> duringSignOn;

  const QList<Call> &calls() const { return calls_; }
  QList<MailMessage> sent() const {
    QList<MailMessage> out;
    for (const Call &c : calls_)
      if (c.kind == Call::Kind::Send) out << c.message;
    return out;
  }

  MailStatus signOn() override {
    calls_.append({Call::Kind::SignOn, {}});
    if (duringSignOn) duringSignOn();
    return signOnStatus_;
  }
  MailStatus send(const MailMessage &message) override {
    calls_.append({Call::Kind::Send, message});
    if (duringSend) duringSend(message);
    if (sendStatuses_.empty()) return {};
    MailStatus s = sendStatuses_.front();
    sendStatuses_.pop_front();
    return s;
  }
  void signOff() override { calls_.append({Call::Kind::SignOff, {}}); }

 private:
  QList<Call> calls_;
  MailStatus signOnStatus_;
  std::deque<MailStatus> sendStatuses_;
};
