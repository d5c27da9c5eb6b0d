#pragma once
// Every command text the monitor sends to the relay is built here. The texts
// are exact, case included; SendCommand adds the TCP delimiter.

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

class Dialogs;

namespace commands {

// Building blocks.
// Whole number with at least four digits, leading zeros added (417 -> "0417").
QByteArray fourDigit(int number);
// Marked channels as runs: "101-103,105,210,"; empty when no channel is given.
// Channels are taken in ascending order whatever order they come in.
QByteArray channelList(QList<int> channels);

// Start of every refresh: this workstation's name.
QByteArray identify(const QString &computerName);  // "$" + name
QByteArray status();                               // "SSSSS"
QByteArray spanQuery();                            // "CCCCC"
QByteArray ds0GroupsOn();                          // "OOOOO"
QByteArray peerIds();                              // "UUUUU"
QByteArray ds0GroupsOff();                         // "ooooo"
QByteArray registrations();                        // "DDDDD"
QByteArray keepAlive();                            // "W"
QByteArray resetRelay();                           // "QQQQQ"
// Failed-call details on ("M0002") or off ("m0002").
QByteArray failedCallDetails(bool on);
QByteArray ping(int channel);                           // "P" + four-digit channel
QByteArray hardBusyout(const QByteArray &channelList);  // "X" + list
QByteArray softBusyout(const QByteArray &channelList);  // "Y" + list
QByteArray unbusy(const QByteArray &channelList);       // "x" + list
QByteArray testCall(const QString &phoneNumber);        // "t" + trimmed number
// The password is not kept anywhere: the caller sends the result and drops it.
QByteArray enablePrivileged(const QString &password);  // "E" + password
QByteArray leavePrivileged();                          // "eeeee"
QByteArray testPage();                                 // "ppppp"
QByteArray summary(const QString &peer);               // "g" + trimmed peer
QByteArray monitorsQuery();                            // "!"
QByteArray broadcast(const QString &text);             // "@" + text
QByteArray resetConfig(qint16 number);                 // "a" + four-digit number

// The hidden "Reset Configuration" item: asks "Enter new data" and gives the
// command to send, or nothing when the answer is cancelled, empty, not a
// whole number, or outside the 16-bit range.
std::optional<QByteArray> ResetConfig(Dialogs &dialogs);

}  // namespace commands
