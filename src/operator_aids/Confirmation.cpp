/*
 * Builds the question texts as plain strings and asks nothing itself. channelsPhrase puts a count
 * in front of the list that channelList makes, and busyOut and returnToService set that phrase
 * into their sentences. Nothing is kept between calls.
 */
#include "operator_aids/Confirmation.h"

#include <algorithm>

namespace confirmation {

QString channelList(std::vector<int> channels) {
  std::sort(channels.begin(), channels.end());
  // unique drops only neighbouring repeats, so the sort has to come first; the run search below
  // also relies on ascending order.
  channels.erase(std::unique(channels.begin(), channels.end()), channels.end());
  QString out;
  for (std::size_t i = 0; i < channels.size();) {
    // end walks to the last index of the run that starts at i. For 101, 102, 103, 105 the first
    // pass stops at index 2 and writes "101-103,"; the next starts at index 3 and writes "105,".
    std::size_t end = i;
    while (end + 1 < channels.size() && channels[end + 1] == channels[end] + 1) ++end;
    out += QString::number(channels[i]);
    // Two neighbours already count as a range: 7, 8 gives "7-8,".
    if (end > i) out += QLatin1Char('-') + QString::number(channels[end]);
    out += QLatin1Char(',');
    i = end + 1;
  }
  return out;
}

namespace {
QString channelsPhrase(const std::vector<int> &channels) {
  const QString count = channels.size() == 1 ? QStringLiteral("1 channel")
                                             : QStringLiteral("%1 channels").arg(channels.size());
  return QStringLiteral("%1 (%2)").arg(count, channelList(channels));
}
}  // namespace

QString busyOut(const std::vector<int> &channels, HardSoft box) {
  QString how;
  switch (box) {
    case HardSoft::Soft:
      how = QStringLiteral("soft: calls in progress may finish");
      break;
    case HardSoft::Hard:
      how = QStringLiteral("hard: calls in progress are cut");
      break;
    case HardSoft::HalfChecked:
      how = QStringLiteral(
          "hard: calls in progress are cut (the Hard/Soft box is half-checked, which means hard)");
      break;
  }
  return QStringLiteral("Busy out %1, %2?").arg(channelsPhrase(channels), how);
}

QString returnToService(const std::vector<int> &channels) {
  return QStringLiteral("Return %1 to service?").arg(channelsPhrase(channels));
}

QString testCall(const QString &number) {
  return QStringLiteral("Place a test call to %1?").arg(number.trimmed());
}

QString close(bool privileged, bool recording) {
  // Both conditions together are tested before either alone, or the first single test would return
  // and leave the other reason unsaid.
  if (privileged && recording)
    return QStringLiteral(
        "Privileged mode is on and the message log is recording. Close the monitor?");
  if (privileged) return QStringLiteral("Privileged mode is on. Close the monitor?");
  if (recording) return QStringLiteral("The message log is recording. Close the monitor?");
  return {};
}

}  // namespace confirmation
