#include "alarm_handling/MaintenanceChannels.h"

#include <QRegularExpression>

namespace {

constexpr int kMostChannel = 9999;  // the 16-bit channel number, as four digits
constexpr int kMostRange = 3200;    // a range wider than every span is not a list we sent

bool isChannel(int n) { return n > 100 && n <= kMostChannel && n % 100 >= 1 && n % 100 <= 31; }

}  // namespace

void MaintenanceChannels::commandSent(const QByteArray &command) {
  if (command.isEmpty()) return;
  const char kind = command.at(0);
  if (kind != 'X' && kind != 'Y' && kind != 'x') return;
  const QSet<int> listed = parseList(command.mid(1));
  if (kind == 'x')
    channels_.subtract(listed);
  else
    channels_.unite(listed);
}

QSet<int> MaintenanceChannels::parseList(const QByteArray &list) {
  QSet<int> channels;
  for (const QByteArray &item : list.split(',')) {
    const QList<QByteArray> ends = item.trimmed().split('-');
    if (ends.size() > 2) continue;
    bool okLow = false;
    bool okHigh = false;
    const int low = ends.front().toInt(&okLow);
    const int high = ends.back().toInt(&okHigh);
    if (!okLow || !okHigh || high < low || high - low > kMostRange) continue;
    for (int ch = low; ch <= high; ++ch)
      if (isChannel(ch)) channels.insert(ch);
  }
  return channels;
}

QSet<int> MaintenanceChannels::namedChannels(const QString &text) {
  QSet<int> channels;
  static const QRegularExpression spanDs0(
      QStringLiteral("\\bspan\\s+(\\d{1,2})\\s*,?\\s+(?:ds0|channel|ch)\\s*(\\d{1,2})\\b"),
      QRegularExpression::CaseInsensitiveOption);
  for (auto it = spanDs0.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    const int ch = m.captured(1).toInt() * 100 + m.captured(2).toInt();
    if (isChannel(ch)) channels.insert(ch);
  }
  // A bare number: not after "#", not part of a longer token (a time, an
  // address, a decimal).
  static const QRegularExpression bare(
      QStringLiteral("(?<![#\\w.:/-])(\\d{3,4})(?!\\w|[.:/-]\\w)"));
  for (auto it = bare.globalMatch(text); it.hasNext();) {
    const int n = it.next().captured(1).toInt();
    if (isChannel(n)) channels.insert(n);
  }
  return channels;
}

bool MaintenanceChannels::silences(const QString &text) const {
  if (channels_.isEmpty()) return false;
  const QSet<int> named = namedChannels(text);
  for (const int ch : named)
    if (channels_.contains(ch)) return true;
  return false;
}
