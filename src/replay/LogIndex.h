#pragma once
// An index of a message log, built once when a log is opened for replay: the
// file position, record number and recorded offset of every stride()-th
// record, with the number of alarm ("A") records before each, the highest
// offset up to it and the lowest from it on; and the number of records and
// the time span they cover. The file is read in chunks as it is indexed,
// never held whole.
//
// The index holds at most maxEntries entries whatever the log holds: when a
// log has more than maxEntries strides of kStride records, every other
// entry is dropped and the stride doubles. An alarm is found by reading the
// records of at most two strides from the file, so alarms take no room of
// their own however dense they are.

#include <QString>
#include <QtGlobal>
#include <atomic>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace replay {

struct IndexEntry {
  qint64 record = 0;   // 0 for the first record of the file
  qint64 filePos = 0;  // where a reader seeks to read this record next
  qint32 offsetMs = 0;
};

struct StrideEntry : IndexEntry {
  qint64 alarmsBefore = 0;  // alarm records before this one
  // The highest offset of this record and every one before it.
  qint32 highestUpTo = std::numeric_limits<qint32>::min();
  // The lowest offset of this record and every one after it.
  qint32 lowestFrom = std::numeric_limits<qint32>::max();
};

class LogIndex {
 public:
  // Records between two entries while the log has no more than maxEntries
  // strides.
  static constexpr qint64 kStride = 4096;
  static constexpr std::size_t kMaxEntries = 64 * 1024;

  // Reports bytes read and the file's size now and then while it builds.
  using Progress = std::function<void(qint64 done, qint64 total)>;

  // Whether the message of a record is an alarm.
  static bool isAlarm(const QByteArray &message);

  // Reads the log at path. Nothing when it cannot be opened or has no
  // record, or when cancel turns true on the way. maxEntries is at least 2.
  static std::optional<LogIndex> build(const QString &path, const Progress &progress = {},
                                       const std::atomic_bool *cancel = nullptr,
                                       std::size_t maxEntries = kMaxEntries);

  const QString &path() const { return path_; }
  qint64 recordCount() const { return recordCount_; }
  qint64 alarmCount() const { return alarmCount_; }
  qint32 firstOffsetMs() const { return firstOffsetMs_; }
  // Of the last record; recordings joined in one file go back in time
  // where the next one starts.
  qint32 lastOffsetMs() const { return lastOffsetMs_; }
  // The end of the time span the log covers.
  qint32 highestOffsetMs() const { return highestOffsetMs_; }
  qint64 fileSize() const { return fileSize_; }
  // Lines and records passed over as damaged.
  qint64 skipped() const { return skipped_; }
  // Records between two entries: kStride, doubled as often as the bound on
  // entries needed.
  qint64 stride() const { return stride_; }

  // Record 0, stride(), 2 stride(), ...
  const std::vector<StrideEntry> &strides() const { return strides_; }

  // The stride entry at or before record n.
  const StrideEntry &strideForRecord(qint64 n) const;
  // The last stride entry before which, itself included, every record is
  // recorded before offsetMs (the first one when none is): reading on from
  // it reaches every record at offsetMs or later, wherever the offsets of a
  // file go back.
  const StrideEntry &strideBeforeTime(qint32 offsetMs) const;
  // The first stride entry from which every record is recorded after
  // offsetMs; nothing when a record at offsetMs or before comes that late.
  std::optional<StrideEntry> strideAfterTime(qint32 offsetMs) const;
  // The first alarm after record n, the last one before it. Each reads the
  // records of at most two strides from the file; nothing too when the file
  // cannot be read again.
  std::optional<IndexEntry> alarmAfter(qint64 n) const;
  std::optional<IndexEntry> alarmBefore(qint64 n) const;

 private:
  // The alarms among the records [from, to) of stride i, in file order;
  // stops after the first one when firstOnly.
  std::vector<IndexEntry> alarmsIn(std::size_t i, qint64 from, qint64 to, bool firstOnly) const;
  qint64 strideEnd(std::size_t i) const;

  QString path_;
  qint64 recordCount_ = 0;
  qint64 alarmCount_ = 0;
  qint32 firstOffsetMs_ = 0;
  qint32 lastOffsetMs_ = 0;
  qint32 highestOffsetMs_ = 0;
  qint64 fileSize_ = 0;
  qint64 skipped_ = 0;
  qint64 stride_ = kStride;
  std::vector<StrideEntry> strides_;
};

}  // namespace replay
