#pragma once
// Comma-separated values as spreadsheets read them (RFC 4180): a header
// row, then one row per record, each line ended by CR LF. A field that
// holds a comma, a double quote, CR or LF is put in double quotes, a quote
// inside it doubled; any other field is written as it is. A text field that
// begins with "=", "+", "-", "@", TAB or CR (and is not a plain number) is
// written quoted with an apostrophe in front, so that a spreadsheet shows it
// as text rather than running it as a formula: an alarm text may come from
// anywhere. The text is UTF-8, without a byte order mark.
//
// Times are ISO 8601 with their offset from UTC; numbers are written the
// same whatever the locale of the machine or the program (a point before
// the decimals, no group separators), so that a file made in one room
// reads the same in another.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace csv {

struct Table {
  QStringList header;
  QList<QStringList> rows;
};

// One field, quoted when it needs to be.
QString field(const QString &text);
// One record: its fields joined by commas, ended by CR LF.
QString record(const QStringList &fields);
// The whole table, header first, in UTF-8.
QByteArray toCsv(const Table &table);

// "2027-01-01T14:05:00+01:00"; empty for an invalid time.
QString isoTime(const QDateTime &time);
// The shortest text that reads back as the same value: "12", "0.1",
// "-2.5", "1e+20"; "nan" and "inf" are written as empty fields.
QString number(double value);
QString number(float value);
QString number(qint64 value);

}  // namespace csv
