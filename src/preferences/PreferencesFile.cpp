#include "preferences/PreferencesFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "platform/RegularFile.h"

namespace prefsfile {
namespace {

const QLatin1String kRootSection("General");

int hexValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

// The character an escape names. Escapes name UTF-16 units, so a character
// beyond them comes as two, which pair again; half of a pair left alone,
// which no UTF-8 file can hold, reads as the replacement character (see
// pairedOnly).
QChar textChar(uint code) { return QChar(static_cast<char16_t>(code)); }

QString pairedOnly(QString text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      ++i;
      continue;
    }
    if (c.isSurrogate()) text[i] = QChar(QChar::ReplacementCharacter);
  }
  return text;
}

QString hex(char16_t u, int digits) {
  return QString::number(u, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

QString escapeKey(QStringView key) {
  QString out;
  for (QChar c : key) {
    const char16_t u = c.unicode();
    if (u == '/')
      out += QLatin1Char('\\');
    else if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
             u == '_' || u == '-' || u == '.')
      out += c;
    else if (u <= 0xFF)
      out += QLatin1Char('%') + hex(u, 2);
    else
      out += QLatin1String("%U") + hex(u, 4);
  }
  return out;
}

QString unescapeKey(QStringView key) {
  QString out;
  for (qsizetype i = 0; i < key.size(); ++i) {
    const QChar c = key[i];
    if (c == QLatin1Char('\\')) {
      out += QLatin1Char('/');
      continue;
    }
    if (c == QLatin1Char('%')) {
      const bool wide = i + 1 < key.size() && key[i + 1] == QLatin1Char('U');
      const qsizetype from = i + (wide ? 2 : 1);
      const int digits = wide ? 4 : 2;
      int code = 0;
      bool ok = from + digits <= key.size();
      for (int d = 0; ok && d < digits; ++d) {
        const int h = hexValue(key[from + d]);
        ok = h >= 0;
        code = code * 16 + h;
      }
      if (ok) {
        out += textChar(code);
        i = from + digits - 1;
        continue;
      }
    }
    out += c;
  }
  return pairedOnly(out);
}

QString escapeValue(QString value) {
  if (value.startsWith(QLatin1Char('@'))) value.prepend(QLatin1Char('@'));
  QString out;
  bool quote = false;
  bool escapeHexDigit = false;  // after \x.., a hex digit would read as part of it
  for (QChar c : std::as_const(value)) {
    const char16_t u = c.unicode();
    if (u == ';' || u == ',' || u == '=') quote = true;
    if (escapeHexDigit && hexValue(c) >= 0) {
      out += QLatin1String("\\x") + hex(u, 1);
      continue;
    }
    escapeHexDigit = false;
    switch (u) {
      case '\a':
        out += QLatin1String("\\a");
        break;
      case '\b':
        out += QLatin1String("\\b");
        break;
      case '\f':
        out += QLatin1String("\\f");
        break;
      case '\n':
        out += QLatin1String("\\n");
        break;
      case '\r':
        out += QLatin1String("\\r");
        break;
      case '\t':
        out += QLatin1String("\\t");
        break;
      case '\v':
        out += QLatin1String("\\v");
        break;
      case '"':
      case '\\':
        out += QLatin1Char('\\');
        out += c;
        break;
      default:
        if (u <= 0x1F || u == 0x7F) {
          out += QLatin1String("\\x") + hex(u, 1);
          escapeHexDigit = true;
        } else {
          out += c;
        }
    }
  }
  // Blanks at either end (a no-break space too) are kept only in quotes.
  if (quote || (!out.isEmpty() && (out.front().isSpace() || out.back().isSpace())))
    out = QLatin1Char('"') + out + QLatin1Char('"');
  return out;
}

// Nothing for a value written as "no value".
std::optional<QString> unescapeValue(QStringView text) {
  QString out;
  qsizetype kept = 0;  // spaces outside quotes at the end are no part of the value
  bool quoted = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    QChar c = text[i];
    if (c == QLatin1Char('"')) {
      quoted = !quoted;
      kept = out.size();
      continue;
    }
    if (!quoted && c == QLatin1Char(';')) break;
    if (c == QLatin1Char('\\') && i + 1 < text.size()) {
      const QChar e = text[++i];
      const char16_t u = e.unicode();
      if (u == 'x' || (u >= '0' && u <= '7')) {
        const int base = u == 'x' ? 16 : 8;
        qsizetype at = u == 'x' ? i + 1 : i;
        uint code = 0;
        for (; at < text.size(); ++at) {
          const int d = hexValue(text[at]);
          if (d < 0 || d >= base) break;
          code = (code * base + uint(d)) & 0xFFFF;
        }
        i = at - 1;
        out += textChar(code);
      } else {
        static const QLatin1String from("abfnrtv\"'\\?");
        static const char16_t to[] = {'\a', '\b', '\f', '\n', '\r', '\t',
                                      '\v', '"',  '\'', '\\', '?'};
        const qsizetype k = from.indexOf(e);
        if (k < 0) continue;  // no escape: dropped
        out += QChar(to[k]);
      }
      kept = out.size();
      continue;
    }
    if (!quoted && c.isSpace()) {
      if (!out.isEmpty()) out += c;
      continue;
    }
    out += c;
    kept = out.size();
  }
  out.truncate(kept);
  if (out == QLatin1String("@Invalid()")) return std::nullopt;
  if (out.startsWith(QLatin1String("@@"))) out.remove(0, 1);
  return pairedOnly(out);
}

bool endsInLoneBackslash(const QString &text) {
  qsizetype n = 0;
  while (n < text.size() && text[text.size() - 1 - n] == QLatin1Char('\\')) ++n;
  return n % 2 == 1;
}

// A key as the settings name it: no slash at either end and none doubled
// ("/a//b/" is "a/b"), so that a group or key name a hand edit gave a slash
// of its own is written back as it reads.
QString normalisedKey(const QString &key) {
  QString out;
  out.reserve(key.size());
  for (const QChar c : key) {
    if (c == QLatin1Char('/') && (out.isEmpty() || out.endsWith(QLatin1Char('/')))) continue;
    out += c;
  }
  if (out.endsWith(QLatin1Char('/'))) out.chop(1);
  return out;
}

}  // namespace

Values parse(QByteArrayView bytes) {
  const QString text = QString::fromUtf8(bytes);
  const QStringList lines = text.split(QLatin1Char('\n'));
  Values values;
  QString section;
  for (qsizetype n = 0; n < lines.size(); ++n) {
    QString line = lines[n];
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';'))) continue;
    if (t.startsWith(QLatin1Char('['))) {
      qsizetype end = t.indexOf(QLatin1Char(']'));
      const QString raw = t.mid(1, end < 0 ? -1 : end - 1).trimmed();
      if (raw.compare(kRootSection, Qt::CaseInsensitive) == 0)
        section.clear();
      else if (raw.compare(QLatin1String("%General"), Qt::CaseInsensitive) == 0)
        section = raw.mid(1);  // a group named so, not the keys without one
      else
        section = unescapeKey(raw);
      continue;
    }
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq < 0) continue;
    const QString key = unescapeKey(QStringView(t).left(eq).trimmed());
    if (key.isEmpty()) continue;
    // A value ending in a backslash of its own (not the second of an
    // escaped one) goes on on the next line.
    QString value = t.mid(eq + 1);
    while (endsInLoneBackslash(value) && n + 1 < lines.size()) {
      value.chop(1);
      QString next = lines[++n];
      if (next.endsWith(QLatin1Char('\r'))) next.chop(1);
      value += next;
    }
    const QString full = normalisedKey(section.isEmpty() ? key : section + QLatin1Char('/') + key);
    if (full.isEmpty()) continue;
    if (const auto v = unescapeValue(value))
      values.insert(full, *v);
    else
      values.remove(full);
  }
  return values;
}

QByteArray text(const Values &values) {
  // Keys without a group first, then each group in order.
  QMap<QString, QStringList> sections;
  for (auto it = values.cbegin(); it != values.cend(); ++it) {
    const qsizetype slash = it.key().indexOf(QLatin1Char('/'));
    const QString section = slash < 0 ? QString() : it.key().left(slash);
    const QString name = slash < 0 ? it.key() : it.key().mid(slash + 1);
    sections[section] << escapeKey(name) + QLatin1Char('=') + escapeValue(it.value());
  }
  QString out;
  for (auto it = sections.cbegin(); it != sections.cend(); ++it) {
    if (!out.isEmpty()) out += QLatin1Char('\n');
    QString name = it.key().isEmpty() ? QString(kRootSection) : escapeKey(it.key());
    // A group named like the keys without one, in any case, is told apart.
    if (it.key().compare(kRootSection, Qt::CaseInsensitive) == 0) name.prepend(QLatin1Char('%'));
    out += QLatin1Char('[') + name + QLatin1String("]\n");
    for (const QString &line : it.value()) out += line + QLatin1Char('\n');
  }
  return out.toUtf8();
}

std::optional<Values> read(const QString &path, QString *why) {
  const QFileInfo info(path);
  if (!info.exists() && !info.isSymLink()) return Values();
  QFile file;
  if (!openRegularFile(file, path)) {
    if (why) *why = path + QStringLiteral(" is no regular file that can be read");
    return std::nullopt;
  }
  const QByteArray bytes = file.read(kMaxFileBytes + 1);
  if (bytes.size() > kMaxFileBytes) {
    if (why) *why = path + QStringLiteral(" is larger than %1 KB").arg(kMaxFileBytes / 1024);
    return std::nullopt;
  }
  if (file.error() != QFileDevice::NoError) {
    if (why) *why = path + QStringLiteral(" cannot be read: ") + file.errorString();
    return std::nullopt;
  }
  return parse(bytes);
}

}  // namespace prefsfile
