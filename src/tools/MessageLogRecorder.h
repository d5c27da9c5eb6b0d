#pragma once
// The message log of one relay: recording every message the dispatcher takes
// into the log file, and playing a recorded log back into the inbound ring at
// the recorded pace (on LogPlayTimer, or through a driver such as the replay
// bar) while the relay link is closed. No widget: the menu items and the
// blinking label follow the change signals, and what the operator must be
// told comes out as a notice.

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

#include "tools/MessageLog.h"

class Clock;
class MessageRing;
struct RunState;
struct Settings;

class MessageLogRecorder final : public QObject {
  Q_OBJECT

 public:
  struct Link {
    std::function<void()> close;    // CloseRelay
    std::function<void()> connect;  // ConnectRelay
  };
  // What a notice is about; its text is what the operator reads.
  enum class Notice : unsigned char {
    CannotCreate,   // the log file could not be created: no recording
    WriteFailed,    // the recording stopped on a write error
    NoLogFile,      // nothing to play: the playback stopped at once
    EndOfPlayback,  // the last record was played
  };

  MessageLogRecorder(const Settings &settings, RunState &state, MessageRing &ring,
                     const Clock &clock, Link link, QObject *parent = nullptr);
  ~MessageLogRecorder() override;

  // Recording into the log file, which is emptied first. False, with a
  // notice, when the file cannot be created.
  bool startRecording();
  void stopRecording();
  // The dispatcher's record writer: one record, before the message is handled.
  void record(qint32 offsetMs, const QByteArrayView text);
  // The program is ending: what was recorded reaches the file.
  void flush();

  // Playback of the log file; a log without a record stops again with a
  // notice. The link is closed while playing and connected after.
  void startPlayback();
  void stopPlayback();
  // One tick of LogPlayTimer (connected to it; tests call it directly).
  void LogPlayTimerTick();

  const QString &logPath() const;
  bool recording() const { return recording_; }
  bool playing() const { return playing_; }
  const messagelog::PlaybackPace &pace() const { return pace_; }

  // Something else that plays the log instead of LogPlayTimer (the replay
  // bar), set while the operator has switched it on. start gets the log's
  // path once the link is closed as for any playback, and says whether the
  // log has a record; stop ends it. The driver calls endOfLog() after it has
  // fed the last record. An empty driver: LogPlayTimer plays.
  struct Driver {
    std::function<bool(const QString &path)> start;
    std::function<void()> stop;
  };
  // Takes effect at the next start of a playback.
  void setDriver(Driver driver) { driver_ = std::move(driver); }
  // "End Of Play Back of Log File ", then the playback stops.
  void endOfLog();

  // Messages of one recorded millisecond fed in by one tick, at most.
  static constexpr int kSameOffsetBatch = 1000;

  // 10 ms to the first message, then the recorded gaps; off when idle.
  QTimer LogPlayTimer;

 signals:
  void recordingChanged(bool recording);
  void playingChanged(bool playing);
  // The log had a first record: messages are being fed in.
  void playbackStarted();
  // Delivered where the operator is told at once: a host that shows a box
  // holds the playback until it returns.
  void notice(MessageLogRecorder::Notice kind, const QString &text);

 private:
  void setRecording(bool on);
  void setPlaying(bool on);
  void reportEndOfLog();

  const Settings &settings_;
  RunState &state_;
  MessageRing &ring_;
  const Clock &clock_;
  Link link_;
  messagelog::Writer writer_;
  messagelog::Reader reader_;
  messagelog::PlaybackPace pace_;
  QByteArray NextLogMsg;
  qint32 NextLogOffset = 0;
  Driver driver_;
  std::function<void()> stopDriver_;  // of the playback a driver runs
  bool recording_ = false;
  bool playing_ = false;
};
