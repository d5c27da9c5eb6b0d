// A relay session with no window and no display, under QCoreApplication,
// against relay-sim on loopback: the start-up conversation and its waits put
// the relay's captions and every channel into the session, statuses sent
// later reach the channel table, and the watchdog reports the gateway's and
// the relay's outages and returns through the session's signals and the
// alarm entries of its host. The session's own alarms: an "A" reaches its
// alarm log and is paged to a real SMTP server on loopback, a pager that
// cannot sign on is a notice, and a recording plays back through the same
// session.

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "alarms/Watchdog.h"
#include "app/Settings.h"
#include "common/RelaySimProcess.h"
#include "common/SmtpSinkProcess.h"
#include "gateway_view/ChannelTable.h"
#include "platform/Clock.h"
#include "platform/RecordingProcessControl.h"
#include "platform/SmtpMailer.h"
#include "platform/Yield.h"
#include "preferences/Preferences.h"
#include "relay/RelayLink.h"
#include "session/RelaySession.h"
#include "session/SessionAlarms.h"
#include "session/SessionView.h"
#include "tools/MessageLogRecorder.h"

namespace {

constexpr int kWaitMs = 15000;  // generous: the machine may be busy

// The process-wide services, made once for the test as a host makes them.
struct Services {
  SystemClock clock;
  RecordingProcessControl processControl;
  Preferences preferences;
  SessionServices services{clock, [](int ms) { Yield(ms); }, processControl, preferences,
                           QStringLiteral("DESK-7")};
};

Settings relaySettings(const RelaySimProcess &sim, qint16 protocol) {
  Settings settings;
  settings.RelayProtocol = protocol;
  settings.RelayIp = QStringLiteral("127.0.0.1");
  settings.RelayTcpPort = static_cast<qint16>(protocol == 0 ? sim.tcpPort : sim.udpPort);
  settings.RelayUdpPort = 0;
  settings.WindowTitle = QStringLiteral("Site");
  settings.ComputerName = QStringLiteral("DESK-7");
  return settings;
}

// The alarm log's lines that end with one of texts, in the log's order.
QStringList linesEndingWith(const AlarmLog &log, const QStringList &texts) {
  QStringList out;
  for (int row = 0; row < log.count(); ++row)
    for (const QString &text : texts)
      if (log.at(row).line.endsWith(text)) out << text;
  return out;
}

// A mail transport for the session's pager, reading the session's settings.
std::unique_ptr<SmtpMailer> mailerFor(const Settings *&settings) {
  return std::make_unique<SmtpMailer>([&settings] {
    SmtpConfig config;
    if (settings != nullptr) config = {settings->MailSmtp, settings->MailFrom, settings->MailUser};
    return config;
  });
}

// A session on the simulator with the relay link's waits shortened.
std::unique_ptr<RelaySession> makeSession(const Settings &settings, const Services &s) {
  auto session = std::make_unique<RelaySession>(settings, s.services);
  RelayLink::Timing timing;
  timing.replyPassMs = 20;
  session->link().setTiming(timing);
  session->link().setUdpBindAddress(QHostAddress::LocalHost);
  return session;
}

}  // namespace

class TestRelaySession : public QObject {
  Q_OBJECT

 private slots:
  void startUpConversation_data();
  void startUpConversation();
  void statusReachesTheChannelTable();
  void watchdogOutagesAndReturns();
  void alarmLoggedAndPagedByMail();
  void pagerFailureIsANotice_data();
  void pagerFailureIsANotice();
  void recordingPlaysBackThroughTheSameSession();
};

void TestRelaySession::startUpConversation_data() {
  QTest::addColumn<qint16>("protocol");
  QTest::newRow("tcp") << qint16(0);
  QTest::newRow("udp") << qint16(1);
}

void TestRelaySession::startUpConversation() {
  QFETCH(qint16, protocol);
  RelaySimProcess sim;
  QVERIFY(sim.start({QStringLiteral("--spans"), QStringLiteral("2"), QStringLiteral("--version"),
                     QStringLiteral("2.5")}));
  Services services;
  const auto session = makeSession(relaySettings(sim, protocol), services);
  SessionView &view = session->view();
  QSignalSpy shown(session.get(), &RelaySession::showWanted);
  QSignalSpy height(session.get(), &RelaySession::windowHeightWanted);
  QSignalSpy pending(&view, &SessionView::pendingCountShown);
  session->Timer2.setInterval(50);  // the start-up phase's pace, shortened

  // The load waits for the relay's replies while its messages are taken.
  session->beginLoad();
  session->connectRelay();
  const QStringList conversation{QStringLiteral("$DESK-7"), QStringLiteral("SSSSS"),
                                 QStringLiteral("CCCCC"), QStringLiteral("UUUUU")};
  QTRY_COMPARE_WITH_TIMEOUT(sim.received(), conversation, kWaitMs);
  // Start-up is not finished while the load runs, however often Timer2
  // ticked during its waits.
  QVERIFY(!session->state().StartupDone);
  QCOMPARE(shown.count(), 0);
  session->endLoad();

  QCOMPARE(view.mainCaption(), QStringLiteral("Site SimRelay"));
  QCOMPARE(view.relayVersion(), QStringLiteral("2.5"));
  QCOMPARE(view.interfaceName(), QStringLiteral("eth0"));
  QCOMPARE(view.interfaceBw(), QStringLiteral(" 10000"));
  QCOMPARE(view.spanCaptions().at(1).caption, QStringLiteral("Span 1 up "));

  // Every channel of both spans reports, and the pending count comes back
  // to zero: announced once per pass, not once per message. The statuses
  // may still be on their way when the load ends.
  QTRY_VERIFY_WITH_TIMEOUT(session->table().cell(231) != nullptr, kWaitMs);
  QCOMPARE(view.traceSpans(), (QList<int>{1, 2}));
  QVERIFY(session->table().cell(101) != nullptr);
  QTRY_COMPARE_WITH_TIMEOUT(view.pendingCount(), 0, kWaitMs);
  QTRY_VERIFY_WITH_TIMEOUT(!pending.isEmpty() && pending.last().at(0).toInt() == 0, kWaitMs);
  QVERIFY(pending.count() < static_cast<qsizetype>(session->table().cells().size()));

  // Start-up ends once the panel is stable: the window is asked to show
  // itself, sized to the channel panel.
  QTRY_VERIFY_WITH_TIMEOUT(session->state().StartupDone, kWaitMs);
  QCOMPARE(shown.count(), 1);
  QCOMPARE(height.count(), 1);
  const ChannelCell *last = session->table().cell(231);
  QVERIFY(last != nullptr);
  QCOMPARE(height.at(0).at(0).toInt(),
           last->Sh_Group.box.top() + last->Sh_Group.box.height() + Watchdog::kStartupHeightMargin);
  // The keep-alive phase follows at ten times Timer3's pace.
  QTRY_COMPARE_WITH_TIMEOUT(session->Timer2.interval(), 10 * session->Timer3.interval(), kWaitMs);

  session->close();
  QCOMPARE(session->link().state(), LinkState::Closed);
}

void TestRelaySession::statusReachesTheChannelTable() {
  RelaySimProcess sim;
  QVERIFY(sim.start({QStringLiteral("--spans"), QStringLiteral("1")}));
  Services services;
  const auto session = makeSession(relaySettings(sim, 0), services);
  QStringList callTexts;
  connect(&session->table(), &ChannelTable::callTextChanged, this,
          [&](const QString &text) { callTexts << text; });
  session->beginLoad();
  session->connectRelay();
  session->endLoad();
  QTRY_VERIFY_WITH_TIMEOUT(session->table().cell(105) != nullptr, kWaitMs);
  const Colour idle = session->table().cell(105)->Sh_State.back;

  // A hard busyout: the relay answers with the channel's new status.
  session->link().SendCommand("X105,");
  QTRY_VERIFY_WITH_TIMEOUT(session->table().cell(105)->Sh_State.back != idle, kWaitMs);
  QTRY_VERIFY_WITH_TIMEOUT(callTexts.contains(QStringLiteral("105 Blocked hard busyout")), kWaitMs);
  session->close();
}

void TestRelaySession::watchdogOutagesAndReturns() {
  RelaySimProcess sim;
  QVERIFY(sim.start({QStringLiteral("--heartbeat"), QStringLiteral("20")}));
  Services services;
  Settings settings = relaySettings(sim, 0);
  settings.WatchdogTo = 2;     // Timer3 every 20 ms; 100 ticks = 2 s
  settings.WdProgress = true;  // the window comes up as an outage begins
  const auto session = makeSession(settings, services);
  session->Timer3.setInterval(settings.WatchdogTo * 10);
  session->Timer2.setInterval(200);

  // The alarm list and pager are the host's.
  QStringList alarms;
  WatchdogHost &host = session->watchdog().host();
  host.appendAlarm = [&](const QString &text) { alarms << text; };
  int unmarked = 0;
  session->unmarkAll = [&] { ++unmarked; };
  QSignalSpy broughtUp(session.get(), &RelaySession::bringUpWanted);
  QList<bool> relayUp;
  connect(session.get(), &RelaySession::relayUpChanged, this, [&](bool up) { relayUp << up; });

  session->beginLoad();
  session->connectRelay();
  session->endLoad();
  QTRY_VERIFY_WITH_TIMEOUT(session->state().StartupDone, kWaitMs);
  QTRY_VERIFY_WITH_TIMEOUT(session->relayUp(), kWaitMs);
  QVERIFY(!relayUp.isEmpty() && relayUp.last());
  // The end of start-up unmarks every channel.
  QCOMPARE(unmarked, 1);

  // The gateway falls silent while the relay still answers.
  sim.command("silence gateway");
  QTRY_VERIFY_WITH_TIMEOUT(alarms.contains(QStringLiteral("#4 Gateway not responding")), kWaitMs);
  QCOMPARE(broughtUp.count(), 1);
  QVERIFY(session->relayUp());
  sim.command("resume");
  QTRY_VERIFY_WITH_TIMEOUT(alarms.contains(QStringLiteral("#4 Gateway is Back")), kWaitMs);
  QTRY_COMPARE_WITH_TIMEOUT(session->watchdogBarWidth(), 0, kWaitMs);

  // The relay itself falls silent: down at its acknowledgement deadline.
  sim.command("silence relay");
  QTRY_VERIFY_WITH_TIMEOUT(session->state().RelayDown, kWaitMs);
  QTRY_VERIFY_WITH_TIMEOUT(alarms.contains(QStringLiteral("#14 Gateway relay not responding")),
                           kWaitMs);
  QVERIFY(!session->relayUp());
  QVERIFY(!relayUp.last());
  sim.command("resume");
  QTRY_VERIFY_WITH_TIMEOUT(!session->state().RelayDown, kWaitMs);
  QTRY_VERIFY_WITH_TIMEOUT(session->relayUp(), kWaitMs);
  QVERIFY(relayUp.last());
  // Nothing was asked of a process, and nothing reached a window.
  QVERIFY(services.processControl.titles().isEmpty());
  session->close();
}

void TestRelaySession::alarmLoggedAndPagedByMail() {
  RelaySimProcess sim;
  QVERIFY(sim.start({QStringLiteral("--spans"), QStringLiteral("1")}));
  SmtpSinkProcess smtp;
  QVERIFY(smtp.start());
  Services services;
  const Settings *mailSettings = nullptr;
  const auto mailer = mailerFor(mailSettings);
  services.services.mailer = mailer.get();
  Settings settings = relaySettings(sim, 0);
  settings.MailPagees = QStringLiteral("ops@example.net");
  settings.MailSmtp = smtp.url();
  settings.MailFrom = QStringLiteral("lookout@example.net");
  const auto session = makeSession(settings, services);
  mailSettings = &session->settings();
  session->switches().setPagerOn(true);
  QSignalSpy notices(session.get(), &RelaySession::notice);
  QSignalSpy asked(&session->alarms(), &SessionAlarms::pageAsked);
  session->beginLoad();
  session->connectRelay();
  session->endLoad();

  sim.command("emit A#4 Gateway temperature high");
  const QStringList alarm{QStringLiteral("#4 Gateway temperature high")};
  QTRY_COMPARE_WITH_TIMEOUT(linesEndingWith(session->alarms().log(), alarm), alarm, kWaitMs);
  QVERIFY(session->alarms().log().banner().contains(alarm.first()));
  QVERIFY(smtp.waitForMails(1, kWaitMs));
  const SmtpSinkProcess::Mail mail = smtp.mails().first();
  QCOMPARE(mail.rcpt, QStringList{QStringLiteral("ops@example.net")});
  QCOMPARE(mail.subject, QStringLiteral("Site"));
  QVERIFY(mail.body.contains(alarm.first()));
  QCOMPARE(asked.count(), 1);
  QCOMPARE(notices.count(), 0);
  session->close();
}

void TestRelaySession::pagerFailureIsANotice_data() {
  QTest::addColumn<QString>("server");
  QTest::addColumn<QString>("notice");  // how it begins
  QTest::newRow("no mail server") << QString() << QStringLiteral("No mail server is set");
  QTest::newRow("server refuses") << QStringLiteral("smtp://127.0.0.1:1")
                                  << QStringLiteral("Canceled Login");
}

void TestRelaySession::pagerFailureIsANotice() {
  QFETCH(QString, server);
  QFETCH(QString, notice);
  Services services;
  const Settings *mailSettings = nullptr;
  const auto mailer = mailerFor(mailSettings);
  services.services.mailer = mailer.get();
  Settings settings;
  settings.WindowTitle = QStringLiteral("Site");
  settings.MailPagees = QStringLiteral("ops@example.net");
  settings.MailSmtp = server;
  RelaySession session(settings, services.services);
  mailSettings = &session.settings();
  session.switches().setPagerOn(true);
  QSignalSpy notices(&session, &RelaySession::notice);
  const int before = session.alarms().log().count();

  // What the dispatcher hands the session for an "A".
  session.view().alarm("#4 Gateway temperature high");
  QCOMPARE(notices.count(), 1);
  QVERIFY2(notices.at(0).at(0).toString().startsWith(notice),
           qPrintable(notices.at(0).at(0).toString()));
  // The alarm's line and the pager's error line are in the log; the session
  // goes on.
  QVERIFY(session.alarms().log().count() >= before + 2);
  QVERIFY(session.alarms().log().at(before).line.endsWith(
      QStringLiteral("#4 Gateway temperature high")));
  QVERIFY(session.alarms().log().banner().contains(QStringLiteral("E-mail")));
}

void TestRelaySession::recordingPlaysBackThroughTheSameSession() {
  RelaySimProcess sim;
  QVERIFY(sim.start({QStringLiteral("--spans"), QStringLiteral("1")}));
  QTemporaryDir dir;
  Services services;
  Settings settings = relaySettings(sim, 0);
  settings.LogFilePath = dir.filePath(QStringLiteral("Monitor.Log"));
  const auto session = makeSession(settings, services);
  MessageLogRecorder &recorder = session->messageLog();
  QSignalSpy notices(&recorder, &MessageLogRecorder::notice);
  session->beginLoad();
  session->connectRelay();
  session->endLoad();
  QVERIFY(recorder.startRecording());
  QVERIFY(session->switches().recording());

  const QStringList alarms{QStringLiteral("#4 Gateway temperature high"),
                           QStringLiteral("#12 Span 1 down")};
  sim.command("emit A#4 Gateway temperature high");
  sim.command("emit A#12 Span 1 down");
  QTRY_COMPARE_WITH_TIMEOUT(linesEndingWith(session->alarms().log(), alarms), alarms, kWaitMs);
  recorder.stopRecording();
  session->alarms().log().removeAll();

  // The link closes while the log plays into the same session, and opens
  // again after its last record.
  recorder.startPlayback();
  QVERIFY(session->switches().playing());
  QTRY_VERIFY_WITH_TIMEOUT(!recorder.playing(), kWaitMs);
  QCOMPARE(linesEndingWith(session->alarms().log(), alarms), alarms);
  QCOMPARE(notices.count(), 1);
  QCOMPARE(notices.at(0).at(0).value<MessageLogRecorder::Notice>(),
           MessageLogRecorder::Notice::EndOfPlayback);
  QVERIFY(!session->switches().playing());
  session->close();
}

QTEST_GUILESS_MAIN(TestRelaySession)
#include "tst_relaysession.moc"
