/*
 * Joins stdin and stdout to the Qt event loop. Bytes read from stdin collect in inBuf_ until a
 * newline completes a line, which is parsed and passed on as a signal. Output lines collect in
 * outBuf_, which flushOut() empties as far as stdout accepts them; it is called after each new
 * line, when a full pipe has room again, and on destruction.
 */
#include "Console.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <cstdio>
#include <utility>

namespace sim {

namespace {

constexpr qsizetype kMaxInputLine = 1024 * 1024;
constexpr qsizetype kMaxPendingOutput = 16 * 1024 * 1024;

void warn(const QString &text) {
  std::fprintf(stderr, "relay-sim: %s\n", text.toLocal8Bit().constData());
  std::fflush(stderr);
}

}  // namespace

Console::Console(QObject *parent) : QObject(parent) {
  struct stat st {};
  // Only a pipe is switched to non-blocking writes. For a terminal or a file out_ stays null and
  // writes may block.
  if (::fstat(STDOUT_FILENO, &st) == 0 && S_ISFIFO(st.st_mode)) {
    const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
    if (flags >= 0 && ::fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK) == 0) {
      out_ = new QSocketNotifier(STDOUT_FILENO, QSocketNotifier::Write, this);
      // A pipe with room is writable all the time, so the notifier stays off until a write has
      // found the pipe full.
      out_->setEnabled(false);
      connect(out_, &QSocketNotifier::activated, this, &Console::onWritable);
    }
  }
}

Console::~Console() {
  // Whatever still waits gets one last chance, without waiting for the reader.
  flushOut();
}

void Console::startInput() {
  if (in_ || ::fcntl(STDIN_FILENO, F_GETFD) < 0) return;
  in_ = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
  connect(in_, &QSocketNotifier::activated, this, &Console::onReadable);
}

void Console::onReadable() {
  char buf[65536];
  const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) {
    // End of input (or an error): keep running without a console.
    in_->setEnabled(false);
    // A last line without a newline is still carried out.
    if (!inBuf_.isEmpty() && !skippingLine_) takeLine(std::exchange(inBuf_, {}));
    return;
  }
  qsizetype start = 0;
  const QByteArrayView data(buf, static_cast<qsizetype>(n));
  while (start < data.size()) {
    const qsizetype eol = data.indexOf('\n', start);
    if (eol < 0) {
      if (!skippingLine_) inBuf_.append(data.sliced(start));
      // What came of the line so far is dropped, and skippingLine_ discards the rest up to its
      // newline.
      if (inBuf_.size() > kMaxInputLine) {
        warn(QStringLiteral("console line too long, ignored"));
        inBuf_.clear();
        skippingLine_ = true;
      }
      break;
    }
    if (skippingLine_) {
      skippingLine_ = false;
    } else {
      inBuf_.append(data.sliced(start, eol - start));
      takeLine(std::exchange(inBuf_, {}));
    }
    start = eol + 1;
  }
}

void Console::takeLine(QByteArray line) {
  if (line.endsWith('\r')) line.chop(1);
  const ParsedLine parsed = parseConsoleLine(line);
  if (!parsed.error.isEmpty()) warn(parsed.error);
  if (parsed.action) emit actionRequested(*parsed.action, parsed.gateways);
}

void Console::writeLine(const QByteArray &line) {
  if (outBroken_) return;
  // The 1 is for the newline. A line is taken whole or not at all, and the warning appears for the
  // first dropped line only.
  if (outBuf_.size() + line.size() + 1 > kMaxPendingOutput) {
    if (dropped_++ == 0) warn(QStringLiteral("stdout is not read, lines dropped"));
    return;
  }
  outBuf_ += line;
  outBuf_ += '\n';
  flushOut();
}

void Console::onWritable() { flushOut(); }

void Console::flushOut() {
  while (!outBuf_.isEmpty() && !outBroken_) {
    const ssize_t n =
        ::write(STDOUT_FILENO, outBuf_.constData(), static_cast<size_t>(outBuf_.size()));
    if (n > 0) {
      outBuf_.remove(0, static_cast<qsizetype>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // The unwritten rest stays in outBuf_ until onWritable() continues with it.
    if (n < 0 && errno == EAGAIN && out_) {
      out_->setEnabled(true);
      return;
    }
    // The reader is gone: nothing more is written.
    outBroken_ = true;
    outBuf_.clear();
  }
  if (out_) out_->setEnabled(false);
}

}  // namespace sim
