// The SMTP transport against real servers on loopback: the aiosmtpd sink
// receives what a session sends; a closed port, a server that accepts and
// never answers, an empty server address, an address that is not smtp:// or
// smtps:// and a user without TLS fail the sign-on with the numbers the
// pager lists, within the timeout, while events keep running.

#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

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
  // "closed", "silent", "empty", "user", or an address other than smtp://
  // and smtps:// ("file", "sink host:port", "web host:port", "web http").
  QTest::addColumn<QString>("server");
  QTest::addColumn<int>("number");
  QTest::addColumn<int>("sendNumber");
  QTest::addColumn<bool>("namesSetting");  // the description names MAIL_SMTP
  QTest::newRow("closed port") << "closed" << 32003 << 7 << false;
  QTest::newRow("accepts and never answers") << "silent" << 32003 << 28 << false;
  // Said apart from a failed sign-on: there is nowhere to send to.
  QTest::newRow("MAIL_SMTP empty")
      << "empty" << int(Mailer::kNoServer) << int(Mailer::kNoServer) << true;
  // A password is never sent without TLS.
  QTest::newRow("user without TLS") << "user" << 64 << 64 << false;
  // Only mail protocols are spoken: no file is written, no web server is
  // sent the page.
  QTest::newRow("file URL") << "file" << 32003 << 1 << true;
  QTest::newRow("mail server without a scheme") << "sink host:port" << 32003 << 1 << true;
  QTest::newRow("web server without a scheme") << "web host:port" << 32003 << 1 << true;
  QTest::newRow("web server over http://") << "web http" << 32003 << 1 << true;
}

void TestSmtpMailer::signOnFailures() {
  QFETCH(QString, server);
  QFETCH(int, number);
  QFETCH(int, sendNumber);
  QFETCH(bool, namesSetting);

  QTcpServer silent;  // listens, never answers
  QTcpServer web;     // answers every request as a web server would
  connect(&web, &QTcpServer::newConnection, &web, [&web] {
    while (QTcpSocket *peer = web.nextPendingConnection()) {
      connect(peer, &QTcpSocket::readyRead, peer, [peer] {
        peer->readAll();
        peer->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
      });
    }
  });
  SmtpSinkProcess sink;
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("page"));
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
  } else if (server == QLatin1String("file")) {
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write("kept") == 4);
    f.close();
    url = QUrl::fromLocalFile(file).toString();
  } else if (server == QLatin1String("sink host:port")) {
    QVERIFY(sink.start());
    url = QStringLiteral("localhost:%1").arg(sink.port);
  } else if (server.startsWith(QLatin1String("web"))) {
    QVERIFY(web.listen(QHostAddress::LocalHost));
    url = QStringLiteral("localhost:%1").arg(web.serverPort());
    if (server.endsWith(QLatin1String("http"))) url.prepend(QStringLiteral("http://"));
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
  const MailStatus sent =
      mailer.send({QStringLiteral("T"), QStringLiteral("x"), QStringLiteral("a@b")});
  QCOMPARE(sent.number, sendNumber);
  mailer.signOff();
  if (namesSetting) {
    QVERIFY2(st.description.contains(QLatin1String("MAIL_SMTP")), qPrintable(st.description));
    QCOMPARE(sent.description, st.description);
  }
  if (server == QLatin1String("file")) {
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("kept"));
  }
  if (server == QLatin1String("sink host:port")) {
    QTest::qWait(200);
    QCOMPARE(sink.mails().size(), 0);
  }
}

QTEST_GUILESS_MAIN(TestSmtpMailer)
#include "tst_smtpmailer.moc"
