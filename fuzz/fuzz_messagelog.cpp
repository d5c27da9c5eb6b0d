// The message log reader and the playback pace. The input is a log file.
// Read three ways, it must give the same records: parsed whole, parsed as
// it arrives in pieces of a fuzzer-chosen size (the "more data is needed"
// contract), and through the file reader. Every step of a parse moves
// forward. The pace between records stays within one minute.

#include <sys/mman.h>
#include <unistd.h>

#include <QList>
#include <QString>

#include "FuzzInput.h"
#include "tools/MessageLog.h"

namespace {

using Records = QList<messagelog::Record>;

bool same(const Records &a, const Records &b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (a[i].offsetMs != b[i].offsetMs || a[i].message != b[i].message) return false;
  return true;
}

Records parseWhole(const QByteArray &data) {
  Records out;
  qsizetype pos = 0;
  while (pos < data.size()) {
    bool needMore = false;
    const qsizetype before = pos;
    auto r = messagelog::parse(data, pos, true, needMore);
    FUZZ_CHECK(!needMore);
    FUZZ_CHECK(pos > before && pos <= data.size());
    if (r) out.append(*r);
  }
  return out;
}

// Data arrives piece by piece; a parse that needs more waits for the next.
Records parseInPieces(const QByteArray &data, qsizetype piece) {
  Records out;
  QByteArray buffer;
  qsizetype fed = 0;
  qsizetype pos = 0;
  for (;;) {
    const bool final = fed == data.size();
    if (pos >= buffer.size()) {
      if (final) break;
      buffer = buffer.sliced(pos) + data.sliced(fed, qMin(piece, data.size() - fed));
      fed += qMin(piece, data.size() - fed);
      pos = 0;
      continue;
    }
    bool needMore = false;
    const qsizetype before = pos;
    auto r = messagelog::parse(buffer, pos, final, needMore);
    if (needMore) {
      FUZZ_CHECK(!final && pos == before && !r);
      buffer = buffer.sliced(pos) + data.sliced(fed, qMin(piece, data.size() - fed));
      fed += qMin(piece, data.size() - fed);
      pos = 0;
      continue;
    }
    FUZZ_CHECK(pos > before && pos <= buffer.size());
    if (r) out.append(*r);
  }
  return out;
}

Records readFile(const QByteArray &data) {
  Records out;
  const int fd = memfd_create("lookout-fuzz-log", 0);
  FUZZ_CHECK(fd >= 0);
  FUZZ_CHECK(write(fd, data.constData(), static_cast<size_t>(data.size())) == data.size());
  messagelog::Reader reader;
  FUZZ_CHECK(reader.open(QStringLiteral("/proc/self/fd/%1").arg(fd)));
  while (auto r = reader.next()) out.append(*r);
  FUZZ_CHECK(reader.atEnd());
  reader.close();
  close(fd);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzInput in(data, size);
  const qsizetype piece = 1 + in.byte();
  const QByteArray log = in.rest().toByteArray();

  const Records whole = parseWhole(log);
  FUZZ_CHECK(same(whole, parseInPieces(log, piece)));
  FUZZ_CHECK(same(whole, readFile(log)));

  messagelog::PlaybackPace pace;
  for (const auto &r : whole) {
    const int wait = pace.nextInterval(r.offsetMs);
    FUZZ_CHECK(wait >= 0 && wait < 60000);
    // What is written is read back as it was.
    QByteArray again = messagelog::record(r.offsetMs, r.message);
    qsizetype pos = 0;
    bool needMore = false;
    const auto back = messagelog::parse(again, pos, true, needMore);
    FUZZ_CHECK(back && back->offsetMs == r.offsetMs && back->message == r.message);
    FUZZ_CHECK(pos == again.size());
  }
  return 0;
}
