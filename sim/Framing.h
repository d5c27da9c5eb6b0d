#pragma once
// The TCP side of the relay protocol: every message is followed by "|".
//
// FrameSplitter cuts a monitor's byte stream into command texts. Empty texts
// between two "|" are dropped, as the monitor drops them on its side. A text
// that grows beyond the limit without its "|" is thrown away up to and
// including the next "|", so a monitor that sends endless bytes costs no
// more than the limit.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace sim {

inline constexpr char kDelimiter = '|';

// One message as it goes on a TCP connection.
QByteArray frame(QByteArrayView message);

class FrameSplitter {
 public:
  explicit FrameSplitter(qsizetype maxText) : maxText_(maxText) {}

  // The texts completed by `data`, in order.
  QList<QByteArray> feed(QByteArrayView data);

  // Bytes waiting for their "|".
  qsizetype pending() const { return carry_.size(); }
  // Texts thrown away because they outgrew the limit.
  int discarded() const { return discarded_; }

 private:
  qsizetype maxText_;
  QByteArray carry_;
  bool skipping_ = false;  // inside an oversize text, until its "|"
  int discarded_ = 0;
};

}  // namespace sim
