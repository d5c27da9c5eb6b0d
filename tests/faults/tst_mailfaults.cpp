// Pages through SMTP servers that fail, with the whole monitor recording
// relay-sim's alarms: the server down, one that never answers (slower than
// the timeout), one that refuses the sender until it is authenticated, and
// one that drops the connection in the middle of the message. The failure
// is listed, the alarm stays listed, the messages the relay sends while the
// page is stuck are all taken and recorded in order, the window answers
// while the page waits, and the next page goes out once a server works.

#include <QListWidget>
#include <QTest>

#include "alarms/AlarmSubsystem.h"
#include "alarms/Pager.h"
#include "common/RecordingMonitor.h"
#include "common/RelaySimProcess.h"
#include "common/ScriptedSmtpServer.h"
#include "common/SmtpSinkProcess.h"
#include "platform/SmtpMailer.h"

namespace {

constexpr int kWaitMs = RecordingMonitor::kWaitMs;

QStringList Listed(const QListWidget *list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

}  // namespace

class TestMailFaults : public QObject {
  Q_OBJECT

 private slots:
  void pageThroughFailingServer_data();
  void pageThroughFailingServer();
};

void TestMailFaults::pageThroughFailingServer_data() {
  QTest::addColumn<QString>("server");     // "down", or a ScriptedSmtpServer mode
  QTest::addColumn<QString>("errorLine");  // what the alarm list shows
  QTest::addColumn<bool>("toldLogin");     // "Canceled Login" shown
  QTest::newRow("down") << "down"
                        << "E-mail Logon error" << true;
  QTest::newRow("slow beyond the timeout") << "silent"
                                           << "E-mail Logon error" << true;
  QTest::newRow("refusing the unauthenticated sender") << "refuse"
                                                       << "E-mail send error" << false;
  QTest::newRow("dropping the line mid-DATA") << "drop"
                                              << "E-mail send error" << false;
}

void TestMailFaults::pageThroughFailingServer() {
  QFETCH(QString, server);
  QFETCH(QString, errorLine);
  QFETCH(bool, toldLogin);

  std::unique_ptr<ScriptedSmtpServer> scripted;
  QString url;
  if (server == QLatin1String("down")) {
    QTcpServer probe;  // a port nobody listens on once it closes
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    url = QStringLiteral("smtp://127.0.0.1:%1").arg(probe.serverPort());
  } else {
    scripted = std::make_unique<ScriptedSmtpServer>(
        server == QLatin1String("silent")   ? ScriptedSmtpServer::Mode::Silent
        : server == QLatin1String("refuse") ? ScriptedSmtpServer::Mode::RefuseMail
                                            : ScriptedSmtpServer::Mode::DropInData);
    QVERIFY(scripted->listen());
    url = scripted->url();
  }
  RelaySimProcess sim;
  QVERIFY(sim.start({QStringLiteral("--spans"), QStringLiteral("1")}));

  RecordingMonitor m(sim.tcpPort);
  m.settings.MailPagees = QStringLiteral("noc@example.net");
  m.settings.MailSmtp = url;
  m.settings.MailFrom = QStringLiteral("lookout@example.net");
  m.settings.WatchdogTo = 150;  // no heartbeat: keep the watchdog's own alarms out of the way
  m.start();
  SmtpMailer mailer([&m] {
    return SmtpConfig{m.settings.MailSmtp, m.settings.MailFrom, m.settings.MailUser, 1000};
  });
  m.s().alarms().setMailer(mailer);
  m.w().EnablePager->setChecked(true);
  QTRY_VERIFY_WITH_TIMEOUT(m.s().state().StartupDone, kWaitMs);
  Pager &pager = m.s().alarms().pager();

  // An alarm to page; while the page is under way the relay goes on.
  if (toldLogin) m.dialogs.expectMessage();  // "Canceled Login"
  sim.command("emit A#4 Gateway temperature high");
  QList<QByteArray> during;
  for (int i = 0; i < 20; ++i) {
    during << "Iduring" + QByteArray::number(i);
    sim.command("emit " + during.last());
  }
  QVERIFY(m.answers());
  QTRY_VERIFY_WITH_TIMEOUT(!Listed(m.w().AlarmsList).filter(errorLine).isEmpty(), kWaitMs);
  QTRY_VERIFY_WITH_TIMEOUT(!pager.pageInProgress(), kWaitMs);
  QCOMPARE(m.dialogs.remaining(), 0);
  if (toldLogin) QCOMPARE(m.dialogs.asked().last().text, QStringLiteral("Canceled Login"));

  const QStringList listed = Listed(m.w().AlarmsList);
  QVERIFY2(listed.filter(QStringLiteral("#4 Gateway temperature high")).size() == 1,
           qPrintable(listed.join(QLatin1Char('\n'))));
  QVERIFY(m.waitLogged(during));
  QCOMPARE(WithPrefix(m.logged(), "Iduring"), during);
  QVERIFY(m.answers());

  // The server works again: the next alarm is paged.
  SmtpSinkProcess sink;
  QVERIFY(sink.start());
  m.settings.MailSmtp = sink.url();
  sim.command("emit A#14 Power supply B failed");
  QVERIFY2(sink.waitForMails(1, kWaitMs),
           qPrintable(Listed(m.w().AlarmsList).join(QLatin1Char('\n'))));
  QVERIFY(sink.mails().first().body.contains(QLatin1String("#14 Power supply B failed")));
  QTRY_VERIFY_WITH_TIMEOUT(!pager.pageInProgress(), kWaitMs);
  const QList<QByteArray> log = m.logged();
  QVERIFY(log.indexOf("A#14 Power supply B failed") > log.indexOf("A#4 Gateway temperature high"));
}

QTEST_MAIN(TestMailFaults)
#include "tst_mailfaults.moc"
