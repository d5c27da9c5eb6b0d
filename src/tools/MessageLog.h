#pragma once
// The message log: one record per message the dispatcher takes while
// recording, played back later through the same ring at the recorded pace.
//
// A record is the offset in milliseconds since recording began (signed 32-bit
// decimal), a comma, the message in double quotes written unchanged, and
// CR LF:   15,"W"\r\n

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace messagelog {

// The bytes of one record.
QByteArray record(qint32 offsetMs, const QByteArrayView message);

struct Record {
  qint32 offsetMs = 0;
  QByteArray message;
};

// Reads one record from the front of data, starting at pos; advances pos past
// it. The message runs from the first quote after the comma to the last quote
// before the record's line end, so quotes and commas inside a message come
// back as they were written; its line end is the first quote followed by
// CR LF (or LF, or the end of the data). A line that is no record (offset not
// a whole number within 32 bits, no quoted message) gives nothing and is
// skipped; pos then stands after that line.
//
// final tells that data ends where the file ends. When it does not and the
// record's end is not in data yet, parse gives nothing and leaves pos alone:
// more data is needed (needMore is set).
std::optional<Record> parse(const QByteArray &data, qsizetype &pos, bool final, bool &needMore);

// Wait of LogPlayTimer before the next record: the difference of the
// recorded offsets taken modulo 60000 ms. The first gap of a run, and a
// backwards step, count as one second.
class PlaybackPace {
 public:
  // Interval in ms before the message with offset nextOffset is fed in; 0
  // for messages recorded in the same millisecond as the one before.
  int nextInterval(qint32 nextOffset);
  qint32 PrevLogOffset = 0;  // kept between playbacks of one run
};

// Appends records to the log file. The file is emptied when recording
// begins. Records are written in arrival order and reach the file when the
// event loop next runs (and at close), so a flood of messages costs no
// system call each. A write that fails (a full disk) closes the file, keeps
// the reason and calls the failure handler once; later appends write nothing.
class Writer {
 public:
  Writer();
  ~Writer();
  Writer(const Writer &) = delete;
  Writer &operator=(const Writer &) = delete;

  bool open(const QString &path);
  void append(qint32 offsetMs, const QByteArrayView message);
  // False when the records could not be written.
  bool flush();
  void close();
  bool isOpen() const { return file_.isOpen(); }
  const QString &error() const { return error_; }
  void setFailureHandler(std::function<void()> handler) { onFailure_ = std::move(handler); }

 private:
  QObject flushGuard_;  // drops a queued flush with the writer
  QFile file_;
  QByteArray pending_;
  bool flushQueued_ = false;
  QString error_;
  std::function<void()> onFailure_;
};

// Reads a log file record by record, skipping what is no record.
class Reader {
 public:
  bool open(const QString &path);
  void close();
  // The next readable record; nothing at the end of the file.
  std::optional<Record> next();
  bool atEnd() const;
  // Lines skipped because they were no record.
  int skipped() const { return skipped_; }

 private:
  bool fill();

  QFile file_;
  QByteArray data_;
  qsizetype pos_ = 0;
  bool eof_ = true;
  int skipped_ = 0;
};

}  // namespace messagelog
