#include "operator_aids/AccessKeys.h"

namespace accesskeys {

namespace {

// Positions of the marking "&"s (not those of "&&") in a caption.
QList<qsizetype> marks(const QString &caption) {
  QList<qsizetype> at;
  for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != QLatin1Char('&')) continue;
    if (caption[i + 1] == QLatin1Char('&')) {
      ++i;  // a literal ampersand
      continue;
    }
    at << i;
  }
  return at;
}

// The caption without its marking "&"s, and where its key was in that text.
QString plain(const QString &caption, qsizetype &keyAt) {
  const QList<qsizetype> at = marks(caption);
  keyAt = -1;
  QString out;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (at.contains(i)) {
      if (keyAt < 0) keyAt = out.size();
      continue;
    }
    out += caption[i];
  }
  return out;
}

bool usable(QChar c) { return c.isLetterOrNumber(); }

}  // namespace

std::optional<QChar> keyOf(const QString &caption) {
  const QList<qsizetype> at = marks(caption);
  if (at.isEmpty()) return std::nullopt;
  return caption[at.front() + 1].toLower();
}

QStringList unique(const QStringList &captions, QString taken) {
  QStringList out;
  QList<qsizetype> keyless;
  for (const QString &caption : captions) {
    const std::optional<QChar> key = keyOf(caption);
    if (!key) {
      keyless << out.size();
      out << caption;
      continue;
    }
    qsizetype keyAt = -1;
    const QString text = plain(caption, keyAt);
    if (!taken.contains(*key) && marks(caption).size() == 1) {
      taken += *key;
      out << caption;
      continue;
    }
    // The first free character after the old key, then from the start.
    qsizetype chosen = -1;
    if (!taken.contains(*key)) chosen = keyAt;
    for (qsizetype i = keyAt + 1; chosen < 0 && i < text.size(); ++i)
      if (usable(text[i]) && !taken.contains(text[i].toLower())) chosen = i;
    for (qsizetype i = 0; chosen < 0 && i < keyAt; ++i)
      if (usable(text[i]) && !taken.contains(text[i].toLower())) chosen = i;
    if (chosen < 0) {
      out << text;
      continue;
    }
    taken += text[chosen].toLower();
    out << text.left(chosen) + QLatin1Char('&') + text.mid(chosen);
  }
  // A caption that had no key gets the first character still free, once
  // every caption with a key of its own has kept or moved it.
  for (const qsizetype at : keyless) {
    const QString &text = out[at];
    if (text.contains(QLatin1Char('&'))) continue;  // "R&&D": left as written
    for (qsizetype i = 0; i < text.size(); ++i) {
      if (!usable(text[i]) || taken.contains(text[i].toLower())) continue;
      taken += text[i].toLower();
      out[at] = text.left(i) + QLatin1Char('&') + text.mid(i);
      break;
    }
  }
  return out;
}

}  // namespace accesskeys
