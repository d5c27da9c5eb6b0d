#pragma once
// The simulated gateway's record of finished call attempts, per half hour and
// per peer or DS0 group, from which the 24-hour summaries are computed.
// Half hours are counted from the simulated midnight of the first day, so
// slot 0 is 00:00 to 00:30 of that day and negative slots lie before it.

#include <QByteArray>
#include <QtGlobal>
#include <map>

namespace sim {

class CallHistory {
 public:
  static constexpr qint64 kSlotMs = 30 * 60 * 1000;

  // One attempt that began in `slot`; `talkMs` and `answerDelayMs` count for
  // answered calls only.
  void add(const QByteArray &key, qint64 slot, bool answered, double talkMs, double answerDelayMs);

  // "row,completion %,average duration s,answer delay ms,minutes/h,calls/h" for
  // one half hour, each value with one decimal; -1 for every value when no
  // call began then, and for the answer delay when none was answered. The
  // figures agree: minutes/h = calls/h x completion x duration / 60.
  QByteArray row(const QByteArray &key, qint64 slot, int rowNumber) const;

  int attempts(const QByteArray &key, qint64 slot) const;

 private:
  struct Slot {
    int attempts = 0;
    int answered = 0;
    double talkMs = 0;
    double answerDelayMs = 0;
  };
  std::map<QByteArray, std::map<qint64, Slot>> slots_;
};

}  // namespace sim
