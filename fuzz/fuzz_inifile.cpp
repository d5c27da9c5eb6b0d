// The configuration file reader on any bytes. What it reads, written out
// and read again, gives the same file: the writer puts down every setting
// the reader took, in a form the reader takes back unchanged.

#include "FuzzInput.h"
#include "app/IniFile.h"
#include "app/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray text(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  Settings settings;
  ReadIniText(text, settings);

  const IniWindowState window = IniWindowStateFrom(settings);
  const QByteArray written = IniFileText(settings, window);
  Settings again;
  ReadIniText(written, again);
  FUZZ_CHECK(IniFileText(again, IniWindowStateFrom(again)) == written);
  return 0;
}
