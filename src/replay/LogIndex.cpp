#include "replay/LogIndex.h"

#include <algorithm>

#include "tools/MessageLog.h"

namespace replay {

namespace {
// Records read between two progress reports and cancel checks.
constexpr qint64 kReportEvery = 64 * 1024;
}  // namespace

std::optional<LogIndex> LogIndex::build(const QString &path, const Progress &progress,
                                        const std::atomic_bool *cancel) {
  messagelog::Reader reader;
  if (!reader.open(path)) return std::nullopt;
  LogIndex index;
  index.fileSize_ = reader.size();
  if (progress) progress(0, index.fileSize_);
  for (;;) {
    const qint64 at = reader.position();
    const auto r = reader.next();
    if (!r) break;
    const IndexEntry e{index.recordCount_, at, r->offsetMs};
    if (index.recordCount_ % kStride == 0) index.strides_.push_back(e);
    if (r->message.startsWith('A')) index.alarms_.push_back(e);
    if (index.recordCount_ == 0) index.firstOffsetMs_ = r->offsetMs;
    index.lastOffsetMs_ = r->offsetMs;
    ++index.recordCount_;
    if (index.recordCount_ % kReportEvery == 0) {
      if (cancel && cancel->load(std::memory_order_relaxed)) return std::nullopt;
      if (progress) progress(reader.position(), index.fileSize_);
    }
  }
  index.skipped_ = reader.skipped();
  if (index.recordCount_ == 0) return std::nullopt;
  if (progress) progress(index.fileSize_, index.fileSize_);
  return index;
}

const IndexEntry &LogIndex::strideForRecord(qint64 n) const {
  const auto i =
      static_cast<std::size_t>(std::clamp<qint64>(n / kStride, 0, qint64(strides_.size()) - 1));
  return strides_[i];
}

const IndexEntry &LogIndex::strideBeforeTime(qint32 offsetMs) const {
  // The first entry at or after offsetMs; the one before it is recorded
  // earlier, so every record at offsetMs lies after it.
  const auto it = std::lower_bound(strides_.begin(), strides_.end(), offsetMs,
                                   [](const IndexEntry &e, qint32 t) { return e.offsetMs < t; });
  return it == strides_.begin() ? strides_.front() : *std::prev(it);
}

std::optional<IndexEntry> LogIndex::alarmAfter(qint64 n) const {
  const auto it = std::upper_bound(alarms_.begin(), alarms_.end(), n,
                                   [](qint64 r, const IndexEntry &e) { return r < e.record; });
  if (it == alarms_.end()) return std::nullopt;
  return *it;
}

std::optional<IndexEntry> LogIndex::alarmBefore(qint64 n) const {
  const auto it = std::lower_bound(alarms_.begin(), alarms_.end(), n,
                                   [](const IndexEntry &e, qint64 r) { return e.record < r; });
  if (it == alarms_.begin()) return std::nullopt;
  return *std::prev(it);
}

}  // namespace replay
