#include "tools/PrivilegedCommands.h"

#include "relay/Commands.h"

namespace {

// Overwrites a text in place before it is released.
void wipe(QString &text) {
  text.fill(QChar(0));
  text.clear();
}

void wipe(QByteArray &bytes) {
  bytes.fill('\0');
  bytes.clear();
}

}  // namespace

void PrivilegedCommands::PrivilegedClick(bool confirmed) {
  if (confirmed) {
    // The check mark stays until the relay answers "+e".
    if (send_) send_(commands::leavePrivileged());
    return;
  }
  if (!prompt_) return;
  std::optional<QString> password = prompt_();
  if (!password) return;  // Cancel: nothing is sent
  if (password->isEmpty()) return;
  if (typedTextCheck_) {
    const QString problem = typedTextCheck_(QStringLiteral("password"), *password);
    if (!problem.isEmpty()) {
      wipe(*password);
      if (tell_) tell_(problem);
      return;
    }
  }
  QByteArray command = commands::enablePrivileged(*password);
  wipe(*password);
  if (send_) send_(command);
  wipe(command);
}
