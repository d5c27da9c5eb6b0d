#pragma once
// The questions asked before an action that changes the gateway's traffic:
// busy-out, return to service and test call. They name the channels in the
// form the relay's own list takes ("101-103,105,") and say "hard" or "soft"
// in words, so the operator sees what will be sent before it is.

#include <QString>
#include <vector>

namespace confirmation {

// Channels in ascending order as ranges and single numbers, each item
// followed by ",": 101, 102, 103, 105 give "101-103,105,". Empty for none.
QString channelList(std::vector<int> channels);

// Values of the Hard/Soft box.
enum class HardSoft { Soft, Hard, HalfChecked };

// "Busy out 4 channels (101-103,105,) hard?" and its kin; the half-checked
// box busies out hard and the question says so.
QString busyOut(const std::vector<int> &channels, HardSoft box);
QString returnToService(const std::vector<int> &channels);
QString testCall(const QString &number);

// Closing the monitor while it matters; empty when nothing needs asking.
QString close(bool privileged, bool recording);

}  // namespace confirmation
