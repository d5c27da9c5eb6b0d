/*
 * Turns one line of text into an action for the simulator, either from the console or from a
 * script. Both parsers cut the line at its first blank, compare the command word and hand the
 * remainder to small helpers that check its arguments. A result carries an action, an error text,
 * or neither when the line asks for nothing. Nothing is carried out here and no state is kept
 * between lines. Console lines may also be addressed to chosen gateways, which script lines can't
 * be.
 */
#include "Action.h"

#include "Text.h"

namespace sim {

namespace {

// "N PREFIX" (PREFIX may be empty or hold blanks), for burst and repeat.
ParsedLine parseBurst(QByteArrayView args, Action::Kind kind = Action::Kind::Burst) {
  const qsizetype blank = args.indexOf(' ');
  const QByteArrayView number = blank < 0 ? args : args.first(blank);
  const QByteArrayView prefix = blank < 0 ? QByteArrayView() : args.sliced(blank + 1);
  bool ok = false;
  // An empty count fails here too, so a bare "burst" or one followed by two blanks is refused.
  const int n = number.toByteArray().toInt(&ok);
  if (!ok || n < 0 || n > kMaxBurstCount) {
    return {std::nullopt, QStringLiteral("burst needs a count from 0 to %1").arg(kMaxBurstCount)};
  }
  // Each message is the prefix, up to 7 digits and its delimiter.
  if (static_cast<qint64>(n) * (prefix.size() + 8) > kMaxBurstBytes) {
    return {std::nullopt, QStringLiteral("burst too large")};
  }
  return {Action{kind, prefix.toByteArray(), n}, {}};
}

// Splits "word rest" at its first blank.
std::pair<QByteArrayView, QByteArrayView> splitWord(QByteArrayView line) {
  // Only the first blank separates, so further blanks stay in the rest: "emit  x" keeps one in
  // front of the x.
  const qsizetype blank = line.indexOf(' ');
  if (blank < 0) return {line, QByteArrayView()};
  return {line.first(blank), line.sliced(blank + 1)};
}

ParsedLine parseSilence(QByteArrayView args) {
  if (args == "gateway" || args == "relay")
    return {Action{Action::Kind::Silence, args.toByteArray(), 0}, {}};
  return {std::nullopt, QStringLiteral("silence needs gateway or relay")};
}

ParsedLine parseRestart(QByteArrayView args) {
  bool ok = false;
  const int ms = args.toByteArray().toInt(&ok);
  if (!ok || ms < 0 || ms > 3600000) {
    return {std::nullopt, QStringLiteral("restart needs milliseconds up to 3600000")};
  }
  return {Action{Action::Kind::Restart, {}, ms}, {}};
}

// "N down" or "N up".
ParsedLine parseSpan(QByteArrayView args) {
  const qsizetype blank = args.indexOf(' ');
  bool ok = false;
  // Without a blank, ok stays false and the line is refused below, so "7" alone is an error while
  // "7 down" gives span 7 with the text "down".
  const int span = blank < 0 ? 0 : args.first(blank).toByteArray().toInt(&ok);
  const QByteArrayView what = blank < 0 ? QByteArrayView() : args.sliced(blank + 1);
  if (!ok || span < 1 || span > 16 || (what != "down" && what != "up")) {
    return {std::nullopt, QStringLiteral("span needs a span 1..16 and down or up")};
  }
  return {Action{Action::Kind::Span, what.toByteArray(), span}, {}};
}

QString unknown(QByteArrayView line) {
  // The cut to 80 bytes comes before the escaping, so no escape sequence is split.
  return QStringLiteral("unknown command: %1")
      .arg(QString::fromLatin1(escapeBytes(line.first(qMin<qsizetype>(line.size(), 80)))));
}

}  // namespace

// Reads lists such as "1,4-6", which gives {1,1} and {4,6}. One bad item rejects the whole list;
// ranges stay in the order written, and overlaps are not merged.
std::optional<QList<GatewayRange>> parseGatewayList(QByteArrayView list) {
  QList<GatewayRange> ranges;
  if (list.isEmpty()) return std::nullopt;
  auto number = [](QByteArrayView text) {
    bool ok = false;
    const int n = text.toByteArray().toInt(&ok);
    // 0 can stand for failure because valid numbers start at 1.
    return ok && text.size() <= 3 && n >= 1 && n <= kMaxGateways && !text.startsWith('+') ? n : 0;
  };
  for (const QByteArray &item : list.toByteArray().split(',')) {
    const qsizetype dash = item.indexOf('-');
    const int first = number(dash < 0 ? QByteArrayView(item) : QByteArrayView(item).first(dash));
    const int last = dash < 0 ? first : number(QByteArrayView(item).sliced(dash + 1));
    // A bad end is 0 and so below first, which makes this one test catch "3-" as well as "6-4".
    if (first == 0 || last < first) return std::nullopt;
    ranges.append({first, last});
  }
  return ranges;
}

ParsedLine parseConsoleLine(QByteArrayView line) {
  if (line.startsWith('@')) {
    const auto [target, command] = splitWord(line.sliced(1));
    const auto gateways = parseGatewayList(target);
    if (!gateways) {
      return {std::nullopt, QStringLiteral("@ needs gateway numbers from 1 to %1, as in @3 or "
                                           "@1,4-6")
                                .arg(kMaxGateways)};
    }
    if (command == "quit") return {std::nullopt, QStringLiteral("quit ends every gateway")};
    // The rest is parsed as a line of its own, so an error or an empty command comes back with the
    // gateways set. With nested targets the outer one wins: "@1 @2 close" goes to gateway 1.
    ParsedLine parsed = parseConsoleLine(command);
    parsed.gateways = *gateways;
    return parsed;
  }
  const auto [word, rest] = splitWord(line);
  // Commands without arguments are compared with the whole line, so "close now" is unknown rather
  // than a close.
  if (line == "gateways") return {Action{Action::Kind::ListGateways, {}, 0}, {}};
  if (word == "emit") return {Action{Action::Kind::Emit, rest.toByteArray(), 0}, {}};
  if (word == "raw") return {Action{Action::Kind::Raw, unescapeBytes(rest), 0}, {}};
  if (word == "burst") return parseBurst(rest);
  if (word == "repeat") return parseBurst(rest, Action::Kind::Repeat);
  if (line == "close") return {Action{Action::Kind::Close, {}, 0}, {}};
  if (line == "quit") return {Action{Action::Kind::Quit, {}, 0}, {}};
  if (word == "silence") return parseSilence(rest);
  if (line == "resume") return {Action{Action::Kind::Resume, {}, 0}, {}};
  if (word == "restart") return parseRestart(rest);
  if (word == "span") return parseSpan(rest);
  if (line.isEmpty()) return {};
  return {std::nullopt, unknown(line)};
}

ParsedLine parseScriptLine(QByteArrayView line) {
  if (line.isEmpty() || line.startsWith("##")) return {};
  // Any line without a leading # is sent as it stands, even one that starts with @ or reads like a
  // console command.
  if (!line.startsWith('#')) return {Action{Action::Kind::Emit, line.toByteArray(), 0}, {}};
  const auto [word, rest] = splitWord(line);
  if (word == "#sleep") {
    bool ok = false;
    const int ms = rest.toByteArray().toInt(&ok);
    if (!ok || ms < 0) return {std::nullopt, QStringLiteral("#sleep needs milliseconds")};
    return {Action{Action::Kind::Sleep, {}, ms}, {}};
  }
  if (word == "#burst") return parseBurst(rest);
  if (word == "#repeat") return parseBurst(rest, Action::Kind::Repeat);
  if (word == "#raw") return {Action{Action::Kind::Raw, unescapeBytes(rest), 0}, {}};
  if (line == "#wait-monitor") return {Action{Action::Kind::WaitMonitor, {}, 0}, {}};
  if (line == "#close") return {Action{Action::Kind::Close, {}, 0}, {}};
  if (line == "#quit") return {Action{Action::Kind::Quit, {}, 0}, {}};
  if (word == "#silence") return parseSilence(rest);
  if (line == "#resume") return {Action{Action::Kind::Resume, {}, 0}, {}};
  if (word == "#restart") return parseRestart(rest);
  if (word == "#span") return parseSpan(rest);
  return {std::nullopt, unknown(line)};
}

}  // namespace sim
