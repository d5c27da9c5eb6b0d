#pragma once
// Cuts the TCP byte stream from the relay into message texts. Every message
// is followed by "|"; empty texts between two "|" are dropped; the text after
// the last "|" of a receive waits in TcpCarry until more arrives.

#include <QByteArray>
#include <QByteArrayView>

class MessageRing;

class TcpFramer {
 public:
  // A stream that sends this much without any "|" is not sending messages;
  // the carried text is then stored as it stands (nothing is dropped) and
  // the carry starts again, so memory stays bounded.
  static constexpr qsizetype kMaxCarry = 16 * 1024 * 1024;

  // One receive: stores every complete text into ring, keeps the tail.
  void receive(QByteArrayView data, MessageRing &ring);

  // Forgets the unfinished tail (a new connection starts a new stream).
  void clear() { TcpCarry.clear(); }

  const QByteArray &carry() const { return TcpCarry; }

 private:
  void boundCarry(MessageRing &ring);

  QByteArray TcpCarry;
};
