#include "platform/VbText.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

namespace vb {
namespace {

// The C locale for number conversion: a QCoreApplication adopts the user's
// locale, under which strtod would read "2.5" as 2 where the decimal
// separator is a comma.
locale_t cLocale() {
  static const locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
  return loc;
}

// Scans a decimal number at the start of a character sequence: blanks, then
// an optional sign, digits, an optional decimal point with digits and an
// optional exponent. Blanks are skipped before the sign and between these
// parts, never inside a run of digits. Reading stops at the first other
// character.
template <typename CharAt>
double scanNumber(qsizetype size, CharAt at) {
  qsizetype i = 0;
  auto skipBlanks = [&] {
    while (i < size && at(i) == ' ') ++i;
  };
  auto isDigit = [&](qsizetype k) { return k < size && at(k) >= '0' && at(k) <= '9'; };

  skipBlanks();
  bool negative = false;
  if (i < size && (at(i) == '+' || at(i) == '-')) {
    negative = at(i) == '-';
    ++i;
    skipBlanks();
  }
  bool anyDigit = false;
  // A whole number of up to 15 digits is exact in a double: it is read here,
  // without strtod, unless a fraction or an exponent follows.
  qint64 whole = 0;
  int wholeDigits = 0;
  const qsizetype digitsFrom = i;
  while (isDigit(i)) {
    const char c = at(i++);
    if (++wholeDigits <= 15) whole = whole * 10 + (c - '0');
    anyDigit = true;
  }
  const qsizetype digitsTo = i;
  skipBlanks();
  const bool mayHaveExponent =
      i < size && (at(i) == 'e' || at(i) == 'E' || at(i) == 'd' || at(i) == 'D');
  if (anyDigit && wholeDigits <= 15 && !mayHaveExponent && !(i < size && at(i) == '.'))
    return negative ? -static_cast<double>(whole) : static_cast<double>(whole);
  // Everything else goes through strtod, as sign, digits, fraction and
  // exponent without the blanks between them.
  std::string buf;
  if (negative) buf += '-';
  for (qsizetype k = digitsFrom; k < digitsTo; ++k) buf += at(k);
  if (i < size && at(i) == '.') {
    ++i;
    buf += '.';
    while (isDigit(i)) {
      buf += at(i++);
      anyDigit = true;
    }
    skipBlanks();
  }
  if (!anyDigit) return 0.0;
  if (i < size && (at(i) == 'e' || at(i) == 'E' || at(i) == 'd' || at(i) == 'D')) {
    qsizetype j = i + 1;
    std::string exp = "e";
    if (j < size && (at(j) == '+' || at(j) == '-')) exp += at(j++);
    bool expDigit = false;
    while (isDigit(j)) {
      exp += at(j++);
      expDigit = true;
    }
    if (expDigit) buf += exp;
  }
  // Very long digit runs are still read; out-of-range values saturate to inf.
  return strtod_l(buf.c_str(), nullptr, cLocale());
}

char latin1At(QStringView s, qsizetype i) {
  const char16_t c = s[i].unicode();
  return c < 128 ? static_cast<char>(c) : '\x7f';
}

// The common field, a whole number of at most 15 digits after optional
// blanks and sign, ended by the text's end or by a character that cannot
// continue a number (a comma, a letter other than an exponent's): read in
// one pass over the characters. Anything else is left to scanNumber, which
// gives the same value for these texts. Nothing when it is left.
template <typename Char>
std::optional<double> plainWhole(const Char *p, const Char *end) {
  while (p < end && *p == ' ') ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
    while (p < end && *p == ' ') ++p;
  }
  const Char *digits = p;
  qint64 whole = 0;
  while (p < end && p - digits < 15 && *p >= '0' && *p <= '9') whole = whole * 10 + (*p++ - '0');
  if (p == digits) return std::nullopt;
  if (p < end) {
    const Char c = *p;
    if ((c >= '0' && c <= '9') || c == ' ' || c == '.' || c == 'e' || c == 'E' || c == 'd' ||
        c == 'D')
      return std::nullopt;
  }
  return negative ? -static_cast<double>(whole) : static_cast<double>(whole);
}

}  // namespace

double val(QStringView text) {
  if (const auto v = plainWhole(text.utf16(), text.utf16() + text.size())) return *v;
  return detail::scannedVal(text);
}

double val(QByteArrayView text) {
  if (const auto v = plainWhole(text.data(), text.data() + text.size())) return *v;
  return detail::scannedVal(text);
}

namespace detail {

double scannedVal(QStringView text) {
  return scanNumber(text.size(), [&](qsizetype i) { return latin1At(text, i); });
}

double scannedVal(QByteArrayView text) {
  return scanNumber(text.size(), [&](qsizetype i) { return text[i]; });
}

}  // namespace detail

double valNoBlanks(QStringView text) {
  std::string kept;
  kept.reserve(static_cast<size_t>(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char c = latin1At(text, i);
    if (c != ' ' && c != '\t' && c != '\n') kept += c;
  }
  return scanNumber(static_cast<qsizetype>(kept.size()),
                    [&](qsizetype i) { return kept[static_cast<size_t>(i)]; });
}

namespace {
template <typename T>
std::optional<T> roundTo(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  const double r = std::nearbyint(value);  // default mode: halves to even
  if (r < static_cast<double>(std::numeric_limits<T>::min()) ||
      r > static_cast<double>(std::numeric_limits<T>::max()))
    return std::nullopt;
  return static_cast<T>(r);
}
}  // namespace

std::optional<qint16> roundToInt16(double value) { return roundTo<qint16>(value); }
std::optional<qint32> roundToInt32(double value) { return roundTo<qint32>(value); }

QString numberText(qint64 value) {
  const QString digits = QString::number(value);
  return value < 0 ? digits : QLatin1Char(' ') + digits;
}

QString numberText(double value) {
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
    return numberText(static_cast<qint64>(value));
  const QString digits = QString::number(value, 'g', 15);
  return value < 0 ? digits : QLatin1Char(' ') + digits;
}

QString formatWhole(double value) {
  const double r = std::round(value);  // halves away from zero
  if (r == 0.0 || !std::isfinite(r)) return QString();
  return QString::number(r, 'f', 0);
}

QString formatOneDecimal(double value) {
  if (!std::isfinite(value)) return QStringLiteral(".");
  const double tenths = std::round(std::fabs(value) * 10.0);
  const double whole = std::floor(tenths / 10.0);
  const int digit = static_cast<int>(tenths - whole * 10.0);
  QString text;
  if (value < 0 && tenths != 0.0) text += QLatin1Char('-');
  if (whole != 0.0) text += QString::number(whole, 'f', 0);
  text += QLatin1Char('.');
  if (digit != 0) text += QString::number(digit);
  return text;
}

QString dateMmDdYy(const QDateTime &t) { return t.toString(QStringLiteral("MM/dd/yy ")); }

QString timeHhMmAmPm(const QDateTime &t) {
  const int h24 = t.time().hour();
  const int h12 = h24 % 12 == 0 ? 12 : h24 % 12;
  return QStringLiteral("%1:%2 %3")
      .arg(h12, 2, 10, QLatin1Char('0'))
      .arg(t.time().minute(), 2, 10, QLatin1Char('0'))
      .arg(h24 < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QString dateDdMmYyHhNnSs(const QDateTime &t) {
  return t.toString(QStringLiteral("dd,MM,yy HH:mm:ss"));
}

QString generalDate(const QDateTime &t) {
  const int h24 = t.time().hour();
  const int h12 = h24 % 12 == 0 ? 12 : h24 % 12;
  return QStringLiteral("%1/%2/%3 %4:%5:%6 %7")
      .arg(t.date().month())
      .arg(t.date().day())
      .arg(t.date().year())
      .arg(h12)
      .arg(t.time().minute(), 2, 10, QLatin1Char('0'))
      .arg(t.time().second(), 2, 10, QLatin1Char('0'))
      .arg(h24 < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QDateTime parseDdMmYyHhNnSs(QStringView text) {
  // Read field by field: a parser that first places "yy" in the 1900s
  // cannot represent 29 February of 2000.
  const QStringView t = text.trimmed();
  static constexpr char kShape[] = "00,00,00 00:00:00";
  if (t.size() != static_cast<qsizetype>(sizeof(kShape) - 1)) return QDateTime();
  for (qsizetype i = 0; i < t.size(); ++i) {
    const char16_t c = t[i].unicode();
    const char want = kShape[i];
    if (want == '0' ? (c < u'0' || c > u'9') : c != static_cast<char16_t>(want)) return QDateTime();
  }
  auto field = [&](qsizetype at) {
    return (t[at].unicode() - u'0') * 10 + (t[at + 1].unicode() - u'0');
  };
  const int yy = field(6);
  const QDate date(yy < 50 ? 2000 + yy : 1900 + yy, field(3), field(0));
  const QTime time(field(9), field(12), field(15));
  if (!date.isValid() || !time.isValid()) return QDateTime();
  return QDateTime(date, time);
}

}  // namespace vb
