/*
 * Turns the bytes of a metrics page into a Scrape that tests query by sample key. ScrapeText walks
 * the lines once, in page order, and fills the three maps as it goes; a sample is checked against
 * the HELP and TYPE lines read so far, which is how the order rules are kept. A broken rule adds
 * to the errors and reading goes on with the next line, so one call reports on the whole page.
 * Look at the errors before the maps: a line can be reported and still be stored.
 */
#pragma once
// A small scraper of the Prometheus text format for the metrics tests: it
// reads HELP and TYPE lines and samples, unescapes label values, and notes
// every line that breaks the format's rules (a sample before its family's
// HELP and TYPE, a family typed twice, a counter not named "_total", a
// malformed label or value).

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

struct Scrape {
  QMap<QString, QString> help;  // family -> help text, unescaped
  QMap<QString, QString> type;  // family -> "counter" / "gauge"
  // `name{label="value",...}` as written but with the values unescaped -> value.
  QMap<QString, double> samples;
  QStringList errors;

  bool has(const QString &sample) const { return samples.contains(sample); }
  // An absent sample gives -1, as would a sample whose value is -1; has() tells the two apart.
  double value(const QString &sample) const { return samples.value(sample, -1.0); }
};

inline Scrape ScrapeText(const QByteArray &text) {
  Scrape s;
  if (!text.endsWith('\n')) s.errors << QStringLiteral("the page does not end in a line feed");
  const QList<QByteArray> lines = text.split('\n');
  // The piece after the last line feed is skipped: it is empty on a page that ends well, and
  // otherwise it is the unfinished line reported above.
  for (qsizetype n = 0; n + 1 < lines.size(); ++n) {
    const QString line = QString::fromUtf8(lines.at(n));
    auto error = [&](const QString &why) {
      // The line and the reason go in by one call, so a "%3" within the line's own text is not
      // taken for a place marker.
      s.errors << QStringLiteral("line %1 (%2): %3").arg(n + 1).arg(line, why);
    };
    if (line.startsWith(QLatin1String("# HELP "))) {
      const QString rest = line.mid(7);
      const qsizetype blank = rest.indexOf(QLatin1Char(' '));
      const QString name = rest.left(blank);
      QString help = rest.mid(blank + 1);
      help.replace(QLatin1String("\\n"), QLatin1String("\n"));
      help.replace(QLatin1String("\\\\"), QLatin1String("\\"));
      if (s.help.contains(name)) error(QStringLiteral("a second HELP"));
      s.help.insert(name, help);
      continue;
    }
    if (line.startsWith(QLatin1String("# TYPE "))) {
      const QStringList parts = line.mid(7).split(QLatin1Char(' '));
      if (parts.size() != 2) {
        error(QStringLiteral("TYPE needs a name and a type"));
        continue;
      }
      if (s.type.contains(parts[0])) error(QStringLiteral("a second TYPE"));
      if (!s.help.contains(parts[0])) error(QStringLiteral("TYPE before HELP"));
      if (parts[1] == QLatin1String("counter") && !parts[0].endsWith(QLatin1String("_total")))
        error(QStringLiteral("a counter not named _total"));
      // Stored even after an error above, so the family's samples are not also reported for want
      // of a type; a second TYPE replaces the first.
      s.type.insert(parts[0], parts[1]);
      continue;
    }
    if (line.startsWith(QLatin1Char('#')) || line.isEmpty()) {
      error(QStringLiteral("not a line of the format"));
      continue;
    }
    // name, optional {labels}, blank, value.
    qsizetype i = 0;
    while (i < line.size() && (line[i].isLetterOrNumber() || line[i] == u'_' || line[i] == u':'))
      ++i;
    const QString name = line.left(i);
    QString key = name;
    if (i < line.size() && line[i] == u'{') {
      key += QLatin1Char('{');
      ++i;
      bool first = true;
      while (i < line.size() && line[i] != u'}') {
        if (!first) {
          // Leaves i on a character other than '}', so the check after the loop reports the
          // labels.
          if (line[i] != u',') break;
          ++i;
          key += QLatin1Char(',');
        }
        first = false;
        const qsizetype eq = line.indexOf(QLatin1String("=\""), i);
        if (eq < 0) break;
        key += line.mid(i, eq - i) + QStringLiteral("=\"");
        i = eq + 2;
        while (i < line.size() && line[i] != u'"') {
          // A backslash and its character are taken together, so an escaped quote does not end the
          // value: {type="\""} on the page becomes {type="""} in the key.
          if (line[i] == u'\\' && i + 1 < line.size()) {
            const QChar next = line[i + 1];
            key += next == u'n' ? QChar(u'\n') : next;
            i += 2;
          } else {
            key += line[i++];
          }
        }
        key += QLatin1Char('"');
        // Steps over the closing quote. If the line ended inside the value, i is now one past its
        // size, hence the >= below.
        ++i;
      }
      if (i >= line.size() || line[i] != u'}') {
        error(QStringLiteral("labels not closed"));
        continue;
      }
      key += QLatin1Char('}');
      ++i;
    }
    if (i >= line.size() || line[i] != u' ') {
      error(QStringLiteral("no blank before the value"));
      continue;
    }
    bool ok = false;
    // The whole rest of the line must be the number, so a timestamp after it is an error.
    const QString valueText = line.mid(i + 1);
    double value = valueText.toDouble(&ok);
    if (valueText == QLatin1String("NaN")) ok = true;
    if (!ok) error(QStringLiteral("not a value"));
    if (!s.type.contains(name) || !s.help.contains(name))
      error(QStringLiteral("a sample before its family's HELP and TYPE"));
    // The key has the labels in written order: the same labels in another order would be another
    // sample.
    if (s.samples.contains(key)) error(QStringLiteral("a sample twice"));
    s.samples.insert(key, value);
  }
  return s;
}
