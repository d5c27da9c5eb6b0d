// The TCP framing into the message ring, against a plain model: the stream
// is cut into receives of fuzzer-chosen sizes; every non-empty text between
// two "|" reaches the ring once, whole and in order, and the text after the
// last "|" waits as the carry. Takes interleave with the stores, so the ring
// wraps and overflows beyond its 1000 slots.

#include <deque>

#include "FuzzInput.h"
#include "relay/MessageRing.h"
#include "relay/TcpFramer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzInput in(data, size);
  MessageRing ring;
  TcpFramer framer;
  int stores = 0;
  ring.setStoreListener([&stores] { ++stores; });

  std::deque<QByteArray> expected;  // what the ring must hand out, oldest first
  QByteArray current;               // the model's unfinished text
  int pushed = 0;

  while (!in.empty()) {
    const uint8_t op = in.byte();
    // A low op takes some messages: the ring empties, wraps and refills.
    if (op < 16) {
      for (int i = 0; i < op * 97; ++i) {
        QByteArray text("untouched");
        const bool got = ring.take(text);
        FUZZ_CHECK(got == !expected.empty());
        if (!got) {
          FUZZ_CHECK(text == "untouched");
          break;
        }
        FUZZ_CHECK(text == expected.front());
        expected.pop_front();
      }
      continue;
    }
    // Otherwise one receive of up to 4 x op bytes.
    const QByteArrayView chunk = in.take(qsizetype{op} * 4);
    const qsizetype before = ring.pendingCount();
    framer.receive(chunk, ring);
    for (char c : chunk) {
      if (c != '|') {
        current.append(c);
      } else if (!current.isEmpty()) {
        expected.push_back(current);
        ++pushed;
        current.clear();
      }
    }
    FUZZ_CHECK(ring.pendingCount() == static_cast<qsizetype>(expected.size()));
    FUZZ_CHECK(ring.pendingCount() >= before);
    FUZZ_CHECK(framer.carry() == current);
    FUZZ_CHECK(stores == pushed);  // the dispatcher is woken for each
  }
  FUZZ_CHECK(ring.pendingCount() == static_cast<qint32>(expected.size()));
  FUZZ_CHECK(ring.overflowCount() ==
             (expected.size() > MessageRing::kRingSlots
                  ? static_cast<qsizetype>(expected.size()) - MessageRing::kRingSlots
                  : 0));
  QByteArray text;
  while (ring.take(text)) {
    FUZZ_CHECK(!expected.empty() && text == expected.front());
    expected.pop_front();
  }
  FUZZ_CHECK(expected.empty());
  FUZZ_CHECK(ring.pendingCount() == 0);
  FUZZ_CHECK(ring.ringReadIdx() >= 0 && ring.ringReadIdx() < MessageRing::kRingSlots);
  FUZZ_CHECK(ring.ringWriteIdx() >= 0 && ring.ringWriteIdx() < MessageRing::kRingSlots);
  return 0;
}
