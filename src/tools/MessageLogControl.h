#pragma once
// Recording and playback of the message log, driven by the menu items
// "&Record Log File" (`LogMsgs`) and "&Play Log File" (`PlayLog`), with the
// blinking `Recording` label. Recording writes one record for every message
// the dispatcher takes; playback feeds the recorded messages into the inbound
// ring at the recorded pace while the relay link is closed.

#include <QObject>
#include <QString>
#include <functional>

#include "tools/MessageLog.h"

class Clock;
class Dialogs;
class MessageRing;
class QAction;
class QLabel;
class QTimer;
struct RunState;
struct Settings;

class MessageLogControl final : public QObject {
  Q_OBJECT

 public:
  struct Controls {
    QAction *LogMsgs;
    QAction *PlayLog;
    QLabel *Recording;
    QTimer *BlinkTimer;
    QTimer *LogPlayTimer;
  };
  struct Link {
    std::function<void()> close;    // CloseRelay
    std::function<void()> connect;  // ConnectRelay
  };

  MessageLogControl(const Controls &controls, const Settings &settings, RunState &state,
                    MessageRing &ring, Dialogs &dialogs, const Clock &clock, Link link,
                    QObject *parent = nullptr);
  ~MessageLogControl() override;

  // Click on LogMsgs / PlayLog (start-up in demonstration mode clicks PlayLog).
  void LogMsgsClicked();
  void PlayLogClicked();

  // The dispatcher's record writer: one record, before the message is handled.
  void record(qint32 offsetMs, const QByteArrayView text);

  // Ticks of the timers (connected to them; tests call them directly).
  void LogPlayTimerTick();
  void BlinkTimerTick();

  // The program is ending: what was recorded reaches the file.
  void flush();

  bool recording() const;
  bool playing() const;
  const messagelog::PlaybackPace &pace() const { return pace_; }

  // Something else that plays the log instead of LogPlayTimer (the replay
  // bar), set while the operator has switched it on. start gets the log's
  // path once the menu items and the link are as for any playback, and says
  // whether the log has a record; stop ends it. The driver calls endOfLog()
  // after it has fed the last record. An empty driver: LogPlayTimer plays.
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

 private:
  void startPlayback();
  void stopPlayback();
  // Menu items and label back to idle; the writer is closed by the caller.
  void stopRecording();

  Controls c_;
  const Settings &settings_;
  RunState &state_;
  MessageRing &ring_;
  Dialogs &dialogs_;
  const Clock &clock_;
  Link link_;
  messagelog::Writer writer_;
  messagelog::Reader reader_;
  messagelog::PlaybackPace pace_;
  QByteArray NextLogMsg;
  qint32 NextLogOffset = 0;
  Driver driver_;
  std::function<void()> stopDriver_;  // of the playback a driver runs
};
