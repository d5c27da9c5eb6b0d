#include "platform/VbText.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace vb {
namespace {

// Scans a number at the start of a character sequence. `skip` tells which
// characters are ignored wherever they stand while the number is read.
template <typename CharAt, typename Skip>
double scanNumber(qsizetype size, CharAt at, Skip skip) {
  qsizetype i = 0;
  auto skipAll = [&] {
    while (i < size && skip(at(i))) ++i;
  };
  auto isDigit = [&](qsizetype k) { return k < size && at(k) >= '0' && at(k) <= '9'; };

  std::string buf;
  skipAll();
  if (i < size && (at(i) == '+' || at(i) == '-')) {
    if (at(i) == '-') buf += '-';
    ++i;
    skipAll();
  }
  bool anyDigit = false;
  while (isDigit(i) || (i < size && skip(at(i)))) {
    if (isDigit(i)) {
      buf += at(i);
      anyDigit = true;
    }
    ++i;
  }
  if (i < size && at(i) == '.') {
    ++i;
    buf += '.';
    while (isDigit(i) || (i < size && skip(at(i)))) {
      if (isDigit(i)) {
        buf += at(i);
        anyDigit = true;
      }
      ++i;
    }
  }
  if (!anyDigit) return 0.0;
  if (i < size && (at(i) == 'e' || at(i) == 'E' || at(i) == 'd' || at(i) == 'D')) {
    qsizetype j = i + 1;
    std::string exp = "e";
    while (j < size && skip(at(j))) ++j;
    if (j < size && (at(j) == '+' || at(j) == '-')) {
      exp += at(j);
      ++j;
    }
    bool expDigit = false;
    while (isDigit(j) || (j < size && skip(at(j)))) {
      if (isDigit(j)) {
        exp += at(j);
        expDigit = true;
      }
      ++j;
    }
    if (expDigit) buf += exp;
  }
  // Very long digit runs are still read by strtod; it saturates to inf.
  return std::strtod(buf.c_str(), nullptr);
}

char16_t latin1At(QStringView s, qsizetype i) {
  const char16_t c = s[i].unicode();
  return c < 128 ? c : u'\x7f';
}

}  // namespace

double val(QStringView text) {
  return scanNumber(
      text.size(), [&](qsizetype i) { return static_cast<char>(latin1At(text, i)); },
      [](char c) { return c == ' '; });
}

double val(QByteArrayView text) {
  return scanNumber(
      text.size(), [&](qsizetype i) { return text[i]; }, [](char c) { return c == ' '; });
}

double valNoBlanks(QStringView text) {
  return scanNumber(
      text.size(), [&](qsizetype i) { return static_cast<char>(latin1At(text, i)); },
      [](char c) { return c == ' ' || c == '\t' || c == '\n'; });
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

std::optional<qint16> toInt16(double value) { return roundTo<qint16>(value); }
std::optional<qint32> toInt32(double value) { return roundTo<qint32>(value); }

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

QString dateMmDdYy(const QDateTime &t) {
  return t.toString(QStringLiteral("MM/dd/yy "));
}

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
  QDateTime t = QLocale::c().toDateTime(text.trimmed().toString(),
                                        QStringLiteral("dd,MM,yy HH:mm:ss"));
  if (t.isValid() && t.date().year() < 1950) t = t.addYears(100);
  return t;
}

}  // namespace vb
