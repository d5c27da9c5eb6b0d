/*
 * Keeps one entry per log line in a deque, beside a running count of the entries that wait.
 * insert, remove, clear and acknowledge change both together, so the count is read without a scan;
 * new code that alters a flag waiting() depends on must adjust it too. For a repeated text,
 * openWindow finds the row whose window is open and repeat then counts the occurrence there.
 */
#include "alarm_handling/AlarmBook.h"

#include <QRegularExpression>
#include <algorithm>

#include "alarm_handling/TickSpan.h"

bool AlarmBook::isAlarmLine(const QString &line) {
  static const QRegularExpression form(
      QStringLiteral("^\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d(:\\d\\d)? [AP]M ---"));
  return form.match(line).hasMatch();
}

std::optional<int> AlarmBook::indexOf(AlarmLog::Id id) const {
  const auto it =
      std::lower_bound(entries_.cbegin(), entries_.cend(), id,
                       [](const AlarmEntry &e, AlarmLog::Id wanted) { return e.id < wanted; });
  if (it == entries_.cend() || it->id != id) return std::nullopt;
  return static_cast<int>(it - entries_.cbegin());
}

void AlarmBook::insert(int row, const AlarmEntry &entry) {
  if (row < 0 || row > size()) return;
  entries_.insert(entries_.begin() + row, entry);
  if (entry.waiting()) ++unacknowledged_;
}

void AlarmBook::remove(int first, int count) {
  if (first < 0 || count <= 0 || first >= size()) return;
  count = std::min(count, size() - first);
  // Counted before the erase, while the flags can still be read. With 10 entries, remove(8, 5) is
  // cut to 2 and looks at rows 8 and 9.
  for (int row = first; row < first + count; ++row)
    if (entries_.at(row).waiting()) --unacknowledged_;
  entries_.erase(entries_.begin() + first, entries_.begin() + first + count);
}

void AlarmBook::clear() {
  entries_.clear();
  unacknowledged_ = 0;
}

bool AlarmBook::acknowledge(int row, const QDateTime &when, const QString &who) {
  if (row < 0 || row >= size() || !entries_.at(row).waiting()) return false;
  AlarmEntry &e = entries_[row];
  e.acknowledged = true;
  e.acknowledgedAt = when;
  e.acknowledgedBy = who;
  --unacknowledged_;
  return true;
}

QList<int> AlarmBook::acknowledgeAll(const QDateTime &when, const QString &who,
                                     const std::function<bool(int row)> &shown) {
  QList<int> rows;
  for (int row = 0; row < size() && unacknowledged_ > 0; ++row)
    if ((!shown || shown(row)) && acknowledge(row, when, who)) rows << row;
  return rows;
}

bool AlarmBook::audibleUnacknowledged() const {
  for (auto it = entries_.crbegin(); it != entries_.crend(); ++it)
    if (it->waiting() && it->sounded) return true;
  return false;
}

std::optional<int> AlarmBook::openWindow(const QString &text, bool maintenance, qint32 tick,
                                         qint32 windowMs, bool replayed) const {
  // Lines are added in time order: walk back until the windows are closed.
  for (int row = size() - 1; row >= 0; --row) {
    const AlarmEntry &e = entries_.at(row);
    if (!e.alarm) continue;
    if (e.replayed != replayed) return std::nullopt;
    const qint32 age = alarm_handling::ticksSince(tick, e.windowStartTick);
    // The end is excluded: in a window of 60000 ms an age of 59999 matches, 60000 does not. Older
    // lines opened their windows earlier, so the search ends here whatever this line's text.
    if (age < 0 || age >= windowMs) return std::nullopt;
    if (e.text == text)
      return e.maintenance == maintenance ? std::optional<int>(row) : std::nullopt;
  }
  return std::nullopt;
}

void AlarmBook::repeat(int row, const QDateTime &when) {
  if (row < 0 || row >= size()) return;
  AlarmEntry &e = entries_[row];
  // windowStartTick stays at the first occurrence, so repeats do not stretch the window: with 60
  // s, a text at 0, 30 and 60 s gives one line counted twice, then a new line.
  ++e.count;
  e.last = when;
}
