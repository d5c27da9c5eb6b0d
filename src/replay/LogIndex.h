#pragma once
// An index of a message log, built once when a log is opened for replay: the
// file position, record number and recorded offset of every kStride-th
// record and of every alarm ("A") record, with the number of records and the
// time span they cover. The file is read in chunks as it is indexed, never
// held whole, so a log of any size is indexed in bounded memory.

#include <QString>
#include <QtGlobal>
#include <atomic>
#include <functional>
#include <optional>
#include <vector>

namespace replay {

struct IndexEntry {
  qint64 record = 0;   // 0 for the first record of the file
  qint64 filePos = 0;  // where a reader seeks to read this record next
  qint32 offsetMs = 0;
};

class LogIndex {
 public:
  // Records between two stride entries.
  static constexpr qint64 kStride = 4096;

  // Reports bytes read and the file's size now and then while it builds.
  using Progress = std::function<void(qint64 done, qint64 total)>;

  // Reads the log at path. Nothing when it cannot be opened or has no
  // record, or when cancel turns true on the way.
  static std::optional<LogIndex> build(const QString &path, const Progress &progress = {},
                                       const std::atomic_bool *cancel = nullptr);

  qint64 recordCount() const { return recordCount_; }
  qint32 firstOffsetMs() const { return firstOffsetMs_; }
  qint32 lastOffsetMs() const { return lastOffsetMs_; }
  qint64 fileSize() const { return fileSize_; }
  // Lines and records passed over as damaged.
  int skipped() const { return skipped_; }

  // Record 0, kStride, 2 kStride, ...
  const std::vector<IndexEntry> &strides() const { return strides_; }
  // Every alarm record, in file order.
  const std::vector<IndexEntry> &alarms() const { return alarms_; }

  // The stride entry at or before record n.
  const IndexEntry &strideForRecord(qint64 n) const;
  // The last stride entry recorded before offsetMs (the first one when
  // none is): reading on from it reaches the first record at offsetMs.
  // Offsets grow with the lines; where a file's do not, this is a guess
  // that reading on from it corrects.
  const IndexEntry &strideBeforeTime(qint32 offsetMs) const;
  // The first alarm after record n, the last one before it.
  std::optional<IndexEntry> alarmAfter(qint64 n) const;
  std::optional<IndexEntry> alarmBefore(qint64 n) const;

 private:
  qint64 recordCount_ = 0;
  qint32 firstOffsetMs_ = 0;
  qint32 lastOffsetMs_ = 0;
  qint64 fileSize_ = 0;
  int skipped_ = 0;
  std::vector<IndexEntry> strides_;
  std::vector<IndexEntry> alarms_;
};

}  // namespace replay
