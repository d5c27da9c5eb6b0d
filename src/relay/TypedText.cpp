/*
 * Tests operator text against what the link can carry and words the refusal; the "|" test runs
 * first, so a text failing both tests is refused for its "|" alone.
 */
#include "relay/TypedText.h"

namespace typed_text {

QString problem(const QString &what, const QString &text, bool overTcp) {
  if (overTcp && text.contains(QLatin1Char('|')))
    return QStringLiteral(
               "The %1 was not sent: it contains the character \"|\", which separates "
               "commands on the link to the relay.")
        .arg(what);
  for (const QChar c : text) {
    if (c.unicode() > 0xFF)
      return QStringLiteral(
                 "The %1 was not sent: it contains characters the relay cannot "
                 "receive (only single-byte Latin-1 characters can be sent).")
          .arg(what);
  }
  return {};
}

}  // namespace typed_text
