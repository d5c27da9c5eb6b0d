/*
 * Turns the command texts of monitors into replies, and gateway events into messages for the
 * monitors. handle() first compares the text with the fixed commands and then chooses by its first
 * letter. Commands that change channels collect gateway events and hand them to publish(), which
 * the owner can also call with events of its own. Each monitor's choices and counters (peer mode,
 * failed-call reports) live in the server's MonitorInfo and are looked up by id when needed, so an
 * id without a monitor has to be expected.
 */
#include "CommandHandler.h"

#include <QDateTime>
#include <QLocale>

#include "Text.h"

namespace sim {

namespace {

constexpr qsizetype kMaxName = 64;
constexpr qsizetype kMaxChat = 2000;
constexpr qsizetype kMaxPhoneNumber = 32;
constexpr qsizetype kMaxEchoedCommand = 40;

// An empty text does not count as digits, so a bare "M" is refused.
bool allDigits(QByteArrayView text) {
  if (text.isEmpty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool isPhoneNumber(QByteArrayView text) {
  if (text.isEmpty() || text.size() > kMaxPhoneNumber) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || c == '*' || c == '#' || c == '+')) return false;
  }
  return true;
}

// Compares without stopping at the first difference.
bool samePassword(QByteArrayView a, QByteArrayView b) {
  // A difference in length is noted at the start, because the shorter text is padded with zeros
  // below: without it, a text and the same text followed by a zero byte would match.
  unsigned diff = a.size() == b.size() ? 0U : 1U;
  const qsizetype n = qMax(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    const auto x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0U;
    const auto y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0U;
    diff |= x ^ y;
  }
  return diff == 0;
}

}  // namespace

CommandHandler::CommandHandler(RelayServer &server, Gateway &gateway, RelayIdentity identity,
                               QObject *parent)
    : QObject(parent), server_(server), gateway_(gateway), identity_(std::move(identity)) {}

QByteArray CommandHandler::statusMessage() const {
  QByteArray s = "S" + identity_.name + ",0," + identity_.version + ',' + identity_.interfaceName +
                 ',' + QByteArray::number(gateway_.bandwidth()) + ',';
  // Runs to kMaxSpans, not to the configured number, so the message has the same number of fields
  // for any gateway; spans it lacks show as "---".
  for (int span = 1; span <= Gateway::kMaxSpans; ++span) s += gateway_.spanStatus(span) + ',';
  return s;
}

// Takes the host's real time, not the simulated clock. The C locale keeps the day and month names
// English whatever the user's settings are.
QByteArray CommandHandler::clockText() const {
  const QDateTime now = QDateTime::currentDateTime();
  return QLocale::c().toString(now, QStringLiteral("HH:mm:ss.zzz t ddd MMM d yyyy")).toLatin1();
}

QByteArray CommandHandler::nameOf(int id) {
  const MonitorInfo *m = server_.monitor(id);
  return m ? m->displayName() : QByteArray("?");
}

void CommandHandler::handle(int id, const QByteArray &text) {
  // text[0] below needs at least one character.
  if (text.isEmpty() || !server_.monitor(id)) return;
  if (text == "SSSSS") return server_.send(id, statusMessage());
  if (text == "CCCCC") return server_.send(id, "+C" + QByteArray::number(gateway_.clockSpan()));
  if (text == "DDDDD") return server_.send(id, "D" + gateway_.registrationText());
  if (text == "UUUUU") {
    // The mode is set before the statuses go out, because sendStatuses() reads it from the
    // monitor.
    setPeerMode(id, false);
    sendStatuses(id, true);
    return server_.send(id, "p" + gateway_.peerList());
  }
  if (text == "OOOOO") {
    setPeerMode(id, true);
    sendStatuses(id, false);
    return server_.send(id, "p" + gateway_.peerList());
  }
  if (text == "ooooo") {
    setPeerMode(id, false);
    return sendStatuses(id, false);
  }
  if (text == "eeeee") return server_.send(id, "+e");
  if (text == "ppppp") return server_.send(id, "A#99 Test page requested by " + nameOf(id));
  if (text == "QQQQQ") return server_.sendAll("IRelay reset requested by " + nameOf(id));
  if (text == "W") return server_.send(id, "+W");
  if (text == "!") return monitorList(id);

  const char letter = text[0];
  const QByteArray rest = text.mid(1);
  // A case that returns has sent its own answer; a case that breaks gets the refusal at the end.
  switch (letter) {
    case '$':
      return registerMonitor(id, rest);
    case 'E':
      return privileged(id, rest);
    case 'X':
    case 'Y':
    case 'x':
      return maintenance(id, letter, rest);
    case 'P':
      return pingChannel(id, rest);
    case 't':
      return testCall(id, rest);
    case 'g':
      return summary(id, rest);
    case '@':
      return chat(id, rest);
    case 'M':
    case 'm':
      if (allDigits(rest)) {
        if (MonitorInfo *m = server_.monitor(id)) {
          // The counts run from the moment the reports are switched on; a
          // repeated "M" (the monitor re-sends it after a refresh) keeps them.
          if (letter == 'M' && !m->failedCallReports) {
            m->failedCalls = 0;
            m->unknownDestinations = 0;
          }
          m->failedCallReports = letter == 'M';
        }
        return server_.send(id, QByteArray("+") + letter);
      }
      break;
    case 'a':
      if (allDigits(rest)) return server_.send(id, "+a");
      break;
    default:
      // Not a command of this relay. A reply of "-" and the letter would read
      // as a real answer ("-N", "-D", "-S" change the monitor's controls), so
      // the sender gets an information line naming what it sent.
      return server_.send(
          id, "IUnknown command " + cleanEcho(text, kMaxEchoedCommand, false) + " ignored");
  }
  // Reached when "M", "m" or "a" came without a purely numeric argument: "Mx" is answered with
  // "-M".
  server_.send(id, QByteArray("-") + letter);
}

void CommandHandler::registerMonitor(int id, const QByteArray &name) {
  MonitorInfo *m = server_.monitor(id);
  if (!m) return;
  // Both fields are filled in before nameOf() is asked, so the announcement is made with the new
  // name in place.
  m->registered = true;
  m->name = cleanEcho(name.trimmed(), kMaxName, false).replace(',', ' ');
  server_.sendAll("IMonitor " + nameOf(id) + " connected");
  emit monitorRegistered();
}

void CommandHandler::privileged(int id, const QByteArray &password) {
  // Without the test for an empty configured password, a bare "E" would match it and be granted.
  const bool granted = !identity_.password.isEmpty() && samePassword(password, identity_.password);
  server_.send(id, granted ? "+E" : "-E");
}

// "X" busies out hard, "Y" soft, and "x" returns to service. `touched` receives each listed
// channel that exists, even one whose state stays the same, so it is empty only when the list
// names no channel of this gateway; that is answered with a refusal.
void CommandHandler::maintenance(int id, char command, const QByteArray &list) {
  const QList<ChannelRange> ranges = parseChannelList(list);
  QList<int> touched;
  const GatewayEvents events = command == 'x' ? gateway_.returnToService(ranges, &touched)
                                              : gateway_.busyOut(ranges, command == 'X', &touched);
  if (touched.isEmpty()) return server_.send(id, QByteArray("-") + command);
  publish(events);
  const char *what = command == 'x'   ? " returned to service"
                     : command == 'X' ? " busied out (hard)"
                                      : " busied out (soft)";
  server_.send(id,
               "I" + QByteArray::number(touched.size()) + " channels" + what + " by " + nameOf(id));
}

void CommandHandler::testCall(int id, const QByteArray &number) {
  const QByteArray digits = number.trimmed();
  if (!isPhoneNumber(digits)) return server_.send(id, "-t");
  GatewayEvents events;
  const std::optional<int> ch = gateway_.startTestCall(digits, &events);
  if (!ch) return server_.send(id, "ITest call to " + digits + " failed: no free channel");
  // The sender is told the channel number before the events of the new call are published.
  server_.send(id, "ITest call to " + digits + " started on channel " + QByteArray::number(*ch));
  publish(events);
}

void CommandHandler::pingChannel(int id, const QByteArray &digits) {
  // At least four digits are wanted, so channel 101 is asked for as "0101". A number too large for
  // int becomes 0, which ping() reports as no such channel.
  if (digits.size() < 4 || !allDigits(digits)) return server_.send(id, "-P");
  server_.send(id, "I" + gateway_.ping(digits.toInt()));
}

void CommandHandler::summary(int id, const QByteArray &peer) {
  if (peer.trimmed().isEmpty()) return server_.send(id, "-g");
  // Rows follow the simulated clock, like the calls they sum up.
  const int nowRow = gateway_.currentRow();
  for (const QByteArray &row : gateway_.summaryRows(peer, nowRow)) server_.send(id, "g" + row);
}

void CommandHandler::chat(int id, const QByteArray &text) {
  server_.sendAll("@" + nameOf(id) + ": " + cleanEcho(text, kMaxChat, true));
}

void CommandHandler::monitorList(int id) {
  QList<QByteArray> lines;
  for (int other : server_.monitorIds()) {
    const MonitorInfo *m = server_.monitor(other);
    if (!m) continue;
    QByteArray line = m->displayName();
    // Address and port are added only for a monitor that registered with a name.
    if (m->registered && !m->name.isEmpty()) {
      line += QByteArray(m->proto == Proto::Tcp ? " (tcp " : " (udp ") +
              m->address.toString().toLatin1() + ':' + QByteArray::number(m->port) + ')';
    }
    lines.append(line);
  }
  // The whole list is one message, with its lines separated inside it.
  server_.send(id, "!" + lines.join("\r\n"));
}

void CommandHandler::setPeerMode(int id, bool groupMode) {
  if (MonitorInfo *m = server_.monitor(id)) m->groupMode = groupMode;
}

void CommandHandler::sendStatuses(int id, bool withCallTexts) {
  const MonitorInfo *m = server_.monitor(id);
  if (!m) return;
  // Copied before the first send, so `m` is not used once sending has begun.
  const bool groupMode = m->groupMode;
  const QList<int> channels = gateway_.channelNumbers();
  // All statuses go first and the call texts follow in a second pass, for the channels in use
  // only.
  for (int ch : channels) server_.send(id, "t" + gateway_.statusPayload(ch, groupMode));
  if (!withCallTexts) return;
  for (int ch : channels) {
    if (gateway_.inUse(ch)) server_.send(id, "c" + gateway_.callText(ch));
  }
}

// A Status event carries only the channel number, and its payload is built here from the gateway's
// present state. Two status events for one channel in the same batch therefore both show the
// latest state, while call texts and alarms keep the wording they had when the event arose.
void CommandHandler::sendToAll(const GatewayEvent &event) {
  switch (event.kind) {
    case GatewayEvent::Kind::Status:
      for (int id : server_.monitorIds()) {
        const MonitorInfo *m = server_.monitor(id);
        // Built separately for each monitor, as the peer field depends on its groupMode.
        if (m) server_.send(id, "t" + gateway_.statusPayload(event.channel, m->groupMode));
      }
      break;
    case GatewayEvent::Kind::CallText:
      server_.sendAll("c" + event.text);
      break;
    case GatewayEvent::Kind::Alarm:
      server_.sendAll("A" + event.text);
      break;
    case GatewayEvent::Kind::SpanState:
      // A span change resends the complete "S" message with all spans, so the event needs no
      // details.
      server_.sendAll(statusMessage());
      break;
    case GatewayEvent::Kind::FailedCall:
      for (int id : server_.monitorIds()) {
        MonitorInfo *m = server_.monitor(id);
        if (!m || !m->failedCallReports) continue;
        // Each monitor has its own two counters, and one failure raises exactly one of them. The
        // third unknown destination gives "-D 3" with a space, the third other failure "-N3"
        // without one.
        const QByteArray count = event.destinationUnknown
                                     ? "-D " + QByteArray::number(++m->unknownDestinations)
                                     : "-N" + QByteArray::number(++m->failedCalls);
        server_.send(id, "I" + event.text);
        server_.send(id, count);
      }
      break;
  }
}

void CommandHandler::publish(const GatewayEvents &events) {
  // The order is kept: a batch may hold a span alarm followed by the statuses of the calls it cut.
  for (const GatewayEvent &e : events) sendToAll(e);
}

}  // namespace sim
