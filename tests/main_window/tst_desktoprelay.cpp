// Sessions of one process share its desktop services but not a mail
// transport: each session's transport signs on with that session's own mail
// server, read at every sign-on.

#include <QTest>

#include "app/Settings.h"
#include "common/ScriptedSmtpServer.h"
#include "main_window/DesktopRelay.h"
#include "main_window/DesktopServices.h"
#include "platform/Mailer.h"
#include "preferences/Preferences.h"
#include "session/RelaySession.h"

class TestDesktopRelay : public QObject {
  Q_OBJECT

 private slots:
  void eachSessionMailsThroughItsOwnServer();
};

void TestDesktopRelay::eachSessionMailsThroughItsOwnServer() {
  ScriptedSmtpServer north(ScriptedSmtpServer::Mode::RefuseMail);
  ScriptedSmtpServer south(ScriptedSmtpServer::Mode::RefuseMail);
  QVERIFY(north.listen());
  QVERIFY(south.listen());

  Preferences preferences;
  DesktopServices services(preferences, QStringLiteral("DESK-7"));
  Settings settings;
  settings.ComputerName = QStringLiteral("DESK-7");
  settings.MailFrom = QStringLiteral("lookout@example.org");
  settings.MailSmtp = north.url();
  DesktopRelay first(settings, services);
  settings.MailSmtp = south.url();
  DesktopRelay second(settings, services);
  QVERIFY(&first.session().services().preferences == &second.session().services().preferences);

  QVERIFY(first.mailer().signOn().ok());
  first.mailer().signOff();
  QCOMPARE(north.connections(), 1);
  QCOMPARE(south.connections(), 0);

  QVERIFY(second.mailer().signOn().ok());
  second.mailer().signOff();
  QCOMPARE(north.connections(), 1);
  QCOMPARE(south.connections(), 1);

  // A server changed in the session's settings holds for the next sign-on.
  first.session().settings().MailSmtp = south.url();
  QVERIFY(first.mailer().signOn().ok());
  first.mailer().signOff();
  QCOMPARE(north.connections(), 1);
  QCOMPARE(south.connections(), 2);

  // No server at all: nowhere to send to.
  second.session().settings().MailSmtp.clear();
  QCOMPARE(second.mailer().signOn().number, Mailer::kNoServer);
}

QTEST_MAIN(TestDesktopRelay)
#include "tst_desktoprelay.moc"
