/*
 * Adds the delimiter to outgoing messages and cuts incoming bytes into texts; carry_ and skipping_
 * bring an unfinished text from one feed() to the next.
 */
#include "Framing.h"

namespace sim {

QByteArray frame(QByteArrayView message) {
  QByteArray out;
  out.reserve(message.size() + 1);
  out.append(message);
  out.append(kDelimiter);
  return out;
}

QList<QByteArray> FrameSplitter::feed(QByteArrayView data) {
  QList<QByteArray> texts;
  qsizetype start = 0;
  while (start < data.size()) {
    const qsizetype bar = data.indexOf(kDelimiter, start);
    if (bar < 0) {
      if (!skipping_) {
        carry_.append(data.sliced(start));
        if (carry_.size() > maxText_) {
          carry_.clear();
          carry_.squeeze();
          skipping_ = true;
          ++discarded_;
        }
      }
      break;
    }
    if (skipping_) {
      skipping_ = false;
    } else {
      // Feeding "ab|c" and then "d|" returns "ab" first and "cd" second.
      carry_.append(data.sliced(start, bar - start));
      // A text can also outgrow the limit in the very chunk that brings its "|".
      if (carry_.size() > maxText_) {
        ++discarded_;
      } else if (!carry_.isEmpty()) {
        texts.append(carry_);
      }
      carry_.clear();
    }
    start = bar + 1;
  }
  return texts;
}

}  // namespace sim
