#pragma once
// Scheduled gateway alarms: a fixed round of "A" payloads with and without a
// type number "#n" and with the word "Event", taken in turn.

#include <QByteArray>
#include <QList>

namespace sim {

class AlarmCycle {
 public:
  // The payloads of one round, in order.
  static const QList<QByteArray> &round();
  // The next payload (after the last one, the first again).
  QByteArray next();

 private:
  qsizetype index_ = 0;
};

}  // namespace sim
