/*
 * Turns a running message count and the link's condition into an age, a rate and the texts that
 * show them. tick records when messages came and how fast; the const methods work the age out anew
 * from the clock on each call. The age therefore grows between ticks, while the rate stays as the
 * last tick left it.
 */
#include "operator_aids/Freshness.h"

#include "operator_aids/AidsChoices.h"
#include "platform/Clock.h"

namespace {
QString timeOfDay(const QDateTime &t) { return t.time().toString(QStringLiteral("HH:mm:ss")); }
}  // namespace

Freshness::Freshness(const Clock &clock)
    : clock_(clock),
      silenceSeconds_(AidsChoices::kDefaultFreshnessSeconds),
      silentSince_(clock.now()) {}

void Freshness::setSilenceSeconds(int seconds) {
  if (seconds > 0) silenceSeconds_ = seconds;
}

void Freshness::setLink(Link link, const QString &error) {
  // Compared with the old link_, so this has to come before the assignment. Only the change into
  // Connected restarts the count; a repeated Connected would otherwise put staleness off again.
  if (link == Link::Connected && link_ != Link::Connected) restartSilence();
  link_ = link;
  // Any other condition clears the text, so an old error cannot turn up in a later refusal that
  // brings none.
  error_ = link == Link::Refused ? error.trimmed() : QString();
}

void Freshness::restartSilence() { silentSince_ = clock_.now(); }

void Freshness::tick(quint64 receivedSoFar) {
  const QDateTime now = clock_.now();
  // A count below the last one is taken as a counter that began again, and all of it as new: 500
  // then 20 gives 20, where the unsigned subtraction would wrap to a huge number.
  const quint64 fresh = receivedSoFar >= received_ ? receivedSoFar - received_ : receivedSoFar;
  if (fresh > 0) lastMessage_ = now;
  const qint64 ms = lastTick_ ? lastTick_->msecsTo(now) : 0;
  // Half of ms is added to round to the nearest whole: 3 messages in 2000 ms give (3000 + 1000) /
  // 2000 = 2. The first tick, or a clock that stood still or went back, gives 0.
  perSecond_ = ms > 0 ? static_cast<int>((fresh * 1000 + static_cast<quint64>(ms) / 2) /
                                         static_cast<quint64>(ms))
                      : 0;
  received_ = receivedSoFar;
  lastTick_ = now;
}

qint64 Freshness::silentFor() const {
  // The banner, the link's words and the status bar all read this one
  // figure: once a message came, its age, whatever the link did since.
  const qint64 s = (lastMessage_ ? *lastMessage_ : silentSince_).secsTo(clock_.now());
  return s > 0 ? s : 0;
}

// The limit itself is already stale: with 10 seconds set, an age of 10 counts.
bool Freshness::stale() const { return link_ == Link::Refused || silentFor() >= silenceSeconds_; }

QString Freshness::linkText() const {
  switch (link_) {
    case Link::Closed:
      return QStringLiteral("closed");
    case Link::Connecting:
      return QStringLiteral("connecting");
    case Link::Connected:
      return silentFor() >= silenceSeconds_ ? QStringLiteral("connected, silent")
                                            : QStringLiteral("connected");
    case Link::Refused:
      return error_.isEmpty() ? QStringLiteral("refused") : QStringLiteral("refused: ") + error_;
    case Link::ClosedByRelay:
      return QStringLiteral("closed by the relay");
    case Link::Playback:
      return QStringLiteral("playing back a log");
  }
  return {};
}

QString Freshness::banner() const {
  if (!stale()) return {};
  QString reason;
  if (link_ == Link::Refused)
    reason = error_.isEmpty() ? QStringLiteral("connection refused") : error_.toLower();
  else if (link_ == Link::ClosedByRelay)
    reason = QStringLiteral("connection closed by the relay");
  else
    reason = QStringLiteral("silent for %1 s").arg(silentFor());
  const QString since =
      lastMessage_ ? QStringLiteral("since ") + timeOfDay(*lastMessage_) : QStringLiteral("yet");
  return QStringLiteral("No data from the relay %1 (%2)").arg(since, reason);
}

QString Freshness::statusText(const QString &relay) const {
  const QString age = lastMessage_ ? QStringLiteral("last message %1 s ago").arg(silentFor())
                                   : QStringLiteral("no message yet");
  return QStringLiteral("%1 · %2 · %3 · %4 msg/s").arg(relay, linkText(), age).arg(perSecond_);
}
