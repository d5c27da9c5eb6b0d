/*
 * Keeps alarm lines in two queues: the rows that views see, and the lines waiting for the next
 * flush. One running sequence numbers both, so a line's gateway and id lead straight to its place
 * in either. take() adds or re-marks a line and starts the frame timer; flush() moves the waiting
 * lines into rows and drops the oldest from the front to stay within the bound. The unacknowledged
 * and unseen counts cover both queues, so whatever changes a line's flags or removes it must
 * adjust them too.
 */
#include "fleet/AlarmConsoleModel.h"

#include <algorithm>

AlarmConsoleModel::AlarmConsoleModel(QObject *parent) : QAbstractListModel(parent) {
  frame_.setSingleShot(true);
  frame_.setInterval(kFrameMs);
  connect(&frame_, &QTimer::timeout, this, &AlarmConsoleModel::flush);
}

void AlarmConsoleModel::setMaxLines(int max) {
  // Zero and negative bounds become 1, so the cast to size_t in flush() cannot wrap to a huge
  // number.
  maxLines_ = std::max(max, 1);
  flush();
}

void AlarmConsoleModel::setTracking(bool on) {
  if (on == tracking_) return;
  tracking_ = on;
  if (!lines_.empty()) emit dataChanged(index(0), index(rowCount() - 1));
  emit countsChanged();
}

void AlarmConsoleModel::setTitle(int gateway, const QString &title) {
  const auto at = titles_.constFind(gateway);
  if (at != titles_.constEnd() && *at == title) return;
  titles_.insert(gateway, title);
  // Few lines change title, and seldom: every row's text may have.
  if (!lines_.empty()) emit dataChanged(index(0), index(rowCount() - 1), {Qt::DisplayRole});
}

QString AlarmConsoleModel::titleOf(int gateway) const {
  const auto at = titles_.constFind(gateway);
  if (at != titles_.constEnd()) return *at;
  // Gateways are numbered from 0 but shown from 1: gateway 0 without a title reads "gateway 1".
  return QStringLiteral("gateway %1").arg(gateway + 1);
}

QVector<int> AlarmConsoleModel::gateways() const {
  QVector<int> out = titles_.keys().toVector();
  std::sort(out.begin(), out.end());
  return out;
}

// The offset from firstSeq_ runs on from the rows into the queue. With firstSeq_ 100 and 3 rows,
// sequence 101 is row 1 and sequence 104 has offset 4, so it is pending_[1]. This holds only while
// firstSeq_ rises by one for each line taken off the front.
AlarmConsoleModel::Line *AlarmConsoleModel::find(int gateway, quint64 lineId) {
  const auto at = seqOf_.constFind(qMakePair(gateway, lineId));
  if (at == seqOf_.constEnd()) return nullptr;
  const qint64 offset = *at - firstSeq_;
  const auto rows = static_cast<qint64>(lines_.size());
  if (offset < rows) return &lines_[static_cast<size_t>(offset)];
  return &pending_[static_cast<size_t>(offset - rows)];
}

void AlarmConsoleModel::count(const Line &l, int sign) {
  if (!l.acknowledged) unacknowledged_ += sign;
  if (!l.seen) unseen_ += sign;
}

void AlarmConsoleModel::take(const GatewayAlarmLine &in) {
  if (in.gateway < 0) return;  // from no gateway: a stray
  if (Line *held = find(in.gateway, in.lineId)) {
    // The line again: its gateway's acknowledgement (or its withdrawal).
    if (held->acknowledged == in.acknowledged) return;
    // The line leaves the counts with its old flag and returns with the new one, so one call pair
    // serves both an acknowledgement and its withdrawal.
    count(*held, -1);
    held->acknowledged = in.acknowledged;
    count(*held, +1);
    const qint64 offset = seqOf_.value(qMakePair(in.gateway, in.lineId)) - firstSeq_;
    // A line still queued has no row to announce; its new mark shows once flush() inserts it.
    if (offset < static_cast<qint64>(lines_.size())) {
      const QModelIndex at = index(static_cast<int>(offset));
      emit dataChanged(at, at);
    }
    emit countsChanged();
    return;
  }
  // A mark for a line no longer held (dropped at the bound): a gateway's
  // ids only grow, so one at or below the highest taken was held before.
  const auto highest = highestId_.constFind(in.gateway);
  if (in.acknowledged && highest != highestId_.constEnd() && in.lineId <= *highest) return;
  // The mark only rises, so a line arriving late with a lower id does not pull it down.
  if (highest == highestId_.constEnd() || in.lineId > *highest)
    highestId_.insert(in.gateway, in.lineId);
  Line l;
  l.gateway = in.gateway;
  l.lineId = in.lineId;
  l.arrivedMs = in.arrivedMs;
  l.text = in.text;
  l.acknowledged = in.acknowledged;
  // The number must be worked out before the push. With firstSeq_ 5, 3 rows and 2 queued lines it
  // is 10, which find() turns into offset 5, or pending_[2], just where push_back() puts the line.
  seqOf_.insert(qMakePair(l.gateway, l.lineId),
                firstSeq_ + static_cast<qint64>(lines_.size() + pending_.size()));
  count(l, +1);
  pending_.push_back(std::move(l));
  if (!frame_.isActive()) frame_.start();
  emit countsChanged();
}

// The caller announces the removal to the views around this call, and n may not exceed the number
// of rows. The key is removed before the pop because l refers into the deque.
void AlarmConsoleModel::dropOldest(size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const Line &l = lines_.front();
    count(l, -1);
    seqOf_.remove(qMakePair(l.gateway, l.lineId));
    lines_.pop_front();
    ++firstSeq_;
    ++dropped_;
  }
}

// Example with a bound of 10, 8 rows and 5 queued lines: room is 5, so rows 0 to 2 are dropped and
// the new lines become rows 5 to 9. The return value is the number inserted, which leaves out
// queued lines dropped on the way.
int AlarmConsoleModel::flush() {
  frame_.stop();
  const auto max = static_cast<size_t>(maxLines_);
  // Queued lines beyond the bound never make it to a row.
  if (pending_.size() > max) {
    const size_t over = pending_.size() - max;
    // The rows are older than any queued line, so they all go first. Popping the queue while rows
    // remained would also raise firstSeq_ past lines still held and break find().
    if (!lines_.empty()) {
      beginRemoveRows({}, 0, rowCount() - 1);
      dropOldest(lines_.size());
      endRemoveRows();
    }
    for (size_t i = 0; i < over; ++i) {
      const Line &l = pending_.front();
      count(l, -1);
      seqOf_.remove(qMakePair(l.gateway, l.lineId));
      pending_.pop_front();
      ++firstSeq_;
      ++dropped_;
    }
  }
  const auto added = static_cast<int>(pending_.size());
  if (added == 0) return 0;
  const size_t room = max - pending_.size();
  if (lines_.size() > room) {
    beginRemoveRows({}, 0, static_cast<int>(lines_.size() - room) - 1);
    dropOldest(lines_.size() - room);
    endRemoveRows();
  }
  const int first = rowCount();
  beginInsertRows({}, first, first + added - 1);
  // Moving a line from queue to rows leaves its offset from firstSeq_ unchanged, so seqOf_ needs
  // no update.
  for (Line &l : pending_) lines_.push_back(std::move(l));
  pending_.clear();
  endInsertRows();
  emit countsChanged();
  return added;
}

void AlarmConsoleModel::acknowledge(int row) {
  if (!tracking_ || row < 0 || row >= rowCount()) return;
  const Line &l = lineAt(row);
  if (!l.acknowledged) emit acknowledgeWanted(l.gateway, l.lineId);
}

// The range is clamped to the rows, and an empty one does nothing. A single dataChanged spans the
// first to the last row changed: if rows 4 and 6 of 2 to 6 were new, it covers 4 to 6, including
// row 5, and unseen_ falls by 2.
void AlarmConsoleModel::markSeen(int firstRow, int lastRow) {
  firstRow = std::max(firstRow, 0);
  lastRow = std::min(lastRow, rowCount() - 1);
  int from = -1;
  int to = -1;
  for (int r = firstRow; r <= lastRow; ++r) {
    Line &l = lines_[static_cast<size_t>(r)];
    if (l.seen) continue;
    l.seen = true;
    --unseen_;
    if (from < 0) from = r;
    to = r;
  }
  if (from < 0) return;
  emit dataChanged(index(from), index(to));
  emit countsChanged();
}

void AlarmConsoleModel::markAllSeen() {
  // markSeen() reaches rows only, so queued lines must become rows first.
  flush();
  markSeen(0, rowCount() - 1);
}

QString AlarmConsoleModel::shownText(int row) const {
  const Line &l = lineAt(row);
  return QStringLiteral("[%1] %2").arg(titleOf(l.gateway), l.text);
}

int AlarmConsoleModel::rowCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

QVariant AlarmConsoleModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
  const Line &l = lineAt(index.row());
  switch (role) {
    case Qt::DisplayRole:
      return shownText(index.row());
    case GatewayRole:
      return l.gateway;
    case LineIdRole:
      return QVariant::fromValue<qulonglong>(l.lineId);
    case AcknowledgedRole:
      return l.acknowledged;
    case NewRole:
      return !l.seen;
    case ArrivedRole:
      return l.arrivedMs;
    case LineTextRole:
      return l.text;
    default:
      return {};
  }
}
