// A replay is a review. A log of what relay-sim sent to a monitor in one
// session (the fixture's stream, a message every 1.3 s: an hour with its 28
// alarms) is played and sought under the replay bar in a whole monitor with
// acknowledgement tracking, the repeated melody, desktop notifications,
// collapsing, paging and metrics on. Nothing of it raises a notification on
// the test's own notification server (the test runs under dbus-run-session),
// pages, waits for acknowledgement or counts as relay traffic; its lines are
// marked as replayed; and an alarm from the relay afterwards does all of
// that. With the bar off, Play Log File feeds the same log as the relay's.
// With collapsing on, seeking and playing give the list the recorded times
// give.

#include <QDBusConnection>
#include <QFile>
#include <QListWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include "alarm_handling/AlarmBook.h"
#include "alarm_handling/AlarmHandling.h"
#include "alarm_handling/AlarmHandlingChoices.h"
#include "alarm_handling/DesktopNotifier.h"
#include "alarms/AlarmSubsystem.h"
#include "alarms/Pager.h"
#include "app/Settings.h"
#include "common/NotificationServer.h"
#include "main_window/MetricsWiring.h"
#include "main_window/MonitorMain.h"
#include "main_window/MonitorSession.h"
#include "main_window/MonitorWidgets.h"
#include "main_window/ReplayWiring.h"
#include "main_window/StandaloneMonitor.h"
#include "metrics/MetricsRegistry.h"
#include "platform/RecordingMailer.h"
#include "platform/RecordingTone.h"
#include "platform/ScriptedDialogs.h"
#include "preferences/Preferences.h"
#include "relay/MessageRing.h"
#include "replay/ReplayEngine.h"
#include "tools/MessageLog.h"
#include "tools/MessageLogRecorder.h"

using C = AlarmHandlingChoices;

namespace {

constexpr int kWaitMs = 20000;
constexpr int kSessionAlarms = 28;  // "A" messages in the fixture's stream

QString write(const QString &path, const QList<messagelog::Record> &records) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return {};
  for (const auto &r : records) f.write(messagelog::record(r.offsetMs, r.message));
  return path;
}

// The fixture's stream as a log, a message every 1.3 seconds.
QString sessionLog(const QString &path) {
  QFile in(QStringLiteral(LOOKOUT_FIXTURES "/relay-sim-session.bin"));
  if (!in.open(QIODevice::ReadOnly)) return {};
  QList<messagelog::Record> records;
  for (const QByteArray &m : in.readAll().split('|'))
    if (!m.isEmpty()) records << messagelog::Record{static_cast<qint32>(records.size()) * 1300, m};
  return write(path, records);
}

// A monitor in demonstration mode playing the log at path, with the replay
// bar on or off, alarm handling's tracking, repeats, notifications and
// collapsing on, sounds and paging on into doubles, and metrics.
struct Reviewer {
  Settings settings;
  ScriptedDialogs dialogs;
  RecordingTone tone;
  RecordingMailer mailer;
  std::unique_ptr<MonitorMain> w;
  MetricsWiring *metrics = nullptr;
  int listed = 0;  // lines before the log

  Reviewer(const QString &path, bool bar) {
    settings.DemoMode = true;
    settings.RelayProtocol = 0;
    settings.RelayIp = QStringLiteral("127.0.0.1");
    settings.RelayTcpPort = 0;  // no relay after the playback
    settings.LogFilePath = path;
    settings.MailPagees = QStringLiteral("ops@example.net");
    settings.MailSmtp = QStringLiteral("smtp://127.0.0.1:1");
    w = std::make_unique<StandaloneMonitor>(settings, dialogs);
    w->EndProgram = [](int) {};
    MonitorSession &s = w->session();
    s.alarms().setTone(tone);
    s.alarms().setMailer(mailer);
    s.alarms().pager().setPause([](int) {});
    metrics = &s.enableMetrics();
    Preferences &p = w->preferences();
    for (const QString &key : {C::kAcknowledge, C::kRepeat, C::kNotify, C::kCollapse})
      p.setValue(key, true);
    if (bar) p.setValue(ReplayWiring::kBarOn, true);
    w->AllowSounds->setChecked(true);
    w->EnablePager->setChecked(true);
    w->Load({});
    listed = w->AlarmsList->count();
  }
  ~Reviewer() { w->close(); }
  MonitorSession &session() { return w->session(); }
  replay::ReplayEngine &engine() { return *session().replay().engine(); }
  AlarmHandling &handling() { return session().alarmHandling(); }
  // Alarm lines added since the log began.
  QStringList alarmLines() const {
    QStringList out;
    for (int row = listed; row < w->AlarmsList->count(); ++row)
      if (AlarmBook::isAlarmLine(w->AlarmsList->item(row)->text()))
        out << w->AlarmsList->item(row)->text();
    return out;
  }
  void settle() { QTRY_COMPARE_WITH_TIMEOUT(session().ring().pendingCount(), 0, kWaitMs); }
};

// The lines after their time stamps, the time of a collapsed mark left out.
QStringList texts(const QStringList &lines) {
  QStringList out;
  for (const QString &line : lines) {
    const QString text = line.mid(line.indexOf(QLatin1String("---")) + 3);
    out << text.left(text.indexOf(QLatin1String(", last ")));
  }
  return out;
}

// Feeds the whole log: sought, sought again and again, stepped, played as
// fast as possible under the bar, or played by Play Log File's own timer.
void playToEnd(Reviewer &r, const QString &how) {
  if (how == u"timer") {
    r.dialogs.expectMessage();  // "End Of Play Back of Log File "
    MessageLogRecorder &log = r.session().messageLog();
    while (log.playing()) log.LogPlayTimerTick();
    r.settle();
    return;
  }
  replay::ReplayEngine &e = r.engine();
  e.pause();
  if (how == u"fast") {
    r.dialogs.expectMessage();
    e.setSpeed(replay::ReplayEngine::kAsFastAsPossible);
    e.resume();
    QTRY_VERIFY_WITH_TIMEOUT(!r.session().messageLog().playing(), kWaitMs);
  } else if (how == u"step") {
    while (e.step())
      if (e.fed() % 500 == 0) r.settle();
  } else {
    QTRY_VERIFY_WITH_TIMEOUT(e.index(), kWaitMs);
    const int seeks = how == u"seek5" ? 5 : 1;
    for (int i = 0; i < seeks; ++i) {
      if (i > 0) QVERIFY(e.seekToRecord(0));
      QVERIFY(e.seekToRecord(e.index()->recordCount()));
    }
  }
  r.settle();
}

}  // namespace

class TestReplayReview : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void replayIsAReview_data();
  void replayIsAReview();
  void collapseFollowsTheRecordedTime_data();
  void collapseFollowsTheRecordedTime();

 private:
  QTemporaryDir dir_;
  QString sessionLog_;
};

void TestReplayReview::initTestCase() {
  sessionLog_ = sessionLog(dir_.filePath(QStringLiteral("session.Log")));
  QVERIFY(!sessionLog_.isEmpty());
}

void TestReplayReview::replayIsAReview_data() {
  QTest::addColumn<bool>("bar");
  QTest::addColumn<QString>("how");
  QTest::newRow("sought to the end") << true << "seek";
  QTest::newRow("sought to the end five times") << true << "seek5";
  QTest::newRow("stepped to the end") << true << "step";
  QTest::newRow("played as fast as possible") << true << "fast";
  QTest::newRow("bar off: Play Log File as the relay's") << false << "timer";
}

void TestReplayReview::replayIsAReview() {
  QFETCH(bool, bar);
  QFETCH(QString, how);
  NotificationServer server;
  QVERIFY2(server.start(), "no session bus: run under dbus-run-session");
  Reviewer r(sessionLog_, bar);
  MonitorSession &s = r.session();
  QVERIFY(!r.w->isActiveWindow());  // notifications are for a room away from the window
  playToEnd(r, how);

  const QStringList lines = r.alarmLines();
  QVERIFY2(lines.size() >= 7, qPrintable(lines.join(QLatin1Char('\n'))));
  const MetricsRegistry &m = r.metrics->registry();
  if (bar) {
    for (const QString &line : lines) QVERIFY2(line.contains(u"  [replayed]"), qPrintable(line));
    QCOMPARE(r.handling().book().unacknowledged(), 0);
    QCOMPARE(r.w->SSTab1->tabBar()->tabText(MonitorMain::kAlarmsTab), QStringLiteral("Alarms (0)"));
    QVERIFY(!r.handling().book().audibleUnacknowledged());  // nothing to repeat
    QVERIFY(r.mailer.calls().isEmpty());
    for (const char type : {'A', 't', 'c', 'W', 'G'}) QCOMPARE(m.dispatched(type), quint64(0));
    QVERIFY(r.metrics->page().contains("\nlookout_alarms_received_total 0\n"));
    QVERIFY(r.metrics->page().contains("\nlookout_alarms_unacknowledged 0\n"));
    QVERIFY(!m.heartbeatAgeSeconds());
  } else {
    for (const QString &line : lines) QVERIFY2(!line.contains(u"[replayed]"), qPrintable(line));
    QCOMPARE(r.handling().book().unacknowledged(), lines.size());
    QVERIFY(!r.mailer.sent().isEmpty());
    QCOMPARE(m.dispatched('A'), quint64(kSessionAlarms));
    QTRY_VERIFY_WITH_TIMEOUT(!server.shown.isEmpty(), kWaitMs);
    return;
  }

  // The playback over, an alarm from the relay is news again.
  if (s.messageLog().playing()) r.w->PlayLog->trigger();
  const int waiting = r.handling().book().unacknowledged();
  s.ring().store("A#99 Span 9 loss of signal");
  r.settle();
  const QString live = r.w->AlarmsList->item(r.w->AlarmsList->count() - 1)->text();
  QVERIFY2(live.endsWith(u"---#99 Span 9 loss of signal"), qPrintable(live));
  QCOMPARE(r.handling().book().unacknowledged(), waiting + 1);
  QCOMPARE(m.dispatched('A'), quint64(1));
  QCOMPARE(r.mailer.sent().size(), 1);
  QTRY_VERIFY_WITH_TIMEOUT(!server.shown.isEmpty(), kWaitMs);
  QCOMPARE(server.bodies(), QStringList{live});
}

// A slip alarm at the recorded seconds, a temperature alarm at 212 s, with
// collapsing over 60 s: the list a seek, playing and going back give.
void TestReplayReview::collapseFollowsTheRecordedTime_data() {
  QTest::addColumn<QString>("how");
  QTest::newRow("sought") << "seek";
  QTest::newRow("sought, back, sought") << "seek5";
  QTest::newRow("stepped") << "step";
  QTest::newRow("played as fast as possible") << "fast";
}

void TestReplayReview::collapseFollowsTheRecordedTime() {
  QFETCH(QString, how);
  const QByteArray slip = "A#31 Span 1 frame slip";
  const QString path =
      write(dir_.filePath(QStringLiteral("slips.Log")), {{0, "t101,30170,10,5,0"},
                                                         {1000, slip},
                                                         {11000, slip},
                                                         {71000, slip},
                                                         {201000, slip},
                                                         {211000, slip},
                                                         {212000, "A#4 Gateway temperature high"},
                                                         {230000, slip}});
  Reviewer r(path, true);
  playToEnd(r, how);
  const QString line = QStringLiteral("#31 Span 1 frame slip  [replayed]");
  QCOMPARE(texts(r.alarmLines()),
           (QStringList{line + QStringLiteral("  (x2"), line, line + QStringLiteral("  (x3"),
                        QStringLiteral("#4 Gateway temperature high  [replayed]")}));
}

QTEST_MAIN(TestReplayReview)
#include "tst_replayreview.moc"
