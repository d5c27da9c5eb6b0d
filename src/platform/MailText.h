#pragma once
// The text of one mail as it goes to an SMTP server: headers built here
// (Date, From, To, Subject, MIME), then a quoted-printable UTF-8 body, every
// line ending in CR LF. No CR or LF from a setting or a page text can enter
// a header: line breaks in the subject become blanks, and addresses holding
// control characters or angle brackets are refused.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace mailtext {

// An address fit for a header and an SMTP envelope: not empty, no control
// characters, blanks, angle brackets or commas. Trimmed on the way.
std::optional<QByteArray> address(const QString &text);

// "Tue, 15 Dec 2026 09:12:08 +0000"
QByteArray dateHeader(const QDateTime &t);

// The subject as one header value: line breaks and other control characters
// become blanks; non-ASCII text is encoded (RFC 2047, UTF-8, base64).
QByteArray subjectHeader(const QString &subject);

// Quoted-printable body: line breaks (CR LF, LF or CR) become CR LF, lines
// are folded at 76 characters with soft breaks.
QByteArray quotedPrintable(const QString &body);

// The whole mail. from and to must come from address().
QByteArray compose(const QByteArray &from, const QByteArray &to, const QString &subject,
                   const QString &body, const QDateTime &date);

}  // namespace mailtext
