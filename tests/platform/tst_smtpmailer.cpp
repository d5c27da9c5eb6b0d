// The SMTP transport against real servers on loopback: the aiosmtpd sink
// receives what a session sends; a closed port, a server that accepts and
// never answers, an empty server address and a user without TLS fail the
// sign-on with the numbers the pager lists, within the timeout, while
// events keep running.

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include "common/SmtpSinkProcess.h"
#include "platform/SmtpMailer.h"

class TestSmtpMailer : public QObject {
  Q_OBJECT

 private slots:
  void sessionSendsOneMessagePerRecipient();
  void badAddressesAreRefusedBeforeSending();
  void signOnFailures_data();
  void signOnFailures();
};

void TestSmtpMailer::sessionSendsOneMessagePerRecipient() {
  SmtpSinkProcess sink;
  QVERIFY(sink.start());
  SmtpMailer mailer([&sink] { return SmtpConfig{sink.url(), QStringLiteral("lookout@site"), {}, 5000}; });

  QVERIFY(mailer.signOn().ok());
  const QString body = QStringLiteral("03/03/01 02:05 PM ---#4 b\r\n03/03/01 02:04 PM ---#5 a\r\n");
  QVERIFY(mailer.send({QStringLiteral("North"), body, QStringLiteral("ops@x")}).ok());
  QVERIFY(mailer.send({QStringLiteral("North"), body, QStringLiteral(" noc@y ")}).ok());
  mailer.signOff();

  QVERIFY(sink.waitForMails(2));
  const auto mails = sink.mails();
  QCOMPARE(mails.size(), 2);
  QCOMPARE(mails[0].rcpt, QStringList{QStringLiteral("ops@x")});
  QCOMPARE(mails[1].rcpt, QStringList{QStringLiteral("noc@y")});
  for (const auto &m : mails) {
    QCOMPARE(m.from, QStringLiteral("lookout@site"));
    QCOMPARE(m.subject, QStringLiteral("North"));
    QCOMPARE(m.body, body);
  }
}

void TestSmtpMailer::badAddressesAreRefusedBeforeSending() {
  SmtpSinkProcess sink;
  QVERIFY(sink.start());
  QString from = QStringLiteral("lookout@site");
  SmtpMailer mailer([&] { return SmtpConfig{sink.url(), from, {}, 5000}; });
  QVERIFY(mailer.signOn().ok());
  for (const QString &to : {QString(), QStringLiteral("a@x\r\nRCPT TO:<b@y>")}) {
    const MailStatus st = mailer.send({QStringLiteral("T"), QStringLiteral("x"), to});
    QCOMPARE(st.number, 43);  // libcurl's bad argument
  }
  mailer.signOff();
  from = QStringLiteral("lookout@site\r\nBcc: z@z");
  QVERIFY(mailer.signOn().ok());
  QCOMPARE(mailer.send({QStringLiteral("T"), QStringLiteral("x"), QStringLiteral("ops@x")}).number, 43);
  mailer.signOff();
  QTest::qWait(200);
  QCOMPARE(sink.mails().size(), 0);
}

void TestSmtpMailer::signOnFailures_data() {
  QTest::addColumn<QString>("server");  // "closed", "silent", "empty", "user"
  QTest::addColumn<int>("number");
  QTest::addColumn<int>("sendNumber");
  QTest::newRow("closed port") << "closed" << 32003 << 7;
  QTest::newRow("accepts and never answers") << "silent" << 32003 << 28;
  QTest::newRow("MAIL_SMTP empty") << "empty" << 32003 << 3;
  // A password is never sent without TLS.
  QTest::newRow("user without TLS") << "user" << 64 << 64;
}

void TestSmtpMailer::signOnFailures() {
  QFETCH(QString, server);
  QFETCH(int, number);
  QFETCH(int, sendNumber);

  QTcpServer silent;  // listens, never answers
  SmtpSinkProcess sink;
  QString url;
  QString user;
  if (server == QLatin1String("closed")) {
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    url = QStringLiteral("smtp://127.0.0.1:%1").arg(probe.serverPort());
  } else if (server == QLatin1String("silent")) {
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    url = QStringLiteral("smtp://127.0.0.1:%1").arg(silent.serverPort());
  } else if (server == QLatin1String("user")) {
    QVERIFY(sink.start());
    url = sink.url();
    user = QStringLiteral("lookout");
    qputenv(SmtpMailer::kPasswordVariable, "not-for-clear-text");
  }
  SmtpMailer mailer([&] { return SmtpConfig{url, QStringLiteral("l@s"), user, 1000}; });

  // The window's timers keep running while the transport waits.
  int ticks = 0;
  QTimer tick;
  connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
  tick.start(20);
  QElapsedTimer elapsed;
  elapsed.start();
  const MailStatus st = mailer.signOn();
  const qint64 ms = elapsed.elapsed();
  qunsetenv(SmtpMailer::kPasswordVariable);

  QCOMPARE(st.number, number);
  QVERIFY(!st.description.isEmpty());
  QVERIFY(!st.description.contains(QLatin1String("not-for-clear-text")));
  QVERIFY2(ms < 4000, qPrintable(QString::number(ms)));
  if (server == QLatin1String("silent")) QVERIFY2(ticks >= 20, qPrintable(QString::number(ticks)));
  // A send without a sign-on reports why the sign-on failed.
  QCOMPARE(mailer.send({QStringLiteral("T"), QStringLiteral("x"), QStringLiteral("a@b")}).number,
           sendNumber);
  mailer.signOff();
}

QTEST_GUILESS_MAIN(TestSmtpMailer)
#include "tst_smtpmailer.moc"
