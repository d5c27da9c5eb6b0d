/*
 * Turns menu clicks into calls on the recorder and shows its state from its signals. A click
 * handler sets no widget itself: starting a recording comes back through recordingChanged to
 * showRecording(), a playback through playingChanged to showPlaying() and then playbackStarted to
 * showPlayback(). Both share one label and one timer, so while either runs the other's menu item
 * is disabled.
 */
#include "tools/MessageLogControl.h"

#include <QAction>
#include <QLabel>
#include <QTimer>

#include "platform/Dialogs.h"
#include "tools/MessageLogRecorder.h"

MessageLogControl::MessageLogControl(const Controls &controls, MessageLogRecorder &log,
                                     Dialogs &dialogs, QObject *parent)
    : QObject(parent), c_(controls), log_(log), dialogs_(dialogs) {
  connect(c_.BlinkTimer, &QTimer::timeout, this, &MessageLogControl::BlinkTimerTick);
  // The check marks show the recorder's state, not Qt's toggling on trigger.
  connect(c_.LogMsgs, &QAction::triggered, this, [this] {
    // Undoes the mark Qt has just flipped: when the operator answers no, recordingChanged never
    // comes to correct it.
    c_.LogMsgs->setChecked(log_.recording());
    LogMsgsClicked();
  });
  connect(c_.PlayLog, &QAction::triggered, this, [this] {
    c_.PlayLog->setChecked(log_.playing());
    PlayLogClicked();
  });
  follow();
  // A recorder already recording or playing back is shown so at once.
  if (log_.recording()) showRecording(true);
  if (log_.playing()) {
    showPlaying(true);
    showPlayback();
  }
}

MessageLogControl::~MessageLogControl() = default;

void MessageLogControl::follow() {
  connect(&log_, &MessageLogRecorder::recordingChanged, this, &MessageLogControl::showRecording);
  connect(&log_, &MessageLogRecorder::playingChanged, this, &MessageLogControl::showPlaying);
  connect(&log_, &MessageLogRecorder::playbackStarted, this, &MessageLogControl::showPlayback);
  connect(&log_, &MessageLogRecorder::notice, this,
          [this](MessageLogRecorder::Notice, const QString &text) { dialogs_.message(text); });
}

void MessageLogControl::showRecording(bool on) {
  c_.LogMsgs->setChecked(on);
  c_.PlayLog->setEnabled(!on);
  if (on) {
    c_.Recording->setText(QStringLiteral("Recording"));
    c_.Recording->show();
    c_.BlinkTimer->start();
  } else {
    // Left running, the timer would show the hidden label again at its next tick.
    c_.BlinkTimer->stop();
    c_.Recording->hide();
  }
}

// Leaves the label alone when on is true: playingChanged(true) comes before the first record is
// found, and without one playbackStarted never follows.
void MessageLogControl::showPlaying(bool on) {
  c_.PlayLog->setChecked(on);
  c_.LogMsgs->setEnabled(!on);
  if (!on) {
    c_.BlinkTimer->stop();
    c_.Recording->hide();
  }
}

void MessageLogControl::showPlayback() {
  c_.Recording->setText(QStringLiteral("Play Back"));
  c_.Recording->show();
  c_.BlinkTimer->start();
}

bool MessageLogControl::recording() const { return log_.recording(); }
bool MessageLogControl::playing() const { return log_.playing(); }

void MessageLogControl::LogMsgsClicked() {
  if (log_.recording()) {
    log_.stopRecording();
    return;
  }
  if (!dialogs_.yesNo(QStringLiteral("This will erase ") + log_.logPath() +
                      QStringLiteral(" Proceed?")))
    return;
  log_.startRecording();
}

void MessageLogControl::PlayLogClicked() {
  if (!log_.playing())
    log_.startPlayback();
  else
    log_.stopPlayback();
}

// isVisible() is also false while the window is hidden, so ticks then keep asking for the label.
void MessageLogControl::BlinkTimerTick() { c_.Recording->setVisible(!c_.Recording->isVisible()); }
