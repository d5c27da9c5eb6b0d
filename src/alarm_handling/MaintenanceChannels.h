#pragma once
// The DS0s this monitor busied out: a busyout ("X" or "Y" and a channel
// list such as 101-103,105,) puts channels under maintenance until an unbusy
// ("x" and a list) returns them. An alarm whose text names one of them is
// a maintenance alarm: it neither sounds nor pages.
//
// An alarm names a channel by its number (span x 100 + DS0, DS0 1 to 31)
// standing as a word of its own and not a type number after "#", or as
// "Span S DS0 D" / "Span S channel D".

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
  // The channels an alarm text names.
  static QSet<int> namedChannels(const QString &text);

 private:
  QSet<int> channels_;
};
