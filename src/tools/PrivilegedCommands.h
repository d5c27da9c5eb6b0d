#pragma once
// Privileged mode: the menu item "Enable &Privileged Commands" asks the
// relay for it with the password the operator types, or leaves it. Only the
// relay's answers ("+E", "+e") change the item's check mark and unlock the
// busyout, unbusy and test call controls; nothing here does.
//
// The password is never kept, logged or shown: it goes from the prompt
// straight into the one "E" command and the copies held here are wiped
// right after sending.

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

class PrivilegedCommands {
 public:
  using Send = std::function<void(const QByteArray &command)>;
  // Asks for the password: the typed text after OK, nothing after Cancel.
  using PasswordPrompt = std::function<std::optional<QString>()>;

  void setSend(Send send) { send_ = std::move(send); }
  void setPasswordPrompt(PasswordPrompt prompt) { prompt_ = std::move(prompt); }
  // Why a typed text cannot be sent (empty when it can), and how the
  // operator is told.
  void setTypedTextCheck(std::function<QString(const QString &what, const QString &text)> check) {
    typedTextCheck_ = std::move(check);
  }
  void setTell(std::function<void(const QString &)> tell) { tell_ = std::move(tell); }

  // Click on the menu item; `confirmed` is its check mark, the mode the
  // relay last confirmed. Checked: "eeeee". Unchecked: the password prompt,
  // then "E" + password when it was confirmed with a password.
  void PrivilegedClick(bool confirmed);

 private:
  Send send_;
  PasswordPrompt prompt_;
  std::function<QString(const QString &, const QString &)> typedTextCheck_;
  std::function<void(const QString &)> tell_;
};
