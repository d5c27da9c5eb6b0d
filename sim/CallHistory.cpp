/*
 * Adds up finished call attempts per key and half hour as plain sums, and works out the averages
 * and hourly rates only when a row is asked for.
 */
#include "CallHistory.h"

namespace sim {

namespace {

QByteArray oneDecimal(double v) { return QByteArray::number(v, 'f', 1); }

}  // namespace

void CallHistory::add(const QByteArray &key, qint64 slot, bool answered, double talkMs,
                      double answerDelayMs) {
  // operator[] creates the key and the slot with zeros on first use, so the lookups below use
  // find() and leave the map unchanged.
  Slot &s = slots_[key][slot];
  ++s.attempts;
  if (!answered) return;
  ++s.answered;
  s.talkMs += talkMs;
  s.answerDelayMs += answerDelayMs;
}

int CallHistory::attempts(const QByteArray &key, qint64 slot) const {
  const auto k = slots_.find(key);
  if (k == slots_.end()) return 0;
  const auto s = k->second.find(slot);
  return s == k->second.end() ? 0 : s->second.attempts;
}

QByteArray CallHistory::row(const QByteArray &key, qint64 slot, int rowNumber) const {
  const QByteArray number = QByteArray::number(rowNumber);
  const auto k = slots_.find(key);
  const auto s =
      k == slots_.end() ? std::map<qint64, Slot>::const_iterator() : k->second.find(slot);
  // The key is tested first, because without it s is only a default iterator that must not be
  // compared.
  if (k == slots_.end() || s == k->second.end() || s->second.attempts == 0) {
    return number + ",-1,-1,-1,-1,-1";
  }
  const Slot &v = s->second;
  // With 4 attempts and 3 answered this gives 75.0; attempts cannot be zero after the return
  // above.
  const double completion = 100.0 * v.answered / v.attempts;
  const double duration = v.answered > 0 ? v.talkMs / 1000.0 / v.answered : 0.0;
  const double delay = v.answered > 0 ? v.answerDelayMs / v.answered : -1.0;
  // A half hour's figures per hour.
  const double minutesPerHour = 2 * v.talkMs / 60000.0;
  const double callsPerHour = 2.0 * v.attempts;
  return number + ',' + oneDecimal(completion) + ',' + oneDecimal(duration) + ',' +
         oneDecimal(delay) + ',' + oneDecimal(minutesPerHour) + ',' + oneDecimal(callsPerHour);
}

}  // namespace sim
