#pragma once
// Field rules for message payloads. Positions count from 1, as the message
// formats are described; 0 means "none" / "before the first character".

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace fields {

// Position of the first "," found by searching from position k + 1; 0 when
// there is none.
qsizetype commaAfter(QByteArrayView text, qsizetype k);

// The text strictly between positions a and b; nothing when b <= a.
std::optional<QByteArrayView> between(QByteArrayView text, qsizetype a, qsizetype b);

// Up to n characters starting at position k (fewer at the end, none beyond it).
QByteArrayView midAt(QByteArrayView text, qsizetype k, qsizetype n);

// The number of the text from position k on (its leading decimal number);
// 0 when k is beyond the end.
double numberAt(QByteArrayView text, qsizetype k);

// The text without leading and trailing blanks (spaces only).
QByteArrayView trimBlanks(QByteArrayView text);
QString trimBlanks(const QString &text);

// Message bytes as shown text (single-byte, Latin-1).
inline QString shown(QByteArrayView text) { return QString::fromLatin1(text); }

}  // namespace fields
