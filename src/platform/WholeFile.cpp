#include "platform/WholeFile.h"

#include <unistd.h>

#include <QFileDevice>
#include <cerrno>
#include <cstring>

namespace {

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

}  // namespace

std::optional<QString> writeAll(QFileDevice &file, QByteArrayView bytes) {
  const char *at = bytes.data();
  qint64 left = bytes.size();
  while (left > 0) {
    const qint64 n = file.write(at, left);
    if (n <= 0) {
      const QString why = file.errorString();
      return why.isEmpty() ? systemReason(EIO) : why;
    }
    at += n;
    left -= n;
  }
  return std::nullopt;
}

std::optional<QString> appendWhole(QFileDevice &file, QByteArrayView bytes) {
  const qint64 end = file.pos();
  auto why = writeAll(file, bytes);
  if (why && file.handle() >= 0 && ::ftruncate(file.handle(), end) == 0) file.seek(end);
  return why;
}

WholeFile::WholeFile(const QString &path) : file_(path) {}

WholeFile::~WholeFile() { cancel(); }

bool WholeFile::open() {
  error_.clear();
  failed_ = false;
  if (file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return true;
  return fail(file_.errorString());
}

bool WholeFile::write(QByteArrayView bytes) {
  if (failed_ || !file_.isOpen()) return false;
  if (const auto why = writeAll(file_, bytes)) return fail(*why);
  return true;
}

bool WholeFile::commit() {
  if (failed_ || !file_.isOpen()) return false;
  // QSaveFile syncs too, but does not tell when syncing failed: on some file
  // systems that is when a full disk shows.
  if (::fsync(file_.handle()) != 0 && errno != EINVAL && errno != EROFS)
    return fail(systemReason(errno));
  if (file_.commit()) return true;
  return fail(file_.errorString());
}

void WholeFile::cancel() {
  if (file_.isOpen()) file_.cancelWriting();
  if (file_.isOpen()) file_.commit();  // with writing cancelled, drops the new file
}

bool WholeFile::fail(const QString &why) {
  failed_ = true;
  error_ = why;
  cancel();
  return false;
}

std::optional<QString> writeWholeFile(const QString &path, QByteArrayView bytes) {
  WholeFile file(path);
  if (file.open() && file.write(bytes) && file.commit()) return std::nullopt;
  return file.error();
}
