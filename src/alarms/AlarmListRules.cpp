/*
 * Works out what a listed line shows and how many lines are over the maximum, from plain values,
 * without touching the list or the log.
 */
#include "alarms/AlarmListRules.h"

#include <QLocale>

#include "platform/VbText.h"

namespace alarmlist {

QString ShownLine(const QString &line) {
  const bool cut = line.size() > kShownChars;
  QString shown = cut ? line.left(kShownChars) : line;
  for (QChar &ch : shown) {
    const char16_t u = ch.unicode();
    if (u < 0x20 || (u >= 0x7F && u <= 0x9F)) ch = QLatin1Char(' ');
  }
  // Added after the cut, so a cut line shows kShownChars + 1 characters.
  if (cut) shown += QChar(0x2026);
  return shown;
}

double MaxListValue(const QString &maxListCount) { return vb::valNoBlanks(maxListCount); }

int LinesToTrim(int lineCount, const QString &maxListCount) {
  return LinesToTrim(lineCount, MaxListValue(maxListCount));
}

int LinesToTrim(int lineCount, double maximum) { return lineCount > maximum ? 1 : 0; }

std::optional<qint32> WholeMaximum(const QString &maxListCount) {
  bool ok = false;
  const double value = QLocale::c().toDouble(maxListCount.trimmed(), &ok);
  if (!ok) return std::nullopt;
  return vb::toInt32(value);
}

int OldestLinesToSelect(int lineCount, const QString &maxListCount) {
  const auto max = WholeMaximum(maxListCount);
  if (!max || *max >= lineCount) return 0;
  // 250 lines with a maximum of 200 give 50. A maximum of -5 over 10 lines gives 15, held to 10;
  // the 64-bit subtraction cannot overflow.
  return static_cast<int>(std::min<qint64>(lineCount, static_cast<qint64>(lineCount) - *max));
}

}  // namespace alarmlist
