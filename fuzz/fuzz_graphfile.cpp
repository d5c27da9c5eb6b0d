// The graph file reader on any bytes. A file it accepts has 48 groups; the
// values it read, written as a graph file and read again, come back as the
// writer put them down, and a second write gives the same bytes.

#include <cmath>

#include "FuzzInput.h"
#include "summary/GraphFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArrayView text(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  const auto groups = graphfile::Read(text);
  if (!groups) return 0;
  FUZZ_CHECK(groups->size() == SummaryData::kRows);

  std::array<SummaryData::Series, SummaryData::kSeries> values{};
  for (int r = 0; r < SummaryData::kRows; ++r)
    for (int s = 0; s < SummaryData::kSeries; ++s) values[s][r] = (*groups)[r].values[s];
  const QByteArray written = graphfile::Write(values);
  const auto back = graphfile::Read(written);
  FUZZ_CHECK(back && back->size() == SummaryData::kRows);

  std::array<SummaryData::Series, SummaryData::kSeries> again{};
  for (int r = 0; r < SummaryData::kRows; ++r) {
    FUZZ_CHECK((*back)[r].row == r);
    for (int s = 0; s < SummaryData::kSeries; ++s) again[s][r] = (*back)[r].values[s];
  }
  FUZZ_CHECK(graphfile::Write(again) == written);
  return 0;
}
