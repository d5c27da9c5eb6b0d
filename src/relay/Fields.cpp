/*
 * Finds commas in a payload and cuts out the text around them; the views returned point into the
 * caller's bytes, which must outlive them.
 */
#include "relay/Fields.h"

#include "platform/VbText.h"

namespace fields {

qsizetype commaAfter(QByteArrayView text, qsizetype k) {
  if (k < 0) k = 0;
  if (k >= text.size()) return 0;
  // Position k + 1 is index k, so k goes in unchanged: in "a,b,c", k = 2 finds index 3 and returns
  // 4.
  const qsizetype i = text.indexOf(',', k);
  return i < 0 ? 0 : i + 1;
}

std::optional<QByteArrayView> between(QByteArrayView text, qsizetype a, qsizetype b) {
  if (a < 0 || b <= a) return std::nullopt;
  // In "a,b,c", a = 2 and b = 4 give "b"; adjacent positions give an empty view, not nullopt.
  return midAt(text, a + 1, b - a - 1);
}

QByteArrayView midAt(QByteArrayView text, qsizetype k, qsizetype n) {
  if (k < 1 || n <= 0 || k > text.size()) return {};
  const qsizetype start = k - 1;
  return text.sliced(start, qMin(n, text.size() - start));
}

double numberAt(QByteArrayView text, qsizetype k) {
  if (k < 1 || k > text.size()) return 0.0;
  return vb::val(text.sliced(k - 1));
}

QByteArrayView trimBlanks(QByteArrayView text) {
  qsizetype b = 0;
  qsizetype e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  return text.sliced(b, e - b);
}

QString trimBlanks(const QString &text) {
  qsizetype b = 0;
  qsizetype e = text.size();
  while (b < e && text[b] == QLatin1Char(' ')) ++b;
  while (e > b && text[e - 1] == QLatin1Char(' ')) --e;
  return text.mid(b, e - b);
}

}  // namespace fields
