#pragma once
// The text of lookout.conf: an ini file as Qt's QSettings (IniFormat) reads
// and writes it, for values that are text. Keys "group/name" are written as
// "name=value" under "[group]", keys without a group under "[General]";
// characters outside letters, digits, "_", "-" and "." are written as %XX
// in keys, and a value is quoted where it holds ";", "," or "=" or starts
// or ends with a space. A line starting with ";" is a comment, and so is
// whatever follows an unquoted ";" in a value.

#include <QByteArray>
#include <QByteArrayView>
#include <QMap>
#include <QString>
#include <optional>

namespace prefsfile {

// A larger file is no file of choices the monitor made: it is not read, and
// never written over.
inline constexpr qint64 kMaxFileBytes = 1024 * 1024;

using Values = QMap<QString, QString>;

Values parse(QByteArrayView text);
QByteArray text(const Values &values);

// The values in the file at path; none (and no reason) when there is no
// file. Nothing, with the reason in why, when what is there is no regular
// file (a FIFO would block the reader for good), cannot be read or is
// larger than kMaxFileBytes.
std::optional<Values> read(const QString &path, QString *why);

}  // namespace prefsfile
