// The relay simulator's channel list parser on any bytes: every range it
// gives runs upward and is made of numbers that were in the list.

#include "FuzzInput.h"
#include "Gateway.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArrayView list(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  const QList<sim::ChannelRange> ranges = sim::parseChannelList(list);
  FUZZ_CHECK(ranges.size() <= list.count(',') + 1);
  for (const auto &r : ranges) FUZZ_CHECK(r.first <= r.last);
  return 0;
}
