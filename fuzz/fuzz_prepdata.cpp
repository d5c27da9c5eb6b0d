// The live summary's "g" rows: the input is a sequence of payloads cut at
// "|". The counters stay within their rows and every stored value is a
// float (finite).

#include <cmath>

#include "FuzzInput.h"
#include "summary/SummaryData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArrayView bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  SummaryData summary;
  for (QByteArrayView payload : FuzzParts(bytes, '|')) {
    summary.PrepData(payload);
    for (const auto &series : summary.values)
      for (float v : series) FUZZ_CHECK(std::isfinite(v));
  }
  return 0;
}
