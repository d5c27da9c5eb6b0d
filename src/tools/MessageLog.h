#pragma once
// The message log: one record per message the dispatcher takes while
// recording, played back later through the same ring at the recorded pace.
//
// A record is the offset in milliseconds since recording began (signed 32-bit
// decimal), a comma, the message in double quotes, and CR LF:   15,"W"\r\n
//
// The message is written as it is, with one exception: a quote followed by a
// line end (LF or CR LF) inside the message would read as the record's end,
// so the line after it is written with a quote in front, which tells the
// reader that the message goes on (a record line always starts with its
// offset). Any other message, and so every record of a file written before
// this rule, reads exactly as it was written.

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class WholeFile;

namespace messagelog {

// The longest record read back: twice the longest text the relay link takes
// as one message. A longer one is passed over as damaged.
inline constexpr qsizetype kMaxRecordBytes = 32 * 1024 * 1024;

// The bytes of one record.
QByteArray record(qint32 offsetMs, const QByteArrayView message);
// The same record, added at the end of `out`.
void appendRecord(QByteArray &out, qint32 offsetMs, const QByteArrayView message);

struct Record {
  qint32 offsetMs = 0;
  QByteArray message;
};

// How far parse got in a record whose end was not in the data yet. Handed
// back with more data appended, it lets the search go on where it stopped,
// so each byte is looked at once however many reads a record takes.
struct ParseState {
  enum class Phase { Offset, Message, PassLine, PassRecord };
  Phase phase = Phase::Offset;
  qsizetype scanned = 0;  // bytes from pos already looked at
  qsizetype open = 0;     // the message's opening quote, from pos
  qsizetype maxRecordBytes = kMaxRecordBytes;

  bool idle() const { return phase == Phase::Offset && scanned == 0; }
  void restart() {
    phase = Phase::Offset;
    scanned = 0;
    open = 0;
  }
};

// Reads one record from data, starting at pos; advances pos past it. The
// message runs from the quote after the comma to the quote that ends the
// record: the first one followed by CR LF (or LF, or the end of the data)
// where the next line does not start with a quote. Quotes and commas inside a
// message come back as they were written.
//
// A line that is no record (offset not a whole number within 32 bits, no
// quoted message) and a record longer than state.maxRecordBytes give nothing
// and are skipped; pos then stands after them.
//
// final tells that data ends where the file ends. When it does not and the
// record's end is not in data yet, parse gives nothing and sets needMore;
// call again with more data appended and the same state. While it passes over
// a record too long to keep, parse moves pos on: the bytes before pos are no
// longer needed.
std::optional<Record> parse(const QByteArray &data, qsizetype &pos, bool final, bool &needMore,
                            ParseState &state);

// The same from a fresh state, for data that holds the whole file (final) or
// a caller that parses again from pos when more data has come (pos stays
// where it was when more data is needed).
std::optional<Record> parse(const QByteArray &data, qsizetype &pos, bool final, bool &needMore);

// Wait of LogPlayTimer before the next record: the difference of the
// recorded offsets taken modulo 60000 ms. The first gap of a run, and a
// backwards step, count as one second.
class PlaybackPace {
 public:
  // Interval in ms before the message with offset nextOffset is fed in; 0
  // for messages recorded in the same millisecond as the one before.
  int nextInterval(qint32 nextOffset);
  // Offset of the record paced last, once a gap has been paced in this run
  // (kept between playbacks).
  qint32 PrevLogOffset = 0;
  bool paced = false;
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

  // Records into the file at path, emptied first; each flush adds whole
  // records, and a failed one leaves the file ending after the last of them.
  bool open(const QString &path);
  // Writes a new file to take path's place at commit(); path keeps its old
  // content until then, and for good when anything fails or the writer is
  // closed first.
  bool openAside(const QString &path);
  void append(qint32 offsetMs, const QByteArrayView message);
  // False when the records could not be written (error() says why).
  bool flush();
  // Puts the file opened with openAside() in place; false when it could not.
  bool commit();
  void close();
  bool isOpen() const;
  const QString &error() const { return error_; }
  void setFailureHandler(std::function<void()> handler) { onFailure_ = std::move(handler); }
  // The object whose thread runs the queued flushes (and that takes them
  // along when it moves to another thread); by default the thread that made
  // the writer.
  void flushWith(QObject *owner) { flushGuard_.setParent(owner); }

 private:
  QObject flushGuard_;  // drops a queued flush with the writer
  QFile file_;
  std::unique_ptr<WholeFile> aside_;
  QByteArray pending_;
  bool flushQueued_ = false;
  QString error_;
  std::function<void()> onFailure_;
};

// Reads a log file record by record, skipping what is no record. Only a
// regular file is opened: a FIFO or a device could block or never end.
// Reading takes time in proportion to the file's size, and memory in
// proportion to the longest record kept.
class Reader {
 public:
  explicit Reader(qsizetype maxRecordBytes = kMaxRecordBytes);
  bool open(const QString &path);
  void close();
  // The next readable record; nothing at the end of the file.
  std::optional<Record> next();
  // The same, reading no more than about readLimit bytes of the file on the
  // way: nothing too when the record has not been found within them
  // (atEnd() tells which). Called again, it reads on from where it stopped.
  std::optional<Record> next(qint64 readLimit);
  bool atEnd() const;
  // Lines and records skipped because they were no record or too long.
  qint64 skipped() const { return skipped_; }
  // Byte offset in the file where the record next() gave last begins, after
  // whatever was skipped before it: seek() there reads that record again.
  qint64 recordStart() const { return recordStart_; }

  // Byte offset in the file of what next() reads first. Between two calls it
  // stands at a record's boundary: reading on from there after seek() gives
  // the same records.
  qint64 position() const;
  // Reads on from a position() taken before; false when the file is not open
  // or the position is outside it.
  bool seek(qint64 filePos);
  // The file's size in bytes (0 when not open).
  qint64 size() const;

 private:
  bool fill();

  QFile file_;
  QByteArray data_;
  qsizetype pos_ = 0;
  bool eof_ = true;
  qint64 skipped_ = 0;
  qint64 recordStart_ = 0;
  ParseState state_;
};

}  // namespace messagelog
