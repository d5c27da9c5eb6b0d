/*
 * Turns the command line of relay-sim into an Options and derives from it the Options of each
 * single gateway. parseOptions() walks the arguments, checks every name against a list and hands
 * each value to setOption(), which passes the traffic model's options on to parseModelOption().
 * Settings for particular gateways are tried out on a scratch Options and stored as text;
 * optionsOfGateway() applies them later to a copy of the shared options. It relies on checks made
 * at parsing time, so it should be given options from a parseOptions() run that ended with
 * Outcome::Run.
 */
#include "Options.h"

namespace sim {

namespace {

// A raw string literal: backslashes such as those in \xHH are printed as they stand, and a closing
// parenthesis directly followed by a double quote would end the text early. usageText() reads the
// bytes as Latin-1, so the text should keep to ASCII. Defaults and ranges quoted here are plain
// text, not tied to Options.h or to the checks below, and have to be changed together with them.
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
  --spans N               spans, 1..16 (default 4); channel = span x 100 + DS0
  --span-type e1|t1       E1 spans of 31 DS0s or T1 spans of 24 (default e1)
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
  --flap-interval MS      a flapping alarm: the same "A" to every monitor at
                          this pace (default 0, off)
  --flap-text TEXT        the flapping alarm's text (default
                          "#31 Span 2 frame slip")
  --seed N                seed of the simulated traffic (default: random); one
                          seed and one set of options give one stream of
                          messages
  --gateways N            N independent relays (1..256, default 1), each with
                          its own gateway, traffic and faults: gateway K (from
                          1) on TCP --tcp-port + K - 1 and UDP --udp-port +
                          K - 1 (free ports for a base port of 0), seed
                          --seed + K - 1, name NAME-01, NAME-02, ...
  --gateway-option LIST:OPTION[=VALUE]
                          an option of the gateways of LIST (3, 2-5, 1,4-6)
                          only, after the shared ones; may be repeated.
                          OPTION: alarm-interval, flap-interval, flap-text,
                          status-interval, heartbeat (0: a gateway that falls
                          silent), spans, span-type, erlangs, seed, name,
                          script; and, without a value, mute (takes the
                          connection and commands, answers nothing, as
                          after "silence relay" from the start) and refuse
                          (does not listen; "restart MS" brings it up)
  --help                  this text

Traffic model (with --traffic):
  Calls arrive per dial peer with exponential gaps, take a free DS0 anywhere
  on the gateway and walk through set-up, talk and clearing ("t" statuses and
  "c" call texts with address, codec and talk time). A call that finds no
  free DS0 is blocked (cause 34), so a load above the trunk's size blocks as
  Erlang B predicts. Unanswered attempts end busy (cause 17), unanswered
  (cause 19) or failed with a cause; failures and blocked calls are reported
  as "I" details and "-N"/"-D" counts to monitors that sent M0002. "G" link
  load is the bandwidth of the calls talking, by codec; "g" summaries come
  from the gateway's own call history (the day before the start is simulated
  on the first request); spans lose their signal now and then ("A#12"/"A#13"
  and a fresh "S"), and report slips and CRC errors ("A#31"/"A#32").
  --erlangs E             busy-hour load offered by the dial peers without a
                          load of their own, in Erlangs of DS0 occupancy
                          (default 18 per E1 span, 14 per T1 span)
  --peer-load ID=E        busy-hour load of dial peer ID (1, 7, 12, 45, 101,
                          2001, 30170, 65000); may be repeated
  --holding exp|lognormal talk time distribution (default lognormal)
  --mean-holding S        mean talk time in seconds (default 150)
  --holding-sigma X       sigma of the log-normal talk time's logarithm
                          (default 1.0)
  --answer-ratio R        share of attempts answered, 0..1 (default 0.7)
  --answer-delay MS       mean answer delay (default 4500)
  --failure-ratio R       share of unanswered attempts that fail with a cause
                          rather than busy or no answer, 0..1 (default 0.3)
  --profile day|flat      load over the simulated day: a business day peaking
                          10:00-11:00 (day, default) or the busy hour all day
  --clock HH:MM           simulated time of day at the start (default 10:40);
                          the gateway's calls and "g" rows follow it
  --speed X               simulated seconds per second (default 1)
  --span-events on|off    spans losing their signal, slips and CRC errors now
                          and then (default on)

Faults:
  On the console or in a script (the script is a schedule: #sleep between
  faults): silence gateway / silence relay / resume, close (every TCP
  connection dropped), restart MS (the relay process goes away for MS ms,
  forgetting every monitor, and listens again on the same ports; prints
  "restarted tcp PORT udp PORT"), burst N PREFIX, span N down / span N up.

Output (stdout, one flushed line each):
  listening tcp PORT udp PORT     once, when both sockets are ready; with
                                  several gateways, those of gateway 1, after
  gateway K tcp PORT udp PORT     one line for each gateway K (only with
                                  several gateways)
  recv MS PROTO TEXT              every command from a monitor: MS since the
                                  start, PROTO tcp or udp, TEXT with bytes
                                  outside 0x20..0x7E as \xHH and "\" as "\\";
                                  a password after "E" shows as *****
  With several gateways, a gateway's own lines ("recv", "restarted") start
  with "@K ".

Console (stdin, one command a line):
  emit TEXT          send TEXT as one message to every monitor
  burst N PREFIX     send PREFIX0 .. PREFIX(N-1): one single write to each TCP
                     monitor, N datagrams to each UDP monitor
  repeat N TEXT      send TEXT N times over, written as burst is (a flood of
                     one alarm: repeat 20 A#31 Span 2 frame slip)
  raw TEXT           write TEXT, with \xHH and \\ decoded, to every TCP
                     monitor as it is, without adding "|"
  close              close every TCP connection
  quit               end the program
  restart MS         close both sockets and every connection, forget every
                     monitor, listen again on the same ports after MS ms
  span N down|up     span N loses its signal (its calls are cleared) or
                     comes back
  silence gateway    the gateway falls silent: no heartbeat, clock, traffic,
                     link load or status reports; the relay still answers
  silence relay      the relay falls silent as well: commands are received
                     (and printed) but not answered
  resume             both speak again
  gateways           one line per gateway: "gateway K tcp PORT udp PORT
                     state STATE monitors N name NAME", STATE one of up,
                     gateway-silent, relay-silent, down
  @LIST COMMAND      COMMAND for the gateways of LIST only (3, 2-5, 1,4-6);
                     without it a command goes to every gateway
  The end of stdin does not end the program; SIGTERM and SIGINT do.

Script file (one action a line):
  TEXT               a message sent to every monitor
  #sleep MS          pause the script
  #burst N PREFIX    as the console's burst
  #repeat N TEXT     as the console's repeat
  #raw TEXT          as the console's raw
  #wait-monitor      pause until a monitor has registered with "$"
  #close, #quit      as the console's close and quit
  #silence gateway, #silence relay, #resume
                     as the console's silence and resume
  #restart MS, #span N down, #span N up
                     as the console's restart and span
  ## ...             a comment; empty lines are skipped
)";

// Both bounds are inclusive. Text that is no number or overflows an int fails through `ok`, so a
// caller never mistakes the 0 that toInt() returns on failure for a typed 0.
std::optional<int> intValue(const QString &text, int lo, int hi) {
  bool ok = false;
  const int v = text.toInt(&ok);
  if (!ok || v < lo || v > hi) return std::nullopt;
  return v;
}

// Texts that go into the status message's comma-separated fields.
QByteArray fieldText(const QString &text) {
  // Every replacement is one byte for one byte, so the length stays: "lab,1" becomes "lab 1". A
  // comma left in would shift the fields after it, and a "|" would end the message on TCP.
  QByteArray out = text.toLatin1();
  for (char &c : out) {
    // char may be signed; without the cast the Latin-1 letters from 0x80 up would be negative,
    // pass the test for b < 0x20 and turn into spaces.
    const auto b = static_cast<unsigned char>(c);
    if (c == ',' || c == '|' || b < 0x20 || b == 0x7F) c = ' ';
  }
  return out;
}

// As intValue(), for real numbers, with both bounds inclusive.
std::optional<double> realValue(const QString &text, double lo, double hi) {
  bool ok = false;
  const double v = text.toDouble(&ok);
  if (!ok || !(v >= lo && v <= hi)) return std::nullopt;
  return v;
}

// The traffic model's options; true for options that are not the model's.
bool parseModelOption(const QString &option, const QString &value, TrafficOptions &m) {
  // Checks the value against the range and writes the target only when it fits, so a refused value
  // leaves the model's default in place. The result doubles as the return value of
  // parseModelOption().
  auto real = [&value](double lo, double hi, double &target) {
    const auto v = realValue(value, lo, hi);
    if (v) target = *v;
    return v.has_value();
  };
  if (option == QLatin1String("--span-type")) {
    // Exact, case-sensitive words: "E1" is refused. The test comes first because the choice below
    // treats everything but "t1" as E1.
    if (value != QLatin1String("e1") && value != QLatin1String("t1")) return false;
    m.spanType =
        value == QLatin1String("t1") ? TrafficOptions::SpanType::T1 : TrafficOptions::SpanType::E1;
    return true;
  }
  if (option == QLatin1String("--holding")) {
    if (value != QLatin1String("exp") && value != QLatin1String("lognormal")) return false;
    m.holding = value == QLatin1String("exp") ? TrafficOptions::Holding::Exponential
                                              : TrafficOptions::Holding::LogNormal;
    return true;
  }
  if (option == QLatin1String("--profile")) {
    if (value != QLatin1String("day") && value != QLatin1String("flat")) return false;
    m.dayProfile = value == QLatin1String("day");
    return true;
  }
  if (option == QLatin1String("--span-events")) {
    if (value != QLatin1String("on") && value != QLatin1String("off")) return false;
    m.spanEvents = value == QLatin1String("on");
    return true;
  }
  if (option == QLatin1String("--peer-load")) {
    // Splits at the first "=": "7=2.5" gives dial peer 7 a load of 2.5 Erlangs.
    const qsizetype eq = value.indexOf(QLatin1Char('='));
    const auto id = intValue(value.left(eq), 0, 2147483647);
    const auto erlangs = realValue(value.mid(eq + 1), 0, 10000);
    // Catches a missing "=" (eq is -1) and an empty ID (eq is 0) after the two parses above, whose
    // results then go unused.
    if (eq < 1 || !id || !erlangs) return false;
    // Appends rather than replaces, so each --peer-load adds a pair and a repeated ID stays in the
    // list twice, in the order given.
    m.peerErlangs.emplace_back(*id, *erlangs);
    return true;
  }
  if (option == QLatin1String("--clock")) {
    const QStringList hm = value.split(QLatin1Char(':'));
    // The size test guards the indexing of hm: "10" has no hm[1], and "10:40:00" has three parts;
    // both end as nullopt and are refused below.
    const auto h = hm.size() == 2 ? intValue(hm[0], 0, 23) : std::nullopt;
    const auto min = hm.size() == 2 ? intValue(hm[1], 0, 59) : std::nullopt;
    if (!h || !min) return false;
    // Minutes since midnight, 0 to 1439: "10:40" gives 10 * 60 + 40 = 640.
    m.clockMinutes = *h * 60 + *min;
    return true;
  }
  if (option == QLatin1String("--erlangs")) return real(0, 10000, m.erlangs);
  if (option == QLatin1String("--mean-holding")) return real(0.1, 86400, m.meanHoldingS);
  if (option == QLatin1String("--holding-sigma")) return real(0, 3, m.holdingSigma);
  if (option == QLatin1String("--answer-ratio")) return real(0, 1, m.answerRatio);
  if (option == QLatin1String("--answer-delay")) return real(1, 600000, m.answerDelayMs);
  if (option == QLatin1String("--failure-ratio")) return real(0, 1, m.failureRatio);
  // The lower bound keeps the speed above zero, so simulated time cannot stand still or run
  // backwards.
  if (option == QLatin1String("--speed")) return real(0.001, 3600, m.speed);
  // Reached by options that belong to no branch above. setOption() depends on this true to go on
  // to its own remaining branch, so false has to keep meaning "a model option with a bad value".
  return true;
}

// Sets one option that takes a value; false when the value is not good.
bool setOption(Options &o, const QString &option, const QString &value) {
  // The range check makes the cast to quint16 lossless. 0 passes and means a port chosen by the
  // system.
  if (option == QLatin1String("--tcp-port") || option == QLatin1String("--udp-port")) {
    const auto port = intValue(value, 0, 65535);
    if (!port) return false;
    (option == QLatin1String("--tcp-port") ? o.tcpPort : o.udpPort) = static_cast<quint16>(*port);
  } else if (option == QLatin1String("--bind")) {
    if (!o.bind.setAddress(value)) return false;
  } else if (option == QLatin1String("--password")) {
    o.password = value.toLatin1();
  } else if (option == QLatin1String("--spans")) {
    const auto spans = intValue(value, 1, 16);
    if (!spans) return false;
    o.spans = *spans;
  } else if (option == QLatin1String("--name")) {
    o.name = fieldText(value);
  } else if (option == QLatin1String("--version")) {
    o.version = fieldText(value);
  } else if (option == QLatin1String("--script")) {
    o.script = value;
  } else if (option == QLatin1String("--traffic-interval")) {
    // Unlike the intervals in the next branch this one has no 0 for "off"; whether there is
    // traffic at all is decided by --traffic.
    const auto ms = intValue(value, 10, 3600000);
    if (!ms) return false;
    o.trafficIntervalMs = *ms;
  } else if (option == QLatin1String("--load-interval") || option == QLatin1String("--heartbeat") ||
             option == QLatin1String("--status-interval") ||
             option == QLatin1String("--alarm-interval") ||
             option == QLatin1String("--flap-interval")) {
    const auto ms = intValue(value, 0, 3600000);
    // Accepts 0 (off) or 10 ms to one hour: 5 is refused, 10 is taken. The gap keeps a timer from
    // firing almost without pause.
    if (!ms || (*ms > 0 && *ms < 10)) return false;
    // The last arm stands for --status-interval without testing for it. An interval option added
    // to the condition above needs an arm of its own here, or its value lands in statusIntervalMs.
    int &target = option == QLatin1String("--heartbeat")        ? o.heartbeatMs
                  : option == QLatin1String("--load-interval")  ? o.loadIntervalMs
                  : option == QLatin1String("--alarm-interval") ? o.alarmIntervalMs
                  : option == QLatin1String("--flap-interval")  ? o.flapIntervalMs
                                                                : o.statusIntervalMs;
    target = *ms;
  } else if (option == QLatin1String("--flap-text")) {
    // One message: no delimiter, no line break.
    if (value.contains(QLatin1Char('|')) || value.contains(QLatin1Char('\n'))) return false;
    o.flapText = value.toLatin1();
  } else if (option == QLatin1String("--clock-every")) {
    const auto n = intValue(value, 0, 1000000);
    if (!n) return false;
    o.clockEvery = *n;
  } else if (option == QLatin1String("--gateways")) {
    // The upper limit also bounds the port arithmetic: parseOptions() adds the number of gateways
    // to the base ports in plain int.
    const auto n = intValue(value, 1, kMaxGateways);
    if (!n) return false;
    // Only stored here. Whether the ports and the gateway options fit this number is checked in
    // parseOptions() once all arguments are read, as they may come in any order.
    o.gateways = *n;
  } else if (!parseModelOption(option, value, o.model)) {
    // This branch tries the model's options. On true the chain goes on to --seed, and a model
    // option already set matches nothing there and ends at the final return true. A name that no
    // branch knows ends there too, so rejecting unknown names is left to the callers' lists.
    return false;
  } else if (option == QLatin1String("--seed")) {
    bool ok = false;
    // Takes the full unsigned 64-bit range, which intValue() could not hold. A seed of 0 is a real
    // seed; "no seed given" is the empty optional.
    const quint64 seed = value.toULongLong(&ok);
    if (!ok) return false;
    o.seed = seed;
  }
  return true;
}

// The options a gateway may have of its own, with a value and without.
const QStringList &gatewayValueOptions() {
  // Names without the leading "--", which addGatewayOption() puts back before calling setOption().
  // Each needs a branch in setOption() or parseModelOption(): a name without one would be accepted
  // and then have no effect. Ports and --gateways are absent, since optionsOfGateway() derives the
  // ports from the index and handles one gateway at a time.
  static const QStringList names = {
      QStringLiteral("alarm-interval"), QStringLiteral("flap-interval"),
      QStringLiteral("flap-text"),      QStringLiteral("status-interval"),
      QStringLiteral("heartbeat"),      QStringLiteral("spans"),
      QStringLiteral("span-type"),      QStringLiteral("erlangs"),
      QStringLiteral("seed"),           QStringLiteral("name"),
      QStringLiteral("script")};
  return names;
}

// Flags have no branch in setOption(); optionsOfGateway() compares their bare names itself, so a
// new flag needs a case there as well.
const QStringList &gatewayFlags() {
  static const QStringList names = {QStringLiteral("mute"), QStringLiteral("refuse")};
  return names;
}

// Takes "LIST:OPTION[=VALUE]" into o.gatewayOptions; the reason when it
// cannot be taken.
QString addGatewayOption(Options &o, const QString &spec) {
  // The first colon ends the list, so later ones belong to the value: "2:flap-text=a:b" sets the
  // text "a:b". A missing colon or an empty list gives nullopt and the message below.
  const qsizetype colon = spec.indexOf(QLatin1Char(':'));
  const auto ranges = colon > 0 ? parseGatewayList(spec.left(colon).toLatin1()) : std::nullopt;
  if (!ranges) return QStringLiteral("needs gateways (3, 2-5 or 1,4-6), \":\" and an option");
  QString name = spec.mid(colon + 1);
  // The dashes are optional: "3:--heartbeat=0" and "3:heartbeat=0" are the same setting.
  if (name.startsWith(QLatin1String("--"))) name.remove(0, 2);
  const qsizetype eq = name.indexOf(QLatin1Char('='));
  // `eq` is kept apart from the value because "name=" and "name" differ: the first has an empty
  // value, the second none. The value is copied out before truncate() cuts it off the name.
  const QString value = eq < 0 ? QString() : name.mid(eq + 1);
  if (eq >= 0) name.truncate(eq);
  if (gatewayFlags().contains(name)) {
    if (eq >= 0) return name + QStringLiteral(" takes no value");
  } else if (gatewayValueOptions().contains(name)) {
    // The value is tried on a throwaway Options, so a bad one is reported while the command line
    // is parsed and `o` keeps its shared settings. This is what lets optionsOfGateway() ignore the
    // result of setOption().
    Options scratch;
    if (eq < 0) return name + QStringLiteral(" needs a value");
    // From here a value option carries its "--" while a flag stays bare. optionsOfGateway() tells
    // "mute" and "refuse" from the options for setOption() by these stored forms.
    name.prepend(QLatin1String("--"));
    if (!setOption(scratch, name, value)) return QStringLiteral("bad value for ") + name;
  } else {
    return QStringLiteral("not an option a gateway has of its own: ") + name;
  }
  // Stores one entry for each range of the list, all with the same option and value. An empty
  // string returned below means success.
  for (const GatewayRange &range : *ranges) o.gatewayOptions.append({range, name, value});
  return {};
}

}  // namespace

// Works in two layers: first the shared options shifted by the index, then the gateway's own
// settings on top, so an own setting replaces the derived one. `index` counts from 0 and has to be
// below options.gateways, the range for which parseOptions() checked the ports.
Options optionsOfGateway(const Options &options, int index) {
  Options g = options;
  // The copy describes a single gateway, so the number and the list of own settings are reset. The
  // code below therefore reads both from `options`, not from `g`.
  g.gateways = 1;
  g.gatewayOptions.clear();
  const auto offset = static_cast<quint16>(index);
  // A base of 0 stays 0 for every gateway, so each asks the system for a free port; adding the
  // index would turn it into the fixed ports 1, 2 and so on. For a real base, parseOptions() has
  // made sure that the sum stays within 65535.
  if (g.tcpPort > 0) g.tcpPort = static_cast<quint16>(g.tcpPort + offset);
  if (g.udpPort > 0) g.udpPort = static_cast<quint16>(g.udpPort + offset);
  // Neighbouring gateways get different streams that can still be repeated: seed 100 gives 100,
  // 101, 102. Without a seed the optional stays empty. The sum is unsigned and wraps at the top of
  // the range.
  if (g.seed) g.seed = *g.seed + static_cast<quint64>(index);
  if (options.gateways > 1) {
    // At least two digits, more when the number of gateways needs them, so that all names of a
    // fleet are equally long: with 12 gateways the third is NAME-03, with 200 it is NAME-003.
    const int width = qMax(2, static_cast<int>(QByteArray::number(options.gateways).size()));
    g.name += '-' + QByteArray::number(index + 1).rightJustified(width, '0');
  }
  // The ranges in the gateway options count from 1, as the user types them, and include both ends.
  const int number = index + 1;
  // Entries apply in the order given, so the later of two for the same option wins. They also come
  // after the shifts above: an own seed for gateways 2-3 is the same for both, with no index
  // added, and an own name gets no number. The flags can only be switched on.
  for (const GatewayOption &own : options.gatewayOptions) {
    if (number < own.gateways.first || number > own.gateways.last) continue;
    if (own.option == QLatin1String("mute")) {
      g.mute = true;
    } else if (own.option == QLatin1String("refuse")) {
      g.refuse = true;
    } else {
      setOption(g, own.option, own.value);  // checked when it was taken
    }
  }
  return g;
}

QString usageText() { return QString::fromLatin1(kUsage); }

// Stops at the first problem, or at a request for help or the program's version. What was parsed
// up to then stays in `options`, so the caller has to look at `outcome` before using them. The
// checks that involve several options wait until the loop is over.
ParseResult parseOptions(const QStringList &arguments) {
  ParseResult r;
  // Fills in `r` and returns a copy of it, so that an error can be reported with a single return
  // statement.
  auto fail = [&r](const QString &message) {
    r.outcome = ParseResult::Outcome::Error;
    r.message = message;
    return r;
  };
  // Starts at 1 because arguments[0] is the program's name.
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    QString option = arguments[i];
    QString value;
    bool hasValue = false;
    // Splits "--option=value" at the first "=", so the value may hold more of them:
    // "--peer-load=7=2.5" gives "--peer-load" and "7=2.5".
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
    // The same option has two meanings. As the last argument without a value it asks for the
    // program's version; "--version 2.0" and "--version=2.0" fall through to the list below and
    // set the version the relay reports. This test has to come before that list, where a missing
    // value is an error.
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
    // The gate for unknown names, needed because setOption() returns true for a name it does not
    // know. A new option with a value has to be added both here and in setOption() or
    // parseModelOption(): missing here it is refused, missing there it is accepted without effect.
    static const QStringList withValue = {QStringLiteral("--tcp-port"),
                                          QStringLiteral("--udp-port"),
                                          QStringLiteral("--bind"),
                                          QStringLiteral("--password"),
                                          QStringLiteral("--spans"),
                                          QStringLiteral("--name"),
                                          QStringLiteral("--version"),
                                          QStringLiteral("--script"),
                                          QStringLiteral("--traffic-interval"),
                                          QStringLiteral("--load-interval"),
                                          QStringLiteral("--heartbeat"),
                                          QStringLiteral("--status-interval"),
                                          QStringLiteral("--alarm-interval"),
                                          QStringLiteral("--flap-interval"),
                                          QStringLiteral("--flap-text"),
                                          QStringLiteral("--seed"),
                                          QStringLiteral("--clock-every"),
                                          QStringLiteral("--span-type"),
                                          QStringLiteral("--erlangs"),
                                          QStringLiteral("--peer-load"),
                                          QStringLiteral("--holding"),
                                          QStringLiteral("--mean-holding"),
                                          QStringLiteral("--holding-sigma"),
                                          QStringLiteral("--answer-ratio"),
                                          QStringLiteral("--answer-delay"),
                                          QStringLiteral("--failure-ratio"),
                                          QStringLiteral("--profile"),
                                          QStringLiteral("--clock"),
                                          QStringLiteral("--speed"),
                                          QStringLiteral("--span-events"),
                                          QStringLiteral("--gateways"),
                                          QStringLiteral("--gateway-option")};
    if (!withValue.contains(option)) return fail(QStringLiteral("unknown option ") + option);
    if (!hasValue) {
      if (i + 1 >= arguments.size()) return fail(option + QStringLiteral(" needs a value"));
      // Consumes the next argument whatever it looks like, even if it starts with "--", and moves
      // `i` past it so that the loop does not read it as an option.
      value = arguments[++i];
    }
    const QString bad = QStringLiteral("bad value for ") + option + QStringLiteral(": ") + value;
    // Handled apart from setOption() because it can fail in several ways and brings its own
    // reason, which is added to the message.
    if (option == QLatin1String("--gateway-option")) {
      const QString error = addGatewayOption(r.options, value);
      if (!error.isEmpty())
        return fail(QStringLiteral("--gateway-option ") + value + QStringLiteral(": ") + error);
      continue;
    }
    if (!setOption(r.options, option, value)) return fail(bad);
  }
  // Runs after the loop because --gateways may follow the --gateway-option it has to cover.
  // Without this check a setting for gateway 5 of 4 would match no gateway and be dropped
  // silently.
  for (const GatewayOption &g : std::as_const(r.options.gatewayOptions)) {
    if (g.gateways.last > r.options.gateways) {
      return fail(QStringLiteral("--gateway-option for gateway %1 of %2 (--gateways)")
                      .arg(g.gateways.last)
                      .arg(r.options.gateways));
    }
  }
  for (const int base : {int(r.options.tcpPort), int(r.options.udpPort)}) {
    // The last gateway uses base + gateways - 1: from 65530, 6 gateways end at 65535 and pass,
    // while 7 are refused. This is what keeps the quint16 sums in optionsOfGateway() from
    // wrapping. A base of 0 has no consecutive ports to check.
    if (base > 0 && base + r.options.gateways - 1 > 65535)
      return fail(QStringLiteral("--gateways %1 from port %2 go past 65535")
                      .arg(r.options.gateways)
                      .arg(base));
  }
  // The command line is visible to every local user; the environment is not.
  if (r.options.password.isEmpty()) {
    // An empty --password counts as none given, so the environment is used then too. If the
    // variable is not set, qgetenv() returns an empty array and the password stays empty.
    r.options.password = qgetenv("RELAY_SIM_PASSWORD");
  }
  return r;
}

}  // namespace sim
