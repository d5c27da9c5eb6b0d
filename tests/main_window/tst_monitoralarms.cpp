// Alarms end to end: relay-sim sends "A" messages to the whole main window
// over loopback; they become lines in the alarm list and the banner, sound
// (recorded) when allowed and not masked, and arrive as mail at a real SMTP
// server on loopback (aiosmtpd), one message per recipient. A later alarm's
// line is added while the page of an earlier one is still being sent, and
// joins it. The test page goes through the relay. With the mail server's
// port closed, the error lines appear and the window keeps running.

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTcpServer>
#include <QTest>

#include "alarms/AlarmSubsystem.h"
#include "alarms/Pager.h"
#include "app/Settings.h"
#include "common/RelaySimProcess.h"
#include "common/SmtpSinkProcess.h"
#include "main_window/MainWindowView.h"
#include "main_window/MonitorMain.h"
#include "main_window/MonitorSession.h"
#include "main_window/StandaloneMonitor.h"
#include "platform/RecordingTone.h"
#include "platform/ScriptedDialogs.h"
#include "platform/Twips.h"
#include "platform/Yield.h"
#include "relay/RelayLink.h"

namespace {

constexpr int kDpi = 288;

struct Monitor {
  Settings settings;
  ScriptedDialogs dialogs;
  RecordingTone tone;
  std::unique_ptr<MonitorMain> w;
  int pauses = 0;
  std::function<void()> onPause;  // runs in each wait between recipients

  // soundsAndPager: AllowSounds and EnablePager checked before the load.
  Monitor(const RelaySimProcess &sim, const QString &smtpUrl, bool soundsAndPager = true) {
    settings.RelayProtocol = 0;
    settings.RelayIp = QStringLiteral("127.0.0.1");
    settings.RelayTcpPort = static_cast<qint16>(sim.tcpPort);
    settings.WindowTitle = QStringLiteral("North Site");
    settings.ComputerName = QStringLiteral("DESK-7");
    settings.MailPagees = QStringLiteral(" ops@example.net ; noc@example.net");
    settings.MailSmtp = smtpUrl;
    settings.MailFrom = QStringLiteral("lookout@example.net");
    w = std::make_unique<StandaloneMonitor>(settings, dialogs);
    w->EndProgram = [](int) {};
    MonitorSession &s = w->session();
    RelayLink::Timing timing;
    timing.replyPassMs = 20;
    s.link().setTiming(timing);
    s.alarms().setTone(tone);
    // The waits between recipients are shortened; events still run in them.
    s.alarms().pager().setPause([this](int) {
      ++pauses;
      if (onPause) onPause();
      Yield(10);
    });
    w->AllowSounds->setChecked(soundsAndPager);
    w->EnablePager->setChecked(soundsAndPager);
    w->Load({});
  }
  ~Monitor() { w->close(); }

  QStringList lines() const {
    QStringList l;
    for (int i = 0; i < w->AlarmsList->count(); ++i) l << w->AlarmsList->item(i)->text();
    return l;
  }
};

}  // namespace

class TestMonitorAlarms : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { Twips::setDpi(kDpi); }
  void alarmBecomesLineToneAndMail();
  void closedMailPortListsErrors();
  void noMailServerIsSaidOnce();
  void scheduledAlarms();
  void stormOfAlarms();
};

void TestMonitorAlarms::alarmBecomesLineToneAndMail() {
  SmtpSinkProcess sink;
  QVERIFY(sink.start());
  RelaySimProcess sim;
  QVERIFY(sim.start());
  Monitor m(sim, sink.url());
  MonitorMain &w = *m.w;
  QTRY_VERIFY(sim.received().contains(QStringLiteral("SSSSS")));
  QVERIFY(m.lines().first().startsWith(QLatin1String("Alarm list started on ")));

  // While the page of the first alarm waits between the recipients, the
  // next alarm is handled (as the dispatcher hands over an "A" taken during
  // the wait): its line is added and its text joins the page in progress.
  bool addedDuringPage = false;
  m.onPause = [&] {
    if (m.pauses != 1) return;
    m.w->session().view().alarm("#6 second alarm");
    addedDuringPage = m.lines().size() == 3;
  };

  // A gateway alarm with "Event": the window shows, the melody plays.
  sim.command("emit A#5 Span 2 <b>loss</b> of signal Event");
  QTRY_VERIFY(m.lines().size() >= 2);
  const QString first = m.lines().at(1);
  QVERIFY(first.endsWith(QLatin1String(" ---#5 Span 2 <b>loss</b> of signal Event")));
  QCOMPARE(w.LastAlarm->textFormat(), Qt::PlainText);
  QVERIFY(w.isVisible());
  QTRY_COMPARE(m.tone.played().size(), 12);  // the second alarm's melody too
  QVERIFY(sink.waitForMails(1));
  QVERIFY(addedDuringPage);
  const QString second = m.lines().at(2);
  QVERIFY(second.endsWith(QLatin1String(" ---#6 second alarm")));
  QCOMPARE(w.LastAlarm->text(), second);

  // The second alarm joined while the first recipient was waited for: the
  // second recipient gets both, the first one then the second alone.
  QVERIFY(sink.waitForMails(3));
  QTRY_VERIFY(!m.w->session().alarms().pager().pageInProgress());
  const auto mails = sink.mails();
  QCOMPARE(mails.size(), 3);
  const QStringList rcpts{QStringLiteral("ops@example.net"), QStringLiteral("noc@example.net"),
                          QStringLiteral("ops@example.net")};
  for (int i = 0; i < 3; ++i) {
    QCOMPARE(mails[i].rcpt, QStringList{rcpts[i]});
    QCOMPARE(mails[i].subject, QStringLiteral("North Site"));
    QCOMPARE(mails[i].from, QStringLiteral("lookout@example.net"));
  }
  QCOMPARE(mails[0].body, first + QStringLiteral("\r\n"));
  QCOMPARE(mails[1].body, second + QStringLiteral("\r\n") + first + QStringLiteral("\r\n"));
  QCOMPARE(mails[2].body, second + QStringLiteral("\r\n"));
  QCOMPARE(m.dialogs.asked().size(), 0);

  // The test page: "ppppp" to the relay, whose alarm comes back and is paged.
  w.TestPage->trigger();
  QTRY_VERIFY(sim.received().contains(QStringLiteral("ppppp")));
  QVERIFY(sink.waitForMails(5));
  QVERIFY(sink.mails().at(4).body.contains(u"---#99 Test page requested by DESK-7\r\n"));
}

void TestMonitorAlarms::closedMailPortListsErrors() {
  QTcpServer probe;
  QVERIFY(probe.listen(QHostAddress::LocalHost));
  const QString closed = QStringLiteral("smtp://127.0.0.1:%1").arg(probe.serverPort());
  probe.close();
  RelaySimProcess sim;
  QVERIFY(sim.start());
  Monitor m(sim, closed);
  QTRY_VERIFY(sim.received().contains(QStringLiteral("SSSSS")));
  m.dialogs.expectMessage();  // "Canceled Login"

  // The window's timers keep running through the page.
  int ticks = 0;
  QTimer tick;
  connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
  tick.start(10);

  sim.command("emit A#5 mail server down");
  QTRY_COMPARE(m.lines().size(), 5);
  QTRY_VERIFY(!m.w->session().alarms().pager().pageInProgress());
  const QStringList l = m.lines();
  QVERIFY(l[1].endsWith(QLatin1String("---#5 mail server down")));
  QVERIFY2(l[2].contains(QRegularExpression(
               QStringLiteral("^\\d\\d/\\d\\d/\\d\\d E-mail Logon error  32003 occurred, \\S"))),
           qPrintable(l[2]));
  for (int i = 3; i < 5; ++i)
    QVERIFY2(l[i].contains(QRegularExpression(
                 QStringLiteral("^\\d\\d/\\d\\d/\\d\\d E-mail send error  7 occurred, \\S"))),
             qPrintable(l[i]));
  QCOMPARE(m.w->LastAlarm->text(), l[4]);
  QCOMPARE(m.dialogs.asked().size(), 1);
  QCOMPARE(m.dialogs.asked().first().text, QStringLiteral("Canceled Login"));
  QVERIFY(ticks > 0);
}

void TestMonitorAlarms::noMailServerIsSaidOnce() {
  // Paging on without MAIL_SMTP, nobody at the screen: one message box in
  // the run, and each page listed as one error line after its alarm.
  RelaySimProcess sim;
  QVERIFY(sim.start());
  Monitor m(sim, QString());
  m.dialogs.setFailureHandler([](const QString &) {});
  QTRY_VERIFY(sim.received().contains(QStringLiteral("SSSSS")));

  sim.command("emit A#5 first");
  QTRY_COMPARE(m.lines().size(), 3);
  sim.command("emit A#6 second");
  QTRY_COMPARE(m.lines().size(), 5);
  QTRY_VERIFY(!m.w->session().alarms().pager().pageInProgress());
  QTest::qWait(50);

  const QStringList l = m.lines();
  QCOMPARE(l.size(), 5);
  QVERIFY(l[1].endsWith(QLatin1String("---#5 first")));
  QVERIFY(l[3].endsWith(QLatin1String("---#6 second")));
  for (int i : {2, 4})
    QVERIFY2(l[i].contains(QRegularExpression(QStringLiteral(
                 "^\\d\\d/\\d\\d/\\d\\d E-mail Logon error -2 occurred, .*MAIL_SMTP"))),
             qPrintable(l[i]));
  QCOMPARE(m.dialogs.asked().size(), 1);
  QVERIFY(m.dialogs.asked().first().text.contains(QLatin1String("MAIL_SMTP")));
  QCOMPARE(m.pauses, 0);
}

void TestMonitorAlarms::scheduledAlarms() {
  RelaySimProcess sim;
  QVERIFY(sim.start({QStringLiteral("--alarm-interval"), QStringLiteral("20")}));
  Monitor m(sim, QString(), false);
  // The round: with and without a type number, with "Event".
  QTRY_VERIFY(m.lines().size() >= 7);
  const QString round = m.lines().mid(1, 6).join(QLatin1Char('\n'));
  QVERIFY(round.contains(u"---#21 Span 3 remote alarm indication"));
  QVERIFY(round.contains(u"---Event 7: gateway configuration saved"));
  QVERIFY(round.contains(u"---Fan tray 2 speed low"));
  QVERIFY(m.tone.played().isEmpty());
}

void TestMonitorAlarms::stormOfAlarms() {
  RelaySimProcess sim;
  QVERIFY(sim.start());
  Monitor m(sim, QString(), false);
  QTRY_VERIFY(sim.received().contains(QStringLiteral("SSSSS")));
  m.w->MaxListCount->setText(QStringLiteral("2000"));
  m.w->show();
  QElapsedTimer elapsed;
  elapsed.start();
  sim.command("burst 5000 A#5 storm ");
  QTRY_VERIFY_WITH_TIMEOUT(m.w->LastAlarm->text().endsWith(QLatin1String("---#5 storm 4999")),
                           60000);
  qInfo("5000 alarms taken in %lld ms", elapsed.elapsed());
  // Trimmed one line per alarm at most: the list settles at 2001, in order.
  QCOMPARE(m.w->AlarmsList->count(), 2001);
  QVERIFY(m.lines().first().endsWith(QLatin1String("---#5 storm 2999")));
}

QTEST_MAIN(TestMonitorAlarms)
#include "tst_monitoralarms.moc"
