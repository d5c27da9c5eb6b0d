// The reader of lookout.conf on any bytes. Whatever it makes of them,
// written out and read again, gives the same choices, and writing those
// again gives the same bytes.

#include <cstdio>

#include "FuzzInput.h"
#include "preferences/PreferencesFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArrayView text(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  const prefsfile::Values read = prefsfile::parse(text);
  const QByteArray written = prefsfile::text(read);
  const prefsfile::Values again = prefsfile::parse(written);
  const bool same = again == read && prefsfile::text(again) == written;
  if (!same)
    std::fprintf(stderr, "values %d text %d\n", int(again == read),
                 int(prefsfile::text(again) == written));
  if (!same) {
    std::fputs("written:\n", stderr);
    std::fwrite(written.constData(), 1, static_cast<size_t>(written.size()), stderr);
    std::fputs("\n", stderr);
    // In hex: keys and values may hold any character.
    auto hexOf = [](const QString &s) { return s.toUtf8().toHex(' ').toStdString(); };
    for (auto it = read.cbegin(); it != read.cend(); ++it)
      std::fprintf(stderr, "read [%s] = [%s]\n", hexOf(it.key()).c_str(),
                   hexOf(it.value()).c_str());
    for (auto it = again.cbegin(); it != again.cend(); ++it)
      std::fprintf(stderr, "again [%s] = [%s]\n", hexOf(it.key()).c_str(),
                   hexOf(it.value()).c_str());
  }
  FUZZ_CHECK(same);
  return 0;
}
