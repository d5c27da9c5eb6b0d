// Secrets stay secret: after a privileged session typed into the real
// password dialog, with the message log recording and the debug file on, no
// file the monitor wrote, no debug text, no text of any window and no
// process argument holds the password; the relay itself learns it only
// through the environment. The mail password, taken from the environment,
// appears in neither the debug window nor the alarm list when the sign-on
// fails.

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "alarms/AlarmSubsystem.h"
#include "alarms/Pager.h"
#include "common/RecordingMonitor.h"
#include "common/RelaySimProcess.h"
#include "common/SmtpSinkProcess.h"
#include "main_window/MainWindowView.h"
#include "platform/SmtpMailer.h"
#include "tools/DebugInfo.h"
#include "tools/frmLogin.h"

namespace {

constexpr int kWaitMs = RecordingMonitor::kWaitMs;

// Every place the secret must not be: files under folder, this process's
// and its children's arguments, and every text of every widget.
QStringList PlacesHolding(const QByteArray &secret, const QString &folder) {
  QStringList found;
  QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    QFile f(files.next());
    if (f.open(QIODevice::ReadOnly) && f.readAll().contains(secret)) found << f.fileName();
  }
  QDirIterator procs(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
  while (procs.hasNext()) {
    const QString dir = procs.next();
    QFile cmdline(dir + QStringLiteral("/cmdline"));
    if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(secret)) found << dir;
  }
  const QString text = QString::fromLatin1(secret);
  for (QWidget *w : QApplication::allWidgets()) {
    QStringList texts{w->windowTitle(), w->toolTip()};
    if (auto *l = qobject_cast<QLabel *>(w)) texts << l->text();
    if (auto *e = qobject_cast<QLineEdit *>(w)) texts << e->text();
    if (auto *e = qobject_cast<QPlainTextEdit *>(w)) texts << e->toPlainText();
    if (auto *l = qobject_cast<QListWidget *>(w))
      for (int i = 0; i < l->count(); ++i) texts << l->item(i)->text();
    for (const QString &t : texts)
      if (t.contains(text)) found << w->objectName() + QStringLiteral(": ") + t;
  }
  return found;
}

}  // namespace

class TestSecrets : public QObject {
  Q_OBJECT

 private slots:
  void enablePasswordLeavesNoTrace();
  void mailPasswordLeavesNoTrace();
};

void TestSecrets::enablePasswordLeavesNoTrace() {
  const QByteArray password = "Sesame-" + QByteArray::number(QCoreApplication::applicationPid());
  qputenv("RELAY_SIM_PASSWORD", password);
  RelaySimProcess sim;
  const bool started = sim.start({QStringLiteral("--spans"), QStringLiteral("1")});
  qunsetenv("RELAY_SIM_PASSWORD");
  QVERIFY(started);

  RecordingMonitor m(sim.tcpPort);
  m.start();
  QTRY_VERIFY_WITH_TIMEOUT(m.s().state().StartupDone, kWaitMs);
  DebugInfo &debug = m.debug();
  m.dialogs.answerSaveFile(m.dir.filePath(QStringLiteral("session.dbg")));
  debug.ToFile->click();
  QVERIFY(debug.ToFile->isChecked());

  // The operator types into the real password dialog: a wrong password,
  // then the right one.
  const auto typeIntoLogin = [](const QByteArray &typed) {
    QTimer::singleShot(0, [typed] {
      auto *login = qobject_cast<frmLogin *>(QApplication::activeModalWidget());
      QVERIFY(login != nullptr);
      QTest::keyClicks(login->txtPassword, QString::fromLatin1(typed));
      login->cmdOK->click();
    });
  };
  typeIntoLogin("wrong-" + password);
  m.w().Privileged->trigger();
  QTRY_VERIFY_WITH_TIMEOUT(sim.received().count(QStringLiteral("E*****")) == 1, kWaitMs);
  QVERIFY(!m.w().Privileged->isChecked());
  typeIntoLogin(password);
  m.w().Privileged->trigger();
  QTRY_VERIFY_WITH_TIMEOUT(m.w().Privileged->isChecked(), kWaitMs);
  QCOMPARE(sim.received().count(QStringLiteral("E*****")), 2);
  m.w().Privileged->trigger();  // and leaves privileged mode
  QTRY_VERIFY_WITH_TIMEOUT(!m.w().Privileged->isChecked(), kWaitMs);

  // The "E" went through the dispatcher's log and the debug window as the
  // relay answered it; the password itself is nowhere.
  debug.ToFile->click();
  m.s().messageLog().flush();
  QVERIFY(m.logged().contains("+E"));
  QVERIFY(!debug.collectedText().contains(QString::fromLatin1(password)));
  const QStringList found = PlacesHolding(password, m.dir.path());
  QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
}

void TestSecrets::mailPasswordLeavesNoTrace() {
  SmtpSinkProcess sink;  // offers no TLS: the monitor must not sign in
  QVERIFY(sink.start());
  RelaySimProcess sim;
  QVERIFY(sim.start({QStringLiteral("--spans"), QStringLiteral("1")}));
  const QByteArray password = "MailPw-" + QByteArray::number(QCoreApplication::applicationPid());
  qputenv(SmtpMailer::kPasswordVariable, password);

  RecordingMonitor m(sim.tcpPort);
  m.settings.MailPagees = QStringLiteral("noc@example.net");
  m.settings.PagerAtStart = true;
  m.settings.MailSmtp = sink.url();
  m.settings.MailFrom = QStringLiteral("lookout@example.net");
  m.settings.MailUser = QStringLiteral("lookout");
  m.settings.WatchdogTo = 150;  // no heartbeat: keep the watchdog's own alarms out of the way
  m.start();
  SmtpMailer mailer([&m] {
    return SmtpConfig{m.settings.MailSmtp, m.settings.MailFrom, m.settings.MailUser, 2000};
  });
  m.s().alarms().setMailer(mailer);
  m.w().EnablePager->setChecked(true);
  QTRY_VERIFY_WITH_TIMEOUT(m.s().state().StartupDone, kWaitMs);
  m.w().ShowDebug->trigger();

  // stderr into a file of the folder searched below, while the page runs.
  const int savedStderr = dup(2);
  const int traceFile = ::open(QFile::encodeName(m.dir.filePath(QStringLiteral("stderr.txt"))),
                               O_WRONLY | O_CREAT | O_TRUNC, 0600);
  QVERIFY(savedStderr >= 0 && traceFile >= 0);
  dup2(traceFile, 2);
  sim.command("emit A#4 Gateway temperature high");
  const auto errorListed = [&m] {
    for (int i = 0; i < m.w().AlarmsList->count(); ++i)
      if (m.w().AlarmsList->item(i)->text().contains(QLatin1String("E-mail"))) return true;
    return false;
  };
  const bool asked =
      m.waitLogged({"A#4 Gateway temperature high"}) && QTest::qWaitFor(errorListed, kWaitMs);
  const bool done =
      QTest::qWaitFor([&m] { return !m.s().alarms().pager().pageInProgress(); }, kWaitMs);
  dup2(savedStderr, 2);
  ::close(savedStderr);
  ::close(traceFile);
  qunsetenv(SmtpMailer::kPasswordVariable);
  QVERIFY(asked && done);

  QVERIFY(m.logged().contains("A#4 Gateway temperature high"));
  QCOMPARE(sink.mails().size(), 0);
  // As typed, and as AUTH LOGIN and AUTH PLAIN would carry it.
  for (const QByteArray &form :
       {password, password.toBase64(), QByteArray("\0lookout\0", 9).append(password).toBase64()}) {
    const QStringList found = PlacesHolding(form, m.dir.path());
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
  }
}

QTEST_MAIN(TestSecrets)
#include "tst_secrets.moc"
