// The configuration file reader on any bytes. What it reads, written out
// and read again, gives the same file. Only the entry numbers of scheduled
// commands may change: the writer skips entries without a command text, and
// the reader numbers entries in file order, so the ones after such a gap
// move up. Their times and texts stay. And MAX_ALARMS is written without
// quotes, so a comma in it ends the value when it is read back, and it is not
// written at all when the alarm list's limit it gives is the default one;
// only the limit counts, and that stays.

#include <QRegularExpression>
#include <QString>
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
      sameNumber(vb::valNoBlanks(IniWindowStateFrom(again).maxListCount),
                 vb::valNoBlanks(IniWindowStateFrom(settings).maxListCount));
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
