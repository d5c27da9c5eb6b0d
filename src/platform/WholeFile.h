#pragma once
// Files written whole or not at all.
//
// QSaveFile alone does not do it: on Qt 6.4 commit() answers true when the
// data it still held failed to reach the disk as it closed (a full disk),
// and the old file is replaced by a cut copy. A write the system cut short
// leaves no reason behind ("Unknown error"). Here every write goes straight
// to the file and is repeated for what is left until all of it is written
// or the system says why not; the data is synced before the new file takes
// the old one's place.

#include <QByteArrayView>
#include <QSaveFile>
#include <QString>
#include <optional>

class QFileDevice;

// A new file at path, built beside it: path keeps its old content until
// commit() succeeds, and for good when anything failed.
class WholeFile {
 public:
  explicit WholeFile(const QString &path);
  ~WholeFile();
  WholeFile(const WholeFile &) = delete;
  WholeFile &operator=(const WholeFile &) = delete;

  // False (error() says why) when the new file cannot be started.
  bool open();
  // Adds bytes to the new file; false once a write has failed, and every
  // later write and the commit then fail too.
  bool write(QByteArrayView bytes);
  // The new file takes path's place; false when it could not, the old file
  // then staying as it was.
  bool commit();
  // Drops the new file.
  void cancel();

  bool isOpen() const { return file_.isOpen(); }
  const QString &error() const { return error_; }
  // The file being written, for whoever writes through writeAll().
  QFileDevice &device() { return file_; }

 private:
  bool fail(const QString &why);

  QSaveFile file_;
  QString error_;
  bool failed_ = false;
};

// Writes bytes to path whole; the reason when it could not (path then keeps
// what it held).
std::optional<QString> writeWholeFile(const QString &path, QByteArrayView bytes);

// Writes all of bytes to a file open without a buffer of its own
// (QIODevice::Unbuffered), writing again what a write left over; the
// system's reason when it refused the rest.
std::optional<QString> writeAll(QFileDevice &file, QByteArrayView bytes);

// Appends bytes (one or more whole records) to a file open without a buffer
// of its own, at its end: when they cannot all be written the file is cut
// back to where it ended, so that it never ends in part of a record. The
// reason when they could not.
std::optional<QString> appendWhole(QFileDevice &file, QByteArrayView bytes);
