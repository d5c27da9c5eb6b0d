/*
 * Reads the maximum leniently for trimming and strictly for selecting, so the same text can count
 * for one and not the other.
 */
#include "alarms/AlarmListRules.h"

#include <QLocale>

#include "platform/VbText.h"

namespace alarmlist {

double MaxListValue(const QString &maxListCount) { return vb::valNoBlanks(maxListCount); }

int LinesToTrim(int lineCount, const QString &maxListCount) {
  return lineCount > MaxListValue(maxListCount) ? 1 : 0;
}

std::optional<qint32> WholeMaximum(const QString &maxListCount) {
  bool ok = false;
  const double value = QLocale::c().toDouble(maxListCount.trimmed(), &ok);
  if (!ok) return std::nullopt;
  return vb::toInt32(value);
}

int OldestLinesToSelect(int lineCount, const QString &maxListCount) {
  const auto max = WholeMaximum(maxListCount);
  if (!max || *max >= lineCount) return 0;
  // With 10 lines, a maximum of 7 selects 3, and -5 gives 15, cut to 10. The 64-bit subtraction
  // cannot overflow.
  return static_cast<int>(std::min<qint64>(lineCount, static_cast<qint64>(lineCount) - *max));
}

}  // namespace alarmlist
