#pragma once
// How fresh the relay's data is: the link's condition, when the last
// message arrived and how many arrive a second. A tick once a second hands
// over the count of messages received so far; the data is stale while the
// link is refused or nothing has arrived for the silence limit. Time comes
// from a Clock, so the timings are driven by hand in tests.

#include <QDateTime>
#include <QString>
#include <optional>

class Clock;

class Freshness {
 public:
  enum class Link { Closed, Connecting, Connected, Refused, ClosedByRelay, Playback };

  explicit Freshness(const Clock &clock);

  // Seconds without a message after which the data counts as stale.
  void setSilenceSeconds(int seconds);
  int silenceSeconds() const { return silenceSeconds_; }

  // The link's condition; error is the socket's text for a refused link.
  void setLink(Link link, const QString &error = {});
  Link link() const { return link_; }

  // Once a second: the count of messages received since the start.
  void tick(quint64 receivedSoFar);

  // Starts counting the silence again from now (a new connection); it
  // counts only until the first message, whose age is the silence after.
  void restartSilence();

  bool stale() const;
  // "No data from the relay since 10:42:07 (connection refused)"; empty
  // while the data is fresh.
  QString banner() const;
  // The link in words: "connecting", "connected", "refused: Connection refused", ...
  QString linkText() const;
  // "Relay 127.0.0.1:4000 TCP · connected · last message 3 s ago · 120 msg/s".
  QString statusText(const QString &relay) const;

  std::optional<QDateTime> lastMessageAt() const { return lastMessage_; }
  // Whole seconds since the last message (or since counting started when
  // none came yet): the one figure the banner, the link's words and the
  // status text show and the stale limit is held against.
  qint64 silentFor() const;
  int messagesPerSecond() const { return perSecond_; }

 private:
  const Clock &clock_;
  int silenceSeconds_;
  Link link_ = Link::Closed;
  QString error_;
  QDateTime silentSince_;  // counting started: the start or a new connection
  std::optional<QDateTime> lastMessage_;
  std::optional<QDateTime> lastTick_;
  quint64 received_ = 0;
  int perSecond_ = 0;
};
