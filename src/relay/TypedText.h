#pragma once
// Text the operator types into a command (a phone number, the privileged
// password) leaves as single-byte characters, and over TCP the character
// "|" ends a command. A text that the link cannot carry as typed is not sent
// at all; the operator is told why instead.

#include <QString>

namespace typed_text {

// Why `text` cannot go to the relay as typed, naming it by `what` ("phone
// number", "password"); empty when it can. The text itself never appears in
// the reason.
QString problem(const QString &what, const QString &text, bool overTcp);

}  // namespace typed_text
