#include "export/CsvWriter.h"

#include <array>
#include <charconv>
#include <cmath>

namespace csv {

namespace {

template <typename T>
QString shortest(T value) {
  if (!std::isfinite(value)) return {};
  // std::to_chars never looks at the locale.
  std::array<char, 64> buffer{};
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  if (error != std::errc()) return {};
  return QString::fromLatin1(buffer.data(), end - buffer.data());
}

// A spreadsheet takes a cell that begins with one of these for a formula
// (or, for TAB and CR, strips them and looks again).
bool formulaLead(QChar c) {
  return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r';
}

// "-2.5", "+7", "-1e+20": read as a number, not run as a formula.
bool plainNumber(const QString &text) {
  const QByteArray bytes = text.toLatin1();
  const char *begin = bytes.constData();
  const char *end = begin + bytes.size();
  if (*begin == '+') ++begin;  // from_chars takes a minus only
  double value = 0;
  const auto [at, error] = std::from_chars(begin, end, value);
  return error == std::errc() && at == end && begin != end;
}

}  // namespace

QString field(const QString &text) {
  if (!text.isEmpty() && formulaLead(text[0]) && !plainNumber(text)) {
    // Kept as text: an apostrophe in front, inside quotes, which the
    // spreadsheet shows without it.
    QString out;
    out.reserve(text.size() + 3);
    out += QLatin1String("\"'");
    for (const QChar c : text) {
      if (c == u'"') out += u'"';
      out += c;
    }
    out += u'"';
    return out;
  }
  bool quote = false;
  for (const QChar c : text)
    if (c == u',' || c == u'"' || c == u'\r' || c == u'\n') {
      quote = true;
      break;
    }
  if (!quote) return text;
  QString out;
  out.reserve(text.size() + 2);
  out += u'"';
  for (const QChar c : text) {
    if (c == u'"') out += u'"';
    out += c;
  }
  out += u'"';
  return out;
}

QString record(const QStringList &fields) {
  QString line;
  for (qsizetype i = 0; i < fields.size(); ++i) {
    if (i > 0) line += u',';
    line += field(fields[i]);
  }
  line += QLatin1String("\r\n");
  return line;
}

QByteArray toCsv(const Table &table) {
  QString text = record(table.header);
  for (const QStringList &row : table.rows) text += record(row);
  return text.toUtf8();
}

QString isoTime(const QDateTime &time) {
  if (!time.isValid()) return {};
  // With the offset written out, also for local time: the file may be read
  // in another time zone.
  const QDateTime fixed = time.toOffsetFromUtc(time.offsetFromUtc());
  QString text = fixed.toString(Qt::ISODate);
  if (text.endsWith(u'Z')) {
    text.chop(1);
    text += QLatin1String("+00:00");
  }
  return text;
}

QString number(double value) { return shortest(value); }
QString number(float value) { return shortest(value); }
QString number(qint64 value) { return QString::number(value); }

}  // namespace csv
