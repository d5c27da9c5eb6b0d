#include "Options.h"

namespace sim {

namespace {

const char kUsage[] = R"(Usage: relay-sim [OPTIONS]

Plays the gateway relay on a local address for the monitor: serves TCP
(every message followed by "|") and UDP (one message per datagram) at the
same time, to several monitors at once, and simulates a gateway behind it.

Options:
  --tcp-port N            TCP port to listen on (default 0: a free port)
  --udp-port N            UDP port to receive on (default 0: a free port)
  --bind ADDR             address of both sockets (default 127.0.0.1)
  --password P            password that grants privileged mode ("E" + P);
                          without it RELAY_SIM_PASSWORD from the environment,
                          and without either no password is accepted
  --spans N               spans of 31 DS0 channels, 1..16 (default 4)
  --name NAME             relay name reported in the status (default gw-sim)
  --version V             relay version reported in the status (default 1.0);
                          --version as the last argument, with no value,
                          shows the program's own version and ends
  --script FILE           scripted traffic, run from the start (see below)
  --traffic               simulate calls, quality changes, failed calls,
                          alarms and link load reports
  --traffic-interval MS   pace of the simulated gateway (default 200)
  --load-interval MS      link load reports with --traffic (default 5000, 0 off)
  --heartbeat MS          gateway heartbeat "W" to every monitor (default 1000,
                          0 off); the clock "T" goes with every fifth
  --clock-every N         the clock "T" with every Nth heartbeat instead
                          (default 5, 0 never)
  --status-interval MS    unsolicited "S" status to every monitor (default 0, off)
  --alarm-interval MS     a gateway alarm "A" to every monitor at this pace, from
                          a round with and without "#n" and with "Event"
                          (default 0, off)
  --seed N                seed of the simulated traffic (default: random)
  --help                  this text

Output (stdout, one flushed line each):
  listening tcp PORT udp PORT     once, when both sockets are ready
  recv MS PROTO TEXT              every command from a monitor: MS since the
                                  start, PROTO tcp or udp, TEXT with bytes
                                  outside 0x20..0x7E as \xHH and "\" as "\\";
                                  a password after "E" shows as *****

Console (stdin, one command a line):
  emit TEXT          send TEXT as one message to every monitor
  burst N PREFIX     send PREFIX0 .. PREFIX(N-1): one single write to each TCP
                     monitor, N datagrams to each UDP monitor
  raw TEXT           write TEXT, with \xHH and \\ decoded, to every TCP
                     monitor as it is, without adding "|"
  close              close every TCP connection
  quit               end the program
  silence gateway    the gateway falls silent: no heartbeat, clock, traffic,
                     link load or status reports; the relay still answers
  silence relay      the relay falls silent as well: commands are received
                     (and printed) but not answered
  resume             both speak again
  The end of stdin does not end the program; SIGTERM and SIGINT do.

Script file (one action a line):
  TEXT               a message sent to every monitor
  #sleep MS          pause the script
  #burst N PREFIX    as the console's burst
  #raw TEXT          as the console's raw
  #wait-monitor      pause until a monitor has registered with "$"
  #close, #quit      as the console's close and quit
  #silence gateway, #silence relay, #resume
                     as the console's silence and resume
  ## ...             a comment; empty lines are skipped
)";

std::optional<int> intValue(const QString &text, int lo, int hi) {
  bool ok = false;
  const int v = text.toInt(&ok);
  if (!ok || v < lo || v > hi) return std::nullopt;
  return v;
}

// Texts that go into the status message's comma-separated fields.
QByteArray fieldText(const QString &text) {
  QByteArray out = text.toLatin1();
  for (char &c : out) {
    const auto b = static_cast<unsigned char>(c);
    if (c == ',' || c == '|' || b < 0x20 || b == 0x7F) c = ' ';
  }
  return out;
}

}  // namespace

QString usageText() { return QString::fromLatin1(kUsage); }

ParseResult parseOptions(const QStringList &arguments) {
  ParseResult r;
  auto fail = [&r](const QString &message) {
    r.outcome = ParseResult::Outcome::Error;
    r.message = message;
    return r;
  };
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    QString option = arguments[i];
    QString value;
    bool hasValue = false;
    const qsizetype eq = option.indexOf(QLatin1Char('='));
    if (option.startsWith(QLatin1String("--")) && eq > 0) {
      value = option.mid(eq + 1);
      option.truncate(eq);
      hasValue = true;
    }
    if (option == QLatin1String("--help") || option == QLatin1String("-h")) {
      r.outcome = ParseResult::Outcome::Help;
      r.message = usageText();
      return r;
    }
    if (option == QLatin1String("--version") && !hasValue && i + 1 == arguments.size()) {
      r.outcome = ParseResult::Outcome::Version;
      r.message = QStringLiteral("relay-sim %1.%2.%3\n")
                      .arg(LOOKOUT_VERSION_MAJOR)
                      .arg(LOOKOUT_VERSION_MINOR)
                      .arg(LOOKOUT_VERSION_PATCH);
      return r;
    }
    if (option == QLatin1String("--traffic")) {
      r.options.traffic = true;
      continue;
    }
    static const QStringList withValue = {
        QStringLiteral("--tcp-port"), QStringLiteral("--udp-port"),
        QStringLiteral("--bind"),     QStringLiteral("--password"),
        QStringLiteral("--spans"),    QStringLiteral("--name"),
        QStringLiteral("--version"),  QStringLiteral("--script"),
        QStringLiteral("--traffic-interval"), QStringLiteral("--load-interval"),
        QStringLiteral("--heartbeat"), QStringLiteral("--status-interval"),
        QStringLiteral("--alarm-interval"),
        QStringLiteral("--seed"),     QStringLiteral("--clock-every")};
    if (!withValue.contains(option)) return fail(QStringLiteral("unknown option ") + option);
    if (!hasValue) {
      if (i + 1 >= arguments.size()) return fail(option + QStringLiteral(" needs a value"));
      value = arguments[++i];
    }
    const QString bad = QStringLiteral("bad value for ") + option + QStringLiteral(": ") + value;
    if (option == QLatin1String("--tcp-port") || option == QLatin1String("--udp-port")) {
      const auto port = intValue(value, 0, 65535);
      if (!port) return fail(bad);
      (option == QLatin1String("--tcp-port") ? r.options.tcpPort : r.options.udpPort) =
          static_cast<quint16>(*port);
    } else if (option == QLatin1String("--bind")) {
      if (!r.options.bind.setAddress(value)) return fail(bad);
    } else if (option == QLatin1String("--password")) {
      r.options.password = value.toLatin1();
    } else if (option == QLatin1String("--spans")) {
      const auto spans = intValue(value, 1, 16);
      if (!spans) return fail(bad);
      r.options.spans = *spans;
    } else if (option == QLatin1String("--name")) {
      r.options.name = fieldText(value);
    } else if (option == QLatin1String("--version")) {
      r.options.version = fieldText(value);
    } else if (option == QLatin1String("--script")) {
      r.options.script = value;
    } else if (option == QLatin1String("--traffic-interval")) {
      const auto ms = intValue(value, 10, 3600000);
      if (!ms) return fail(bad);
      r.options.trafficIntervalMs = *ms;
    } else if (option == QLatin1String("--load-interval") ||
               option == QLatin1String("--heartbeat") ||
               option == QLatin1String("--status-interval") ||
               option == QLatin1String("--alarm-interval")) {
      const auto ms = intValue(value, 0, 3600000);
      if (!ms || (*ms > 0 && *ms < 10)) return fail(bad);
      int &target = option == QLatin1String("--heartbeat")       ? r.options.heartbeatMs
                    : option == QLatin1String("--load-interval")  ? r.options.loadIntervalMs
                    : option == QLatin1String("--alarm-interval") ? r.options.alarmIntervalMs
                                                                  : r.options.statusIntervalMs;
      target = *ms;
    } else if (option == QLatin1String("--clock-every")) {
      const auto n = intValue(value, 0, 1000000);
      if (!n) return fail(bad);
      r.options.clockEvery = *n;
    } else if (option == QLatin1String("--seed")) {
      bool ok = false;
      const quint64 seed = value.toULongLong(&ok);
      if (!ok) return fail(bad);
      r.options.seed = seed;
    }
  }
  // The command line is visible to every local user; the environment is not.
  if (r.options.password.isEmpty()) {
    r.options.password = qgetenv("RELAY_SIM_PASSWORD");
  }
  return r;
}

}  // namespace sim
