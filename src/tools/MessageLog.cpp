#include "tools/MessageLog.h"

#include <QTimer>
#include <charconv>
#include <cstring>
#include <limits>

#include "platform/RegularFile.h"
#include "platform/WholeFile.h"

namespace messagelog {

namespace {
constexpr qsizetype kReadChunk = 256 * 1024;
constexpr int kPaceModulo = 60000;
constexpr int kFirstGapMs = 1000;

using Phase = ParseState::Phase;

// A whole decimal number within 32 bits, with an optional minus sign.
std::optional<qint32> offsetOf(QByteArrayView text) {
  // Empty text is not converted, so ok stays false and the offset is refused.
  text = text.trimmed();
  bool ok = false;
  const qlonglong v = text.isEmpty() ? 0 : QByteArray(text.data(), text.size()).toLongLong(&ok);
  if (!ok || v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
    return std::nullopt;
  return static_cast<qint32>(v);
}

// The end of the line end (LF or CR LF) right after the quote at q in
// [q, size), or -1 when none follows it there.
qsizetype afterLineEnd(QByteArrayView d, qsizetype q) {
  qsizetype i = q + 1;
  if (i < d.size() && d[i] == '\r') ++i;
  return i < d.size() && d[i] == '\n' ? i + 1 : -1;
}

enum class AtQuote { Inside, Ends, GoesOn, NeedMore };

// What the quote at q of a message means. It ends the record when a line end
// follows it (or the data ends after it or after its CR) and the next line
// does not start with a quote; a quote there continues the message, and
// after is set past it. after is also set past the record's line end.
AtQuote atQuote(const QByteArray &data, qsizetype q, bool final, qsizetype &after) {
  const qsizetype size = data.size();
  qsizetype i = q + 1;
  if (i < size && data[i] == '\r') ++i;
  if (i == size) {
    after = size;
    return final ? AtQuote::Ends : AtQuote::NeedMore;
  }
  if (data[i] != '\n') return AtQuote::Inside;
  ++i;
  if (i == size) {
    after = size;
    return final ? AtQuote::Ends : AtQuote::NeedMore;
  }
  after = data[i] == '"' ? i + 1 : i;
  return data[i] == '"' ? AtQuote::GoesOn : AtQuote::Ends;
}

// The message between its quotes, [from, to), with the quote that starts
// each continued line dropped.
QByteArray messageOf(const QByteArray &data, qsizetype from, qsizetype to) {
  const QByteArrayView body = QByteArrayView(data).sliced(from, to - from);
  QByteArray out;
  out.reserve(body.size());
  qsizetype i = 0;
  for (qsizetype q = body.indexOf('"'); q >= 0; q = body.indexOf('"', q + 1)) {
    const qsizetype next = afterLineEnd(body, q);
    if (next < 0 || next >= body.size() || body[next] != '"') continue;
    out += body.sliced(i, next - i);
    i = next + 1;
    q = next;
  }
  out += body.sliced(i);
  return out;
}
}  // namespace

void appendRecord(QByteArray &out, qint32 offsetMs, const QByteArrayView message) {
  char digits[16];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, offsetMs);
  const qsizetype digitCount = end - digits;
  if (!message.contains('"')) {
    // Most messages: the record in one step. No reserve here: out grows by
    // its own doubling, however many records go into it.
    const qsizetype at = out.size();
    out.resize(at + digitCount + 2 + message.size() + 3);
    char *p = out.data() + at;
    std::memcpy(p, digits, static_cast<size_t>(digitCount));
    p += digitCount;
    *p++ = ',';
    *p++ = '"';
    if (!message.isEmpty()) std::memcpy(p, message.data(), static_cast<size_t>(message.size()));
    p += message.size();
    std::memcpy(p, "\"\r\n", 3);
    return;
  }
  out.append(digits, digitCount);
  out += ",\"";
  qsizetype i = 0;
  for (qsizetype q = message.indexOf('"'); q >= 0; q = message.indexOf('"', q + 1)) {
    const qsizetype next = afterLineEnd(message, q);
    if (next < 0) continue;
    out += message.sliced(i, next - i);
    out += '"';  // the message goes on
    i = next;
    q = next - 1;
  }
  out += message.sliced(i);
  out += "\"\r\n";
}

QByteArray record(qint32 offsetMs, const QByteArrayView message) {
  QByteArray r;
  appendRecord(r, offsetMs, message);
  return r;
}

std::optional<Record> parse(const QByteArray &data, qsizetype &pos, bool final, bool &needMore,
                            ParseState &st) {
  needMore = false;
  const qsizetype size = data.size();
  auto skipTo = [&](qsizetype next) {
    pos = next;
    st.restart();
    return std::nullopt;
  };
  auto waitForMore = [&](qsizetype scannedTo) {
    st.scanned = scannedTo - pos;
    if (st.phase == Phase::Message && st.scanned > st.maxRecordBytes) st.phase = Phase::PassRecord;
    if (st.phase == Phase::PassLine || st.phase == Phase::PassRecord) {
      // Nothing before scannedTo is kept of a record passed over.
      pos = scannedTo;
      st.scanned = 0;
    }
    needMore = true;
    return std::nullopt;
  };

  if (st.idle() && pos >= size) {
    needMore = !final;
    return std::nullopt;
  }
  for (;;) {
    switch (st.phase) {
      case Phase::Offset: {
        qsizetype i = pos + st.scanned;
        while (i < size && data[i] != ',' && data[i] != '\n') ++i;
        if (i == size || (data[i] == ',' && i + 1 == size)) {
          if (final) return skipTo(size);  // a line cut short
          if (i - pos > st.maxRecordBytes) st.phase = Phase::PassLine;
          return waitForMore(i);
        }
        if (data[i] == '\n') return skipTo(i + 1);
        if (data[i + 1] != '"') {
          st.phase = Phase::PassLine;
          st.scanned = i + 1 - pos;
          continue;
        }
        st.phase = Phase::Message;
        st.open = i + 1 - pos;
        st.scanned = i + 2 - pos;
        continue;
      }
      case Phase::PassLine: {
        const qsizetype lf = data.indexOf('\n', pos + st.scanned);
        if (lf >= 0) return skipTo(lf + 1);
        if (final) return skipTo(size);
        return waitForMore(size);
      }
      case Phase::Message:
      case Phase::PassRecord: {
        qsizetype q = pos + st.scanned;
        for (;;) {
          q = data.indexOf('"', q);
          if (q < 0) {
            if (final) return skipTo(size);  // a record cut short
            return waitForMore(size);
          }
          qsizetype after = q + 1;
          switch (atQuote(data, q, final, after)) {
            case AtQuote::Inside:
              ++q;
              continue;
            case AtQuote::GoesOn:
              q = after;
              continue;
            case AtQuote::NeedMore:
              return waitForMore(q);
            case AtQuote::Ends:
              break;
          }
          if (st.phase == Phase::PassRecord || after - pos > st.maxRecordBytes)
            return skipTo(after);
          const qsizetype open = pos + st.open;
          const auto offset = offsetOf(QByteArrayView(data).sliced(pos, open - 1 - pos));
          if (!offset) return skipTo(after);
          Record r{*offset, messageOf(data, open + 1, q)};
          skipTo(after);
          return r;
        }
      }
    }
  }
}

std::optional<Record> parse(const QByteArray &data, qsizetype &pos, bool final, bool &needMore) {
  ParseState st;
  qsizetype at = pos;
  auto r = parse(data, at, final, needMore, st);
  if (!needMore) pos = at;
  return r;
}

int PlaybackPace::nextInterval(qint32 nextOffset) {
  if (!paced || nextOffset < PrevLogOffset)
    PrevLogOffset = static_cast<qint32>(static_cast<qint64>(nextOffset) - kFirstGapMs);
  paced = true;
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
  if (file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) return true;
  error_ = file_.errorString();
  return false;
}

bool Writer::openAside(const QString &path) {
  close();
  error_.clear();
  aside_ = std::make_unique<WholeFile>(path);
  if (aside_->open()) return true;
  error_ = aside_->error();
  aside_.reset();
  return false;
}

bool Writer::isOpen() const { return aside_ ? aside_->isOpen() : file_.isOpen(); }

void Writer::append(qint32 offsetMs, const QByteArrayView message) {
  if (!isOpen()) return;
  appendRecord(pending_, offsetMs, message);
  if (!flushQueued_) {
    flushQueued_ = true;
    QTimer::singleShot(0, &flushGuard_, [this] { flush(); });
  }
}

bool Writer::flush() {
  flushQueued_ = false;
  if (pending_.isEmpty() || !isOpen()) {
    pending_.clear();
    return true;
  }
  // A recording that fails keeps every record written whole before.
  std::optional<QString> why;
  if (aside_) {
    if (!aside_->write(pending_)) why = aside_->error();
  } else {
    why = appendWhole(file_, pending_);
  }
  pending_.clear();
  if (!why) return true;
  error_ = *why;
  if (aside_) aside_->cancel();
  file_.close();
  if (onFailure_) onFailure_();
  return false;
}

bool Writer::commit() {
  if (!flush() || !aside_) return false;
  const bool done = aside_->commit();
  if (!done) error_ = aside_->error();
  aside_.reset();
  return done;
}

void Writer::close() {
  flush();
  if (file_.isOpen()) file_.close();
  aside_.reset();
}

// --- Reader ---------------------------------------------------------------------

Reader::Reader(qsizetype maxRecordBytes) { state_.maxRecordBytes = maxRecordBytes; }

bool Reader::open(const QString &path) {
  close();
  if (!openRegularFile(file_, path)) return false;
  eof_ = false;
  return true;
}

void Reader::close() {
  if (file_.isOpen()) file_.close();
  data_.clear();
  pos_ = 0;
  eof_ = true;
  skipped_ = 0;
  recordStart_ = 0;
  state_.restart();
}

bool Reader::fill() {
  if (eof_) return false;
  // Dropping what was used costs a copy of the rest: done only once the
  // used part is the larger one, so that each byte is copied a few times at
  // most.
  if (pos_ > 0 && pos_ * 2 >= data_.size()) {
    data_.remove(0, pos_);
    pos_ = 0;
  }
  // Read straight behind what is held: no chunk of its own to copy from.
  const qsizetype held = data_.size();
  data_.resize(held + kReadChunk);
  const qint64 got = file_.read(data_.data() + held, kReadChunk);
  data_.resize(held + qMax<qint64>(got, 0));
  if (got <= 0) {
    eof_ = true;
    return false;
  }
  return true;
}

std::optional<Record> Reader::next() { return next(std::numeric_limits<qint64>::max()); }

std::optional<Record> Reader::next(qint64 readLimit) {
  const qint64 stopAt = file_.pos() > std::numeric_limits<qint64>::max() - readLimit
                            ? std::numeric_limits<qint64>::max()
                            : file_.pos() + readLimit;
  auto withinLimit = [&] { return file_.pos() < stopAt; };
  for (;;) {
    if (state_.idle() && pos_ >= data_.size() && !(withinLimit() && fill())) return std::nullopt;
    bool needMore = false;
    const qint64 start = position();
    auto r = parse(data_, pos_, eof_, needMore, state_);
    if (r) {
      recordStart_ = start;
      return r;
    }
    if (needMore) {
      if (!withinLimit()) return std::nullopt;
      fill();  // at the end of the file, parse again with the data as final
      continue;
    }
    ++skipped_;
  }
}

qint64 Reader::position() const {
  if (!file_.isOpen()) return 0;
  return file_.pos() - data_.size() + pos_;
}

bool Reader::seek(qint64 filePos) {
  if (!file_.isOpen() || filePos < 0 || filePos > file_.size() || !file_.seek(filePos))
    return false;
  data_.clear();
  pos_ = 0;
  eof_ = false;
  state_.restart();
  return true;
}

qint64 Reader::size() const { return file_.isOpen() ? file_.size() : 0; }

bool Reader::atEnd() const { return eof_ && state_.idle() && pos_ >= data_.size(); }

}  // namespace messagelog
