/*
 * Keeps the lines in a deque ordered by id and tells views of each change by a signal sent after
 * it. Removal by id, by row, by trim and by roll back ends in removeRun(), while removeAll() has a
 * signal of its own. The count of lines ever added is separate from the lines held, and a mark
 * relies on it.
 */
#include "alarms/AlarmLog.h"

#include <algorithm>

#include "alarms/AlarmListRules.h"

AlarmLog::AlarmLog(QObject *parent) : QObject(parent) {}

std::optional<int> AlarmLog::rowOf(Id id) const {
  // Lines are only ever appended, so ids grow with the rows.
  const auto it = std::lower_bound(lines_.cbegin(), lines_.cend(), id,
                                   [](const Line &l, Id wanted) { return l.id < wanted; });
  // lower_bound stops at the next greater id when the wanted line is gone, so the id must be
  // checked.
  if (it == lines_.cend() || it->id != id) return std::nullopt;
  return static_cast<int>(it - lines_.cbegin());
}

// Ids start at 1 and are not given out again, even after a roll back.
AlarmLog::Id AlarmLog::append(const QString &line) {
  const Id id = nextId_++;
  lines_.push_back(Line{id, line, line});
  ++added_;
  const int row = count() - 1;
  emit linesAdded(row, row);
  return id;
}

void AlarmLog::setText(int row, const QString &text) {
  if (row < 0 || row >= count() || lines_[row].text == text) return;
  lines_[row].text = text;
  emit lineChanged(row);
}

void AlarmLog::trimToMaximum() {
  if (alarmlist::LinesToTrim(count(), maximum_) > 0) removeRun(0, 0);
}

void AlarmLog::removeRun(int first, int last) {
  lines_.erase(lines_.begin() + first, lines_.begin() + last + 1);
  emit linesRemoved(first, last);
}

bool AlarmLog::removeRows(const std::function<bool(int row)> &takes) {
  // From the end, so that the rows still to visit keep their numbers.
  bool removed = false;
  int row = count() - 1;
  while (row >= 0) {
    if (!takes(row)) {
      --row;
      continue;
    }
    // Neighbouring rows go as one run, with one signal. If takes holds for rows 1, 2 and 4, the
    // runs are 4 to 4, then 1 to 2.
    int first = row;
    while (first > 0 && takes(first - 1)) --first;
    removeRun(first, row);
    removed = true;
    row = first - 1;
  }
  return removed;
}

bool AlarmLog::remove(const QList<Id> &ids) {
  if (ids.isEmpty()) return false;
  // Sorted for the binary search; a duplicate or vanished id does no harm.
  QList<Id> sorted = ids;
  std::sort(sorted.begin(), sorted.end());
  return removeRows([this, &sorted](int row) {
    return std::binary_search(sorted.cbegin(), sorted.cend(), lines_[row].id);
  });
}

void AlarmLog::removeAll() {
  lines_.clear();
  emit allRemoved();
}

QString AlarmLog::copyText(const QList<Id> &ids) const {
  // Ascending ids are the order of arrival; ids no longer listed are skipped.
  QList<Id> oldestFirst = ids;
  std::sort(oldestFirst.begin(), oldestFirst.end());
  QStringList texts;
  for (const Id id : oldestFirst)
    if (const auto row = rowOf(id)) texts << lines_[*row].text;
  return texts.join(QLatin1String("\r\n"));
}

void AlarmLog::setBanner(const QString &line) { setBannerText(alarmlist::ShownLine(line)); }

void AlarmLog::setBannerText(const QString &text) {
  if (banner_ == text) return;
  banner_ = text;
  emit bannerChanged(banner_);
}

void AlarmLog::rollBack(const Mark &mark) {
  // With 5 lines added since the mark but only 3 still held, 3 go. Lines trimmed from the front do
  // not lower added_.
  const qint64 since = qBound(qint64{0}, added_ - mark.added, qint64{count()});
  if (since > 0) removeRun(count() - static_cast<int>(since), count() - 1);
  added_ = mark.added;
  setBannerText(mark.banner);
}
