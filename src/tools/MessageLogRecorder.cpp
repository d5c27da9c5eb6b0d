#include "tools/MessageLogRecorder.h"

#include <utility>

#include "app/RunState.h"
#include "app/Settings.h"
#include "platform/Clock.h"
#include "relay/MessageRing.h"

namespace {
constexpr int kFirstMessageMs = 10;
}

MessageLogRecorder::MessageLogRecorder(const Settings &settings, RunState &state, MessageRing &ring,
                                       const Clock &clock, Link link, QObject *parent)
    : QObject(parent),
      settings_(settings),
      state_(state),
      ring_(ring),
      clock_(clock),
      link_(std::move(link)) {
  // Its timer and its writer's queued flushes move with the recorder to
  // another thread.
  LogPlayTimer.setParent(this);
  writer_.flushWith(this);
  LogPlayTimer.setInterval(kFirstMessageMs);
  LogPlayTimer.setTimerType(Qt::PreciseTimer);
  connect(&LogPlayTimer, &QTimer::timeout, this, &MessageLogRecorder::LogPlayTimerTick);
  // A recording that can no longer be written (a full disk) stops, and the
  // operator is told once the writer's caller has returned, rather than a
  // recording going on over a log that misses messages.
  writer_.setFailureHandler([this] {
    if (recording_) setRecording(false);
    const QString text = QStringLiteral("Cannot write ") + settings_.LogFilePath +
                         QStringLiteral(", recording stopped.\n") + writer_.error();
    QTimer::singleShot(0, this, [this, text] { emit notice(Notice::WriteFailed, text); });
  });
}

MessageLogRecorder::~MessageLogRecorder() {
  writer_.setFailureHandler({});
  writer_.close();
}

void MessageLogRecorder::setRecording(bool on) {
  if (recording_ == on) return;
  recording_ = on;
  emit recordingChanged(on);
}

void MessageLogRecorder::setPlaying(bool on) {
  if (playing_ == on) return;
  playing_ = on;
  emit playingChanged(on);
}

const QString &MessageLogRecorder::logPath() const { return settings_.LogFilePath; }

bool MessageLogRecorder::startRecording() {
  const QString &path = settings_.LogFilePath;
  // A recording that would silently write nothing is not started.
  if (!writer_.open(path)) {
    emit notice(Notice::CannotCreate, QStringLiteral("Cannot create ") + path);
    return false;
  }
  state_.RecordStartTick = clock_.tickMs();
  setRecording(true);
  return true;
}

void MessageLogRecorder::stopRecording() {
  writer_.close();
  setRecording(false);
}

void MessageLogRecorder::record(qint32 offsetMs, const QByteArrayView text) {
  writer_.append(offsetMs, text);
}

void MessageLogRecorder::flush() { writer_.flush(); }

void MessageLogRecorder::startPlayback() {
  if (driver_.start) {
    setPlaying(true);
    if (link_.close) link_.close();
    stopDriver_ = driver_.stop;
    if (!driver_.start(settings_.LogFilePath)) {
      emit notice(Notice::NoLogFile, QStringLiteral("No Log File"));
      stopPlayback();
      return;
    }
    emit playbackStarted();
    return;
  }
  const bool opened = reader_.open(settings_.LogFilePath);
  setPlaying(true);
  if (link_.close) link_.close();
  const auto first = opened ? reader_.next() : std::nullopt;
  if (!first) {
    emit notice(Notice::NoLogFile, QStringLiteral("No Log File"));
    stopPlayback();
    return;
  }
  NextLogMsg = first->message;
  emit playbackStarted();
  LogPlayTimer.start(kFirstMessageMs);
}

void MessageLogRecorder::stopPlayback() {
  if (const auto stop = std::exchange(stopDriver_, {})) stop();
  LogPlayTimer.stop();
  reader_.close();
  NextLogMsg.clear();
  setPlaying(false);
  if (link_.connect) link_.connect();
}

void MessageLogRecorder::LogPlayTimerTick() {
  if (!playing_) {
    LogPlayTimer.stop();
    return;
  }
  // Messages recorded in the same millisecond go in together, as they
  // arrived together.
  for (int fed = 0; fed < kSameOffsetBatch; ++fed) {
    ring_.store(NextLogMsg);
    const auto next = reader_.next();
    if (!next) {
      // Whoever is told may hold the event loop (a message box); the timer
      // must not feed anything meanwhile.
      LogPlayTimer.stop();
      reportEndOfLog();
      return;
    }
    NextLogOffset = next->offsetMs;
    NextLogMsg = next->message;
    const int interval = pace_.nextInterval(NextLogOffset);
    if (interval > 0) {
      LogPlayTimer.start(interval);
      return;
    }
  }
  LogPlayTimer.start(0);
}

void MessageLogRecorder::endOfLog() {
  if (!playing_) return;
  reportEndOfLog();
}

void MessageLogRecorder::reportEndOfLog() {
  emit notice(Notice::EndOfPlayback,
              QStringLiteral("End Of Play Back of Log File ") + settings_.LogFilePath);
  // The operator may have stopped the playback while being told.
  if (playing_) stopPlayback();
}
