// An alarm paged without a display: the "A" steps feed the pager, which
// mails a real SMTP server on loopback; and what the operator must be told
// of a failed page (a server that is down, no server set, a sign-on while
// one is in force) comes out as notices, each with its kind, never as a box.

#include <QCoreApplication>
#include <QTcpServer>
#include <QTest>

#include "alarms/AlarmIntake.h"
#include "alarms/AlarmLog.h"
#include "alarms/Pager.h"
#include "alarms/Sound.h"
#include "app/Settings.h"
#include "common/SmtpSinkProcess.h"
#include "platform/Clock.h"
#include "platform/RecordingTone.h"
#include "platform/SmtpMailer.h"

Q_DECLARE_METATYPE(Notice::Kind)

namespace {

struct Rig {
  Settings settings;
  SmtpMailer mailer{[this] {
    return SmtpConfig{settings.MailSmtp, QStringLiteral("lookout@example.net"), {}, 2000};
  }};
  ManualClock clock{QDateTime(QDate(2001, 1, 1), QTime(0, 7))};
  QList<Notice> notices;
  AlarmLog log;
  Pager pager{settings,
              mailer,
              clock,
              {[this](const QString &line) { log.append(line); },
               {},
               [this](const Notice &n) { notices << n; }}};
  RecordingTone tone;
  Sound sound{tone, [] { return false; }};
  AlarmIntake intake{log,
                     sound,
                     clock,
                     {[] { return false; },
                      [] { return true; },
                      {},
                      {},
                      [this](const QString &text) { pager.SendPage(text); }}};

  Rig() {
    settings.WindowTitle = QStringLiteral("North");
    settings.MailPagees = QStringLiteral("noc@example.net");
    pager.setPause([](int) {});  // the wait after a recipient is not measured here
  }
  QStringList lines() const {
    QStringList l;
    for (int row = 0; row < log.count(); ++row) l << log.at(row).text;
    return l;
  }
};

}  // namespace

class TestPagerNotice : public QObject {
  Q_OBJECT

 private slots:
  void alarmReachesTheServer();
  void failuresAreNotices_data();
  void failuresAreNotices();
  void signOnWhileSignedOn();
};

void TestPagerNotice::alarmReachesTheServer() {
  SmtpSinkProcess sink;
  QVERIFY(sink.start());
  Rig r;
  r.settings.MailSmtp = sink.url();
  r.intake.AlarmMessage("#4 Gateway temperature high");
  QVERIFY(sink.waitForMails(1));
  const SmtpSinkProcess::Mail mail = sink.mails().first();
  QCOMPARE(mail.rcpt, QStringList{QStringLiteral("noc@example.net")});
  QCOMPARE(mail.subject, QStringLiteral("North"));
  QVERIFY2(mail.body.contains(QLatin1String("01/01/01 12:07 AM ---#4 Gateway temperature high")),
           qPrintable(mail.body));
  QVERIFY(r.notices.isEmpty());
  QCOMPARE(r.lines().size(), 1);  // the alarm's line, no error line
}

void TestPagerNotice::failuresAreNotices_data() {
  QTest::addColumn<QString>("server");  // down: a port nobody listens on; none: not set
  QTest::addColumn<Notice::Kind>("kind");
  QTest::addColumn<QString>("says");
  QTest::addColumn<QString>("errorLine");
  QTest::newRow("server down") << "down" << Notice::Kind::Error << "Canceled Login"
                               << "E-mail Logon error  32003 occurred, ";
  QTest::newRow("no server set") << "none" << Notice::Kind::Warning << "MAIL_SMTP"
                                 << "E-mail Logon error -2 occurred, ";
}

void TestPagerNotice::failuresAreNotices() {
  QFETCH(QString, server);
  QFETCH(Notice::Kind, kind);
  QFETCH(QString, says);
  QFETCH(QString, errorLine);
  Rig r;
  if (server == QLatin1String("down")) {
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    r.settings.MailSmtp = QStringLiteral("smtp://127.0.0.1:%1").arg(probe.serverPort());
  }
  r.intake.AlarmMessage("#4 Gateway temperature high");
  r.intake.AlarmMessage("#5 Fan failed");
  // Each page lists its failed sign-on after the alarm's line.
  const QStringList lines = r.lines();
  QCOMPARE(lines.filter(errorLine).size(), 2);
  QVERIFY2(lines[1].contains(errorLine), qPrintable(lines.join(QLatin1Char('\n'))));
  QVERIFY(!r.notices.isEmpty());
  for (const Notice &n : r.notices) {
    QCOMPARE(n.kind, kind);
    QVERIFY2(n.text.contains(says), qPrintable(n.text));
  }
  // A missing server is said once in the run; a cancelled sign-on each time.
  QCOMPARE(r.notices.size(), server == QLatin1String("none") ? 1 : 2);
  QVERIFY(!r.pager.pageInProgress());
}

void TestPagerNotice::signOnWhileSignedOn() {
  SmtpSinkProcess sink;
  QVERIFY(sink.start());
  Rig r;
  r.settings.MailSmtp = sink.url();
  QVERIFY(r.pager.MailLogon());
  QVERIFY(!r.pager.MailLogon());
  QCOMPARE(r.notices,
           (QList<Notice>{{Notice::Kind::Warning, QStringLiteral("Session already established")}}));
  r.pager.MailLogoff();
  QVERIFY(r.pager.MailLogon());
  QCOMPARE(r.notices.size(), 1);
  r.pager.MailLogoff();
}

QTEST_GUILESS_MAIN(TestPagerNotice)
#include "tst_pagernotice.moc"
