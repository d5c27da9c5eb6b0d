#include "replay/LogIndex.h"

#include <algorithm>

#include "tools/MessageLog.h"

namespace replay {

namespace {
// Records read between two progress reports and cancel checks.
constexpr qint64 kReportEvery = 64 * 1024;
}  // namespace

bool LogIndex::isAlarm(const QByteArray &message) { return message.startsWith('A'); }

std::optional<LogIndex> LogIndex::build(const QString &path, const Progress &progress,
                                        const std::atomic_bool *cancel, std::size_t maxEntries) {
  maxEntries = std::max<std::size_t>(maxEntries, 2);
  messagelog::Reader reader;
  if (!reader.open(path)) return std::nullopt;
  LogIndex index;
  index.path_ = path;
  index.fileSize_ = reader.size();
  if (progress) progress(0, index.fileSize_);
  std::vector<StrideEntry> &strides = index.strides_;
  qint32 highest = std::numeric_limits<qint32>::min();
  // While it builds, an entry's lowestFrom is the lowest offset of its own
  // stride; the later ones are taken in at the end.
  auto thin = [&] {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < strides.size(); ++i) {
      if (i % 2 == 0)
        strides[kept++] = strides[i];
      else
        strides[kept - 1].lowestFrom =
            std::min(strides[kept - 1].lowestFrom, strides[i].lowestFrom);
    }
    strides.resize(kept);
    index.stride_ *= 2;
  };
  for (;;) {
    const auto r = reader.next();
    if (!r) break;
    const qint64 n = index.recordCount_;
    highest = std::max(highest, r->offsetMs);
    if (n % index.stride_ == 0 && strides.size() == maxEntries) thin();
    if (n % index.stride_ == 0) {
      StrideEntry e;
      e.record = n;
      e.filePos = reader.recordStart();
      e.offsetMs = r->offsetMs;
      e.alarmsBefore = index.alarmCount_;
      e.highestUpTo = highest;
      strides.push_back(e);
    }
    strides.back().lowestFrom = std::min(strides.back().lowestFrom, r->offsetMs);
    if (isAlarm(r->message)) ++index.alarmCount_;
    if (n == 0) index.firstOffsetMs_ = r->offsetMs;
    index.lastOffsetMs_ = r->offsetMs;
    ++index.recordCount_;
    if (index.recordCount_ % kReportEvery == 0) {
      if (cancel && cancel->load(std::memory_order_relaxed)) return std::nullopt;
      if (progress) progress(reader.position(), index.fileSize_);
    }
  }
  index.skipped_ = reader.skipped();
  if (index.recordCount_ == 0) return std::nullopt;
  index.highestOffsetMs_ = highest;
  for (std::size_t i = strides.size() - 1; i-- > 0;)
    strides[i].lowestFrom = std::min(strides[i].lowestFrom, strides[i + 1].lowestFrom);
  if (progress) progress(index.fileSize_, index.fileSize_);
  return index;
}

const StrideEntry &LogIndex::strideForRecord(qint64 n) const {
  const auto i =
      static_cast<std::size_t>(std::clamp<qint64>(n / stride_, 0, qint64(strides_.size()) - 1));
  return strides_[i];
}

const StrideEntry &LogIndex::strideBeforeTime(qint32 offsetMs) const {
  // The highest offsets up to each entry only grow.
  const auto it = std::partition_point(strides_.begin(), strides_.end(), [offsetMs](const auto &e) {
    return e.highestUpTo < offsetMs;
  });
  return it == strides_.begin() ? strides_.front() : *std::prev(it);
}

std::optional<StrideEntry> LogIndex::strideAfterTime(qint32 offsetMs) const {
  // The lowest offsets from each entry on only grow.
  const auto it = std::partition_point(strides_.begin(), strides_.end(), [offsetMs](const auto &e) {
    return e.lowestFrom <= offsetMs;
  });
  if (it == strides_.end()) return std::nullopt;
  return *it;
}

qint64 LogIndex::strideEnd(std::size_t i) const {
  return i + 1 < strides_.size() ? strides_[i + 1].record : recordCount_;
}

std::vector<IndexEntry> LogIndex::alarmsIn(std::size_t i, qint64 from, qint64 to,
                                           bool firstOnly) const {
  std::vector<IndexEntry> found;
  messagelog::Reader reader;
  if (!reader.open(path_) || !reader.seek(strides_[i].filePos)) return found;
  for (qint64 n = strides_[i].record; n < to; ++n) {
    const auto r = reader.next();
    if (!r) break;
    if (n < from || !isAlarm(r->message)) continue;
    found.push_back({n, reader.recordStart(), r->offsetMs});
    if (firstOnly) break;
  }
  return found;
}

std::optional<IndexEntry> LogIndex::alarmAfter(qint64 n) const {
  const qint64 from = std::max<qint64>(n + 1, 0);
  if (from >= recordCount_ || alarmCount_ == 0) return std::nullopt;
  const auto i = static_cast<std::size_t>(&strideForRecord(from) - strides_.data());
  if (const auto here = alarmsIn(i, from, strideEnd(i), true); !here.empty()) return here.front();
  if (i + 1 >= strides_.size()) return std::nullopt;
  // The first alarm of a later stride: the one counted first after stride i.
  const qint64 m = strides_[i + 1].alarmsBefore;
  if (m >= alarmCount_) return std::nullopt;
  const auto it = std::partition_point(strides_.begin(), strides_.end(),
                                       [m](const StrideEntry &e) { return e.alarmsBefore <= m; });
  const auto k = static_cast<std::size_t>(std::prev(it) - strides_.begin());
  const auto there = alarmsIn(k, strides_[k].record, strideEnd(k), true);
  if (there.empty()) return std::nullopt;
  return there.front();
}

std::optional<IndexEntry> LogIndex::alarmBefore(qint64 n) const {
  const qint64 to = std::min(n, recordCount_);
  if (to <= 0 || alarmCount_ == 0) return std::nullopt;
  const auto i = static_cast<std::size_t>(&strideForRecord(to - 1) - strides_.data());
  if (const auto here = alarmsIn(i, strides_[i].record, to, false); !here.empty())
    return here.back();
  // The last alarm of an earlier stride: the one counted last before stride i.
  const qint64 m = strides_[i].alarmsBefore - 1;
  if (m < 0) return std::nullopt;
  const auto it = std::partition_point(strides_.begin(), strides_.end(),
                                       [m](const StrideEntry &e) { return e.alarmsBefore <= m; });
  const auto k = static_cast<std::size_t>(std::prev(it) - strides_.begin());
  const auto there = alarmsIn(k, strides_[k].record, strideEnd(k), false);
  if (there.empty()) return std::nullopt;
  return there.back();
}

}  // namespace replay
