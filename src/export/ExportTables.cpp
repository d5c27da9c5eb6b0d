/*
 * Builds the tables for export as text fields, leaving the quoting to the CSV writer. Both alarm
 * functions rest on stampOf, so a line's time and the place where its text is cut come from one
 * parse, and an invalid time is the sign of a line without a stamp. Numbers go through
 * csv::number, so they do not depend on the locale.
 */
#include "export/ExportTables.h"

#include "gateway_view/CallDetailPage.h"

namespace export_tables {

namespace {

// Two decimal digits at text[at], or -1.
int twoDigits(const QString &text, qsizetype at) {
  if (at + 2 > text.size()) return -1;
  const QChar a = text[at], b = text[at + 1];
  // isDigit also accepts the digits of other scripts; the bound at '9' leaves ASCII digits only,
  // which the subtraction below needs.
  if (!a.isDigit() || !b.isDigit() || a.unicode() > '9' || b.unicode() > '9') return -1;
  return (a.unicode() - '0') * 10 + (b.unicode() - '0');
}

QString colourText(Colour c) {
  // The mask keeps the low 24 bits, so the text has exactly six hex digits: 0xFF becomes #0000FF.
  return QStringLiteral("#%1").arg(c.rgb & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

const QString kStamp = QStringLiteral(" ---");

}  // namespace

namespace {
// The time of a line's stamp and where its text begins, when it has one.
struct Stamp {
  QDateTime time;
  qsizetype textAt = 0;
};

Stamp stampOf(const QString &line) {
  // "03/03/01 02:05 PM ---": month, day, year, hour, minute, AM or PM; with
  // the operator aids' times the minute is followed by ":ss".
  if (line.size() < 21 || line[2] != u'/' || line[5] != u'/' || line[8] != u' ' || line[11] != u':')
    return {};
  const bool seconds = line.size() >= 24 && line[14] == u':';
  // Where AM or PM begins. The six characters from there, the two letters and the stamp's end, fit
  // the sizes tested: 15 + 6 = 21, or 18 + 6 = 24 with seconds.
  const qsizetype half = seconds ? 18 : 15;
  if (line[half - 1] != u' ' || line.mid(half + 2, 4) != kStamp) return {};
  const int month = twoDigits(line, 0), day = twoDigits(line, 3), year = twoDigits(line, 6);
  int hour = twoDigits(line, 9);
  const int minute = twoDigits(line, 12);
  const int second = seconds ? twoDigits(line, 15) : 0;
  const QString halfText = line.mid(half, 2);
  if (month < 0 || day < 0 || year < 0 || hour < 1 || hour > 12 || minute < 0 || second < 0)
    return {};
  if (halfText != QLatin1String("AM") && halfText != QLatin1String("PM")) return {};
  // 12 % 12 is 0, so 12 AM becomes 0 and 12 PM becomes 12, while 02 PM becomes 14.
  hour = hour % 12 + (halfText == QLatin1String("PM") ? 12 : 0);
  const QDate date(2000 + year, month, day);
  const QTime time(hour, minute, second);
  if (!date.isValid() || !time.isValid()) return {};
  return {QDateTime(date, time), half + 6};
}
}  // namespace

QDateTime alarmLineTime(const QString &line) { return stampOf(line).time; }

csv::Table alarmLines(const QStringList &lines) {
  csv::Table t;
  t.header = {QStringLiteral("Time"), QStringLiteral("Alarm")};
  t.rows.reserve(lines.size());
  for (const QString &line : lines) {
    const Stamp stamp = stampOf(line);
    t.rows.append({csv::isoTime(stamp.time), stamp.time.isValid() ? line.mid(stamp.textAt) : line});
  }
  return t;
}

csv::Table callStats(const CallStatsTable &stats, const QDateTime &counted) {
  csv::Table t;
  t.header = {QStringLiteral("Counted at"), QStringLiteral("Key"), QStringLiteral("Active calls")};
  const QString at = csv::isoTime(counted);
  for (const CallStatsTable::Entry &e : stats.entries)
    t.rows.append({at, e.key, csv::number(qint64{e.count})});
  t.rows.append({at, QStringLiteral("Total"), csv::number(qint64{stats.total})});
  return t;
}

csv::Table summary(const SummaryData &data) {
  csv::Table t;
  t.header = {QStringLiteral("Half hour from"),       QStringLiteral("Completion rate %"),
              QStringLiteral("Average duration s"),   QStringLiteral("Answer delay ms"),
              QStringLiteral("Chargeable minutes/h"), QStringLiteral("Call attempts/h")};
  for (int row = 0; row < SummaryData::kRows; ++row) {
    // Row 27 is 13:30: 27 / 2 = 13 and the odd row adds 30 minutes.
    QStringList fields{QTime(row / 2, (row % 2) * 30).toString(QStringLiteral("HH:mm"))};
    for (const SummaryData::Series &series : data.values) {
      const float v = series[static_cast<size_t>(row)];
      // A negative value stands for no data and leaves the field empty, so a true 0 stays apart
      // from it.
      fields << (v < 0 ? QString() : csv::number(v));
    }
    t.rows.append(fields);
  }
  return t;
}

csv::Table callDetail(const CallDetailPage &page) {
  csv::Table t;
  t.header = {QStringLiteral("Span"), QStringLiteral("DS0"), QStringLiteral("Call text"),
              QStringLiteral("Back colour"), QStringLiteral("Text colour")};
  for (int n = 1; n <= CallDetailPage::kLines; ++n) {
    const CallDetailLine &line = page.line(n);
    // Hidden lines are skipped but n still counts them, so the DS0 column can have gaps.
    if (!line.visible) continue;
    t.rows.append({csv::number(qint64{page.Span}), csv::number(qint64{n}), line.text,
                   colourText(line.colours.back), colourText(line.colours.text)});
  }
  return t;
}

}  // namespace export_tables
