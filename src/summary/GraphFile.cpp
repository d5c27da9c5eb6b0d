/*
 * Turns the 48 rows of five series into graph file text and back. Write() pads with blanks so that
 * each value starts on a print zone, while Read() ignores columns and goes by separators alone, so
 * files spaced differently can be read too. ReadFile() adds the file access and passes the bytes
 * to Read(). The path functions work on the text of a path and do not touch the disk.
 */
#include "summary/GraphFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>

#include "platform/RegularFile.h"

namespace graphfile {
namespace {

constexpr int kZone = 14;
constexpr int kNumbersPerGroup = 1 + SummaryData::kSeries;
constexpr qint64 kMaxFileBytes = 1 << 20;

QByteArray signedText(QByteArray digits) {
  return digits.startsWith('-') ? digits + ' ' : ' ' + digits + ' ';
}

bool isSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n'; }

std::optional<double> numberOf(QByteArrayView token) {
  static const QRegularExpression number(
      QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([EeDd][+-]?[0-9]+)?$"));
  const QString text = QString::fromLatin1(token);
  if (!number.match(text).hasMatch()) return std::nullopt;
  QByteArray plain = token.toByteArray();
  plain.replace('D', 'E').replace('d', 'E');
  bool ok = false;
  const double v = plain.toDouble(&ok);
  if (!ok || !std::isfinite(static_cast<float>(v))) return std::nullopt;
  return v;
}

}  // namespace

QByteArray NumberText(float value) {
  if (!std::isfinite(value)) value = 0;
  QByteArray digits = QByteArray::number(double(value), 'g', 7).toUpper();
  // "0.5" -> ".5", "-0.5" -> "-.5".
  if (digits.startsWith("0.")) digits.remove(0, 1);
  if (digits.startsWith("-0.")) digits.remove(1, 1);
  return signedText(digits);
}

QByteArray RowNumberText(int row) { return signedText(QByteArray::number(row)); }

QByteArray Write(const std::array<SummaryData::Series, SummaryData::kSeries> &values) {
  QByteArray file;
  for (int r = 0; r < SummaryData::kRows; ++r) {
    QByteArray line = RowNumberText(r);
    for (const auto &series : values) {
      // The next field starts at the first zone column after this text.
      const qsizetype zone = (line.size() + kZone - 1) / kZone * kZone;
      // " 0 " is 3 characters long, so 11 blanks follow and the first value starts at offset 14.
      line += QByteArray(zone - line.size(), ' ');
      line += NumberText(series[static_cast<size_t>(r)]);
    }
    file += line + "\r\n";
  }
  return file;
}

std::optional<std::vector<Group>> Read(QByteArrayView text) {
  std::vector<Group> groups;
  Group group;
  int field = 0;
  qsizetype i = 0;
  // A comma ends the field before it; one with no number since the previous
  // comma (or the start) ends an empty field, which is no number either.
  bool numberSinceComma = false;
  while (groups.size() < SummaryData::kRows) {
    for (; i < text.size() && isSeparator(text[i]); ++i) {
      if (text[i] != ',') continue;
      if (!numberSinceComma) return std::nullopt;
      numberSinceComma = false;
    }
    // Running out of text here means fewer than 48 complete groups, so a partly filled group is
    // dropped with the rest.
    if (i >= text.size()) return std::nullopt;
    qsizetype end = i;
    while (end < text.size() && !isSeparator(text[end])) ++end;
    const auto v = numberOf(text.sliced(i, end - i));
    if (!v) return std::nullopt;
    i = end;
    numberSinceComma = true;
    // Field 0 is the row number; fields 1 to 5 go to values[0] to values[4].
    if (field == 0)
      group.row = *v;
    else
      group.values[static_cast<size_t>(field - 1)] = static_cast<float>(*v);
    if (++field == kNumbersPerGroup) {
      groups.push_back(group);
      field = 0;
    }
  }
  return groups;
}

std::optional<std::vector<Group>> ReadFile(const QString &path) {
  QFile file;
  if (!openRegularFile(file, path)) return std::nullopt;
  // A failed read gives an empty array, which Read() refuses like any text that is too short. Text
  // beyond 1 MiB is not looked at.
  const QByteArray text = file.read(kMaxFileBytes);
  file.close();
  return Read(text);
}

bool PathAccepted(const QString &path) {
  // The directories count too: "/a.gph" has its first point at index 2 and passes, "a.gph" has it
  // at index 1 and does not.
  const qsizetype dot = path.indexOf(QLatin1Char('.'));
  return !path.isEmpty() && (dot < 0 || dot >= 2);
}

QString WithDefaultExtension(const QString &path) {
  if (path.isEmpty()) return path;
  // Only the part after the last "/" is searched, so "/data.d/week" still gets the extension.
  const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
  return name.contains(QLatin1Char('.')) ? path : path + QStringLiteral(".gph");
}

QString SavePreset(const QString &caption) {
  QString name = caption.mid(21) + QStringLiteral(".gph");
  name.replace(QLatin1Char('/'), QLatin1Char('_'));
  return name;
}

}  // namespace graphfile
