#include "tools/MessageLogControl.h"

#include <QAction>
#include <QLabel>
#include <QTimer>
#include <utility>

#include "app/RunState.h"
#include "app/Settings.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "relay/MessageRing.h"

namespace {
constexpr int kFirstMessageMs = 10;
}

MessageLogControl::MessageLogControl(const Controls &controls, const Settings &settings,
                                     RunState &state, MessageRing &ring, Dialogs &dialogs,
                                     const Clock &clock, Link link, QObject *parent)
    : QObject(parent),
      c_(controls),
      settings_(settings),
      state_(state),
      ring_(ring),
      dialogs_(dialogs),
      clock_(clock),
      link_(std::move(link)) {
  c_.LogPlayTimer->setTimerType(Qt::PreciseTimer);
  connect(c_.LogPlayTimer, &QTimer::timeout, this, &MessageLogControl::LogPlayTimerTick);
  connect(c_.BlinkTimer, &QTimer::timeout, this, &MessageLogControl::BlinkTimerTick);
  // The menu items keep their check marks under this control's rules, not
  // Qt's toggling on trigger.
  connect(c_.LogMsgs, &QAction::triggered, this, [this] {
    c_.LogMsgs->setChecked(!c_.LogMsgs->isChecked());
    LogMsgsClicked();
  });
  connect(c_.PlayLog, &QAction::triggered, this, [this] {
    c_.PlayLog->setChecked(!c_.PlayLog->isChecked());
    PlayLogClicked();
  });
  // A recording that can no longer be written (a full disk) stops, and the
  // operator is told once the writer's caller has returned, rather than the
  // label blinking over a log that misses messages.
  writer_.setFailureHandler([this] {
    if (recording()) stopRecording();
    const QString text = QStringLiteral("Cannot write ") + settings_.LogFilePath +
                         QStringLiteral(", recording stopped.\n") + writer_.error();
    QTimer::singleShot(0, this, [this, text] { dialogs_.message(text); });
  });
}

MessageLogControl::~MessageLogControl() {
  writer_.setFailureHandler({});
  writer_.close();
}

bool MessageLogControl::recording() const { return c_.LogMsgs->isChecked(); }
bool MessageLogControl::playing() const { return c_.PlayLog->isChecked(); }

void MessageLogControl::stopRecording() {
  c_.LogMsgs->setChecked(false);
  c_.PlayLog->setEnabled(true);
  c_.BlinkTimer->stop();
  c_.Recording->hide();
}

void MessageLogControl::LogMsgsClicked() {
  if (c_.LogMsgs->isChecked()) {
    writer_.close();
    stopRecording();
    return;
  }
  const QString &path = settings_.LogFilePath;
  if (!dialogs_.yesNo(QStringLiteral("This will erase ") + path + QStringLiteral(" Proceed?")))
    return;
  // A recording that would silently write nothing is not started.
  if (!writer_.open(path)) {
    dialogs_.message(QStringLiteral("Cannot create ") + path);
    return;
  }
  c_.LogMsgs->setChecked(true);
  c_.PlayLog->setEnabled(false);
  c_.Recording->setText(QStringLiteral("Recording"));
  c_.Recording->show();
  c_.BlinkTimer->start();
  state_.RecordStartTick = clock_.tickMs();
}

void MessageLogControl::record(qint32 offsetMs, const QByteArrayView text) {
  writer_.append(offsetMs, text);
}

void MessageLogControl::flush() { writer_.flush(); }

void MessageLogControl::PlayLogClicked() {
  if (!c_.PlayLog->isChecked())
    startPlayback();
  else
    stopPlayback();
}

void MessageLogControl::startPlayback() {
  if (driver_.start) {
    c_.PlayLog->setChecked(true);
    c_.LogMsgs->setEnabled(false);
    if (link_.close) link_.close();
    stopDriver_ = driver_.stop;
    if (!driver_.start(settings_.LogFilePath)) {
      dialogs_.message(QStringLiteral("No Log File"));
      stopPlayback();
      return;
    }
    c_.Recording->setText(QStringLiteral("Play Back"));
    c_.Recording->show();
    c_.BlinkTimer->start();
    return;
  }
  const bool opened = reader_.open(settings_.LogFilePath);
  c_.PlayLog->setChecked(true);
  c_.LogMsgs->setEnabled(false);
  if (link_.close) link_.close();
  const auto first = opened ? reader_.next() : std::nullopt;
  if (!first) {
    dialogs_.message(QStringLiteral("No Log File"));
    stopPlayback();
    return;
  }
  NextLogMsg = first->message;
  c_.Recording->setText(QStringLiteral("Play Back"));
  c_.Recording->show();
  c_.BlinkTimer->start();
  c_.LogPlayTimer->start(kFirstMessageMs);
}

void MessageLogControl::stopPlayback() {
  if (const auto stop = std::exchange(stopDriver_, {})) stop();
  c_.LogPlayTimer->stop();
  reader_.close();
  NextLogMsg.clear();
  c_.PlayLog->setChecked(false);
  c_.LogMsgs->setEnabled(true);
  c_.BlinkTimer->stop();
  c_.Recording->hide();
  if (link_.connect) link_.connect();
}

void MessageLogControl::LogPlayTimerTick() {
  if (!playing()) {
    c_.LogPlayTimer->stop();
    return;
  }
  // Messages recorded in the same millisecond go in together, as they
  // arrived together.
  for (int fed = 0; fed < kSameOffsetBatch; ++fed) {
    ring_.store(NextLogMsg);
    const auto next = reader_.next();
    if (!next) {
      // The message box waits for the operator; the timer must not feed
      // anything meanwhile.
      c_.LogPlayTimer->stop();
      dialogs_.message(QStringLiteral("End Of Play Back of Log File ") + settings_.LogFilePath);
      if (playing()) stopPlayback();
      return;
    }
    NextLogOffset = next->offsetMs;
    NextLogMsg = next->message;
    const int interval = pace_.nextInterval(NextLogOffset);
    if (interval > 0) {
      c_.LogPlayTimer->start(interval);
      return;
    }
  }
  c_.LogPlayTimer->start(0);
}

void MessageLogControl::endOfLog() {
  if (!playing()) return;
  dialogs_.message(QStringLiteral("End Of Play Back of Log File ") + settings_.LogFilePath);
  if (playing()) stopPlayback();
}

void MessageLogControl::BlinkTimerTick() { c_.Recording->setVisible(!c_.Recording->isVisible()); }
