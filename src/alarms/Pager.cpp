#include "alarms/Pager.h"

#include <algorithm>

#include "alarms/AlarmLine.h"
#include "alarms/PageFilter.h"
#include "app/Settings.h"
#include "platform/Clock.h"
#include "platform/Mailer.h"
#include "platform/Yield.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

}  // namespace

Pager::Pager(const Settings &settings, Mailer &mailer, const Clock &clock, Hooks hooks)
    : settings_(settings),
      mailer_(&mailer),
      clock_(clock),
      hooks_(std::move(hooks)),
      pause_([](int ms) { Yield(ms); }) {}

QString Pager::PendingPageText() const {
  QString text;
  for (const PendingText &t : pending_) text += t.text + kCrLf;
  return text;
}

void Pager::errorLine(bool logon, int number, const QString &description) {
  if (!hooks_.addErrorLine) return;
  hooks_.addErrorLine(alarmline::EmailErrorLine(
      clock_.now(), logon ? alarmline::MailStep::Logon : alarmline::MailStep::Send, number,
      description));
}

void Pager::tell(Notice::Kind kind, const QString &text) {
  if (hooks_.notice) hooks_.notice(Notice{kind, text});
}

void Pager::SendPage(const QString &Text) {
  if (depth_ > 0) {
    // A page is being sent and waits between its recipients: this text
    // joins it instead of a second sign-on.
    if (addPending(Text, 0) && hooks_.debugPrint)
      hooks_.debugPrint(
          QStringLiteral("Session already established: the page joins the one "
                         "being sent"));
    return;
  }
  ++depth_;
  olderAtEntry_ = static_cast<int>(pending_.size());
  noServer_ = false;
  MailLogon();
  // With no mail server there is nowhere to send to: the sign-on's error
  // line is the page's one line, and no recipient is waited for.
  if (!noServer_) MailSend(Text);
  MailLogoff();
  --depth_;
  // Said once in the run, after the page, so that an unattended monitor
  // holds one box however many alarms come.
  if (noServer_ && !noServerSaid_) {
    noServerSaid_ = true;
    tell(Notice::Kind::Warning,
         QStringLiteral("No mail server is set (MAIL_SMTP): pages cannot be sent. "
                        "Each page is listed in the alarm list as an e-mail error."));
  }
}

bool Pager::MailLogon() {
  if (MailSignedOn_) {
    tell(Notice::Kind::Warning, QStringLiteral("Session already established"));
    return false;
  }
  const MailStatus st = mailer_->signOn();
  if (st.ok()) {
    MailSignedOn_ = true;
    return true;
  }
  errorLine(true, st.number, st.description);
  if (st.number == Mailer::kNoServer) noServer_ = true;
  if (st.number == Mailer::kLogonFailed)
    tell(Notice::Kind::Error, QStringLiteral("Canceled Login"));
  return false;
}

bool Pager::addPending(const QString &Text, qsizetype at) {
  const auto masked = AlarmMasked(Text, PageMasks::of(settings_));
  if (!masked) {
    errorLine(false, kFilterFailed,
              QStringLiteral("the alarm type number is too large to be judged"));
    return false;
  }
  if (*masked) return false;
  pending_.insert(std::clamp<qsizetype>(at, 0, pending_.size()), PendingText{Text, {}});
  return true;
}

void Pager::MailSend(const QString &Text) {
  // Texts that joined while this page signed on are newer than its own
  // text, which goes below them.
  addPending(Text, depth_ > 0 ? pending_.size() - olderAtEntry_ : 0);
  if (pending_.isEmpty()) return;
  sendPending();
}

void Pager::sendPending() {
  // Round the recipients, each sent the texts it has not had yet, until
  // every recipient has had every text. Texts that join during a wait go to
  // the next recipient sent to; a failed send is not tried again.
  for (bool sentAny = true; sentAny && !pending_.isEmpty();) {
    sentAny = false;
    const QStringList recipients = settings_.MailPagees.split(QLatin1Char(';'));
    for (qsizetype k = 0; k < recipients.size() && !pending_.isEmpty(); ++k) {
      MailMessage message;
      message.subject = settings_.WindowTitle;
      for (PendingText &t : pending_) {
        if (t.sentToRecipient(k)) continue;
        message.body += t.text + kCrLf;
        if (t.sentTo.size() <= k) t.sentTo.resize(k + 1, false);
        t.sentTo[k] = true;
      }
      if (message.body.isEmpty()) continue;
      message.recipient = recipients[k].trimmed();
      const MailStatus st = mailer_->send(message);
      if (!st.ok()) errorLine(false, st.number, st.description);
      sentAny = true;
      for (int i = 0; i < kPauses; ++i) pause_(kPauseMs);
      // Texts every recipient has had are done with.
      const qsizetype everyone = recipients.size();
      pending_.removeIf([everyone](const PendingText &t) {
        for (qsizetype r = 0; r < everyone; ++r)
          if (!t.sentToRecipient(r)) return false;
        return true;
      });
    }
  }
  pending_.clear();
}

void Pager::MailLogoff() {
  mailer_->signOff();
  MailSignedOn_ = false;
}
