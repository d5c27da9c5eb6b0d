#pragma once
// Helpers the fuzz targets share: reading choices from the front of the
// fuzzer's bytes, and a check that reports a broken rule as a crash the
// fuzzer saves.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Takes small numbers from the front of the input; the rest is the payload.
class FuzzInput {
 public:
  FuzzInput(const uint8_t *data, size_t size)
      : bytes_(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)) {}

  // One byte, 0 once the input is used up.
  uint8_t byte() {
    if (bytes_.isEmpty()) return 0;
    const auto b = static_cast<uint8_t>(bytes_.front());
    bytes_ = bytes_.sliced(1);
    return b;
  }
  bool flag() { return (byte() & 1) != 0; }
  // Up to n bytes from the front.
  QByteArrayView take(qsizetype n) {
    const qsizetype k = n < bytes_.size() ? n : bytes_.size();
    const QByteArrayView part = bytes_.first(k);
    bytes_ = bytes_.sliced(k);
    return part;
  }
  QByteArrayView rest() const { return bytes_; }
  bool empty() const { return bytes_.isEmpty(); }

 private:
  QByteArrayView bytes_;
};

// The input as parts cut at every byte `separator` (empty parts kept).
inline QList<QByteArrayView> FuzzParts(QByteArrayView bytes, char separator) {
  QList<QByteArrayView> parts;
  qsizetype from = 0;
  for (;;) {
    const qsizetype at = bytes.indexOf(separator, from);
    if (at < 0) break;
    parts.append(bytes.sliced(from, at - from));
    from = at + 1;
  }
  parts.append(bytes.sliced(from));
  return parts;
}

#define FUZZ_CHECK(cond)                                                           \
  do {                                                                             \
    if (!(cond)) {                                                                 \
      std::fprintf(stderr, "%s:%d: broken rule: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                \
    }                                                                              \
  } while (false)
