// The page filter: the input is the three masks and an alarm text, cut at
// the first three zero bytes. The type number and the verdict are judged
// without fault and agree: only a text whose number does not fit cannot be
// judged.

#include "FuzzInput.h"
#include "alarms/PageFilter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArrayView bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  const QList<QByteArrayView> parts = FuzzParts(bytes, '\0');
  auto part = [&](qsizetype i) {
    return i < parts.size() ? QString::fromUtf8(parts[i]) : QString();
  };
  PageMasks masks;
  masks.MailMask = part(0);
  masks.MailStrMask = part(1);
  masks.MailStrAllow = part(2);
  QString text = part(3);
  for (qsizetype i = 4; i < parts.size(); ++i) text += QChar(u'\0') + QString::fromUtf8(parts[i]);

  const auto number = AlarmTypeNumber(text);
  const auto masked = AlarmMasked(text, masks);
  // A text that cannot be judged is one whose number does not fit.
  FUZZ_CHECK(masked.has_value() == number.has_value());
  return 0;
}
