#pragma once
// The window's side of the message log: the menu items "&Record Log File"
// (`LogMsgs`) and "&Play Log File" (`PlayLog`) and the blinking `Recording`
// label follow the recorder; a click asks what must be asked and turns into
// a call on it, and its notices are shown as message boxes.

#include <QObject>

class Dialogs;
class MessageLogRecorder;
class QAction;
class QLabel;
class QTimer;

class MessageLogControl final : public QObject {
  Q_OBJECT

 public:
  struct Controls {
    QAction *LogMsgs;
    QAction *PlayLog;
    QLabel *Recording;
    QTimer *BlinkTimer;
  };

  MessageLogControl(const Controls &controls, MessageLogRecorder &log, Dialogs &dialogs,
                    QObject *parent = nullptr);
  ~MessageLogControl() override;

  // Click on LogMsgs / PlayLog (start-up in demonstration mode clicks PlayLog).
  void LogMsgsClicked();
  void PlayLogClicked();
  void BlinkTimerTick();

  bool recording() const;
  bool playing() const;

 private:
  void follow();
  void showRecording(bool on);
  void showPlaying(bool on);
  void showPlayback();

  Controls c_;
  MessageLogRecorder &log_;
  Dialogs &dialogs_;
};
