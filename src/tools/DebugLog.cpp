#include "tools/DebugLog.h"

#include <cmath>

#include "platform/VbText.h"
#include "platform/WholeFile.h"

bool DebugFileNameAccepted(QStringView fileName) {
  return fileName.indexOf(QLatin1Char('.'), 2) >= 0;
}

qsizetype DebugKeptLength(QStringView sizeText, qsizetype length) {
  const double limit = vb::val(sizeText);
  if (!(limit < static_cast<double>(length))) return length;
  if (limit <= 0.0) return 0;
  // Below `length`, so the rounded value fits; a half may round up to it.
  const auto keep = static_cast<qsizetype>(std::nearbyint(limit));
  return keep < length ? keep : length;
}

bool DebugLog::DebugPrint(const QString &msg, DebugSeparator separator, QStringView sizeText) {
  QString piece = msg;
  if (separator == DebugSeparator::Tab) {
    lastMsg_ = msg;
    piece += QLatin1Char('\t');
  } else {
    piece += QLatin1String("\r\n");
    lastMsg_ = piece;
  }
  fileWritePending_ = true;
  prepend(std::move(piece));
  const bool written = textChanged();
  cutTo(DebugKeptLength(sizeText, length_));
  return written;
}

void DebugLog::clear() {
  pieces_.clear();
  length_ = 0;
  joined_.clear();
  joinedValid_ = true;
  textChanged();
}

QString DebugLog::text() const {
  if (!joinedValid_) {
    joined_.clear();
    joined_.reserve(length_);
    for (const QString &piece : pieces_) joined_ += piece;
    joinedValid_ = true;
  }
  return joined_;
}

void DebugLog::prepend(QString piece) {
  length_ += piece.size();
  added_ += piece.size();
  pieces_.push_front(std::move(piece));
  joinedValid_ = false;
}

void DebugLog::cutTo(qsizetype keep) {
  if (keep >= length_) return;
  while (!pieces_.empty() && length_ - pieces_.back().size() >= keep) {
    length_ -= pieces_.back().size();
    pieces_.pop_back();
  }
  if (length_ > keep) {
    QString &oldest = pieces_.back();
    oldest.truncate(oldest.size() - (length_ - keep));
    length_ = keep;
  }
  joinedValid_ = false;
  textChanged();
}

// Runs after every change of the text. Only a change made by DebugPrint hands
// its text to the file, so clearing and cutting write nothing, and a text
// repeated word for word is written again.
bool DebugLog::textChanged() {
  if (!fileWritePending_) return true;
  fileWritePending_ = false;
  lastFileMsg_ = lastMsg_;
  if (!file_.isOpen()) return true;
  // A text that cannot be written whole leaves the file as it was before it.
  const auto why = appendWhole(file_, lastMsg_.toLatin1());
  if (!why) return true;
  fileError_ = *why;
  file_.close();
  return false;
}

bool DebugLog::openFile(const QString &path) {
  closeFile();
  file_.setFileName(path);
  if (file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
    fileError_.clear();
    return true;
  }
  fileError_ = file_.errorString();
  return false;
}

void DebugLog::closeFile() {
  if (file_.isOpen()) file_.close();
}
