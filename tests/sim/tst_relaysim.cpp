// relay-sim as the monitor meets it: the program started on free loopback
// ports, monitors connected over TCP and UDP, its console driven through
// stdin and read back from stdout.

#include <signal.h>
#include <sys/resource.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>
#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace {

// Upper bound for one wait, not a delay: waits end as soon as their condition holds, so a passing
// run seldom comes near it and only a failing one spends the whole five seconds.
constexpr int kWaitMs = 5000;

// Runs the event loop until `done` holds or the time is up.
bool waitUntil(const std::function<bool()> &done, int ms = kWaitMs) {
  // The condition is tested before the deadline on each pass, so it is tried at least once even
  // with `ms` at 0, and a condition that came true during the last short wait still counts as
  // success.
  QDeadlineTimer deadline(ms);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    // qWait runs the event loop, and that is what delivers the sockets' and the process's
    // readyRead signals. A plain sleep here would leave the lists that `done` looks at unchanged.
    QTest::qWait(2);
  }
  return true;
}

// One relay-sim process; killed when it goes out of scope.
class Sim {
 public:
  // A failed QVERIFY returns from the test at once, so the process is ended here and not at the
  // end of each test. stop() runs while the members still live. That matters because proc_ is
  // declared first and destroyed last, and its output handler writes to carry_ and lines_.
  ~Sim() { stop(); }

  // Started once it prints its ready line; with several gateways, the
  // lines before it give every gateway's ports.
  bool start(const QStringList &args, const QProcessEnvironment &env = {}) {
    return startProgram(QStringLiteral(RELAY_SIM_PATH), args, env);
  }
  // The simulator under a soft limit of `files` open descriptors.
  bool startWithFileLimit(int files, const QStringList &args) {
    // With `sh -c`, the first argument after the script becomes $0 and the rest become $@, so the
    // simulator's path and its options pass through unchanged by the shell. `exec` puts the
    // simulator in the shell's place, so the process id, kill() and exit code that QProcess sees
    // are the simulator's own. `-S` lowers the soft limit and leaves the hard one for the program
    // to raise to.
    return startProgram(
        QStringLiteral("/bin/sh"),
        QStringList{QStringLiteral("-c"),
                    QStringLiteral("ulimit -S -n %1 && exec \"$0\" \"$@\"").arg(files),
                    QStringLiteral(RELAY_SIM_PATH)} +
            args);
  }
  // Succeeds once the ready line has been read and the ports are filled in. Use a Sim for one
  // start: lines_ and gateways are not cleared here, so a second start would match the ready line
  // of the first.
  bool startProgram(const QString &program, const QStringList &args,
                    const QProcessEnvironment &env = {}) {
    // With an empty `env` nothing is set, and the child inherits the test's own environment. A
    // given one replaces it whole, so it must hold everything that the program needs.
    if (!env.isEmpty()) proc_.setProcessEnvironment(env);
    QObject::connect(&proc_, &QProcess::readyReadStandardOutput, [this] { takeOutput(); });
    // stderr stays out of lines_, so the ready-line parsing and the tests that count or index
    // lines see stdout alone.
    proc_.setProcessChannelMode(QProcess::SeparateChannels);
    proc_.start(program, args);
    if (!proc_.waitForStarted(kWaitMs)) return false;
    // Anchored at both ends, so that longer lines with the same words, such as "restarted tcp ...
    // udp ..." or the console's "gateway K tcp ... state ..." list, are not taken for ready lines.
    static const QRegularExpression listening(QStringLiteral("^listening tcp (\\d+) udp (\\d+)$"));
    static const QRegularExpression gateway(
        QStringLiteral("^gateway (\\d+) tcp (\\d+) udp (\\d+)$"));
    QRegularExpressionMatch m;
    // The wait ends on a match or on the death of the process. In the second case `m` holds the
    // failed match of the last line, or nothing at all, so start fails at once and does not sit
    // out the whole time limit.
    if (!waitUntil([&] {
          for (const QByteArray &line : lines_) {
            m = listening.match(QString::fromLatin1(line));
            if (m.hasMatch()) return true;
          }
          return proc_.state() == QProcess::NotRunning;
        }) ||
        !m.hasMatch()) {
      return false;
    }
    tcpPort = static_cast<quint16>(m.captured(1).toUInt());
    udpPort = static_cast<quint16>(m.captured(2).toUInt());
    for (const QByteArray &line : lines_) {
      const auto g = gateway.match(QString::fromLatin1(line));
      if (!g.hasMatch()) break;
      // The numbers must run 1, 2, 3 without a gap. The tests rely on it: gateways[k] is the
      // gateway that the console calls k + 1.
      if (g.captured(1).toInt() != gateways.size() + 1) return false;
      gateways.append({static_cast<quint16>(g.captured(2).toUInt()),
                       static_cast<quint16>(g.captured(3).toUInt())});
    }
    return tcpPort != 0 && udpPort != 0;
  }

  // QProcess buffers the text and sends it from the event loop, so the line leaves during the next
  // wait. The console reads by lines, hence the "\n".
  void console(const QByteArray &line) { proc_.write(line + '\n'); }

  // Harmless when the process never started or has already ended. Waiting after the kill lets
  // QProcess collect the dead process before it is destroyed itself.
  void stop() {
    if (proc_.state() == QProcess::NotRunning) return;
    proc_.kill();
    proc_.waitForFinished(kWaitMs);
  }

  // stdout lines so far; the first is the "listening" line.
  const QList<QByteArray> &lines() const { return lines_; }
  // For what lines() does not give: the process id, the exit code, stderr, and closing stdin.
  QProcess &process() { return proc_; }

  quint16 tcpPort = 0;  // of the first gateway
  quint16 udpPort = 0;
  // TCP and UDP port of every gateway, from the "gateway K" lines; empty
  // with one gateway.
  QList<std::pair<quint16, quint16>> gateways;

 private:
  // A read can end in the middle of a line. The loop takes out the complete lines and leaves the
  // rest in carry_: "listening tcp 50" stays there until "01 udp 5002\n" arrives, and then one
  // line is appended, without its "\n".
  void takeOutput() {
    carry_ += proc_.readAllStandardOutput();
    qsizetype eol;
    while ((eol = carry_.indexOf('\n')) >= 0) {
      lines_.append(carry_.left(eol));
      carry_.remove(0, eol + 1);
    }
  }

  QProcess proc_;
  QByteArray carry_;
  QList<QByteArray> lines_;
};

// A monitor's end of the link: TCP (messages cut at "|") or UDP (one message
// per datagram). Everything received is kept in order.
class Monitor {
 public:
  // Returns null when the connection fails, so callers check the pointer first. The handler keeps
  // a plain pointer to the Monitor; that holds because the object lives on the heap and stays at
  // its address when the unique_ptr moves.
  static std::unique_ptr<Monitor> tcp(quint16 port) {
    auto m = std::make_unique<Monitor>();
    m->tcp_ = std::make_unique<QTcpSocket>();
    QTcpSocket *s = m->tcp_.get();
    Monitor *self = m.get();
    // Connected before connectToHost, so that bytes sent by the relay right after it accepts are
    // not missed.
    QObject::connect(s, &QTcpSocket::readyRead, [self, s] { self->takeTcp(s->readAll()); });
    s->connectToHost(QHostAddress::LocalHost, port);
    // A connection made says only that the port is listening; the system can complete it before
    // the relay has accepted. Tests that need the relay to know this monitor send a command and
    // wait for the answer.
    return s->waitForConnected(kWaitMs) ? std::move(m) : nullptr;
  }

  // Null here means only that the local bind failed; nothing has been sent to the relay yet. It
  // learns this monitor's port from the first datagram, so a UDP monitor has to send something
  // before it can receive anything.
  static std::unique_ptr<Monitor> udp(quint16 relayPort) {
    auto m = std::make_unique<Monitor>();
    m->udp_ = std::make_unique<QUdpSocket>();
    m->relayPort_ = relayPort;
    QUdpSocket *s = m->udp_.get();
    Monitor *self = m.get();
    QObject::connect(s, &QUdpSocket::readyRead, [self, s] {
      // The queue is emptied on each signal, because QUdpSocket does not emit readyRead again
      // while a datagram from the last one is still unread.
      while (s->hasPendingDatagrams()) {
        // Sized to the waiting datagram: readDatagram drops whatever does not fit in the buffer.
        QByteArray d(static_cast<qsizetype>(s->pendingDatagramSize()), '\0');
        s->readDatagram(d.data(), d.size());
        self->messages.append(d);
      }
    });
    // Port 0 lets the system pick a free port, so several monitors can run side by side.
    return s->bind(QHostAddress::LocalHost, 0) ? std::move(m) : nullptr;
  }

  // One command, framed as the monitor frames it.
  void send(const QByteArray &command) {
    // The two links frame differently: on TCP the "|" ends a command, on UDP the end of the
    // datagram does.
    if (tcp_) {
      tcp_->write(command + '|');
    } else {
      udp_->writeDatagram(command, QHostAddress::LocalHost, relayPort_);
    }
  }
  // For TCP monitors only, as tcp_ is null on a UDP one. Nothing is added, so the test decides
  // where a command ends and how it is cut up.
  void sendRaw(const QByteArray &bytes) { tcp_->write(bytes); }

  // Matches a whole message, and one that came earlier counts too. To wait for a fresh copy of a
  // message, clear `messages` first or compare counts, as sync() does.
  bool waitFor(const QByteArray &message, int ms = kWaitMs) {
    return waitUntil([&] { return messages.contains(message); }, ms);
  }
  bool waitForPrefix(const QByteArray &prefix) {
    return waitUntil([&] { return !withPrefix(prefix).isEmpty(); });
  }
  // Returns copies in order of arrival, so the result stays valid when more messages come in or
  // the list is cleared.
  QList<QByteArray> withPrefix(const QByteArray &prefix) const {
    QList<QByteArray> out;
    for (const QByteArray &m : messages) {
      if (m.startsWith(prefix)) out.append(m);
    }
    return out;
  }
  // Sends a command with a known answer and waits for it: whatever was
  // answered before it has arrived by then.
  bool sync() {
    // The relay has no channel 1, so pinging it has a fixed answer that no other command in these
    // tests asks for.
    const QByteArray marker = "IPing 0001: no such channel";
    // Counted rather than looked up, so that sync() can be called repeatedly on one monitor: an
    // answer from an earlier call does not satisfy this one.
    const qsizetype before = messages.count(marker);
    send("P0001");
    return waitUntil([&] { return messages.count(marker) > before; });
  }
  // False for a UDP monitor, which has no connection to lose.
  bool connected() const { return tcp_ && tcp_->state() == QAbstractSocket::ConnectedState; }
  quint16 localPort() const { return tcp_ ? tcp_->localPort() : udp_->localPort(); }
  // Drops bytes not yet sent and closes at once, unlike an orderly disconnect. TCP monitors only.
  void abort() { tcp_->abort(); }

  // Open to the tests, which clear it between steps so that later checks see only what the step
  // brought.
  QList<QByteArray> messages;
  QByteArray wire;  // TCP bytes as they came

 private:
  // Cuts the stream at "|" and keeps an unfinished message in carry_ until its bar arrives. Empty
  // messages are skipped, so a stray second bar does not show in `messages`; a test that cares
  // about bars compares `wire`.
  void takeTcp(const QByteArray &data) {
    wire += data;
    carry_ += data;
    qsizetype bar;
    while ((bar = carry_.indexOf('|')) >= 0) {
      if (bar > 0) messages.append(carry_.left(bar));
      carry_.remove(0, bar + 1);
    }
  }

  std::unique_ptr<QTcpSocket> tcp_;
  std::unique_ptr<QUdpSocket> udp_;
  // Where send() addresses its datagrams; unused on a TCP monitor.
  quint16 relayPort_ = 0;
  QByteArray carry_;
};

QStringList args(std::initializer_list<const char *> list) {
  QStringList out;
  for (const char *a : list) out.append(QString::fromLatin1(a));
  return out;
}

}  // namespace

// Each test talks to shared_ or starts Sims of its own when it needs other options or disturbs the
// relay. Sims and monitors are locals, so a check that fails and returns early still ends the
// process and closes the links. The `_data` slots supply the rows of the test they are named
// after.
class TestRelaySim : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();

  void commandLine_data();
  void commandLine();
  void replies_data();
  void replies();
  void passwordNeverPrinted();
  void passwordFromEnvironment();
  void statusListsSixteenSpans_data();
  void statusListsSixteenSpans();
  void busyOutReportsStatuses();
  void tcpFraming_data();
  void tcpFraming();
  void burstRawAndEmit();
  void broadcastReachesEveryMonitor();
  void survivesAbruptMonitors();
  void scriptRunsWhenMonitorRegisters();
  void heartbeatAndClock();
  void silenceAndResume_data();
  void silenceAndResume();
  void unsolicitedStatus();
  void flappingAlarm();
  void restartOnTheSamePorts();
  void spanDownAndUp();
  void failedCallReports();
  void trafficIsDeterministic();
  void endsCleanly_data();
  void endsCleanly();
  void fleetReadyLines_data();
  void fleetReadyLines();
  void fleetPortTaken();
  void fleetGatewaysAreIndependent();
  void fleetFaults_data();
  void fleetFaults();
  void fleetScripts();
  void fleetBeyondTheSoftFileLimit();
  void consoleAddressesOneOrAll();

 private:
  Sim shared_;  // one relay for the tests that do not need their own
};

void TestRelaySim::initTestCase() {
  // Heartbeats are off so that monitors hear nothing unasked: replies() expects exactly two
  // messages. Three spans are needed because busyOutReportsStatuses() works on channels 301 to
  // 305. If this fails, Qt Test runs none of the tests.
  QVERIFY(shared_.start(args({"--password", "pw", "--heartbeat", "0", "--spans", "3"})));
}

void TestRelaySim::cleanupTestCase() { shared_.stop(); }

// The rows fix the exit codes: 0 when help or the version was printed, 2 for a command line that
// is refused, 1 for a script that cannot be read.
void TestRelaySim::commandLine_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<int>("exitCode");
  QTest::addColumn<QByteArray>("output");  // expected in stdout (0) or stderr (otherwise)
  QTest::newRow("help") << args({"--help"}) << 0 << QByteArray("--traffic-interval MS");
  // Built from the build's version macros, so a new release needs no edit here.
  const QByteArray version = QByteArray("relay-sim ") + QByteArray::number(LOOKOUT_VERSION_MAJOR) +
                             '.' + QByteArray::number(LOOKOUT_VERSION_MINOR) + '.' +
                             QByteArray::number(LOOKOUT_VERSION_PATCH) + '\n';
  QTest::newRow("version") << args({"--version"}) << 0 << version;
  // `--version` as the last argument prints the program's version. Followed by a value, as in
  // statusListsSixteenSpans(), it sets the version that the simulated gateway reports.
  QTest::newRow("version after options") << args({"--spans", "2", "--version"}) << 0 << version;
  // One more than the sixteen spans that a status message has room for.
  QTest::newRow("spans out of range") << args({"--spans", "17"}) << 2 << QByteArray("--spans");
  QTest::newRow("unknown option") << args({"--bogus"}) << 2 << QByteArray("--bogus");
  QTest::newRow("missing value") << args({"--tcp-port"}) << 2 << QByteArray("needs a value");
  QTest::newRow("bad address") << args({"--bind", "not-an-address"}) << 2 << QByteArray("--bind");
  QTest::newRow("bad clock pace") << args({"--clock-every", "-1"}) << 2
                                  << QByteArray("--clock-every");
  QTest::newRow("unreadable script")
      << args({"--script", "/nonexistent/x.script"}) << 1 << QByteArray("cannot read script");
  QTest::newRow("span type") << args({"--span-type", "j1"}) << 2 << QByteArray("--span-type");
  QTest::newRow("negative load") << args({"--erlangs", "-3"}) << 2 << QByteArray("--erlangs");
  QTest::newRow("peer load without a load")
      << args({"--peer-load", "45"}) << 2 << QByteArray("--peer-load");
  QTest::newRow("answer ratio above 1")
      << args({"--answer-ratio", "1.5"}) << 2 << QByteArray("--answer-ratio");
  QTest::newRow("clock past midnight") << args({"--clock", "24:10"}) << 2 << QByteArray("--clock");
  QTest::newRow("holding law") << args({"--holding", "gamma"}) << 2 << QByteArray("--holding");
  QTest::newRow("speed zero") << args({"--speed", "0"}) << 2 << QByteArray("--speed");
  QTest::newRow("flap too fast") << args({"--flap-interval", "5"}) << 2
                                 << QByteArray("--flap-interval");
  // "|" ends a message on TCP, so a text containing one would arrive as two messages.
  QTest::newRow("flap text of two messages")
      << args({"--flap-text", "A|B"}) << 2 << QByteArray("--flap-text");
  QTest::newRow("too many gateways")
      << args({"--gateways", "257"}) << 2 << QByteArray("--gateways");
  QTest::newRow("no gateways") << args({"--gateways", "0"}) << 2 << QByteArray("--gateways");
  // Gateways take consecutive ports: three from 65534 would need 65534, 65535 and 65536, and the
  // last does not exist.
  QTest::newRow("gateways past the last port")
      << args({"--gateways", "3", "--udp-port", "65534"}) << 2 << QByteArray("past 65535");
  // The number before the colon selects the gateway, and 3 is outside a fleet of two. The rows
  // below take the same option apart: an unknown name, a bad value, a missing value, a value where
  // none belongs, and no gateway number.
  QTest::newRow("an option for a gateway that is not there")
      << args({"--gateways", "2", "--gateway-option", "3:mute"}) << 2
      << QByteArray("gateway 3 of 2");
  QTest::newRow("an option no gateway has of its own")
      << args({"--gateway-option", "1:password=x"}) << 2 << QByteArray("password");
  QTest::newRow("a gateway's option with a bad value")
      << args({"--gateway-option", "1:spans=17"}) << 2 << QByteArray("bad value for --spans");
  QTest::newRow("a gateway's option without a value")
      << args({"--gateway-option", "1:heartbeat"}) << 2 << QByteArray("needs a value");
  QTest::newRow("a fault with a value")
      << args({"--gateway-option", "1:refuse=yes"}) << 2 << QByteArray("takes no value");
  QTest::newRow("a gateway's option for no gateway")
      << args({"--gateway-option", "heartbeat=0"}) << 2 << QByteArray("--gateway-option");
  QTest::newRow("a gateway's unreadable script")
      << args({"--gateways", "2", "--gateway-option", "2:script=/nonexistent/y.script"}) << 1
      << QByteArray("cannot read script /nonexistent/y.script");
}

void TestRelaySim::commandLine() {
  QFETCH(QStringList, arguments);
  QFETCH(int, exitCode);
  QFETCH(QByteArray, output);
  QProcess p;
  p.start(QStringLiteral(RELAY_SIM_PATH), arguments);
  // The program has to end by itself; a row whose bad option was accepted would start a relay and
  // fail here by time-out.
  QVERIFY(p.waitForFinished(kWaitMs));
  // Checked before the exit code, which means nothing after a crash.
  QCOMPARE(p.exitStatus(), QProcess::NormalExit);
  QCOMPARE(p.exitCode(), exitCode);
  const QByteArray text = exitCode == 0 ? p.readAllStandardOutput() : p.readAllStandardError();
  QVERIFY2(text.contains(output), text.constData());
  // Only the help row goes on. Its text must also mention the options, console commands and script
  // directives listed below, so one added to the program should be added here as well.
  if (exitCode != 0 || !arguments.contains(QStringLiteral("--help"))) return;
  for (const char *option : {"--tcp-port",
                             "--udp-port",
                             "--bind",
                             "--password",
                             "--spans",
                             "--name",
                             "--version",
                             "--script",
                             "--traffic",
                             "--heartbeat",
                             "--status-interval",
                             "--seed",
                             "emit TEXT",
                             "burst N PREFIX",
                             "raw TEXT",
                             "close",
                             "quit",
                             "#sleep MS",
                             "#wait-monitor",
                             "--clock-every",
                             "silence gateway",
                             "silence relay",
                             "resume",
                             "#silence",
                             "--span-type",
                             "--erlangs",
                             "--peer-load",
                             "--holding",
                             "--mean-holding",
                             "--answer-ratio",
                             "--answer-delay",
                             "--failure-ratio",
                             "--profile",
                             "--clock",
                             "--speed",
                             "Erlang B",
                             "restart MS",
                             "span N down",
                             "#restart MS",
                             "#span N down",
                             "--flap-interval",
                             "--flap-text",
                             "repeat N TEXT",
                             "#repeat N TEXT",
                             "--gateways N",
                             "--gateway-option LIST:OPTION[=VALUE]",
                             "mute",
                             "refuse",
                             "gateway K tcp PORT udp PORT",
                             "@LIST COMMAND",
                             "gateways "}) {
    QVERIFY2(text.contains(option), option);
  }
}

void TestRelaySim::replies_data() {
  QTest::addColumn<bool>("udp");
  QTest::addColumn<QByteArray>("command");
  QTest::addColumn<QByteArray>("reply");  // exact, or a prefix when it ends in "*"
  // A reply is "+" or "-" and the command's letter when the command is taken or refused. "Epwx"
  // guards against comparing only the beginning of the password, and "SSSS" against taking four
  // letters for the five of a real status request.
  const QList<std::pair<const char *, const char *>> cases = {
      {"CCCCC", "+C1"},
      {"W", "+W"},
      {"eeeee", "+e"},
      {"M0002", "+M"},
      {"m0002", "+m"},
      {"a0042", "+a"},
      {"Epw", "+E"},
      {"Ewrong", "-E"},
      {"Epwx", "-E"},
      {"E", "-E"},
      {"Zzz", "IUnknown command Zzz ignored"},
      {"P0101", "IPing 0101*"},
      {"P1x", "-P"},
      {"DDDDD", "D*"},
      {"t12;rm", "-t"},
      {"g", "-g"},
      {"ppppp", "A#99 *"},
      {"QQQQQ", "IRelay reset*"},
      // Letters the monitor takes as replies of their own when they follow "-".
      {"SSSS", "IUnknown command SSSS ignored"},
      {"D1", "IUnknown command D1 ignored"},
      {"N5", "IUnknown command N5 ignored"},
      {"Mxx", "-M"}};
  // Every command runs over both links, since the answer must not depend on the transport.
  for (bool udp : {false, true}) {
    for (const auto &[command, reply] : cases) {
      QTest::addRow("%s %s", udp ? "udp" : "tcp", command)
          << udp << QByteArray(command) << QByteArray(reply);
    }
  }
}

void TestRelaySim::replies() {
  QFETCH(bool, udp);
  QFETCH(QByteArray, command);
  QFETCH(QByteArray, reply);
  auto m = udp ? Monitor::udp(shared_.udpPort) : Monitor::tcp(shared_.tcpPort);
  QVERIFY(m);
  m->send(command);
  QVERIFY(m->sync());
  // The reply and sync()'s own answer, nothing else: a command that answered twice or not at all
  // fails here.
  QCOMPARE(m->messages.size(), 2);
  // The "*" is a mark of the table and not part of the reply. It stands where the rest of the text
  // varies or is of no interest, and is cut off before comparing.
  if (reply.endsWith('*')) {
    QVERIFY2(m->messages[0].startsWith(reply.chopped(1)), m->messages[0].constData());
  } else {
    QCOMPARE(m->messages[0], reply);
  }
  // Over TCP each message is followed by exactly one "|"; over UDP there is none.
  if (!udp) QCOMPARE(m->wire, m->messages[0] + "|IPing 0001: no such channel|");
  if (udp) QVERIFY(!m->messages[0].endsWith('|'));
}

void TestRelaySim::passwordNeverPrinted() {
  auto m = Monitor::tcp(shared_.tcpPort);
  QVERIFY(m);
  m->send("Etopsecret");
  QVERIFY(m->sync());
  // The answer came over the socket, but the console line comes through a separate pipe and may be
  // later. Once the line for sync()'s ping is there, the line for the password, printed before it,
  // is there too.
  QVERIFY(waitUntil([&] { return shared_.lines().last().endsWith(" tcp P0001"); }));
  const QByteArray all = shared_.lines().join('\n');
  QVERIFY(!all.contains("topsecret"));
  // Five stars for a password of nine letters: its length is not given away either.
  QVERIFY(all.contains(" tcp E*****\n"));
}

void TestRelaySim::passwordFromEnvironment() {
  // Starts from the test's own environment because the one handed to start() replaces it entirely;
  // the simulator would otherwise run with this single variable.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("RELAY_SIM_PASSWORD"), QStringLiteral("envpw"));
  Sim sim;
  QVERIFY(sim.start(args({"--heartbeat", "0"}), env));
  auto m = Monitor::tcp(sim.tcpPort);
  QVERIFY(m);
  m->send("Eenvpw");
  // The password that the shared relay uses must be refused here, which shows that the variable's
  // value is in force and not that any password is accepted.
  m->send("Epw");
  QVERIFY(m->sync());
  QCOMPARE(m->messages.mid(0, 2), (QByteArrayList{"+E", "-E"}));
}

void TestRelaySim::statusListsSixteenSpans_data() {
  QTest::addColumn<int>("spans");
  // Four and sixteen lie on the two sides of the bandwidth rule checked below: up to four spans
  // report 10000000, sixteen report 40000000.
  QTest::newRow("one span") << 1;
  QTest::newRow("four spans") << 4;
  QTest::newRow("sixteen spans") << 16;
}

void TestRelaySim::statusListsSixteenSpans() {
  QFETCH(int, spans);
  Sim sim;
  // The name contains a comma on purpose. Sent as it is, it would add a field to the
  // comma-separated status and shift the ones after it.
  QVERIFY(sim.start({QStringLiteral("--spans"), QString::number(spans), QStringLiteral("--name"),
                     QStringLiteral("gw,east"), QStringLiteral("--version"), QStringLiteral("2.5"),
                     QStringLiteral("--heartbeat"), QStringLiteral("0")}));
  auto m = Monitor::tcp(sim.tcpPort);
  QVERIFY(m);
  m->send("SSSSS");
  QVERIFY(m->waitForPrefix("S"));
  const QByteArray s = m->withPrefix("S").first();
  // Name (its comma replaced), unused 0, version, interface, bandwidth in bit/s,
  // then sixteen 3-character span texts, each followed by ",".
  const QByteArray head =
      QByteArray("Sgw east,0,2.5,eth0,") + (spans > 4 ? "40000000," : "10000000,");
  QVERIFY2(s.startsWith(head), s.constData());
  const QList<QByteArray> f = s.split(',');
  // Five leading fields, sixteen spans, and one empty field that split() yields after the final
  // comma: 22.
  QCOMPARE(f.size(), 5 + 16 + 1);
  QCOMPARE(f.last(), QByteArray());
  for (int span = 1; span <= 16; ++span) {
    // The leading fields are f[0] to f[4], so span 1 is f[5] and span 16 is f[20].
    const QByteArray text = f[4 + span];
    QCOMPARE(text.size(), 3);
    // Both directions at once: a configured span must be up and the others must not be. The blank
    // in "up " is part of the three characters.
    QCOMPARE(text == "up ", span <= spans);
  }
}

void TestRelaySim::busyOutReportsStatuses() {
  auto op = Monitor::tcp(shared_.tcpPort);
  auto other = Monitor::udp(shared_.udpPort);
  QVERIFY(op && other);
  // Makes the relay aware of the UDP monitor before the steps begin; until then it has no address
  // to send the statuses to.
  other->send("$watcher");
  QVERIFY(other->waitForPrefix("IMonitor watcher"));

  // Channel 301 is channel 1 of span 3. The third field of a status goes to 1 when the channel is
  // busied out and back to 0 on release. The last step mixes a range with a single channel and
  // releases everything the first two blocked, so the shared relay is left as it was found.
  const QList<std::pair<QByteArray, QList<QByteArray>>> steps = {
      {"X301-303,", {"t301,0,1,0,0", "t302,0,1,0,0", "t303,0,1,0,0"}},
      {"Y305,", {"t305,0,1,0,0"}},
      {"x301-303,305,", {"t301,0,0,0,0", "t302,0,0,0,0", "t303,0,0,0,0", "t305,0,0,0,0"}},
  };
  for (const auto &[command, statuses] : steps) {
    op->messages.clear();
    other->messages.clear();
    op->send(command);
    // After sync() the operator's statuses are complete and can be compared at once. The other
    // monitor sent nothing to synchronise on, so its copy is waited for below.
    QVERIFY(op->sync());
    QCOMPARE(op->withPrefix("t"), statuses);
    QVERIFY(waitUntil([&] { return other->withPrefix("t") == statuses; }));
    QCOMPARE(op->withPrefix("c").size(), statuses.size());  // "Blocked" / "in service"
  }
  // A list without any channel of the gateway is refused.
  op->messages.clear();
  op->send("X999,");
  QVERIFY(op->sync());
  QCOMPARE(op->messages.first(), QByteArray("-X"));
}

void TestRelaySim::tcpFraming_data() {
  QTest::addColumn<QByteArrayList>("writes");
  QTest::addColumn<QByteArrayList>("replies");
  QTest::addColumn<QByteArrayList>("printed");  // the commands as the console shows them
  // The command is cut between two writes, so the relay must keep the first part until the rest
  // arrives.
  QTest::newRow("one command over two writes")
      << QByteArrayList{"CCC", "CC|"} << QByteArrayList{"+C1"} << QByteArrayList{"CCCCC"};
  QTest::newRow("empty texts dropped")
      << QByteArrayList{"||W||W|"} << QByteArrayList{"+W", "+W"} << QByteArrayList{"W", "W"};
  // The length is given because the text begins with a zero byte, at which a plain literal would
  // end. The reply shows that byte as "?" and passes the high bytes on, while the console escapes
  // them and doubles the backslash.
  QTest::newRow("control and high bytes") << QByteArrayList{QByteArray("\0\x80\xff\\|", 5)}
                                          << QByteArrayList{"IUnknown command ?\x80\xff\\ ignored"}
                                          << QByteArrayList{"\\x00\\x80\\xFF\\\\"};
  // 1048576 bytes with no end of message. The oversized text is dropped without an answer or a
  // console line, and the "W" after the next bar is still served on the same connection.
  QTest::newRow("a megabyte without a bar") << QByteArrayList{QByteArray(1 << 20, 'A'), "|W|"}
                                            << QByteArrayList{"+W"} << QByteArrayList{"W"};
}

void TestRelaySim::tcpFraming() {
  QFETCH(QByteArrayList, writes);
  QFETCH(QByteArrayList, replies);
  QFETCH(QByteArrayList, printed);
  auto m = Monitor::tcp(shared_.tcpPort);
  QVERIFY(m);
  // Tests before this one left their lines on the shared relay's console; checking starts after
  // them.
  const qsizetype firstLine = shared_.lines().size();
  for (const QByteArray &w : writes) {
    m->sendRaw(w);
    // Lets one piece leave before the next is written. Written back to back, both could travel
    // together and the cut would not be tested.
    QTest::qWait(1);
  }
  QVERIFY(m->sync());
  QCOMPARE(m->messages, replies + QByteArrayList{"IPing 0001: no such channel"});
  QVERIFY(waitUntil([&] { return shared_.lines().last().endsWith(" tcp P0001"); }));
  static const QRegularExpression recv(QStringLiteral("^recv \\d+ tcp (.*)$"));
  QByteArrayList got;
  // The last line belongs to sync()'s ping and is left out. Each line in between must be a
  // received command, so an unexpected notice on the console fails the test as well.
  for (qsizetype i = firstLine; i < shared_.lines().size() - 1; ++i) {
    const auto match = recv.match(QString::fromLatin1(shared_.lines()[i]));
    QVERIFY2(match.hasMatch(), shared_.lines()[i].constData());
    got.append(match.captured(1).toLatin1());
  }
  QCOMPARE(got, printed);
}

void TestRelaySim::burstRawAndEmit() {
  Sim sim;
  QVERIFY(sim.start(args({"--heartbeat", "0"})));
  auto t = Monitor::tcp(sim.tcpPort);
  auto u = Monitor::udp(sim.udpPort);
  QVERIFY(t && u);
  // The answer shows that the relay has accepted the TCP connection. Only then is the UDP monitor
  // announced, and that notice on the TCP side shows that both are known before the burst.
  t->send("W");
  QVERIFY(t->waitFor("+W"));
  u->send("$u");  // the relay knows a UDP monitor once it has heard from it
  QVERIFY(t->waitFor("IMonitor u connected"));
  t->messages.clear();
  u->messages.clear();
  t->wire.clear();

  sim.console("burst 2000 B");
  QByteArrayList expected;
  for (int i = 0; i < 2000; ++i) expected.append("B" + QByteArray::number(i));
  // Waits for at least 2000, then compares the whole list, so a lost, repeated or misplaced
  // message shows up.
  QVERIFY(waitUntil([&] { return t->messages.size() >= 2000; }));
  QCOMPARE(t->messages, expected);
  // UDP gets the same messages as datagrams; loopback keeps them in order,
  // but a receive buffer may overflow, so only the order is checked.
  QVERIFY(waitUntil([&] { return !u->messages.isEmpty(); }));
  // Lost datagrams leave gaps, which are allowed; the numbers must still rise strictly, which also
  // rules out duplicates.
  for (qsizetype i = 1; i < u->messages.size(); ++i) {
    QVERIFY(u->messages[i].mid(1).toInt() > u->messages[i - 1].mid(1).toInt());
  }

  u->messages.clear();
  t->wire.clear();
  // The console reads `\x7C` as the byte for "|" and `\\` as one backslash, so the relay writes
  // "Aab|c\d|". It adds no bar of its own: the last one was typed.
  sim.console("raw Aab\\x7Cc\\\\d|");
  // Sent after the raw bytes on the same connection, so once it has arrived they have too, and
  // `wire` can be compared whole.
  sim.console("emit Ihello there");
  QVERIFY(u->waitFor("Ihello there"));
  QVERIFY(waitUntil([&] { return t->wire.endsWith("Ihello there|"); }));
  QCOMPARE(t->wire, QByteArray("Aab|c\\d|Ihello there|"));
  QCOMPARE(u->messages, QByteArrayList{"Ihello there"});  // raw is for TCP only

  // Closes the monitors' connections and not the relay: a new one must be accepted and served
  // right after.
  sim.console("close");
  QVERIFY(waitUntil([&] { return !t->connected(); }));
  auto again = Monitor::tcp(sim.tcpPort);
  QVERIFY(again);
  again->send("W");
  QVERIFY(again->waitFor("+W"));
}

void TestRelaySim::broadcastReachesEveryMonitor() {
  Sim sim;
  QVERIFY(sim.start(args({"--heartbeat", "0"})));
  auto alpha = Monitor::tcp(sim.tcpPort);
  auto beta = Monitor::tcp(sim.tcpPort);
  auto gamma = Monitor::udp(sim.udpPort);
  QVERIFY(alpha && beta && gamma);
  // One after the other, so that each is known before the next registers.
  alpha->send("$alpha");
  QVERIFY(alpha->waitFor("IMonitor alpha connected"));
  beta->send("$beta");
  QVERIFY(alpha->waitFor("IMonitor beta connected"));
  gamma->send("$gamma");
  QVERIFY(beta->waitFor("IMonitor gamma connected"));

  // The sender gets its own message back, under its name like the others.
  alpha->send("@hello all");
  for (Monitor *m : {alpha.get(), beta.get(), gamma.get()}) {
    QVERIFY(m->waitFor("@alpha: hello all"));
  }
  // A "|" in a datagram must not split the message on TCP links.
  gamma->send("@a|b");
  // The bar is replaced by the byte A6. The literal is split because a hex escape takes as many
  // hex digits as follow, and "b" is one.
  QVERIFY(
      beta->waitFor("@gamma: a\xa6"
                    "b"));

  beta->send("!");
  QVERIFY(beta->waitForPrefix("!"));
  const QByteArray list = beta->withPrefix("!").first();
  for (const char *name : {"alpha (tcp 127.0.0.1:", "beta (tcp ", "gamma (udp "}) {
    QVERIFY2(list.contains(name), list.constData());
  }
  // Three monitors with a separator between them and none after the last.
  QCOMPARE(list.count("\r\n"), 2);
  QVERIFY(alpha->withPrefix("!").isEmpty());  // the list goes to the asker only
}

void TestRelaySim::survivesAbruptMonitors() {
  // First a command that never gets its end, then three full refreshes whose long answers meet a
  // connection that is gone. Neither may bring the relay down.
  for (const QByteArray &partial : {QByteArray("SSS"), QByteArray("UUUUU|UUUUU|UUUUU|")}) {
    auto m = Monitor::tcp(shared_.tcpPort);
    QVERIFY(m);
    m->sendRaw(partial);
    // abort() throws away unsent data, so the bytes need a moment in the event loop to get out
    // first.
    QTest::qWait(1);
    m->abort();
  }
  auto m = Monitor::tcp(shared_.tcpPort);
  QVERIFY(m);
  m->send("W");
  QVERIFY(m->waitFor("+W"));
}

void TestRelaySim::scriptRunsWhenMonitorRegisters() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("traffic.script"));
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  // The script mixes line ends and holds an empty line and an unknown directive. Neither of these
  // may send anything or stop the script, which the final "Idone" proves.
  file.write(
      "## sent before any monitor, so nobody gets it\r\n"
      "Ibefore\n"
      "#wait-monitor\n"
      "\n"
      "A#12 Span 2 loss of signal\n"
      "#sleep 20\n"
      "#burst 3 Q\n"
      "#raw R\\x7C\n"
      "#no-such-directive\n"
      "Idone\n");
  // Closed before the simulator starts, so that the text is on disk when the program reads it.
  file.close();
  Sim sim;
  QVERIFY(sim.start(
      {QStringLiteral("--script"), path, QStringLiteral("--heartbeat"), QStringLiteral("0")}));
  auto m = Monitor::tcp(sim.tcpPort);
  QVERIFY(m);
  // Being connected does not count as registering: the script has to stay at #wait-monitor until
  // the monitor sends something.
  QTest::qWait(20);
  QVERIFY(m->messages.isEmpty());
  m->send("$scripted");
  QVERIFY(m->waitFor("Idone"));
  // The whole list in order: "Ibefore" is absent, the burst of three became Q0 to Q2, and the raw
  // text was ended by its own escaped bar.
  QCOMPARE(m->messages, (QByteArrayList{"IMonitor scripted connected", "A#12 Span 2 loss of signal",
                                        "Q0", "Q1", "Q2", "R", "Idone"}));
}

void TestRelaySim::heartbeatAndClock() {
  Sim sim;
  QVERIFY(sim.start(args({"--heartbeat", "10"})));
  auto m = Monitor::udp(sim.udpPort);
  QVERIFY(m);
  // The first datagram makes the relay know this monitor. Its answer "+W" is not counted below, as
  // count() compares whole messages and a heartbeat is a bare "W".
  m->send("W");
  QVERIFY(waitUntil([&] { return m->messages.count("W") >= 5 && !m->withPrefix("T").isEmpty(); }));
  static const QRegularExpression clock(QStringLiteral("^T\\d\\d:\\d\\d:\\d\\d"));
  QVERIFY(clock.match(QString::fromLatin1(m->withPrefix("T").first())).hasMatch());
}

void TestRelaySim::silenceAndResume_data() {
  QTest::addColumn<QByteArray>("who");
  QTest::addColumn<bool>("answers");  // the relay still answers commands
  QTest::newRow("gateway silent") << QByteArray("gateway") << true;
  QTest::newRow("relay silent") << QByteArray("relay") << false;
}

void TestRelaySim::silenceAndResume() {
  QFETCH(QByteArray, who);
  QFETCH(bool, answers);
  Sim sim;
  // Everything that the relay sends by itself comes about every 10 ms, so 200 ms without a message
  // is some twenty missed beats and not a chance gap.
  QVERIFY(sim.start(args({"--heartbeat", "10", "--clock-every", "1", "--status-interval", "10"})));
  auto m = Monitor::tcp(sim.tcpPort);
  QVERIFY(m);
  // A clock with every heartbeat.
  QVERIFY(waitUntil([&] { return m->messages.count("W") >= 3 && m->withPrefix("T").size() >= 3; }));

  sim.console("silence " + who);
  // Gives the console line time to take effect and messages already on their way time to land.
  // `before` is taken after that, so late arrivals are not mistaken for a broken silence.
  QTest::qWait(200);
  const qsizetype before = m->messages.size();
  m->send("W");
  // The console shows that the command has arrived. Without this the "relay" row could pass merely
  // because the command was still on its way.
  QVERIFY(waitUntil([&] {
    for (const QByteArray &line : sim.lines())
      if (line.endsWith(" tcp W")) return true;
    return false;
  }));
  QTest::qWait(200);
  const QByteArrayList since = m->messages.mid(before);
  // An exact list: heartbeats, clocks and statuses must all be missing, whether or not the command
  // was answered.
  QCOMPARE(since, answers ? QByteArrayList{"+W"} : QByteArrayList{});

  sim.console("resume");
  QVERIFY(waitUntil([&] { return m->messages.mid(before).count("W") >= 3; }));
  m->send("W");
  // A silent gateway answered the first "W" and now this one, making 2. A silent relay answers
  // only this one: the command it received while silent is lost, not answered late.
  QVERIFY(waitUntil([&] { return m->messages.mid(before).count("+W") == (answers ? 2 : 1); }));
}

void TestRelaySim::flappingAlarm() {
  Sim sim;
  QVERIFY(sim.start(args(
      {"--heartbeat", "0", "--flap-interval", "10", "--flap-text", "Channel 102 frame slip"})));
  auto m = Monitor::tcp(sim.tcpPort);
  QVERIFY(m);
  m->send("$flap");
  QVERIFY(waitUntil([&] { return m->withPrefix("A").size() >= 3; }));
  for (const QByteArray &alarm : m->withPrefix("A"))
    QCOMPARE(alarm, QByteArray("AChannel 102 frame slip"));

  // A burst of one text, written at once.
  Sim quiet;
  QVERIFY(quiet.start(args({"--heartbeat", "0"})));
  auto t = Monitor::tcp(quiet.tcpPort);
  QVERIFY(t);
  t->send("W");
  QVERIFY(t->waitFor("+W"));
  t->wire.clear();
  quiet.console("repeat 3 A#31 Span 2 frame slip");
  // "A#31 Span 2 frame slip|" is 23 bytes, so three copies make 69.
  QVERIFY(waitUntil([&] { return t->wire.size() >= 3 * 23; }));
  QCOMPARE(t->wire, QByteArray("A#31 Span 2 frame slip|").repeated(3));
}

void TestRelaySim::unsolicitedStatus() {
  Sim sim;
  QVERIFY(sim.start(args({"--heartbeat", "0", "--status-interval", "10"})));
  auto m = Monitor::tcp(sim.tcpPort);
  QVERIFY(m);
  m->send("$quiet");
  // The monitor has not asked for a status, so each one seen comes from the interval.
  QVERIFY(waitUntil([&] { return m->withPrefix("S").size() >= 2; }));
  QVERIFY(m->withPrefix("S").first().startsWith("Sgw-sim,0,"));
}

void TestRelaySim::restartOnTheSamePorts() {
  Sim sim;
  // With heartbeats on, a relay that still remembered the UDP monitor after the restart would soon
  // send to it; the unchanged count below shows that it does not.
  QVERIFY(sim.start(args({"--heartbeat", "20"})));
  auto tcp = Monitor::tcp(sim.tcpPort);
  auto udp = Monitor::udp(sim.udpPort);
  QVERIFY(tcp && udp);
  udp->send("$udp-desk");
  QVERIFY(udp->waitForPrefix("IMonitor udp-desk"));
  sim.console("restart 300");
  // The process goes away: the connection ends, nothing reaches the UDP monitor.
  QVERIFY(waitUntil([&] { return !tcp->connected(); }));
  // Lets datagrams sent just before the stop arrive, so that they count as before it. The 300 ms
  // pause leaves room for this.
  QTest::qWait(100);
  const qsizetype udpBefore = udp->messages.size();
  QVERIFY(waitUntil([&] {
    return sim.lines().contains("restarted tcp " + QByteArray::number(sim.tcpPort) + " udp " +
                                QByteArray::number(sim.udpPort));
  }));
  QCOMPARE(udp->messages.size(), udpBefore);
  // The same ports again, and the monitors are strangers until they speak.
  auto again = Monitor::tcp(sim.tcpPort);
  QVERIFY(again);
  again->send("!");
  QVERIFY(again->waitForPrefix("!"));
  // The list holds the asker alone and without a name, since it has not sent "$": neither monitor
  // from before the restart is left in it.
  QCOMPARE(again->withPrefix("!").first(),
           QByteArray("!tcp 127.0.0.1:") + QByteArray::number(again->localPort()));
  udp->send("W");
  QVERIFY(udp->waitFor("+W"));
  // Having spoken again, the UDP monitor gets its heartbeats back.
  QVERIFY(waitUntil([&] { return udp->messages.mid(udpBefore).count("W") >= 2; }));
}

void TestRelaySim::spanDownAndUp() {
  Sim sim;
  QVERIFY(sim.start(args(
      {"--heartbeat", "0", "--spans", "2", "--traffic", "--seed", "4", "--span-events", "off"})));
  auto m = Monitor::tcp(sim.tcpPort);
  QVERIFY(m);
  // A full refresh ends with the peer list, the "p" message, so once that is in, the status of
  // every channel is too.
  m->send("UUUUU");
  QVERIFY(m->waitForPrefix("p"));
  int busyOnSpan2 = 0;
  // Channels of span 2 begin with 2, from 201, so the prefix "t2" picks out their statuses. The
  // third field is the state.
  for (const QByteArray &t : m->withPrefix("t2")) {
    const int state = t.split(',').value(2).toInt();
    // Calls in set-up or talk; those already clearing end as they would.
    busyOnSpan2 += state != 0 && state != 1 && state != 5 && state != 13 ? 1 : 0;
  }
  // With no call on the span, the check of cleared calls below would pass without testing
  // anything.
  QVERIFY(busyOnSpan2 > 0);
  const qsizetype before = m->messages.size();
  sim.console("span 2 down");
  QVERIFY(m->waitFor("A#12 Span 2 loss of signal"));
  QVERIFY(waitUntil([&] { return !m->withPrefix("S").isEmpty(); }));
  // One field per span: the first still up, the second lost, and "---" for the third, which this
  // gateway does not have.
  QVERIFY(m->withPrefix("S").last().contains(",up ,LOS,---,"));
  // Every call of the span is cleared with cause 38.
  QByteArrayList cleared;
  // `before` leaves out the call texts of the refresh. At least as many are awaited as calls were
  // counted, because calls may have been added between the count and the console line.
  QVERIFY(waitUntil([&] {
    cleared.clear();
    for (const QByteArray &c : m->messages.mid(before)) {
      if (c.startsWith("c2")) cleared.append(c);
    }
    return cleared.size() >= busyOnSpan2;
  }));
  for (const QByteArray &c : cleared) QVERIFY2(c.endsWith("cleared cause 38"), c.constData());
  sim.console("span 2 down");  // already down: nothing more
  sim.console("span 2 up");
  QVERIFY(m->waitFor("A#13 Span 2 signal restored"));
  // Console lines are carried out in order. With the restore alarm in, an alarm from the second
  // "down" would have arrived already.
  QCOMPARE(m->messages.count("A#12 Span 2 loss of signal"), 1);
  QVERIFY(waitUntil([&] { return m->withPrefix("S").last().contains(",up ,up ,---,"); }));
}

void TestRelaySim::failedCallReports() {
  // Every attempt fails, at ten times the pace.
  Sim sim;
  QVERIFY(sim.start(
      args({"--heartbeat", "0", "--spans", "1", "--traffic", "--seed", "5", "--answer-ratio", "0",
            "--failure-ratio", "1", "--speed", "10", "--traffic-interval", "20"})));
  auto reporting = Monitor::tcp(sim.tcpPort);
  auto quiet = Monitor::udp(sim.udpPort);
  QVERIFY(reporting && quiet);
  quiet->send("W");
  // Asks for failure reports on this link. The other monitor is known to the relay through its "W"
  // but has not asked.
  reporting->send("M0002");
  QVERIFY(reporting->waitFor("+M"));
  QVERIFY(waitUntil([&] {
    return reporting->withPrefix("-N").size() >= 2 && reporting->withPrefix("-D").size() >= 2;
  }));
  // Each failure: its detail, then the running count of its kind.
  int failed = 0;
  int unknown = 0;
  for (qsizetype i = 0; i < reporting->messages.size(); ++i) {
    const QByteArray &msg = reporting->messages[i];
    if (msg.startsWith("-N")) {
      // The two kinds count separately, each from 1 and without a gap. They are also written
      // differently: "-N1", but "-D 1" with a blank.
      QCOMPARE(msg, "-N" + QByteArray::number(++failed));
    } else if (msg.startsWith("-D")) {
      QCOMPARE(msg, "-D " + QByteArray::number(++unknown));
    } else {
      continue;
    }
    // The detail must come directly before its count. Causes 1 and 3 in it go with "-D", other
    // causes with "-N".
    QVERIFY(i > 0 && reporting->messages[i - 1].startsWith("IFailed call from "));
    const bool destination = reporting->messages[i - 1].contains(": cause 1 ") ||
                             reporting->messages[i - 1].contains(": cause 3 ");
    QCOMPARE(destination, msg.startsWith("-D"));
  }
  // The monitor that did not ask hears nothing of them.
  QVERIFY(quiet->withPrefix("-N").isEmpty() && quiet->withPrefix("IFailed").isEmpty());

  // "M" again while on keeps counting; off and on again starts from 1.
  // The first count after the n-th "+M":
  auto countAfter = [&](int n) -> int {
    // Gives 0 when no "-N" has come yet after the n-th "+M", or when the next "+M" came first.
    // That lets the same function serve as the condition of the waits below.
    int seen = 0;
    for (const QByteArray &msg : reporting->messages) {
      if (msg == "+M") ++seen;
      if (seen == n && msg.startsWith("-N")) return msg.mid(2).toInt();
    }
    return 0;
  };
  // The latest count before reports are asked for a second time: a count that started over would
  // give a number that is not above it.
  const int before = reporting->withPrefix("-N").last().mid(2).toInt();
  reporting->send("M0002");
  QVERIFY(waitUntil([&] { return countAfter(2) > 0; }));
  QVERIFY2(countAfter(2) > before, qPrintable(QString::number(countAfter(2))));
  reporting->send("m0002");
  reporting->send("M0002");
  QVERIFY(waitUntil([&] { return countAfter(3) > 0; }));
  QCOMPARE(countAfter(3), 1);
}

void TestRelaySim::trafficIsDeterministic() {
  // No traffic tick happens during the test: only the seeded initial load.
  auto refresh = [](const char *seed, QByteArrayList *out) {
    Sim sim;
    // The interval is one hour in milliseconds, far beyond the run, so the channels do not change
    // between the start and the refresh.
    QVERIFY(sim.start(args({"--traffic", "--seed", seed, "--traffic-interval", "3600000",
                            "--heartbeat", "0", "--load-interval", "20"})));
    auto m = Monitor::tcp(sim.tcpPort);
    QVERIFY(m);
    m->send("UUUUU");
    QVERIFY(m->waitForPrefix("p"));
    QVERIFY(m->waitForPrefix("G"));
    // Link load comes on its own timer, so its place and number differ from run to run. It is left
    // out of the comparison and checked separately.
    for (const QByteArray &msg : m->messages) {
      if (!msg.startsWith('G')) out->append(msg);
    }
    // Link load: uptime,0,interval,in count,in rate,out count,out rate,CRC count.
    const QList<QByteArray> g = m->withPrefix("G").first().mid(1).split(',');
    QCOMPARE(g.size(), 8);
    QCOMPARE(g[2], QByteArray("1"));
    // With an interval of 1, the rate is the count itself.
    QVERIFY(g[4].toLongLong() > 0 && g[3].toLongLong() == g[4].toLongLong());
  };
  QByteArrayList first;
  QByteArrayList again;
  QByteArrayList otherSeed;
  refresh("7", &first);
  refresh("7", &again);
  refresh("8", &otherSeed);
  // A QVERIFY that fails inside the lambda returns from the lambda only. Without this check the
  // test would go on to compare incomplete lists.
  if (QTest::currentTestFailed()) return;
  QCOMPARE(first, again);
  QVERIFY(first != otherSeed);

  // A full refresh: one status per channel, then the call texts, then the peer list.
  int statuses = 0;
  int inUse = 0;
  for (const QByteArray &msg : first) {
    if (msg.startsWith('t')) {
      ++statuses;
      const int state = msg.split(',').value(2).toInt();
      // The low three bits decide: 0, 1 and 4 stand for no call. State 13 gives 13 & 7 = 5 and is
      // counted, state 8 gives 0 and is not.
      inUse += (state & 7) == 0 || (state & 7) == 1 || (state & 7) == 4 ? 0 : 1;
    }
  }
  // Four spans, the number used when --spans is not given, with 31 channels each: 124.
  QCOMPARE(statuses, 4 * 31);
  QVERIFY(inUse > 0);
  // The refresh holds nothing but statuses, one text per call and the single peer list, which is
  // the 1 taken off.
  QCOMPARE(first.size() - statuses - 1, inUse);  // one "c" per call
  QVERIFY(first.last().startsWith("p10.1.2.3,"));
}

void TestRelaySim::endsCleanly_data() {
  QTest::addColumn<QByteArray>("how");
  QTest::newRow("SIGTERM") << QByteArray("term");
  QTest::newRow("SIGINT") << QByteArray("int");
  QTest::newRow("quit on the console") << QByteArray("quit");
}

void TestRelaySim::endsCleanly() {
  QFETCH(QByteArray, how);
  Sim sim;
  QVERIFY(sim.start(args({"--heartbeat", "0"})));
  auto m = Monitor::tcp(sim.tcpPort);
  QVERIFY(m);
  if (how != "quit") {
    // The end of stdin does not end the relay.
    sim.process().closeWriteChannel();
    m->send("W");
    QVERIFY(m->waitFor("+W"));
  }
  // Sent directly because QProcess::kill() uses SIGKILL, which a program cannot handle.
  if (how == "term") ::kill(static_cast<pid_t>(sim.process().processId()), SIGTERM);
  if (how == "int") ::kill(static_cast<pid_t>(sim.process().processId()), SIGINT);
  if (how == "quit") sim.console("quit");
  QVERIFY(sim.process().waitForFinished(kWaitMs));
  // QProcess reports a process ended by a signal as a crash, so NormalExit shows that the relay
  // handled the signal and left by itself.
  QCOMPARE(sim.process().exitStatus(), QProcess::NormalExit);
  QCOMPARE(sim.process().exitCode(), 0);
  QVERIFY(waitUntil([&] { return !m->connected(); }));
}

namespace {

// A base port from which `n` consecutive TCP and UDP ports are free just now.
quint16 freeBasePort(int n) {
  // Returns 0 when 50 attempts found no run of free ports; callers have to check for it.
  for (int attempt = 0; attempt < 50; ++attempt) {
    QTcpServer probe;
    // The system picks the first port. One too near the top is rejected, as the run of n must stay
    // below 65536: for n = 3 the base is at most 65532.
    if (!probe.listen(QHostAddress::LocalHost, 0) || probe.serverPort() > 65535 - n) continue;
    const quint16 base = probe.serverPort();
    // The probe has to let go of its port, or the first round of the loop below would find it
    // taken.
    probe.close();
    // Holds each port while the next ones are tried. They are released on return, so another
    // program could still take one before the simulator binds it.
    std::vector<std::unique_ptr<QTcpServer>> tcp;
    std::vector<std::unique_ptr<QUdpSocket>> udp;
    bool free = true;
    for (int k = 0; k < n && free; ++k) {
      tcp.push_back(std::make_unique<QTcpServer>());
      udp.push_back(std::make_unique<QUdpSocket>());
      const auto port = static_cast<quint16>(base + k);
      // Both protocols are tried because a gateway uses TCP and UDP, and a number free for one can
      // be taken for the other.
      free = tcp.back()->listen(QHostAddress::LocalHost, port) &&
             udp.back()->bind(QHostAddress::LocalHost, port);
    }
    if (free) return base;
  }
  return 0;
}

// The messages of a full refresh ("UUUUU") from the relay on `port`.
QByteArrayList refreshOf(quint16 port) {
  // Trouble comes back as a one-line list in words, so a comparison that fails shows the reason.
  auto m = Monitor::tcp(port);
  if (!m) return {"no connection"};
  m->send("UUUUU");
  if (!m->waitForPrefix("p")) return {"no peer list"};
  return m->messages;
}

}  // namespace

void TestRelaySim::fleetReadyLines_data() {
  QTest::addColumn<int>("gateways");
  QTest::addColumn<bool>("fixedPorts");  // from a base port rather than free ones
  QTest::newRow("one gateway, as it always was") << 1 << false;
  QTest::newRow("three on free ports") << 3 << false;
  QTest::newRow("three on consecutive ports") << 3 << true;
}

void TestRelaySim::fleetReadyLines() {
  QFETCH(int, gateways);
  QFETCH(bool, fixedPorts);
  QStringList options = {QStringLiteral("--gateways"),  QString::number(gateways),
                         QStringLiteral("--name"),      QStringLiteral("edge"),
                         QStringLiteral("--heartbeat"), QStringLiteral("0")};
  const quint16 base = fixedPorts ? freeBasePort(gateways) : 0;
  if (fixedPorts) {
    QVERIFY(base != 0);
    // One number serves for both options: TCP and UDP ports are separate, so they do not collide.
    options << QStringLiteral("--tcp-port") << QString::number(base) << QStringLiteral("--udp-port")
            << QString::number(base);
  }
  Sim sim;
  QVERIFY(sim.start(options));
  if (gateways == 1) {
    // Nothing but today's ready line, first, and today's name.
    QVERIFY(sim.gateways.isEmpty());
    QVERIFY(sim.lines().first().startsWith("listening tcp "));
    auto m = Monitor::tcp(sim.tcpPort);
    QVERIFY(m);
    m->send("SSSSS");
    QVERIFY(m->waitForPrefix("S"));
    QVERIFY(m->withPrefix("S").first().startsWith("Sedge,0,"));
    // One line from the start and one for the command just sent; any extra line for a single
    // gateway would be a change in its output.
    QCOMPARE(sim.lines().size(), 2);  // and the "recv" of SSSSS
    return;
  }
  QCOMPARE(sim.gateways.size(), gateways);
  // The ready line, last, carries the first gateway's ports.
  QCOMPARE(sim.lines().indexOf(sim.lines().value(gateways)), gateways);
  QCOMPARE(sim.tcpPort, sim.gateways[0].first);
  QCOMPARE(sim.udpPort, sim.gateways[0].second);
  std::set<quint16> seen;
  for (int k = 0; k < gateways; ++k) {
    const auto [tcp, udp] = sim.gateways[k];
    if (fixedPorts) {
      QCOMPARE(int(tcp), base + k);
      QCOMPARE(int(udp), base + k);
    }
    // insert() reports false for a port seen before, so two gateways on one TCP port fail here.
    QVERIFY(seen.insert(tcp).second);
    // Each port pair is its own relay, with its own name, over TCP and UDP.
    const QByteArray name = "Sedge-0" + QByteArray::number(k + 1) + ',';
    auto t = Monitor::tcp(tcp);
    auto u = Monitor::udp(udp);
    QVERIFY(t && u);
    t->send("SSSSS");
    u->send("SSSSS");
    QVERIFY(t->waitForPrefix("S") && u->waitForPrefix("S"));
    QVERIFY2(t->withPrefix("S").first().startsWith(name), t->withPrefix("S").first().constData());
    QVERIFY(u->withPrefix("S").first().startsWith(name));
  }
}

void TestRelaySim::fleetPortTaken() {
  QTcpServer taken;
  QVERIFY(taken.listen(QHostAddress::LocalHost, 0));
  QProcess p;
  // The base is one below the occupied port, so the first gateway can normally bind and the second
  // cannot.
  p.start(QStringLiteral(RELAY_SIM_PATH),
          {QStringLiteral("--gateways"), QStringLiteral("2"), QStringLiteral("--tcp-port"),
           QString::number(taken.serverPort() - 1)});
  QVERIFY(p.waitForFinished(kWaitMs));
  QCOMPARE(p.exitCode(), 1);
  // Whichever of the two could not bind, it is named.
  const QByteArray error = p.readAllStandardError();
  QVERIFY2(error.contains("gateway 2: tcp") || error.contains("gateway 1: tcp"), error.constData());
  // No ready line and no gateway line: one port that cannot be bound stops the whole fleet, also
  // the gateways that had theirs.
  QVERIFY(p.readAllStandardOutput().isEmpty());
}

void TestRelaySim::fleetGatewaysAreIndependent() {
  // No traffic tick during the test: only each gateway's seeded initial load.
  const QStringList model = args({"--traffic", "--seed", "7", "--traffic-interval", "3600000",
                                  "--heartbeat", "0", "--spans", "2"});
  Sim fleet;
  // Seeds count up from --seed, so the gateways would have 7, 8 and 9; the option sets the third
  // back to 7.
  QVERIFY(fleet.start(model + args({"--gateways", "3", "--gateway-option", "3:seed=7"})));
  Sim alone;
  QVERIFY(alone.start(model));
  QCOMPARE(fleet.gateways.size(), 3);
  const QByteArrayList first = refreshOf(fleet.gateways[0].first);
  const QByteArrayList second = refreshOf(fleet.gateways[1].first);
  const QByteArrayList third = refreshOf(fleet.gateways[2].first);
  // More than the 62 channel statuses, so real refreshes are being compared and not two equal
  // error texts from refreshOf().
  QVERIFY(first.size() > 2 * 31);
  // The fleet's first gateway is the relay alone with the same seed; the
  // second has seed 8 and traffic of its own; the third was given seed 7.
  QCOMPARE(first, refreshOf(alone.tcpPort));
  QVERIFY(second != first);
  QCOMPARE(third, first);

  // A busyout on one gateway is that gateway's own.
  auto op = Monitor::tcp(fleet.gateways[0].first);
  auto neighbour = Monitor::tcp(fleet.gateways[1].first);
  QVERIFY(op && neighbour);
  op->send("X201,");
  QVERIFY(op->sync());
  QCOMPARE(op->withPrefix("t201,").size(), 1);
  // By the time the neighbour has its own answer, a status wrongly passed on to it would have
  // arrived.
  QVERIFY(neighbour->sync());
  QVERIFY(neighbour->withPrefix("t").isEmpty());
  const QByteArrayList again = refreshOf(fleet.gateways[1].first);
  // The same refresh as before the busyout, so the neighbour's channels and calls are untouched.
  QCOMPARE(again, second);
}

void TestRelaySim::fleetFaults_data() {
  QTest::addColumn<QByteArray>("fault");
  QTest::addColumn<bool>("connects");      // the second gateway takes the connection
  QTest::addColumn<bool>("answers");       // and answers "W"
  QTest::addColumn<bool>("beats");         // and sends heartbeats
  QTest::addColumn<QByteArray>("revive");  // the console line that brings it back, if any
  QTest::newRow("heartbeat 0") << QByteArray("2:heartbeat=0") << true << true << false
                               << QByteArray();
  QTest::newRow("mute") << QByteArray("2:mute") << true << false << false
                        << QByteArray("@2 resume");
  // A refusing gateway takes no connection at all, so it is brought back by a restart and not by
  // "resume".
  QTest::newRow("refuse") << QByteArray("2:refuse") << false << false << false
                          << QByteArray("@2 restart 0");
  QTest::newRow("faults of another gateway")
      << QByteArray("3:mute") << true << true << true << QByteArray();
}

void TestRelaySim::fleetFaults() {
  QFETCH(QByteArray, fault);
  QFETCH(bool, connects);
  QFETCH(bool, answers);
  QFETCH(bool, beats);
  QFETCH(QByteArray, revive);
  Sim sim;
  QVERIFY(sim.start({QStringLiteral("--gateways"), QStringLiteral("3"),
                     QStringLiteral("--heartbeat"), QStringLiteral("10"),
                     QStringLiteral("--gateway-option"), QString::fromLatin1(fault)}));
  QCOMPARE(sim.gateways.size(), 3);
  auto one = Monitor::tcp(sim.gateways[0].first);
  QVERIFY(one);
  auto two = Monitor::tcp(sim.gateways[1].first);
  // Monitor::tcp gives null when the connection is refused, which is what the "refuse" row
  // expects.
  QCOMPARE(bool(two), connects);
  one->send("W");
  if (two) two->send("W");
  // The healthy gateway goes on whatever its neighbour does.
  QVERIFY(waitUntil([&] { return one->messages.count("W") >= 5 && one->messages.contains("+W"); }));
  if (two) {
    // The command has arrived, answered or not.
    QVERIFY(waitUntil([&] {
      // In a fleet, console lines begin with "@" and the gateway's number. This proves arrival
      // even for the mute gateway, from which no answer will come.
      for (const QByteArray &line : sim.lines())
        if (line.startsWith("@2 recv ") && line.endsWith(" tcp W")) return true;
      return false;
    }));
    if (answers) QVERIFY(two->waitFor("+W"));
    // About five heartbeat intervals, so that the absence of an answer or a beat means something.
    QTest::qWait(50);
    QCOMPARE(two->messages.contains("+W"), answers);
    QCOMPARE(two->messages.contains("W"), beats);
  }
  if (revive.isEmpty()) return;
  sim.console(revive);
  if (!two) {
    // Wait for the restart to be reported before connecting; an earlier attempt would still be
    // refused. The ports must be the ones it was first given.
    const QByteArray restarted = "@2 restarted tcp " + QByteArray::number(sim.gateways[1].first) +
                                 " udp " + QByteArray::number(sim.gateways[1].second);
    QVERIFY(waitUntil([&] { return sim.lines().contains(restarted); }));
    two = Monitor::tcp(sim.gateways[1].first);
    QVERIFY(two);
  }
  two->send("W");
  QVERIFY(two->waitFor("+W"));
  QCOMPARE(two->messages.count("+W"), 1);  // a command while mute is not answered later
  QVERIFY(waitUntil([&] { return two->messages.count("W") >= 2; }));
}

void TestRelaySim::fleetScripts() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  // Gives the file's path, or an empty string when it could not be opened. The file is closed on
  // leaving the lambda, so its text is complete before a simulator reads it.
  auto write = [&dir](const char *name, const QByteArray &text) {
    QFile file(dir.filePath(QString::fromLatin1(name)));
    if (!file.open(QIODevice::WriteOnly)) return QString();
    file.write(text);
    return file.fileName();
  };
  const QString shared = write("shared.script", "#wait-monitor\nIshared\n");
  const QString own = write("own.script", "#wait-monitor\nIown\n");
  QVERIFY(!shared.isEmpty() && !own.isEmpty());
  Sim sim;
  QVERIFY(
      sim.start({QStringLiteral("--gateways"), QStringLiteral("3"), QStringLiteral("--heartbeat"),
                 QStringLiteral("0"), QStringLiteral("--script"), shared,
                 QStringLiteral("--gateway-option"), QStringLiteral("3:script=") + own}));
  std::vector<std::unique_ptr<Monitor>> monitors;
  for (int k = 0; k < 3; ++k) {
    monitors.push_back(Monitor::tcp(sim.gateways[k].first));
    QVERIFY(monitors.back());
  }
  // Each gateway runs its script when one of its own monitors registers.
  monitors[1]->send("$b");
  QVERIFY(monitors[1]->waitFor("Ishared"));
  monitors[2]->send("$c");
  QVERIFY(monitors[2]->waitFor("Iown"));
  // Two other gateways have run their scripts by now; after sync() anything of theirs that leaked
  // to the first would be visible.
  QVERIFY(monitors[0]->sync());
  QVERIFY(!monitors[0]->messages.contains("Ishared"));
  monitors[0]->send("$a");
  QVERIFY(monitors[0]->waitFor("Ishared"));
  for (const auto &m : monitors) {
    QVERIFY(m->sync());
    // One script and one run per gateway: the third runs its own in place of the shared one, not
    // in addition to it.
    QCOMPARE(m->messages.count("Ishared") + m->messages.count("Iown"), 1);
  }
}

void TestRelaySim::fleetBeyondTheSoftFileLimit() {
  // 20 gateways hold 40 sockets; 40 monitors more go past a soft limit of
  // 64 descriptors, which a fleet raises to its hard limit.
  rlimit files{};
  QVERIFY(::getrlimit(RLIMIT_NOFILE, &files) == 0);
  // 256 leaves ample room for the 80 sockets and the files that the program itself holds open.
  // With less, a failure would tell about the machine and not about the simulator.
  if (files.rlim_max != RLIM_INFINITY && files.rlim_max < 256) QSKIP("hard limit too low");
  Sim sim;
  QVERIFY(sim.startWithFileLimit(64, args({"--gateways", "20", "--heartbeat", "0"})));
  QCOMPARE(sim.gateways.size(), 20);
  std::vector<std::unique_ptr<Monitor>> monitors;
  for (const auto &[tcp, udp] : sim.gateways) {
    for (int i = 0; i < 2; ++i) {
      monitors.push_back(Monitor::tcp(tcp));
      QVERIFY(monitors.back());
      monitors.back()->send("W");
    }
  }
  // The answers are checked only after all 40 monitors are connected, so the links are open
  // together and the count does pass 64.
  for (const auto &m : monitors) QVERIFY(m->waitFor("+W"));
}

void TestRelaySim::consoleAddressesOneOrAll() {
  Sim sim;
  QVERIFY(sim.start(args({"--gateways", "3", "--heartbeat", "0"})));
  QCOMPARE(sim.gateways.size(), 3);
  std::vector<std::unique_ptr<Monitor>> monitors;
  for (int k = 0; k < 3; ++k) {
    monitors.push_back(Monitor::tcp(sim.gateways[k].first));
    QVERIFY(monitors.back());
    const QByteArray name = "m" + QByteArray::number(k + 1);
    monitors.back()->send("$" + name);
    QVERIFY(monitors.back()->waitFor("IMonitor " + name + " connected"));
    // The registration notices also begin with "I" and would spoil the exact lists below.
    monitors.back()->messages.clear();
  }
  // Each gateway's received commands are printed with its number.
  static const QRegularExpression recv(QStringLiteral("^@2 recv \\d+ tcp \\$m2$"));
  QVERIFY(std::any_of(sim.lines().begin(), sim.lines().end(), [](const QByteArray &line) {
    return recv.match(QString::fromLatin1(line)).hasMatch();
  }));

  // A line without a prefix goes to every gateway; "@" takes one number, a list such as 1,3 or a
  // range such as 1-2.
  sim.console("emit Iall");
  sim.console("@2 emit Ione");
  sim.console("@1,3 emit Itwo");
  sim.console("@4 emit Inobody");  // there is no gateway 4: nobody gets it
  sim.console("@1-2 span 1 down");
  // The last line to every gateway, so once it has arrived the lists are complete and can be
  // compared exactly.
  sim.console("emit Iend");
  for (const auto &m : monitors) QVERIFY(m->waitFor("Iend"));
  QCOMPARE(monitors[0]->withPrefix("I"), (QByteArrayList{"Iall", "Itwo", "Iend"}));
  QCOMPARE(monitors[1]->withPrefix("I"), (QByteArrayList{"Iall", "Ione", "Iend"}));
  QCOMPARE(monitors[2]->withPrefix("I"), (QByteArrayList{"Iall", "Itwo", "Iend"}));
  QCOMPARE(monitors[0]->messages.count("A#12 Span 1 loss of signal"), 1);
  QCOMPARE(monitors[1]->messages.count("A#12 Span 1 loss of signal"), 1);
  QVERIFY(monitors[2]->withPrefix("A").isEmpty());
  QVERIFY(waitUntil([&] { return sim.process().readAllStandardError().contains("no gateway 4"); }));

  // The list: one line per gateway, with its ports, state and monitors.
  sim.console("@2 silence gateway");
  // The first gateway is left alone, so the list below has to show three different states.
  sim.console("@3 silence relay");
  const qsizetype before = sim.lines().size();
  sim.console("gateways");
  QVERIFY(waitUntil([&] { return sim.lines().size() >= before + 3; }));
  const QByteArrayList states = {"up", "gateway-silent", "relay-silent"};
  for (int k = 0; k < 3; ++k) {
    // The lines come in the order of the gateways. Each has one monitor, the one connected above,
    // and the default name with a two-digit number.
    QCOMPARE(sim.lines()[before + k], "gateway " + QByteArray::number(k + 1) + " tcp " +
                                          QByteArray::number(sim.gateways[k].first) + " udp " +
                                          QByteArray::number(sim.gateways[k].second) + " state " +
                                          states[k] + " monitors 1 name gw-sim-0" +
                                          QByteArray::number(k + 1));
  }
  sim.console("@3 gateways");
  QVERIFY(waitUntil([&] { return sim.lines().size() >= before + 4; }));
  // The address narrows the list as well: a single line is added, directly after the three from
  // before.
  QVERIFY(sim.lines()[before + 3].startsWith("gateway 3 tcp "));
}

// A QCoreApplication is enough: the sockets and processes need an event loop but no display.
QTEST_GUILESS_MAIN(TestRelaySim)
#include "tst_relaysim.moc"
