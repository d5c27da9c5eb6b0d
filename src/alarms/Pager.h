#pragma once
// The e-mail pager: SendPage = MailLogon, MailSend, MailLogoff. A page is
// sent once to each recipient of MailPagees, with the site title as subject
// and the pending page texts, newest first, as body; after each recipient
// the pager waits about 2.2 s while events run. Failures become e-mail error
// lines in the alarm list. Without a mail server at all, each page is one
// error line, and a notice says so once in the run. The pager raises no box
// of its own: what the operator must be told goes out as a notice.
//
// While a page is being sent, events run inside its waits, and an alarm or a
// watchdog tick may ask for another page. That page does not sign on again
// and gives no notice (the monitor often runs unattended): its text
// joins the pending texts, and the page in progress takes it along. Each
// recipient gets every text once: a send carries the texts that recipient
// has not had yet, so a text that joins while the first recipient is waited
// for already goes to the second, and the page goes round the recipients
// again until each has had every text. The sign-on of the page in progress
// stays in force until that page signs off.

#include <QList>
#include <QString>
#include <functional>

#include "platform/Notice.h"

class Clock;
class Mailer;
struct Settings;

class Pager {
 public:
  struct Hooks {
    // An e-mail error line for the alarm list and LastAlarm (not trimmed).
    std::function<void(const QString &)> addErrorLine;
    // A diagnostic for the debug window.
    std::function<void(const QString &)> debugPrint;
    // What the operator is told: a cancelled sign-on, a sign-on while one
    // is in force, no mail server set.
    NoticeSink notice;
  };

  // Waits after each recipient: kPauses pauses of kPauseMs, events running.
  static constexpr int kPauses = 11;
  static constexpr int kPauseMs = 200;
  // Number of the send error listed for a text the filter cannot judge.
  static constexpr int kFilterFailed = -1;

  Pager(const Settings &settings, Mailer &mailer, const Clock &clock, Hooks hooks);

  void SendPage(const QString &Text);
  // True when a sign-on was made.
  bool MailLogon();
  // Adds Text to the pending texts unless it is masked, and sends the
  // pending texts to every recipient.
  void MailSend(const QString &Text);
  void MailLogoff();

  // The pending texts, newest first, each followed by CR LF.
  QString PendingPageText() const;
  bool MailSignedOn() const { return MailSignedOn_; }
  bool pageInProgress() const { return depth_ > 0; }

  void setMailer(Mailer &mailer) { mailer_ = &mailer; }
  Mailer &mailer() const { return *mailer_; }
  // How the pager pauses (Yield by default); tests count the pauses.
  void setPause(std::function<void(int ms)> pause) { pause_ = std::move(pause); }

 private:
  void errorLine(bool logon, int number, const QString &description);
  void tell(Notice::Kind kind, const QString &text);
  // Judges Text; puts it into the pending texts at index at (0 = newest)
  // when it may be paged. False when nothing was added.
  bool addPending(const QString &Text, qsizetype at);
  void sendPending();

  const Settings &settings_;
  Mailer *mailer_;
  const Clock &clock_;
  Hooks hooks_;
  std::function<void(int)> pause_;

  struct PendingText {
    QString text;
    QList<bool> sentTo;  // by recipient's place in MailPagees
    bool sentToRecipient(qsizetype k) const { return k < sentTo.size() && sentTo[k]; }
  };
  QList<PendingText> pending_;  // newest first
  int olderAtEntry_ = 0;        // texts that were pending when the page began
  bool MailSignedOn_ = false;
  int depth_ = 0;
  bool noServer_ = false;      // the sign-on of this page found no mail server
  bool noServerSaid_ = false;  // the operator was told so
};
