#include "tools/MessageLog.h"

#include <QTimer>
#include <limits>

namespace messagelog {

namespace {
constexpr qsizetype kReadChunk = 256 * 1024;
constexpr int kPaceModulo = 60000;
constexpr int kFirstGapMs = 1000;

// A whole decimal number within 32 bits, with an optional minus sign.
std::optional<qint32> offsetOf(QByteArrayView text) {
  text = text.trimmed();
  bool ok = false;
  const qlonglong v = text.isEmpty() ? 0 : QByteArray(text.data(), text.size()).toLongLong(&ok);
  if (!ok || v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
    return std::nullopt;
  return static_cast<qint32>(v);
}

// End of the line that starts at from: the position after its LF, or the
// size of data when it has none.
qsizetype afterLine(const QByteArray &data, qsizetype from) {
  const qsizetype lf = data.indexOf('\n', from);
  return lf < 0 ? data.size() : lf + 1;
}
}  // namespace

QByteArray record(qint32 offsetMs, const QByteArrayView message) {
  QByteArray r = QByteArray::number(offsetMs);
  r.reserve(r.size() + message.size() + 5);
  r += ",\"";
  r += message;
  r += "\"\r\n";
  return r;
}

std::optional<Record> parse(const QByteArray &data, qsizetype &pos, bool final, bool &needMore) {
  needMore = false;
  const qsizetype start = pos;
  const qsizetype comma = data.indexOf(',', start);
  const qsizetype lineEnd = data.indexOf('\n', start);
  const bool looksLikeRecord = comma >= 0 && (lineEnd < 0 || comma < lineEnd) &&
                               comma + 1 < data.size() && data.at(comma + 1) == '"';
  if (!looksLikeRecord) {
    if (lineEnd < 0 && !final) {
      needMore = true;
      return std::nullopt;
    }
    pos = afterLine(data, start);
    return std::nullopt;
  }

  // The closing quote is the first one followed by the line end.
  const qsizetype open = comma + 1;
  qsizetype close = -1;
  qsizetype next = -1;
  for (qsizetype q = data.indexOf('"', open + 1); q >= 0; q = data.indexOf('"', q + 1)) {
    if (q + 1 == data.size()) {
      if (!final) break;
      close = q;
      next = data.size();
      break;
    }
    const char after = data.at(q + 1);
    if (after == '\n') {
      close = q;
      next = q + 2;
      break;
    }
    if (after == '\r') {
      if (q + 2 == data.size()) {
        if (!final) break;
        close = q;
        next = data.size();
        break;
      }
      if (data.at(q + 2) == '\n') {
        close = q;
        next = q + 3;
        break;
      }
    }
  }
  if (close < 0) {
    if (!final) {
      needMore = true;
      return std::nullopt;
    }
    // A record cut short (the program ended while writing it): no record.
    pos = data.size();
    return std::nullopt;
  }

  pos = next;
  const auto offset = offsetOf(QByteArrayView(data).sliced(start, comma - start));
  if (!offset) return std::nullopt;
  return Record{*offset, data.sliced(open + 1, close - open - 1)};
}

int PlaybackPace::nextInterval(qint32 nextOffset) {
  if (nextOffset < PrevLogOffset || PrevLogOffset == 0)
    PrevLogOffset = static_cast<qint32>(static_cast<qint64>(nextOffset) - kFirstGapMs);
  const qint64 gap = (static_cast<qint64>(nextOffset) - PrevLogOffset) % kPaceModulo;
  PrevLogOffset = nextOffset;
  return gap < 0 ? 0 : static_cast<int>(gap);
}

// --- Writer ---------------------------------------------------------------------

Writer::Writer() = default;
Writer::~Writer() { close(); }

bool Writer::open(const QString &path) {
  close();
  error_.clear();
  file_.setFileName(path);
  return file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
}

void Writer::append(qint32 offsetMs, const QByteArrayView message) {
  if (!file_.isOpen()) return;
  pending_ += record(offsetMs, message);
  if (!flushQueued_) {
    flushQueued_ = true;
    QTimer::singleShot(0, &flushGuard_, [this] { flush(); });
  }
}

bool Writer::flush() {
  flushQueued_ = false;
  if (pending_.isEmpty() || !file_.isOpen()) {
    pending_.clear();
    return true;
  }
  const bool written = file_.write(pending_) == pending_.size();
  pending_.clear();
  if (written) return true;
  error_ = file_.errorString();
  file_.close();
  if (onFailure_) onFailure_();
  return false;
}

void Writer::close() {
  flush();
  if (file_.isOpen()) file_.close();
}

// --- Reader ---------------------------------------------------------------------

bool Reader::open(const QString &path) {
  close();
  file_.setFileName(path);
  if (!file_.open(QIODevice::ReadOnly)) return false;
  eof_ = false;
  return true;
}

void Reader::close() {
  if (file_.isOpen()) file_.close();
  data_.clear();
  pos_ = 0;
  eof_ = true;
  skipped_ = 0;
}

bool Reader::fill() {
  if (eof_) return false;
  data_.remove(0, pos_);
  pos_ = 0;
  const QByteArray more = file_.read(kReadChunk);
  if (more.isEmpty()) {
    eof_ = true;
    return false;
  }
  data_ += more;
  return true;
}

std::optional<Record> Reader::next() {
  for (;;) {
    if (pos_ >= data_.size() && !fill()) return std::nullopt;
    bool needMore = false;
    const qsizetype before = pos_;
    auto r = parse(data_, pos_, eof_, needMore);
    if (needMore) {
      if (!fill()) eof_ = true;  // parse again with the data as final
      continue;
    }
    if (r) return r;
    if (pos_ != before) ++skipped_;
  }
}

bool Reader::atEnd() const { return eof_ && pos_ >= data_.size(); }

}  // namespace messagelog
