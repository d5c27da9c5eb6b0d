#pragma once
// Where the mail password comes from, first found first:
//   1. the systemd credential "mail-password": the file of that name in
//      $CREDENTIALS_DIRECTORY (the unit's LoadCredential=);
//   2. the environment variable LOOKOUT_SMTP_PASSWORD;
//   3. nothing here: the mailer lets libcurl read ~/.netrc.
// An empty credential counts as none (the unit gives an empty one when the
// administrator has stored no password). One line break at the end of the
// file, as an editor or echo leaves it, is not part of the password.
// The password is read when asked for and kept nowhere.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

class MailPassword {
 public:
  static constexpr const char *kCredentialName = "mail-password";
  static constexpr const char *kVariable = "LOOKOUT_SMTP_PASSWORD";
  // A credential larger than this is refused, not read.
  static constexpr qint64 kMaxBytes = 4096;

  enum class Source { None, Credential, Environment };

  explicit MailPassword(QProcessEnvironment environment = QProcessEnvironment::systemEnvironment());

  // The password; empty when neither the credential nor the variable gives
  // one. *source (when given) says where it came from.
  QByteArray operator()(Source *source = nullptr) const;

  // Why the credential was passed over: not a regular file, too large,
  // unreadable. Empty when it was used, or there was none. Never holds the
  // password.
  QString credentialProblem() const;

 private:
  QByteArray fromCredential(QString *problem) const;

  QProcessEnvironment environment_;
};
