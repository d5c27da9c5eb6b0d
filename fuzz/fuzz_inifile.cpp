// The configuration file reader on any bytes. What it reads, written out
// and read again, gives the same file. Only the entry numbers of scheduled
// commands may change: the writer skips entries without a command text, and
// the reader numbers entries in file order, so the ones after such a gap
// move up. Their times and texts stay.

#include <QRegularExpression>
#include <QString>

#include "FuzzInput.h"
#include "app/IniFile.h"
#include "app/Settings.h"

namespace {
QString withoutEntryNumbers(const QByteArray &file) {
  static const QRegularExpression number(QStringLiteral("^SCHED_CMD,\" *\\d+ - "),
                                         QRegularExpression::MultilineOption);
  return QString::fromLatin1(file).replace(number, QStringLiteral("SCHED_CMD,\" - "));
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
  const bool same = withoutEntryNumbers(rewritten) == withoutEntryNumbers(written);
  if (!same) {
    std::fprintf(stderr, "written:\n%s\nrewritten:\n%s\n", written.constData(),
                 rewritten.constData());
  }
  FUZZ_CHECK(same);
  return 0;
}
