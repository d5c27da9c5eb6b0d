#include "relay/TcpFramer.h"

#include <utility>

#include "relay/MessageRing.h"

void TcpFramer::boundCarry(MessageRing &ring) {
  if (TcpCarry.size() <= kMaxCarry) return;
  ring.store(std::move(TcpCarry));
  TcpCarry = QByteArray();
}

void TcpFramer::receive(QByteArrayView data, MessageRing &ring) {
  // Positions below are 0-based; -1 stands for "before the first byte".
  qsizetype p = data.indexOf('|');
  if (p < 0) {
    TcpCarry.append(data);
    boundCarry(ring);
    return;
  }

  qsizetype a = -1;  // the "|" in front of the next text
  if (!TcpCarry.isEmpty()) {
    // The carried text ends at this receive's first "|"; the rest is cut
    // where it lies, without copying the receive behind the carry.
    TcpCarry.append(data.first(p));
    ring.store(std::exchange(TcpCarry, QByteArray()));
    a = p;
    p = data.indexOf('|', a + 1);
  }
  for (; p >= 0; a = p, p = data.indexOf('|', a + 1))
    if (p - a > 1) ring.storeCopy(data.sliced(a + 1, p - a - 1));
  if (data.size() > a + 1) {
    TcpCarry = data.sliced(a + 1).toByteArray();
    boundCarry(ring);
  }
}
