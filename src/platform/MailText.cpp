/*
 * Builds a complete mail as bytes, with each header value and the body encoded by its own function
 * and joined at the end. Addresses are the exception: they are inserted as given, so they have to
 * pass the address check first. Subject and body accept arbitrary text, because their encoders
 * replace or escape what a mail line cannot carry.
 */
#include "platform/MailText.h"

#include <QLocale>
#include <QTimeZone>

namespace mailtext {

namespace {

constexpr int kQpLine = 76;
constexpr int kEncodedChunk = 45;  // bytes of UTF-8 per encoded word (60 base64 characters)

bool isUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::optional<QByteArray> address(const QString &text) {
  const QString a = text.trimmed();
  if (a.isEmpty()) return std::nullopt;
  for (const QChar c : a) {
    if (c.unicode() < 0x21 || c.unicode() == 0x7F || c == QLatin1Char('<') ||
        c == QLatin1Char('>') || c == QLatin1Char(',') || c.category() == QChar::Other_Control)
      return std::nullopt;
  }
  return a.toUtf8();
}

QByteArray dateHeader(const QDateTime &t) {
  const QLocale c = QLocale::c();
  // The sign is taken from the whole offset, since hours alone would lose it: -30 minutes gives
  // "-0030", and -90 gives "-0130".
  const int offset = t.offsetFromUtc() / 60;
  const QString zone = QStringLiteral("%1%2%3")
                           .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                           .arg(std::abs(offset) / 60, 2, 10, QLatin1Char('0'))
                           .arg(std::abs(offset) % 60, 2, 10, QLatin1Char('0'));
  // The C locale keeps day and month names English whatever the user's settings.
  return (c.toString(t, QStringLiteral("ddd, d MMM yyyy HH:mm:ss ")) + zone).toLatin1();
}

QByteArray subjectHeader(const QString &subject) {
  QString s = subject;
  bool ascii = true;
  for (QChar &c : s) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.category() == QChar::Other_Control ||
        c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph)
      c = QLatin1Char(' ');
    if (c.unicode() > 0x7E) ascii = false;
  }
  // Text holding "=?" is encoded even when ASCII, or a reader could take it for an encoded word.
  // Long subjects also go that way, because only the encoded form is folded.
  if (ascii && s.size() <= 200 && !s.contains(QLatin1String("=?"))) return s.toLatin1();
  const QByteArray utf8 = s.toUtf8();
  QByteArray out;
  qsizetype i = 0;
  while (i < utf8.size()) {
    // The cut moves back to the start of a character: if a two-byte one begins at offset 44, this
    // word takes 44 bytes and the next starts with it. Each word then decodes on its own.
    qsizetype n = std::min<qsizetype>(kEncodedChunk, utf8.size() - i);
    while (i + n < utf8.size() && n > 1 && isUtf8Continuation(utf8[i + n])) --n;
    if (!out.isEmpty()) out += "\r\n ";
    out += "=?UTF-8?B?" + utf8.mid(i, n).toBase64() + "?=";
    i += n;
  }
  return out;
}

QByteArray quotedPrintable(const QString &body) {
  static const char hex[] = "0123456789ABCDEF";
  QString text = body;
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QByteArray out;
  const QList<QByteArray> lines = text.toUtf8().split('\n');
  for (qsizetype l = 0; l < lines.size(); ++l) {
    const QByteArray &line = lines[l];
    int col = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
      // Unsigned, because a negative char would give a negative index into the hex digits.
      const auto b = static_cast<unsigned char>(line[i]);
      const bool last = i + 1 == line.size();
      QByteArray piece;
      // A blank at the end of a line becomes "=20", as transports may strip it, and a leading dot
      // is escaped because SMTP gives it a special meaning.
      if ((b >= 33 && b <= 126 && b != '=' && !(b == '.' && col == 0)) ||
          ((b == ' ' || b == '\t') && !last)) {
        piece = QByteArray(1, static_cast<char>(b));
      } else {
        piece = QByteArray("=") + hex[b >> 4] + hex[b & 0xF];
      }
      // One column stays free for the "=" of a soft break. At column 74 a plain character still
      // fits, but a three-character escape would reach 77 and moves whole to the next line.
      if (col + piece.size() > kQpLine - 1) {
        out += "=\r\n";
        col = 0;
        // A dot that now starts a line is encoded like any other leading dot.
        if (piece == ".") piece = "=2E";
      }
      out += piece;
      col += static_cast<int>(piece.size());
    }
    if (l + 1 < lines.size()) out += "\r\n";
  }
  return out;
}

QByteArray compose(const QByteArray &from, const QByteArray &to, const QString &subject,
                   const QString &body, const QDateTime &date) {
  QByteArray m;
  m += "Date: " + dateHeader(date) + "\r\n";
  m += "From: <" + from + ">\r\n";
  m += "To: <" + to + ">\r\n";
  m += "Subject: " + subjectHeader(subject) + "\r\n";
  m += "MIME-Version: 1.0\r\n";
  m += "Content-Type: text/plain; charset=UTF-8\r\n";
  m += "Content-Transfer-Encoding: quoted-printable\r\n";
  m += "\r\n";
  const QByteArray text = quotedPrintable(body);
  m += text;
  // An empty body still gets one line end, and a body already ending in a break gets no second.
  if (!text.endsWith("\r\n")) m += "\r\n";
  return m;
}

}  // namespace mailtext
