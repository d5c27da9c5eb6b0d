// The configuration file reader on any bytes. What it reads, written out
// and read again, gives the same file. Only the entry numbers of scheduled
// commands may change: the writer skips entries without a command text, and
// the reader numbers entries in file order, so the ones after such a gap
// move up. Their times and texts stay. And MAX_ALARMS is written without
// quotes, so a comma in it ends the value when it is read back, and it is not
// written at all when the alarm list's limit it gives is the default one;
// only the limit counts, and that stays. A limit read as a number is written
// in its decimal form, 15 digits at most, so a long one may come back a
// little different; the list compares its line count with the limit, so
// two limits are the same when every line count compares alike.

#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <cmath>

#include "FuzzInput.h"
#include "app/IniFile.h"
#include "app/Settings.h"
#include "platform/VbText.h"

namespace {
QString withoutEntryNumbers(const QByteArray &file) {
  static const QRegularExpression number(QStringLiteral("^SCHED_CMD,\" *\\d+ - "),
                                         QRegularExpression::MultilineOption);
  static const QRegularExpression maxAlarms(QStringLiteral("^MAX_ALARMS,.*$"),
                                            QRegularExpression::MultilineOption);
  return QString::fromLatin1(file)
      .replace(number, QStringLiteral("SCHED_CMD,\" - "))
      .replace(maxAlarms, QString());
}

bool sameNumber(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// What the alarm list makes of a limit: a line count is over it or not, and
// line counts run from 0 to 2^31 - 1.
double lineLimit(const QString &maxListCount) {
  const double v = vb::valNoBlanks(maxListCount);
  if (std::isnan(v)) return v;
  return std::floor(std::clamp(v, -1.0, 2147483648.0));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray text(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  Settings settings;
  ReadIniText(text, settings);

  const QByteArray written = IniFileText(settings, IniWindowStateFrom(settings));
  Settings again;
  ReadIniText(written, again);
  const QByteArray rewritten = IniFileText(again, IniWindowStateFrom(again));
  const bool same =
      withoutEntryNumbers(rewritten) == withoutEntryNumbers(written) &&
      sameNumber(lineLimit(IniWindowStateFrom(again).maxListCount),
                 lineLimit(IniWindowStateFrom(settings).maxListCount));
  if (!same) {
    // Whole, NUL bytes included.
    std::fputs("written:\n", stderr);
    std::fwrite(written.constData(), 1, static_cast<size_t>(written.size()), stderr);
    std::fputs("\nrewritten:\n", stderr);
    std::fwrite(rewritten.constData(), 1, static_cast<size_t>(rewritten.size()), stderr);
    std::fputs("\n", stderr);
  }
  FUZZ_CHECK(same);
  return 0;
}
