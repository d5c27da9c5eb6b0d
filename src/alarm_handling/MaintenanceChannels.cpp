#include "alarm_handling/MaintenanceChannels.h"

#include <QRegularExpression>

namespace {

constexpr int kMostChannel = 9999;  // the 16-bit channel number, as four digits
constexpr int kMostRange = 3200;    // a range wider than every span is not a list we sent
constexpr int kMostScanned = 4096;  // characters of an alarm read for the channels it names

// The end of a channel number: not part of a longer token (a decimal, a
// time, an address, a word).
const QString kNumberEnd = QStringLiteral("(?!\\w|[.:/-]\\w)");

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

QSet<int> MaintenanceChannels::namedChannels(const QString &whole) {
  // A channel is named near the start of an alarm; a huge text costs no
  // more than its head, and what lies beyond it can only fail to silence.
  const QString text = whole.left(kMostScanned);
  QSet<int> channels;
  auto add = [&channels](int ch) {
    if (isChannel(ch)) channels.insert(ch);
  };
  constexpr auto kAnyCase = QRegularExpression::CaseInsensitiveOption;

  // The span and the DS0, either way round.
  static const QRegularExpression spanFirst(
      QStringLiteral("\\bspan\\s*(\\d{1,2})\\s*,?\\s*(?:ds0|channel|chan|ch)\\.?\\s*(\\d{1,2})"
                     "\\b"),
      kAnyCase);
  for (auto it = spanFirst.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    add(m.captured(1).toInt() * 100 + m.captured(2).toInt());
  }
  static const QRegularExpression ds0First(
      QStringLiteral("\\b(?:ds0|channel|chan|ch)\\.?\\s*(\\d{1,2})\\s+(?:on|of|in)\\s+span\\s*"
                     "(\\d{1,2})\\b"),
      kAnyCase);
  for (auto it = ds0First.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    add(m.captured(2).toInt() * 100 + m.captured(1).toInt());
  }

  // A keyword and one channel number.
  static const QRegularExpression one(
      QStringLiteral("\\b(?:channel|chan|ch|ds0)\\.?\\s*[#:]?\\s*(\\d{3,4})") + kNumberEnd,
      kAnyCase);
  for (auto it = one.globalMatch(text); it.hasNext();) add(it.next().captured(1).toInt());

  // A plural keyword and a list: "Channels 101-103, 105 and 107".
  static const QRegularExpression many(
      QStringLiteral("\\b(?:channels|chans|ds0s)\\s*:?\\s*"
                     "(\\d{3,4}(?:\\s*(?:-|to)\\s*\\d{3,4})?"
                     "(?:\\s*(?:,|&|/|and)\\s*\\d{3,4}(?:\\s*(?:-|to)\\s*\\d{3,4})?)*)") +
          kNumberEnd,
      kAnyCase);
  static const QRegularExpression joiner(QStringLiteral("\\s*(?:&|/|and)\\s*"), kAnyCase);
  static const QRegularExpression rangeWord(QStringLiteral("\\s*to\\s*"), kAnyCase);
  for (auto it = many.globalMatch(text); it.hasNext();) {
    QString list = it.next().captured(1);
    list.replace(joiner, QStringLiteral(",")).replace(rangeWord, QStringLiteral("-"));
    channels.unite(parseList(list.toLatin1()));
  }

  // The relay's call lines and ping results name their channel first.
  static const QRegularExpression callLine(QStringLiteral("^\\s*(\\d{3,4})\\s+(?:->|blocked\\b)"),
                                           kAnyCase);
  if (const auto m = callLine.match(text); m.hasMatch()) add(m.captured(1).toInt());
  static const QRegularExpression ping(QStringLiteral("\\bping\\s+(\\d{4})") + kNumberEnd,
                                       kAnyCase);
  for (auto it = ping.globalMatch(text); it.hasNext();) add(it.next().captured(1).toInt());
  return channels;
}

bool MaintenanceChannels::silences(const QString &text) const {
  if (channels_.isEmpty()) return false;
  const QSet<int> named = namedChannels(text);
  for (const int ch : named)
    if (channels_.contains(ch)) return true;
  return false;
}
