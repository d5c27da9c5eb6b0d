#pragma once
// Number and date text rules shared by every part of the monitor: the
// numeric value of a text, whole-number conversions that round half to even
// and fail out of range, the blank-prefixed number text, the "##" and "#.#"
// display formats and the fixed date forms.

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <optional>

namespace vb {

// Leading decimal number of a text: leading blanks skipped, optional sign,
// digits, optional decimal point with digits, optional exponent; blanks
// between these parts are skipped; reading stops at the first other
// character. 0 when the text does not begin with a number.
double val(QStringView text);
double val(QByteArrayView text);

namespace detail {
// val() without its shortcut for plain whole numbers: every text read by
// the general scan. val() gives the same double, bit for bit.
double scannedVal(QStringView text);
double scannedVal(QByteArrayView text);
}  // namespace detail

// The same number read after removing every blank, tab and line feed from
// the text ("2 50" gives 250).
double valNoBlanks(QStringView text);

// What toInt16 and toInt32 below do with a value that is not a whole number
// in range (most values are: those are taken inline).
std::optional<qint16> roundToInt16(double value);
std::optional<qint32> roundToInt32(double value);

// Nearest whole number, halves to the even neighbour; nothing when the value
// is not finite or does not fit the target width.
inline std::optional<qint16> toInt16(double value) {
  if (value >= -32768.0 && value <= 32767.0) {
    const auto t = static_cast<qint16>(value);
    if (static_cast<double>(t) == value) return t;
  }
  return roundToInt16(value);
}

inline std::optional<qint32> toInt32(double value) {
  if (value >= -2147483648.0 && value <= 2147483647.0) {
    const auto t = static_cast<qint32>(value);
    if (static_cast<double>(t) == value) return t;
  }
  return roundToInt32(value);
}

// Decimal text of a number with one blank before it when it is not negative
// and "-" when it is; fraction digits only when there is a fraction
// (417 -> " 417", -3 -> "-3", 2.5 -> " 2.5").
QString numberText(qint64 value);
QString numberText(double value);

// Display formats, halves rounded away from zero.
// "##": whole number without leading zeros, 0 gives the empty text.
QString formatWhole(double value);
// "#.#": one decimal; no whole part when it is 0; the decimal digit left out
// when it is 0 (0.2 -> ".2", 1 -> "1.", 2.5 -> "2.5", 0 -> ".").
QString formatOneDecimal(double value);

// Date forms.
QString dateMmDdYy(const QDateTime &t);        // "12/15/26 " (with its trailing blank)
QString timeHhMmAmPm(const QDateTime &t);      // "02:05 PM"
QString dateDdMmYyHhNnSs(const QDateTime &t);  // "15,12,26 14:05:17"
QString generalDate(const QDateTime &t);       // "3/3/2001 2:05:17 PM"

// Reads the "dd,mm,yy hh:nn:ss" form back; an invalid QDateTime when the text
// is not of that form.
QDateTime parseDdMmYyHhNnSs(QStringView text);

}  // namespace vb
