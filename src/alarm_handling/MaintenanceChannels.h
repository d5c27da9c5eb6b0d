#pragma once
// The DS0s this monitor busied out: a busyout ("X" or "Y" and a channel
// list such as 101-103,105,) puts channels under maintenance until an unbusy
// ("x" and a list) returns them. An alarm whose text names one of them is
// a maintenance alarm: it neither sounds nor pages.
//
// An alarm names a channel only where its words say it is one: a keyword
// and the number (span x 100 + DS0, DS0 1 to 31), "Channel 417",
// "DS0 417", "Ch 417", "Channels 101-103 and 105"; the span and the DS0,
// "Span 4 DS0 17", "Span 4, channel 17", "DS0 17 on span 4"; or a call
// line's start, "417 -> 10.1.2.3 ..." and "417 Blocked ...", and a ping
// result, "Ping 0417: ...". A bare number is a reading, a count or a type
// ("temperature 105 F", "124 calls dropped", "#417"), never a channel.

#include <QByteArray>
#include <QSet>
#include <QString>

class MaintenanceChannels {
 public:
  // A command this monitor sent to the relay; anything but a busyout or
  // unbusy is ignored.
  void commandSent(const QByteArray &command);

  bool contains(int channel) const { return channels_.contains(channel); }
  bool isEmpty() const { return channels_.isEmpty(); }
  // The text names a channel under maintenance.
  bool silences(const QString &text) const;

  // The channels of a list "101-103,105,"; a malformed item is skipped.
  static QSet<int> parseList(const QByteArray &list);
  // The channels an alarm text names in its first 4,096 characters.
  static QSet<int> namedChannels(const QString &text);

 private:
  QSet<int> channels_;
};
