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

}  // namespace

QString field(const QString &text) {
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
