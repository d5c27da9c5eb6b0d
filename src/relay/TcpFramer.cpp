/*
 * Joins each receive to the tail left by the last one and hands the ring every non-empty text that
 * a "|" closes.
 */
#include "relay/TcpFramer.h"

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

  QByteArray joined;
  QByteArrayView d = data;
  if (!TcpCarry.isEmpty()) {
    joined.reserve(TcpCarry.size() + data.size());
    joined.append(TcpCarry).append(data);
    // joined already holds these bytes; left here, they would come again when a receive ends in
    // "|".
    TcpCarry.clear();
    d = joined;
    p = d.indexOf('|');
  }

  qsizetype a = -1;
  for (;;) {
    // For "ab||c", p = 2 stores "ab", p = 3 stores nothing, and "c" is carried.
    if (p - a > 1) ring.store(d.sliced(a + 1, p - a - 1).toByteArray());
    const qsizetype q = d.indexOf('|', p + 1);
    if (q < 0) {
      if (d.size() > p + 1) {
        TcpCarry = d.sliced(p + 1).toByteArray();
        boundCarry(ring);
      }
      return;
    }
    a = p;
    p = q;
  }
}
