// lookout-service as systemd runs it, with no display, against relay-sim on
// loopback: the start-up conversation on the wire and READY, WATCHDOG and
// STOPPING on a notify socket of the test's own; an alarm paged to a real
// SMTP server, a masked one only logged; the relay falling silent and coming
// back as journal lines with their priorities; a recording that plays back
// to the same alarms; SIGTERM in the middle of a page and SIGHUP after the
// log was moved; and the command lines it refuses or answers.

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstring>
#include <memory>

#include "app/Settings.h"
#include "common/RelaySimProcess.h"
#include "common/SmtpSinkProcess.h"
#include "platform/Clock.h"
#include "platform/RecordingProcessControl.h"
#include "platform/Yield.h"
#include "preferences/Preferences.h"
#include "session/RelaySession.h"
#include "session/SessionAlarms.h"
#include "tools/MessageLog.h"
#include "tools/MessageLogRecorder.h"

namespace {

constexpr int kWaitMs = 30000;  // start-up alone takes a Timer2 interval or two

// The listening end of NOTIFY_SOCKET.
class NotifySocket {
 public:
  explicit NotifySocket(const QString &path) : path_(path.toLocal8Bit()) {
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (fd_ < 0 || path_.size() >= qsizetype(sizeof addr.sun_path)) return;
    std::memcpy(addr.sun_path, path_.constData(), static_cast<size_t>(path_.size()));
    bound_ = ::bind(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    // Read as systemd reads it, at once: a socket left full would hold the
    // service up in its next notification.
    if (bound_) {
      reader_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
      QObject::connect(reader_.get(), &QSocketNotifier::activated, reader_.get(),
                       [this] { states(); });
    }
  }
  ~NotifySocket() {
    reader_.reset();
    if (fd_ >= 0) ::close(fd_);
  }
  NotifySocket(const NotifySocket &) = delete;
  NotifySocket &operator=(const NotifySocket &) = delete;

  bool bound() const { return bound_; }
  const QByteArray &path() const { return path_; }
  // Every datagram that arrived so far.
  const QList<QByteArray> &states() {
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::recv(fd_, buffer, sizeof buffer, 0)) > 0) states_ << QByteArray(buffer, n);
    return states_;
  }
  bool has(const QByteArray &prefix) {
    for (const QByteArray &s : states())
      if (s.startsWith(prefix)) return true;
    return false;
  }

 private:
  QByteArray path_;
  int fd_ = -1;
  bool bound_ = false;
  QList<QByteArray> states_;
  std::unique_ptr<QSocketNotifier> reader_;
};

// A port as the configuration file holds it: a 16-bit integer.
QString iniPort(quint16 port) { return QString::number(static_cast<qint16>(port)); }

// The service in a folder of its own: its configuration file, its standard
// error in a file that JOURNAL_STREAM names (so that its lines carry the
// journal's priorities), no display.
class Service {
 public:
  Service() : notify(dir.filePath(QStringLiteral("notify"))) {}
  ~Service() {
    if (process.state() == QProcess::NotRunning) return;
    process.kill();
    process.waitForFinished(5000);
  }
  Service(const Service &) = delete;
  Service &operator=(const Service &) = delete;

  QString ini(const RelaySimProcess &sim, const QStringList &more = {}) {
    QStringList lines{QStringLiteral("TCP, 1"),
                      QStringLiteral("RELAY_TCP_PORT, ") + iniPort(sim.tcpPort),
                      QStringLiteral("RELAY_UDP_PORT, 0"),
                      QStringLiteral("RELAY_IP, \"127.0.0.1\""),
                      QStringLiteral("TITLE, \"North\""),
                      QStringLiteral("LOG_FILE, \"%1\"").arg(logPath())};
    lines += more;
    const QString path = dir.filePath(QStringLiteral("north.ini"));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
      f.write(lines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
    return path;
  }
  QString logPath() const { return dir.filePath(QStringLiteral("north.log")); }
  QString errPath() const { return dir.filePath(QStringLiteral("stderr")); }

  bool start(const QStringList &arguments, bool journal = true) {
    QFile err(errPath());
    if (!err.open(QIODevice::WriteOnly)) return false;
    struct stat st {};
    if (::stat(QFile::encodeName(errPath()).constData(), &st) != 0) return false;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "JOURNAL_STREAM",
                             "NOTIFY_SOCKET", "WATCHDOG_USEC", "WATCHDOG_PID"})
      env.remove(QString::fromLatin1(name));
    if (journal)
      env.insert(QStringLiteral("JOURNAL_STREAM"),
                 QStringLiteral("%1:%2").arg(st.st_dev).arg(st.st_ino));
    if (notify.bound()) {
      env.insert(QStringLiteral("NOTIFY_SOCKET"), QString::fromLocal8Bit(notify.path()));
      env.insert(QStringLiteral("WATCHDOG_USEC"), QStringLiteral("200000"));
    }
    process.setProcessEnvironment(env);
    process.setProgram(QStringLiteral(LOOKOUT_SERVICE));
    process.setArguments(arguments);
    process.setStandardErrorFile(errPath(), QIODevice::Append);
    process.start();
    return process.waitForStarted(5000);
  }
  QStringList lines() const {
    QFile f(errPath());
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
  }
  bool logged(const QString &line) const { return lines().contains(line); }
  bool loggedStart(const QString &start) const {
    for (const QString &l : lines())
      if (l.startsWith(start)) return true;
    return false;
  }
  bool loggedWith(const QString &priority, const QString &text) const {
    for (const QString &l : lines())
      if (l.startsWith(priority) && l.contains(text)) return true;
    return false;
  }
  void signal(int number) const { ::kill(static_cast<pid_t>(process.processId()), number); }
  bool ready() { return notify.has("READY=1"); }

  QTemporaryDir dir;
  NotifySocket notify;
  QProcess process;
};

// The process-wide services of a host, for a session of the test's own.
struct Services {
  SystemClock clock;
  RecordingProcessControl processControl;
  Preferences preferences;
  SessionServices services{clock, [](int ms) { Yield(ms); }, processControl, preferences,
                           QStringLiteral("DESK-7")};
};

// The alarm texts (after the type letter) of the "A" records in a log.
QStringList alarmRecords(const QString &path) {
  messagelog::Reader reader;
  QStringList out;
  if (!reader.open(path)) return out;
  while (const auto r = reader.next())
    if (r->message.startsWith('A')) out << QString::fromLatin1(r->message.mid(1));
  return out;
}

}  // namespace

class TestServiceProgram : public QObject {
  Q_OBJECT

 private slots:
  void startUpConversationAndSystemd();
  void alarmsPagedByMail_data();
  void alarmsPagedByMail();
  void relayOutageAndReturnInTheJournal();
  void recordingPlaysBackTheSameAlarms();
  void sigtermDuringAPage();
  void sighupReopensTheMovedLog();
  void commandLines_data();
  void commandLines();
};

void TestServiceProgram::startUpConversationAndSystemd() {
  RelaySimProcess sim;
  QVERIFY(sim.start({QStringLiteral("--spans"), QStringLiteral("1")}));
  Service service;
  QVERIFY(service.notify.bound());
  QVERIFY(service.start({service.ini(sim)}));

  // Who is asking, the status, the spans, the peers: and start-up ends.
  QTRY_VERIFY_WITH_TIMEOUT(sim.received().size() >= 4, kWaitMs);
  const QStringList conversation = sim.received().mid(0, 4);
  QVERIFY2(conversation.at(0).startsWith(QLatin1Char('$')), qPrintable(conversation.join(u' ')));
  QCOMPARE(conversation.mid(1), (QStringList{QStringLiteral("SSSSS"), QStringLiteral("CCCCC"),
                                             QStringLiteral("UUUUU")}));
  QTRY_VERIFY_WITH_TIMEOUT(service.ready(), kWaitMs);
  QVERIFY(service.loggedWith(QStringLiteral("<6>"), QStringLiteral("start-up done")));
  // Not before start-up was done.
  QVERIFY(!service.notify.has("STOPPING=1"));
  // The keep-alive follows, and the loop pings systemd's watchdog.
  QTRY_VERIFY_WITH_TIMEOUT(sim.received().contains(QStringLiteral("W")), kWaitMs);
  QTRY_VERIFY_WITH_TIMEOUT(service.notify.has("WATCHDOG=1"), kWaitMs);

  service.signal(SIGTERM);
  QVERIFY(service.process.waitForFinished(10000));
  QCOMPARE(service.process.exitStatus(), QProcess::NormalExit);
  QCOMPARE(service.process.exitCode(), 0);
  QVERIFY(service.notify.has("STOPPING=1"));
  // READY came once, before STOPPING.
  const QList<QByteArray> &states = service.notify.states();
  qsizetype ready = -1;
  qsizetype stopping = -1;
  for (qsizetype i = 0; i < states.size(); ++i) {
    if (states[i].startsWith("READY=1")) {
      QCOMPARE(ready, qsizetype(-1));
      ready = i;
    }
    if (states[i].startsWith("STOPPING=1")) stopping = i;
  }
  QVERIFY(ready >= 0 && ready < stopping);
}

void TestServiceProgram::alarmsPagedByMail_data() {
  QTest::addColumn<QString>("mask");
  QTest::addColumn<bool>("firstPaged");
  QTest::newRow("unmasked") << QString() << true;
  QTest::newRow("its type masked") << QStringLiteral("MAIL_MASK, \"*9*\"") << false;
}

void TestServiceProgram::alarmsPagedByMail() {
  QFETCH(QString, mask);
  QFETCH(bool, firstPaged);
  RelaySimProcess sim;
  QVERIFY(sim.start({QStringLiteral("--spans"), QStringLiteral("1")}));
  SmtpSinkProcess smtp;
  QVERIFY(smtp.start());
  Service service;
  QStringList more{QStringLiteral("MAIL_PAGEES, \"ops@example.net\""),
                   QStringLiteral("MAIL_SMTP, \"%1\"").arg(smtp.url()),
                   QStringLiteral("MAIL_FROM, \"lookout@example.net\"")};
  if (!mask.isEmpty()) more << mask;
  QVERIFY(service.start({service.ini(sim, more)}));
  QTRY_VERIFY_WITH_TIMEOUT(service.ready(), kWaitMs);

  sim.command("emit A#9 Fan tray failed");
  sim.command("emit A#4 Gateway temperature high");
  // The second alarm's mail comes after any the first one gave.
  const auto mailed = [&smtp](const QString &text) {
    for (const SmtpSinkProcess::Mail &m : smtp.mails())
      if (m.body.contains(text)) return true;
    return false;
  };
  QTRY_VERIFY_WITH_TIMEOUT(mailed(QStringLiteral("Gateway temperature high")), kWaitMs);
  for (const SmtpSinkProcess::Mail &m : smtp.mails()) {
    QCOMPARE(m.rcpt, QStringList{QStringLiteral("ops@example.net")});
    QCOMPARE(m.subject, QStringLiteral("North"));
  }
  QCOMPARE(mailed(QStringLiteral("Fan tray failed")), firstPaged);
  // Both alarm lines are in the journal as warnings, and the page as news.
  QTRY_VERIFY_WITH_TIMEOUT(
      service.loggedWith(QStringLiteral("<6>"), QStringLiteral("page sent to ops@example.net")),
      kWaitMs);
  QVERIFY(service.loggedWith(QStringLiteral("<4>"), QStringLiteral("#9 Fan tray failed")));
  QVERIFY(service.loggedWith(QStringLiteral("<4>"), QStringLiteral("#4 Gateway temperature high")));
  service.signal(SIGTERM);
  QVERIFY(service.process.waitForFinished(15000));
  QCOMPARE(service.process.exitCode(), 0);
}

void TestServiceProgram::relayOutageAndReturnInTheJournal() {
  RelaySimProcess sim;
  QVERIFY(sim.start({QStringLiteral("--spans"), QStringLiteral("1"), QStringLiteral("--heartbeat"),
                     QStringLiteral("20")}));
  Service service;
  // Timer3 every 20 ms.
  QVERIFY(service.start({service.ini(sim, {QStringLiteral("WATCHDOG_TO, 2")})}));
  QTRY_VERIFY_WITH_TIMEOUT(service.ready(), kWaitMs);

  // The keep-alive phase: the relay has answered more than one "W".
  QTRY_VERIFY_WITH_TIMEOUT(sim.received().count(QStringLiteral("W")) >= 3, kWaitMs);
  sim.command("silence relay");
  QTRY_VERIFY_WITH_TIMEOUT(
      service.loggedWith(QStringLiteral("<3>"), QStringLiteral("#14 Gateway relay not responding")),
      kWaitMs);
  sim.command("resume");
  QTRY_VERIFY_WITH_TIMEOUT(
      service.loggedWith(QStringLiteral("<6>"), QStringLiteral("#14 Gateway Relay is Back")),
      kWaitMs);
  // Nothing went out as a warning or an error in a word: this is the
  // journal's stream.
  for (const QString &line : service.lines())
    QVERIFY2(line.isEmpty() || line.startsWith(QLatin1Char('<')), qPrintable(line));
  service.signal(SIGINT);
  QVERIFY(service.process.waitForFinished(10000));
  QCOMPARE(service.process.exitCode(), 0);
}

void TestServiceProgram::recordingPlaysBackTheSameAlarms() {
  RelaySimProcess sim;
  QVERIFY(sim.start({QStringLiteral("--spans"), QStringLiteral("1")}));
  Service service;
  QVERIFY(service.start({QStringLiteral("--record"), service.ini(sim)}));
  QTRY_VERIFY_WITH_TIMEOUT(service.ready(), kWaitMs);
  sim.command("emit A#4 Gateway temperature high");
  sim.command("emit A#12 Span 1 down");
  QTRY_VERIFY_WITH_TIMEOUT(
      service.loggedWith(QStringLiteral("<4>"), QStringLiteral("#12 Span 1 down")), kWaitMs);
  service.signal(SIGTERM);
  QVERIFY(service.process.waitForFinished(10000));
  QCOMPARE(service.process.exitCode(), 0);

  // The log was closed whole: the alarms are its last "A" records.
  const QStringList recorded = alarmRecords(service.logPath());
  QVERIFY(recorded.size() >= 2);
  QCOMPARE(recorded.mid(recorded.size() - 2),
           (QStringList{QStringLiteral("#4 Gateway temperature high"),
                        QStringLiteral("#12 Span 1 down")}));

  // Played back into a session of the test's own, the same alarms reach its
  // alarm log in the same order.
  Services services;
  Settings settings;
  settings.LogFilePath = service.logPath();
  settings.WindowTitle = QStringLiteral("North");
  RelaySession session(settings, services.services);
  QSignalSpy notices(&session.messageLog(), &MessageLogRecorder::notice);
  session.messageLog().startPlayback();
  QTRY_VERIFY_WITH_TIMEOUT(!session.messageLog().playing(), kWaitMs);
  QCOMPARE(notices.count(), 1);
  QCOMPARE(notices.at(0).at(0).value<MessageLogRecorder::Notice>(),
           MessageLogRecorder::Notice::EndOfPlayback);
  QStringList played;
  const AlarmLog &log = session.alarms().log();
  for (int row = 0; row < log.count(); ++row) {
    const QString &line = log.at(row).line;
    for (const QString &alarm : recorded)
      if (line.endsWith(alarm)) played << alarm;
  }
  QCOMPARE(played, recorded);
  session.close();
}

void TestServiceProgram::sigtermDuringAPage() {
  RelaySimProcess sim;
  QVERIFY(sim.start({QStringLiteral("--spans"), QStringLiteral("1")}));
  SmtpSinkProcess smtp;
  QVERIFY(smtp.start());
  Service service;
  QVERIFY(service.start(
      {QStringLiteral("--record"),
       service.ini(sim, {QStringLiteral("MAIL_PAGEES, \"first@example.net;second@example.net\""),
                         QStringLiteral("MAIL_SMTP, \"%1\"").arg(smtp.url()),
                         QStringLiteral("MAIL_FROM, \"lookout@example.net\"")})}));
  QTRY_VERIFY_WITH_TIMEOUT(service.ready(), kWaitMs);
  sim.command("emit A#4 Gateway temperature high");
  // The first recipient has its mail; the pager waits before the second.
  QVERIFY(smtp.waitForMails(1, kWaitMs));
  service.signal(SIGTERM);
  QVERIFY(service.process.waitForFinished(15000));
  QCOMPARE(service.process.exitStatus(), QProcess::NormalExit);
  QCOMPARE(service.process.exitCode(), 0);

  // Every line of the log is whole, the stop among them.
  QFile err(service.errPath());
  QVERIFY(err.open(QIODevice::ReadOnly));
  const QByteArray text = err.readAll();
  QVERIFY(text.endsWith('\n'));
  QVERIFY(service.loggedWith(QStringLiteral("<6>"), QStringLiteral("stopping on signal 15")));
  // And so is the recording: the alarm is its last "A" record.
  QCOMPARE(alarmRecords(service.logPath()).last(), QStringLiteral("#4 Gateway temperature high"));
}

void TestServiceProgram::sighupReopensTheMovedLog() {
  RelaySimProcess sim;
  QVERIFY(sim.start({QStringLiteral("--spans"), QStringLiteral("1")}));
  Service service;
  QVERIFY(service.start({QStringLiteral("--record"), service.ini(sim)}));
  QTRY_VERIFY_WITH_TIMEOUT(service.ready(), kWaitMs);
  sim.command("emit A#4 Gateway temperature high");
  QTRY_VERIFY_WITH_TIMEOUT(
      service.loggedWith(QStringLiteral("<4>"), QStringLiteral("Gateway temperature high")),
      kWaitMs);

  // As logrotate moves it.
  const QString moved = service.logPath() + QStringLiteral(".1");
  QVERIFY(QFile::rename(service.logPath(), moved));
  service.signal(SIGHUP);
  QTRY_VERIFY_WITH_TIMEOUT(
      service.loggedWith(QStringLiteral("<6>"), QStringLiteral("message log reopened")), kWaitMs);
  sim.command("emit A#12 Span 1 down");
  QTRY_VERIFY_WITH_TIMEOUT(service.loggedWith(QStringLiteral("<4>"), QStringLiteral("Span 1 down")),
                           kWaitMs);
  service.signal(SIGTERM);
  QVERIFY(service.process.waitForFinished(10000));
  QCOMPARE(service.process.exitCode(), 0);
  // Each alarm is in the file that was open when it came, and only there.
  QCOMPARE(alarmRecords(moved), QStringList{QStringLiteral("#4 Gateway temperature high")});
  QCOMPARE(alarmRecords(service.logPath()), QStringList{QStringLiteral("#12 Span 1 down")});
}

void TestServiceProgram::commandLines_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<int>("status");
  QTest::addColumn<QString>("said");  // the start of a line on stdout or stderr
  QTest::newRow("no such file") << QStringList{QStringLiteral("/nonexistent/north.ini")} << 2
                                << QStringLiteral("<3>");
  QTest::newRow("unknown option") << QStringList{QStringLiteral("--frobnicate")} << 2
                                  << QStringLiteral("<3>");
  QTest::newRow("bad metrics port")
      << QStringList{QStringLiteral("--metrics"), QStringLiteral("99999")} << 2
      << QStringLiteral("<3>");
  QTest::newRow("version") << QStringList{QStringLiteral("--version")} << 0
                           << QStringLiteral("lookout-service ");
}

void TestServiceProgram::commandLines() {
  QFETCH(QStringList, arguments);
  QFETCH(int, status);
  QFETCH(QString, said);
  Service service;
  QVERIFY(service.start(arguments));
  QVERIFY(service.process.waitForFinished(10000));
  QCOMPARE(service.process.exitStatus(), QProcess::NormalExit);
  QCOMPARE(service.process.exitCode(), status);
  const QString out = QString::fromLocal8Bit(service.process.readAllStandardOutput());
  QVERIFY2(out.startsWith(said) || service.loggedStart(said),
           qPrintable(out + service.lines().join(u'\n')));
  QVERIFY(!service.notify.has("READY=1"));
}

QTEST_GUILESS_MAIN(TestServiceProgram)
#include "tst_serviceprogram.moc"
