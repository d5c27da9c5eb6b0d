// The service's log: each kind of line in the journal's style and in a
// terminal's, the style told from JOURNAL_STREAM against the real standard
// error, text from outside kept to one line, no credential in any line (a
// real failed page included), and writing to a stream whose reader went.

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTcpServer>
#include <QTemporaryFile>
#include <QTest>
#include <csignal>
#include <optional>

#include "alarms/WatchdogReport.h"
#include "common/ScriptedSmtpServer.h"
#include "platform/SmtpMailer.h"
#include "service/ServiceLog.h"

Q_DECLARE_METATYPE(LogEvent)

namespace {
QByteArray streamOf(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return {};
  return QByteArray::number(static_cast<qulonglong>(st.st_dev)) + ':' +
         QByteArray::number(static_cast<qulonglong>(st.st_ino));
}
}  // namespace

class TestServiceLog : public QObject {
  Q_OBJECT

 private slots:
  void kinds_data();
  void kinds();
  void alarmLogLineByReport_data();
  void alarmLogLineByReport();
  void styleFromJournalStream_data();
  void styleFromJournalStream();
  void outsideTextStaysOneLine_data();
  void outsideTextStaysOneLine();
  void noCredentials_data();
  void noCredentials();
  void failedPageKeepsNoCredential_data();
  void failedPageKeepsNoCredential();
  void writesWholeLinesAndSurvivesAClosedReader();
};

void TestServiceLog::kinds_data() {
  QTest::addColumn<LogEvent>("event");
  QTest::addColumn<QByteArray>("journal");
  QTest::addColumn<QByteArray>("terminal");
  const QString alarm = QStringLiteral("12/01/26 10:15:02 #31 Span 2 red alarm");
  QTest::newRow("alarm line") << servicelog::alarmLine(alarm) << "<4>" + alarm.toUtf8() + '\n'
                              << "warning: " + alarm.toUtf8() + '\n';
  QTest::newRow("watchdog outage")
      << servicelog::watchdogReport(QStringLiteral("#14 Gateway relay not responding"), true)
      << QByteArray("<3>#14 Gateway relay not responding\n")
      << QByteArray("error: #14 Gateway relay not responding\n");
  QTest::newRow("watchdog return")
      << servicelog::watchdogReport(QStringLiteral("#14 Gateway Relay is Back"), false)
      << QByteArray("<6>#14 Gateway Relay is Back\n") << QByteArray("#14 Gateway Relay is Back\n");
  QTest::newRow("page sent") << servicelog::pageSent(QStringLiteral("ops@site"),
                                                     QStringLiteral("North: #31"))
                             << QByteArray("<6>page sent to ops@site: North: #31\n")
                             << QByteArray("page sent to ops@site: North: #31\n");
  QTest::newRow("page failed")
      << servicelog::pageFailed(QStringLiteral("ops@site"), 32003,
                                QStringLiteral("Couldn't connect to server"))
      << QByteArray("<3>page to ops@site failed (32003): Couldn't connect to server\n")
      << QByteArray("error: page to ops@site failed (32003): Couldn't connect to server\n");
  QTest::newRow("notice, a warning by default")
      << servicelog::notice(QStringLiteral("Session already established"))
      << QByteArray("<4>Session already established\n")
      << QByteArray("warning: Session already established\n");
  QTest::newRow("notice for information")
      << servicelog::notice(QStringLiteral("connected to 127.0.0.1:5000"), LogPriority::Info)
      << QByteArray("<6>connected to 127.0.0.1:5000\n")
      << QByteArray("connected to 127.0.0.1:5000\n");
  // Outside text is Latin-1 on the wire; the journal takes UTF-8.
  QTest::newRow("text beyond ASCII")
      << servicelog::alarmLine(QString::fromLatin1("Z\xfcrich span 1"))
      << QByteArray("<4>Z\xc3\xbcrich span 1\n") << QByteArray("warning: Z\xc3\xbcrich span 1\n");
}

void TestServiceLog::kinds() {
  QFETCH(LogEvent, event);
  QFETCH(QByteArray, journal);
  QFETCH(QByteArray, terminal);
  QCOMPARE(ServiceLog(2, ServiceLog::Style::Journal).format(event), journal);
  QCOMPARE(ServiceLog(2, ServiceLog::Style::Plain).format(event), terminal);
}

// The kind of the watchdog's report decides a line's priority, not its
// text; a line without a report is an alarm line.
void TestServiceLog::alarmLogLineByReport_data() {
  QTest::addColumn<QString>("line");
  QTest::addColumn<std::optional<WatchdogReport::Kind>>("watchdog");
  QTest::addColumn<LogPriority>("priority");
  using Kind = WatchdogReport::Kind;
  const QString out = QStringLiteral("01/03/27 09:00:01 AM ---#14 Gateway relay not responding");
  const QString back = QStringLiteral("01/03/27 09:00:09 AM ---#14 Gateway Relay is Back");
  QTest::newRow("relay silent") << out << std::optional(Kind::RelaySilent) << LogPriority::Error;
  QTest::newRow("gateway silent") << out << std::optional(Kind::GatewaySilent)
                                  << LogPriority::Error;
  QTest::newRow("relay back") << back << std::optional(Kind::RelayBack) << LogPriority::Info;
  QTest::newRow("gateway back") << back << std::optional(Kind::GatewayBack) << LogPriority::Info;
  QTest::newRow("relay process ended") << QStringLiteral("PortFerry terminated")
                                       << std::optional(Kind::RelayTerminated) << LogPriority::Info;
  QTest::newRow("ending it failed") << QStringLiteral("Could not terminate PortFerry")
                                    << std::optional(Kind::RelayNotTerminated) << LogPriority::Info;
  QTest::newRow("nothing to end") << QStringLiteral("Could not Find PortFerry to terminate")
                                  << std::optional(Kind::RelayNotFound) << LogPriority::Info;
  QTest::newRow("an outage under another text")
      << QStringLiteral("#14 odd silence") << std::optional(Kind::RelaySilent)
      << LogPriority::Error;
  QTest::newRow("the relay's line with the outage's text")
      << out << std::optional<Kind>() << LogPriority::Warning;
}

void TestServiceLog::alarmLogLineByReport() {
  QFETCH(QString, line);
  QFETCH(std::optional<WatchdogReport::Kind>, watchdog);
  QFETCH(LogPriority, priority);
  const WatchdogReport report{watchdog.value_or(WatchdogReport::Kind::GatewaySilent), line, false};
  const LogEvent event = servicelog::alarmLogLine(line, watchdog ? &report : nullptr);
  QCOMPARE(event.priority, priority);
  QCOMPARE(event.text, line);
}

void TestServiceLog::styleFromJournalStream_data() {
  // "own": the device and inode of the test's own stream; "other": those of
  // another file (systemd's stream was replaced by a redirection).
  QTest::addColumn<QString>("journalStream");
  QTest::addColumn<bool>("journal");
  QTest::newRow("this stream") << "own" << true;
  QTest::newRow("unset") << "" << false;
  QTest::newRow("another file") << "other" << false;
  QTest::newRow("inode only") << "inode" << false;
  QTest::newRow("not numbers") << "dev:ino" << false;
  QTest::newRow("device of ours, inode another") << "own+1" << false;
}

void TestServiceLog::styleFromJournalStream() {
  QFETCH(QString, journalStream);
  QFETCH(bool, journal);
  int pair[2];
  QVERIFY(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) == 0);
  int other[2];
  QVERIFY(::pipe(other) == 0);
  QByteArray value = journalStream.toLatin1();
  const QByteArray own = streamOf(pair[0]);
  if (journalStream == QLatin1String("own")) value = own;
  if (journalStream == QLatin1String("other")) value = streamOf(other[0]);
  if (journalStream == QLatin1String("inode")) value = own.mid(own.indexOf(':') + 1);
  if (journalStream == QLatin1String("own+1"))
    value = own.left(own.indexOf(':') + 1) +
            QByteArray::number(own.mid(own.indexOf(':') + 1).toULongLong() + 1);
  const ServiceLog::Style style = ServiceLog::StyleFor(pair[0], value);
  QCOMPARE(style == ServiceLog::Style::Journal, journal);
  // The constructor reads the variable.
  qputenv("JOURNAL_STREAM", value);
  QCOMPARE(ServiceLog(pair[0]).style(), style);
  qunsetenv("JOURNAL_STREAM");
  for (int fd : {pair[0], pair[1], other[0], other[1]}) ::close(fd);
}

void TestServiceLog::outsideTextStaysOneLine_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QByteArray>("line");
  // A relay message that tries a line, and a priority, of its own.
  QTest::newRow("line feed and a forged error")
      << QStringLiteral("#31 red\n<3>fake") << QByteArray("<4>#31 red\\x0a<3>fake\n");
  QTest::newRow("carriage return") << QStringLiteral("a\rb") << QByteArray("<4>a\\x0db\n");
  QTest::newRow("escape sequence for a terminal")
      << QStringLiteral("\x1b[2Jgone") << QByteArray("<4>\\x1b[2Jgone\n");
  QTest::newRow("NUL and DEL") << QString::fromLatin1("a\0b\x7f", 4)
                               << QByteArray("<4>a\\x00b\\x7f\n");
  QTest::newRow("C1 control") << QString::fromLatin1("a\x85z") << QByteArray("<4>a\\x85z\n");
  QTest::newRow("tab too") << QStringLiteral("a\tb") << QByteArray("<4>a\\x09b\n");
  QTest::newRow("empty") << QString() << QByteArray("<4>\n");
}

void TestServiceLog::outsideTextStaysOneLine() {
  QFETCH(QString, text);
  QFETCH(QByteArray, line);
  QCOMPARE(ServiceLog(2, ServiceLog::Style::Journal).format(servicelog::alarmLine(text)), line);
}

void TestServiceLog::noCredentials_data() {
  QTest::addColumn<QString>("description");
  QTest::addColumn<QByteArray>("secret");
  QTest::addColumn<QByteArray>("line");
  const QByteArray head = "<3>page to ops@site failed (67): ";
  QTest::newRow("user and password in an address")
      << QStringLiteral("Login denied (smtp://lookout:pa55@mail.site:587)") << QByteArray()
      << head + "Login denied (smtp://***@mail.site:587)\n";
  QTest::newRow("user alone in an address") << QStringLiteral("at smtps://lookout@mail.site/")
                                            << QByteArray() << head + "at smtps://***@mail.site/\n";
  QTest::newRow("two addresses") << QStringLiteral("smtp://a:b@x and SMTP://c:d@y") << QByteArray()
                                 << head + "smtp://***@x and SMTP://***@y\n";
  QTest::newRow("mail address kept") << QStringLiteral("recipient <ops@site> refused")
                                     << QByteArray() << head + "recipient <ops@site> refused\n";
  QTest::newRow("the password itself") << QStringLiteral("535 bad password s3cr3t!")
                                       << QByteArray("s3cr3t!") << head + "535 bad password ***\n";
  // AUTH LOGIN sends the password in base64; a server may say it back.
  QTest::newRow("the password in base64") << QStringLiteral("535 rejected czNjcjN0IQ==")
                                          << QByteArray("s3cr3t!") << head + "535 rejected ***\n";
  QTest::newRow("a password with a line break")
      << QStringLiteral("got pa\nss") << QByteArray("pa\nss") << head + "got ***\n";
  QTest::newRow("a password in UTF-8") << QString::fromUtf8(
                                              "Gr\xc3\xbc\xc3\x9f"
                                              "e")
                                       << QByteArray(
                                              "Gr\xc3\xbc\xc3\x9f"
                                              "e")
                                       << head + "***\n";
}

void TestServiceLog::noCredentials() {
  QFETCH(QString, description);
  QFETCH(QByteArray, secret);
  QFETCH(QByteArray, line);
  for (const auto style : {ServiceLog::Style::Journal, ServiceLog::Style::Plain}) {
    ServiceLog log(2, style);
    log.addSecret(secret);
    const QByteArray out =
        log.format(servicelog::pageFailed(QStringLiteral("ops@site"), 67, description));
    if (style == ServiceLog::Style::Journal) QCOMPARE(out, line);
    if (!secret.isEmpty()) QVERIFY2(!out.contains(secret), out.constData());
    QVERIFY2(!out.contains("pa55"), out.constData());
  }
}

void TestServiceLog::failedPageKeepsNoCredential_data() {
  // The mailer's own failures, with the password in the mail server's
  // address and from the password source.
  QTest::addColumn<QString>("server");
  QTest::newRow("nobody listens") << "closed";
  QTest::newRow("the sender refused") << "refuse";
}

void TestServiceLog::failedPageKeepsNoCredential() {
  QFETCH(QString, server);
  const QByteArray password = "Tr0ub4dor&3";
  ScriptedSmtpServer refusing(ScriptedSmtpServer::Mode::RefuseMail);
  quint16 port = 0;
  if (server == QLatin1String("closed")) {
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    port = probe.serverPort();
  } else {
    QVERIFY(refusing.listen());
    port = static_cast<quint16>(QUrl(refusing.url()).port());
  }
  const QString url =
      QStringLiteral("smtp://lookout:%1@127.0.0.1:%2").arg(QLatin1String(password)).arg(port);
  SmtpMailer mailer(
      [&] {
        return SmtpConfig{url, QStringLiteral("l@site"), {}, 2000};
      },
      [&] { return password; });
  MailStatus st = mailer.signOn();
  if (st.ok())
    st = mailer.send({QStringLiteral("North"), QStringLiteral("#31"), QStringLiteral("ops@site")});
  mailer.signOff();
  QVERIFY(!st.ok());
  ServiceLog log(2, ServiceLog::Style::Journal);
  log.addSecret(password);
  const QByteArray line =
      log.format(servicelog::pageFailed(QStringLiteral("ops@site"), st.number, st.description));
  QVERIFY2(line.startsWith("<3>page to ops@site failed ("), line.constData());
  QVERIFY2(!line.contains(password), line.constData());
  QVERIFY2(!line.contains(password.toBase64()), line.constData());
}

void TestServiceLog::writesWholeLinesAndSurvivesAClosedReader() {
  int pair[2];
  QVERIFY(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) == 0);
  ServiceLog log(pair[0], ServiceLog::Style::Journal);
  const LogEvent long_{LogPriority::Info, QString(20000, QLatin1Char('x'))};
  QVERIFY(log.write(servicelog::notice(QStringLiteral("one"))));
  QVERIFY(log.write(long_));
  // Both lines are in the socket's buffer by now.
  QByteArray got;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = ::recv(pair[1], buffer, sizeof buffer, MSG_DONTWAIT)) > 0) got.append(buffer, n);
  QCOMPARE(got, "<4>one\n<6>" + QByteArray(20000, 'x') + '\n');
  // The journal went away: the line is lost, the process is not. SIGPIPE
  // keeps its default action here (Qt Network may have set it aside), so a
  // write that raised it would end this test.
  ::close(pair[1]);
  const auto previous = std::signal(SIGPIPE, SIG_DFL);
  const bool written = log.write(servicelog::notice(QStringLiteral("after")));
  std::signal(SIGPIPE, previous);
  QVERIFY(!written);
  ::close(pair[0]);
  // A file is written as well (not a socket).
  QTemporaryFile file;
  QVERIFY(file.open());
  QVERIFY(ServiceLog(file.handle(), ServiceLog::Style::Plain)
              .write(servicelog::watchdogReport(QStringLiteral("#4 Gateway is Back"), false)));
  file.seek(0);
  QCOMPARE(file.readAll(), QByteArray("#4 Gateway is Back\n"));
}

QTEST_GUILESS_MAIN(TestServiceLog)
#include "tst_servicelog.moc"
