/*
 * Turns the monitor's requests into relay command bytes: a leading letter or sign with its
 * argument, or a fixed text. Numbers go through fourDigit and channel selections through
 * channelList, whose result the busyout commands take as it is. The builders keep no state and
 * send nothing. ResetConfig alone talks to the user, and passes on only an answer that fits
 * resetConfig.
 */
#include "relay/Commands.h"

#include <QRegularExpression>
#include <algorithm>

#include "platform/Dialogs.h"
#include "relay/Fields.h"

namespace commands {

// The minus sign does not count towards the four digits: -3 gives "-0003", while 12345 keeps its
// five. Widening before the negation keeps the lowest int from overflowing.
QByteArray fourDigit(int number) {
  QByteArray digits = QByteArray::number(number < 0 ? -static_cast<qint64>(number) : number);
  if (digits.size() < 4) digits.prepend(QByteArray(4 - digits.size(), '0'));
  if (number < 0) digits.prepend('-');
  return digits;
}

// A '-' at the end of list marks an open run, closed by the next gap or by the end. 101, 102, 103,
// 105 grows as "101", "101-", "101-", "101-103,105" and then gets its final comma. Duplicates must
// go first, since a repeat would read as a gap.
QByteArray channelList(QList<int> channels) {
  std::sort(channels.begin(), channels.end());
  channels.erase(std::unique(channels.begin(), channels.end()), channels.end());

  QByteArray list;
  int previous = 0;
  for (const int channel : channels) {
    if (channel == previous + 1) {
      if (!list.endsWith('-')) list += '-';
    } else if (list.endsWith('-')) {
      list += QByteArray::number(previous) + ',' + QByteArray::number(channel);
    } else if (previous > 0) {
      list += ',' + QByteArray::number(channel);
    } else {
      list += QByteArray::number(channel);
    }
    previous = channel;
  }
  if (!list.isEmpty()) {
    if (list.endsWith('-')) list += QByteArray::number(previous);
    list += ',';
  }
  return list;
}

QByteArray identify(const QString &computerName) { return '$' + computerName.toLatin1(); }
QByteArray status() { return QByteArrayLiteral("SSSSS"); }
QByteArray spanQuery() { return QByteArrayLiteral("CCCCC"); }
QByteArray ds0GroupsOn() { return QByteArrayLiteral("OOOOO"); }
QByteArray peerIds() { return QByteArrayLiteral("UUUUU"); }
// Only the case tells this from ds0GroupsOn.
QByteArray ds0GroupsOff() { return QByteArrayLiteral("ooooo"); }
QByteArray registrations() { return QByteArrayLiteral("DDDDD"); }
QByteArray keepAlive() { return QByteArrayLiteral("W"); }
QByteArray resetRelay() { return QByteArrayLiteral("QQQQQ"); }
QByteArray failedCallDetails(bool on) { return (on ? 'M' : 'm') + fourDigit(2); }
QByteArray ping(int channel) { return 'P' + fourDigit(channel); }
QByteArray hardBusyout(const QByteArray &channelList) { return 'X' + channelList; }
QByteArray softBusyout(const QByteArray &channelList) { return 'Y' + channelList; }
QByteArray unbusy(const QByteArray &channelList) { return 'x' + channelList; }
QByteArray testCall(const QString &phoneNumber) {
  return 't' + fields::trimBlanks(phoneNumber).toLatin1();
}
// Unlike the phone number and the peer, the password keeps its outer blanks, which may belong to
// it.
QByteArray enablePrivileged(const QString &password) { return 'E' + password.toLatin1(); }
QByteArray leavePrivileged() { return QByteArrayLiteral("eeeee"); }
QByteArray testPage() { return QByteArrayLiteral("ppppp"); }
QByteArray summary(const QString &peer) { return 'g' + fields::trimBlanks(peer).toLatin1(); }
QByteArray monitorsQuery() { return QByteArrayLiteral("!"); }
QByteArray broadcast(const QString &text) { return '@' + text.toLatin1(); }
QByteArray resetConfig(qint16 number) { return 'a' + fourDigit(number); }

std::optional<QByteArray> ResetConfig(Dialogs &dialogs) {
  const std::optional<QString> answer = dialogs.input(QStringLiteral("Enter new data"));
  if (!answer) return std::nullopt;
  // A whole number, optionally signed, blanks around it allowed.
  static const QRegularExpression whole(QStringLiteral("^ *([+-]?[0-9]+) *$"));
  const QRegularExpressionMatch m = whole.match(*answer);
  if (!m.hasMatch()) return std::nullopt;
  bool ok = false;
  const int value = m.captured(1).toInt(&ok);
  // "40000" is a valid int but stops at the range test; "99999999999" already fails in toInt.
  if (!ok || value < -32768 || value > 32767) return std::nullopt;
  return resetConfig(static_cast<qint16>(value));
}

}  // namespace commands
