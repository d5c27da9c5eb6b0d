// The replay bar in a running monitor. A recording made against relay-sim,
// sought to its middle and to its end, gives the panel that playing it
// gives, cell by cell; the bar's controls reach the engine and export an
// incident; with the bar switched off Play Log File plays as it always has.
// Going back in the log (a seek backwards, the previous alarm) gives the
// panel and the alarm list that playing to that point gives too, from the
// first record or from a state kept on the way through a longer log. The
// span of two recordings joined in one file. A seek from the bar in
// slices, its progress and Cancel; the index given up on from the bar; a
// long incident written on a worker thread.

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include "alarm_handling/AlarmHandling.h"
#include "alarms/AlarmSubsystem.h"
#include "alarms/Pager.h"
#include "app/Settings.h"
#include "common/CellModel.h"
#include "common/RelaySimProcess.h"
#include "gateway_view/ChannelPanel.h"
#include "main_window/MonitorMain.h"
#include "main_window/MonitorSession.h"
#include "main_window/ReplayWiring.h"
#include "main_window/StandaloneMonitor.h"
#include "platform/Clock.h"
#include "platform/RecordingMailer.h"
#include "platform/RecordingTone.h"
#include "platform/ScriptedDialogs.h"
#include "preferences/Preferences.h"
#include "relay/RelayLink.h"
#include "replay/ReplayBar.h"
#include "replay/ReplayEngine.h"
#include "tools/MessageLog.h"
#include "tools/MessageLogRecorder.h"

namespace {

// A monitor in demonstration mode playing the log at path, with the replay
// bar switched on or off.
struct Replayer {
  Settings settings;
  ScriptedDialogs dialogs;
  std::unique_ptr<MonitorMain> w;

  Replayer(const QString &path, bool bar) {
    settings.DemoMode = true;
    settings.RelayProtocol = 0;
    settings.RelayIp = QStringLiteral("127.0.0.1");
    settings.RelayTcpPort = 0;  // no relay after the playback
    settings.LogFilePath = path;
    w = std::make_unique<StandaloneMonitor>(settings, dialogs);
    w->EndProgram = [](int) {};
    if (bar) w->preferences().setValue(ReplayWiring::kBarOn, true);
    w->Load({});
  }
  ~Replayer() { w->close(); }
  replay::ReplayEngine &engine() { return *w->session().replay().engine(); }
  replay::ReplayBar &bar() { return *w->session().replay().bar(); }
  QStringList cells() { return describeCells(w->session().table()); }
};

QString recordAgainstRelaySim(const QString &logPath, QStringList &live,
                              const QStringList &more = {}) {
  RelaySimProcess sim;
  if (!sim.start(QStringList{QStringLiteral("--spans"), QStringLiteral("3"),
                             QStringLiteral("--traffic"), QStringLiteral("--traffic-interval"),
                             QStringLiteral("10"), QStringLiteral("--seed"), QStringLiteral("11")} +
                 more))
    return QStringLiteral("relay-sim did not start");
  Settings settings;
  settings.RelayProtocol = 0;  // TCP
  settings.RelayIp = QStringLiteral("127.0.0.1");
  settings.RelayTcpPort = static_cast<qint16>(sim.tcpPort);
  settings.LogFilePath = logPath;
  ScriptedDialogs dialogs;
  StandaloneMonitor w(settings, dialogs);
  w.EndProgram = [](int) {};
  RelayLink::Timing timing;
  timing.replyPassMs = 20;
  w.session().link().setTiming(timing);
  dialogs.answerYesNo(true);
  w.LogMsgs->trigger();
  w.Load({});
  if (!QTest::qWaitFor([&] { return w.session().table().cell(331) != nullptr; }, 10000))
    return QStringLiteral("no cell 331");
  QTest::qWait(1500);  // calls come and go
  w.LogMsgs->trigger();
  live = describeCells(w.session().table());
  w.close();
  return {};
}

// Channel statuses of 31 DS0s of span 1 and an alarm every 500 records,
// 50 ms apart.
QList<messagelog::Record> generated(int n) {
  QList<messagelog::Record> out;
  for (int i = 0; i < n; ++i) {
    QByteArray m = i % 500 == 250
                       ? "A#" + QByteArray::number(i % 7) + " alarm " + QByteArray::number(i)
                       : "t" + QByteArray::number(101 + i % 31) + ",3017" +
                             QByteArray::number(i % 10) + "," + QByteArray::number(i % 3) + ",5,0";
    out << messagelog::Record{i * 50, m};
  }
  return out;
}

QString write(const QString &path, const QList<messagelog::Record> &records) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return {};
  for (const auto &r : records) f.write(messagelog::record(r.offsetMs, r.message));
  return path;
}

// The alarm list's lines with their time stamps left out: two monitors
// stamp the same line a minute apart when a minute turns between them.
QStringList alarmLines(const QListWidget &list) {
  static const QRegularExpression digits(QStringLiteral("[0-9]"));
  QStringList out;
  for (int row = 0; row < list.count(); ++row) {
    const QString line = list.item(row)->text();
    const qsizetype dashes = line.indexOf(QLatin1String("---"));
    out << (dashes >= 0 ? line.mid(dashes) : QString(line).replace(digits, QStringLiteral("#")));
  }
  return out;
}

}  // namespace

class TestReplayBar : public QObject {
  Q_OBJECT

 private slots:
  void seekStateEqualsPlayedState();
  void barControlsAndExport();
  void switchedOffPlaysAsBefore();
  void seekPassesOverAlarmsQuietly();
  void backwardsGivesPlayedState_data();
  void backwardsGivesPlayedState();
  void backwardsForgetsWhatCameLater();
  void backFromAStateKept();
  void spanOfJoinedRecordings();
  void seekInSlicesFromTheBar();
  void indexCancelledFromTheBar();
  void exportOnAWorkerThread();

 private:
  // A relay-sim recording with alarms, made once for the cases that use it.
  QString alarmRecording();
  QTemporaryDir recordings_;
  QString alarmLog_;
};

void TestReplayBar::seekStateEqualsPlayedState() {
  QTemporaryDir dir;
  const QString logPath = dir.filePath(QStringLiteral("Monitor.Log"));
  QStringList live;
  const QString failed = recordAgainstRelaySim(logPath, live);
  QVERIFY2(failed.isEmpty(), qPrintable(failed));
  QVERIFY(live.size() >= 93);

  // Sought: to the middle, then to the end, with nothing played at its pace.
  QStringList soughtMiddle;
  qint64 middle = 0;
  {
    Replayer a(logPath, true);
    a.engine().pause();
    QTRY_VERIFY_WITH_TIMEOUT(a.engine().index(), 10000);
    const qint64 count = a.engine().index()->recordCount();
    QVERIFY2(count > 100, qPrintable(QString::number(count)));
    middle = count / 2;
    QVERIFY(a.engine().seekToRecord(middle));
    QCOMPARE(a.w->session().ring().pendingCount(), 0);  // handled before the seek returned
    soughtMiddle = a.cells();
    QVERIFY(soughtMiddle != live);
    QVERIFY(a.engine().seekToRecord(count));
    QCOMPARE(a.cells(), live);
  }

  // Played one message at a time to the same record.
  Replayer b(logPath, true);
  b.engine().pause();
  while (b.engine().fed() < middle) QVERIFY(b.engine().step());
  QTRY_COMPARE(b.w->session().ring().pendingCount(), 0);
  QCOMPARE(b.cells(), soughtMiddle);
}

void TestReplayBar::barControlsAndExport() {
  QTemporaryDir dir;
  const auto records = generated(20000);
  const QString logPath = write(dir.filePath(QStringLiteral("gen.Log")), records);
  Replayer r(logPath, true);
  QVERIFY(r.w->session().replay().menuItem()->isChecked());
  QVERIFY(r.w->session().messageLog().playing());
  QVERIFY(r.bar().isVisible());
  QVERIFY(!r.w->session().messageLog().LogPlayTimer.isActive());

  QTest::mouseClick(r.bar().pauseButton(), Qt::LeftButton);
  QVERIFY(r.engine().paused());
  QCOMPARE(r.bar().pauseButton()->text(), QStringLiteral("Resume"));
  QTRY_VERIFY_WITH_TIMEOUT(r.engine().index(), 10000);
  r.bar().refresh();
  QVERIFY(!r.bar().indexProgress()->isVisible());
  QVERIFY(r.bar().nextAlarmButton()->isEnabled());
  QVERIFY2(r.bar().countLabel()->text().endsWith(QStringLiteral(" of 20,000 messages")),
           qPrintable(r.bar().countLabel()->text()));

  r.bar().speedBox()->setCurrentIndex(r.bar().speedBox()->count() - 1);
  QCOMPARE(r.engine().speed(), replay::ReplayEngine::kAsFastAsPossible);
  r.bar().speedBox()->setCurrentIndex(0);
  QCOMPARE(r.engine().speed(), 0.25);

  // A typed time: every record up to 0:01:00 (offset 60000, record 1200).
  r.bar().goToEdit()->setText(QStringLiteral("0:01:00"));
  QTest::keyClick(r.bar().goToEdit(), Qt::Key_Return);
  // A seek feeds in slices between events: on a slow machine it takes more
  // than one.
  QTRY_COMPARE_WITH_TIMEOUT(r.engine().fed(), qint64(1201), 10000);
  QCOMPARE(r.bar().timeLabel()->text(), QStringLiteral("0:01:00.000 of 0:16:39.950"));
  QTest::mouseClick(r.bar().nextAlarmButton(), Qt::LeftButton);
  QTRY_COMPARE_WITH_TIMEOUT(r.engine().fed(), qint64(1251), 10000);
  QTest::mouseClick(r.bar().stepButton(), Qt::LeftButton);
  QTRY_COMPARE_WITH_TIMEOUT(r.engine().fed(), qint64(1252), 10000);
  r.dialogs.expectMessage();
  r.bar().goToEdit()->setText(QStringLiteral("soon"));
  QTest::mouseClick(r.bar().goToEdit(), Qt::LeftButton);
  QTest::keyClick(r.bar().goToEdit(), Qt::Key_Return);
  QCOMPARE(r.dialogs.asked().last().text,
           QStringLiteral("Type a time as h:mm:ss, mm:ss or seconds."));
  QCOMPARE(r.engine().fed(), qint64(1252));

  // The incident from 0:00:10 to 0:00:20: records 200 to 400.
  const QString dest = dir.filePath(QStringLiteral("incident.Log"));
  r.bar().fromEdit()->setText(QStringLiteral("0:00:10"));
  r.bar().toEdit()->setText(QStringLiteral("0:00:20"));
  r.dialogs.answerSaveFile(dest);
  r.dialogs.expectMessage();
  QTest::mouseClick(r.bar().exportButton(), Qt::LeftButton);
  QCOMPARE(r.dialogs.asked().last().text, QStringLiteral("201 messages written to ") + dest);
  messagelog::Reader reader;
  QVERIFY(reader.open(dest));
  for (int i = 200; i <= 400; ++i) {
    const auto got = reader.next();
    QVERIFY(got);
    QCOMPARE(got->offsetMs, records[i].offsetMs);
    QCOMPARE(got->message, records[i].message);
  }
  QVERIFY(!reader.next());

  // The log being played is not overwritten.
  const qint64 logSize = QFileInfo(logPath).size();
  r.dialogs.answerSaveFile(logPath);
  r.dialogs.expectMessage();
  QTest::mouseClick(r.bar().exportButton(), Qt::LeftButton);
  QCOMPARE(r.dialogs.asked().last().text,
           QStringLiteral("The incident cannot replace the log being played."));
  QCOMPARE(QFileInfo(logPath).size(), logSize);

  // Play Log File again stops the replay and hides the bar.
  r.w->PlayLog->trigger();
  QVERIFY(!r.w->session().messageLog().playing());
  QVERIFY(!r.bar().isVisible());
  QVERIFY(!r.engine().isOpen());
}

void TestReplayBar::switchedOffPlaysAsBefore() {
  QTemporaryDir dir;
  const QString logPath = write(dir.filePath(QStringLiteral("gen.Log")), generated(10));
  Replayer r(logPath, false);
  ReplayWiring &replay = r.w->session().replay();
  QVERIFY(!replay.menuItem()->isChecked());
  QCOMPARE(replay.menuItem()->text(), QStringLiteral("Repla&y controls"));
  QVERIFY(r.w->session().messageLog().playing());
  QVERIFY(r.w->session().messageLog().LogPlayTimer.isActive());
  QVERIFY(!replay.engine());
  QVERIFY(!replay.bar());

  // The item keeps the switch; the playback running goes on as it began.
  replay.menuItem()->trigger();
  QVERIFY(r.w->preferences().isOn(ReplayWiring::kBarOn));
  QVERIFY(replay.menuItem()->isChecked());
  QVERIFY(!replay.engine());
  r.w->PlayLog->trigger();  // stop
  QVERIFY(!r.w->session().messageLog().LogPlayTimer.isActive());
  r.w->PlayLog->trigger();  // start, now with the bar
  QVERIFY(replay.engine());
  QVERIFY(replay.bar()->isVisible());
  QVERIFY(!r.w->session().messageLog().LogPlayTimer.isActive());
  replay.menuItem()->trigger();
  QVERIFY(!r.w->preferences().isOn(ReplayWiring::kBarOn));
}

void TestReplayBar::seekInSlicesFromTheBar() {
  QTemporaryDir dir;
  const QString logPath = write(dir.filePath(QStringLiteral("gen.Log")), generated(20000));
  Replayer r(logPath, true);
  r.engine().pause();
  QTRY_VERIFY_WITH_TIMEOUT(r.engine().index(), 10000);
  r.engine().setSliceRecords(100);
  r.bar().goToEdit()->setText(QStringLiteral("0:01:00"));
  QTest::keyClick(r.bar().goToEdit(), Qt::Key_Return);
  QVERIFY(r.engine().seekRunning());
  // What would start another seek waits; the progress and Cancel show.
  QVERIFY(r.bar().workProgress()->isVisible());
  QVERIFY(r.bar().cancelButton()->isVisible());
  QVERIFY(!r.bar().stepButton()->isEnabled());
  QVERIFY(!r.bar().previousAlarmButton()->isEnabled());
  QVERIFY(!r.bar().nextAlarmButton()->isEnabled());
  QTest::mouseClick(r.bar().cancelButton(), Qt::LeftButton);
  QVERIFY(!r.engine().seekRunning());
  QVERIFY(!r.bar().workProgress()->isVisible());
  QVERIFY(r.bar().stepButton()->isEnabled());
  // Stopped where it had reached, every message fed handled: the panel a
  // one-shot seek to there gives.
  const qint64 reached = r.engine().fed();
  QVERIFY2(reached > 0 && reached < 1201, qPrintable(QString::number(reached)));
  QCOMPARE(r.w->session().ring().pendingCount(), 0);
  {
    Replayer b(logPath, true);
    b.engine().pause();
    QVERIFY(b.engine().seekToRecord(reached));
    QCOMPARE(r.cells(), b.cells());
  }
  // Sought again, it goes all the way, from the event loop.
  QTest::keyClick(r.bar().goToEdit(), Qt::Key_Return);
  QTRY_COMPARE(r.engine().fed(), qint64(1201));
  QVERIFY(!r.engine().seekRunning());
  QCOMPARE(r.bar().timeLabel()->text(), QStringLiteral("0:01:00.000 of 0:16:39.950"));
  QVERIFY(r.bar().nextAlarmButton()->isEnabled());
}

void TestReplayBar::indexCancelledFromTheBar() {
  QTemporaryDir dir;
  const QString logPath = write(dir.filePath(QStringLiteral("gen.Log")), generated(20000));
  Replayer r(logPath, true);
  r.engine().pause();
  if (!r.engine().indexing()) QSKIP("the index was in before it could be given up on");
  r.bar().refresh();
  QVERIFY(r.bar().indexProgress()->isVisible());
  QVERIFY(r.bar().cancelIndexButton()->isVisible());
  QTest::mouseClick(r.bar().cancelIndexButton(), Qt::LeftButton);
  QVERIFY(!r.bar().indexProgress()->isVisible());
  QVERIFY(!r.bar().cancelIndexButton()->isVisible());
  QTest::qWait(50);  // a result already on its way is dropped
  QVERIFY(!r.engine().index());
  QVERIFY(!r.bar().nextAlarmButton()->isEnabled());
  // The log still seeks by time.
  r.bar().goToEdit()->setText(QStringLiteral("0:00:10"));
  QTest::keyClick(r.bar().goToEdit(), Qt::Key_Return);
  QTRY_COMPARE(r.engine().fed(), qint64(201));
}

void TestReplayBar::exportOnAWorkerThread() {
  QTemporaryDir dir;
  const auto records = generated(20000);
  const QString logPath = write(dir.filePath(QStringLiteral("gen.Log")), records);
  Replayer r(logPath, true);
  r.engine().pause();
  QTRY_VERIFY_WITH_TIMEOUT(r.engine().index(), 10000);
  r.bar().setThreadedExportBytes(0);  // however small
  const QString dest = dir.filePath(QStringLiteral("incident.Log"));
  r.bar().fromEdit()->setText(QStringLiteral("0:00:10"));
  r.bar().toEdit()->setText(QStringLiteral("0:00:20"));
  r.dialogs.answerSaveFile(dest);
  r.dialogs.expectMessage();
  QTest::mouseClick(r.bar().exportButton(), Qt::LeftButton);
  QVERIFY(r.bar().exporting());
  QVERIFY(r.bar().workProgress()->isVisible());
  QVERIFY(!r.bar().exportButton()->isEnabled());
  QTRY_COMPARE(r.dialogs.asked().last().text, QStringLiteral("201 messages written to ") + dest);
  QVERIFY(!r.bar().exporting());
  QVERIFY(!r.bar().workProgress()->isVisible());
  QVERIFY(r.bar().exportButton()->isEnabled());
  messagelog::Reader reader;
  QVERIFY(reader.open(dest));
  for (int i = 200; i <= 400; ++i) {
    const auto got = reader.next();
    QVERIFY(got);
    QCOMPARE(got->message, records[i].message);
  }
  QVERIFY(!reader.next());
}

QTEST_MAIN(TestReplayBar)
#include "tst_replaybar.moc"

void TestReplayBar::seekPassesOverAlarmsQuietly() {
  QTemporaryDir dir;
  const QString logPath = write(dir.filePath(QStringLiteral("gen.Log")), generated(2000));
  RecordingTone tone;  // outlives the monitor whose player may sound into it
  Replayer r(logPath, true);
  MonitorSession &s = r.w->session();
  RecordingMailer mailer;
  s.alarms().setTone(tone);
  s.alarms().pager().setMailer(mailer);
  r.settings.MailPagees = QStringLiteral("ops@example.net");
  r.settings.MailSmtp = QStringLiteral("smtp://127.0.0.1:1");
  r.w->AllowSounds->setChecked(true);
  r.w->EnablePager->setChecked(true);
  r.engine().pause();
  const int listed = r.w->AlarmsList->count();

  // Records 250, 750, 1250 and 1750 are alarms.
  QVERIFY(r.engine().seekToRecord(1800));
  QCOMPARE(r.w->AlarmsList->count(), listed + 4);
  QVERIFY(tone.played().isEmpty());
  QVERIFY(mailer.calls().isEmpty());
  QVERIFY(r.w->AllowSounds->isChecked());
  QVERIFY(r.w->EnablePager->isChecked());

  // Back to the start and forward again: as quiet, and what was off stays off.
  r.w->EnablePager->setChecked(false);
  QVERIFY(r.engine().seekToRecord(300));
  QVERIFY(tone.played().isEmpty());
  QVERIFY(r.w->AllowSounds->isChecked());
  QVERIFY(!r.w->EnablePager->isChecked());
}

QString TestReplayBar::alarmRecording() {
  if (!alarmLog_.isEmpty()) return alarmLog_;
  const QString path = recordings_.filePath(QStringLiteral("Alarms.Log"));
  QStringList live;
  const QString failed =
      recordAgainstRelaySim(path, live, {QStringLiteral("--alarm-interval"), QStringLiteral("50")});
  if (!failed.isEmpty())
    qWarning("%s", qPrintable(failed));
  else
    alarmLog_ = path;
  return alarmLog_;
}

void TestReplayBar::backwardsGivesPlayedState_data() {
  QTest::addColumn<QString>("toEnd");  // "seek" or "play"
  QTest::addColumn<bool>("previousAlarm");
  QTest::newRow("seek to the end, back to the middle") << "seek" << false;
  QTest::newRow("play to the end, back to the middle") << "play" << false;
  QTest::newRow("seek to the end, previous alarm") << "seek" << true;
}

void TestReplayBar::backwardsGivesPlayedState() {
  QFETCH(QString, toEnd);
  QFETCH(bool, previousAlarm);
  const QString logPath = alarmRecording();
  QVERIFY(!logPath.isEmpty());

  Replayer a(logPath, true);
  a.engine().pause();
  QTRY_VERIFY_WITH_TIMEOUT(a.engine().index(), 10000);
  const qint64 count = a.engine().index()->recordCount();
  QVERIFY2(a.engine().index()->alarmCount() >= 4,
           qPrintable(QString::number(a.engine().index()->alarmCount())));
  const QStringList before = alarmLines(*a.w->AlarmsList);
  if (toEnd == u"seek") {
    QVERIFY(a.engine().seekToRecord(count));
  } else {
    // Played one message at a time through the monitor's inbound ring, as
    // the bar's Step plays: paused at the end, the playback does not end.
    while (a.engine().step())
      if (a.engine().fed() % 500 == 0) QTRY_COMPARE(a.w->session().ring().pendingCount(), 0);
    QVERIFY(a.engine().atEnd());
    QTRY_COMPARE(a.w->session().ring().pendingCount(), 0);
  }
  const QStringList atEnd = a.cells();
  const QStringList linesAtEnd = alarmLines(*a.w->AlarmsList);
  QVERIFY(linesAtEnd.size() > before.size());
  if (previousAlarm) {
    // To just after the last alarm, then back over it.
    QVERIFY(a.engine().previousAlarm());
    QVERIFY(a.engine().previousAlarm());
  } else {
    QVERIFY(a.engine().seekToRecord(count / 2));
    QVERIFY(a.cells() != atEnd);
  }
  const qint64 target = a.engine().fed();
  QVERIFY(target < count);
  QVERIFY(alarmLines(*a.w->AlarmsList).size() < linesAtEnd.size());

  // A fresh monitor played one message at a time to the same record.
  Replayer b(logPath, true);
  b.engine().pause();
  while (b.engine().fed() < target) QVERIFY(b.engine().step());
  QTRY_COMPARE(b.w->session().ring().pendingCount(), 0);
  QCOMPARE(a.cells(), b.cells());
  QCOMPARE(alarmLines(*a.w->AlarmsList), alarmLines(*b.w->AlarmsList));
  QCOMPARE(a.w->LastAlarm->text().section(QLatin1String("---"), 1),
           b.w->LastAlarm->text().section(QLatin1String("---"), 1));
  QCOMPARE(a.w->session().alarms().list().mark().added,
           b.w->session().alarms().list().mark().added);
}

void TestReplayBar::backwardsForgetsWhatCameLater() {
  // Span 1 from the start, an alarm; span 3, a mark of trouble on span 1
  // and a second alarm only later.
  QTemporaryDir dir;
  const QString logPath =
      write(dir.filePath(QStringLiteral("later.Log")), {{0, "t101,30170,10,5,0"},
                                                        {100, "A#5 Span 1 alarm"},
                                                        {200, "t102,30171,2,0,0"},
                                                        {5000, "t301,30172,10,5,0"},
                                                        {5100, "t101,0,0,0,0"},
                                                        {5200, "c101 Blocked"},
                                                        {5300, "A#6 Span 3 alarm"}});
  Replayer r(logPath, true);
  MonitorSession &s = r.w->session();
  r.engine().pause();
  const int listed = r.w->AlarmsList->count();
  const QString banner = r.w->LastAlarm->text();
  const int waiting = s.alarmHandling().book().unacknowledged();
  QVERIFY(r.engine().seekToRecord(3));
  const QStringList middle = r.cells();
  const QString middleBanner = r.w->LastAlarm->text();

  QVERIFY(r.engine().seekToRecord(7));
  QVERIFY(s.table().cell(301));
  QVERIFY(s.panel().Trace(3));
  QCOMPARE(r.w->AlarmsList->count(), listed + 2);

  // Back: span 3, its label and the later alarm are gone, cell 101 is as
  // it was, the first alarm is listed once.
  QVERIFY(r.engine().seekToRecord(3));
  QCOMPARE(r.cells(), middle);
  QVERIFY(!s.table().cell(301));
  QVERIFY(!s.table().spanLabel(3));
  QVERIFY(!s.panel().Trace(3));
  QCOMPARE(s.table().GblBrdMax(), qint16{1});
  QCOMPARE(r.w->AlarmsList->count(), listed + 1);
  QCOMPARE(r.w->LastAlarm->text(), middleBanner);
  // The alarm handling saw the line leave; with tracking off no line
  // waits, and a replayed line waits for nobody.
  QCOMPARE(s.alarmHandling().book().size(), listed + 1);
  QCOMPARE(s.alarmHandling().book().unacknowledged(), waiting);

  // Back before the first alarm: the banner the monitor had before the log.
  QVERIFY(r.engine().seekToRecord(1));
  QCOMPARE(r.w->AlarmsList->count(), listed);
  QCOMPARE(r.w->LastAlarm->text(), banner);

  // Forward again: span 3 comes back as new, with its label.
  QVERIFY(r.engine().seekToRecord(7));
  QVERIFY(s.table().cell(301));
  QVERIFY(s.panel().Trace(3));
  QCOMPARE(r.w->AlarmsList->count(), listed + 2);

  // Looping starts over from the same state.
  r.engine().setLoop(true);
  r.engine().setSpeed(replay::ReplayEngine::kAsFastAsPossible);
  r.engine().resume();
  QTRY_VERIFY_WITH_TIMEOUT(r.engine().fed() < 7, 10000);
  r.engine().pause();
  QTRY_COMPARE(s.ring().pendingCount(), 0);
  QVERIFY(r.w->AlarmsList->count() <= listed + 2);
}

void TestReplayBar::backFromAStateKept() {
  // Long enough for states to be kept on the way to its end.
  QTemporaryDir dir;
  const QString logPath = write(dir.filePath(QStringLiteral("long.Log")),
                                generated(int(3 * replay::ReplayEngine::kKeepEvery + 700)));
  Replayer a(logPath, true);
  a.engine().pause();
  QTRY_VERIFY_WITH_TIMEOUT(a.engine().index(), 10000);
  QVERIFY(a.engine().seekToRecord(a.engine().index()->recordCount()));
  QVERIFY(a.engine().keptCount() > 0);
  QVERIFY(a.engine().previousAlarm());
  QVERIFY(a.engine().previousAlarm());
  QVERIFY(a.engine().seekTo(a.engine().positionMs() - 20000));
  const qint64 target = a.engine().fed();
  QVERIFY(target > 3 * replay::ReplayEngine::kKeepEvery - 1000);

  // A fresh monitor played one message at a time to the same record.
  Replayer b(logPath, true);
  b.engine().pause();
  while (b.engine().fed() < target) {
    QVERIFY(b.engine().step());
    if (b.engine().fed() % 500 == 0) QTRY_COMPARE(b.w->session().ring().pendingCount(), 0);
  }
  QTRY_COMPARE(b.w->session().ring().pendingCount(), 0);
  QCOMPARE(a.cells(), b.cells());
  QCOMPARE(alarmLines(*a.w->AlarmsList), alarmLines(*b.w->AlarmsList));
  QCOMPARE(a.w->LastAlarm->text().section(QLatin1String("---"), 1),
           b.w->LastAlarm->text().section(QLatin1String("---"), 1));
  QCOMPARE(a.w->session().alarms().list().mark().added,
           b.w->session().alarms().list().mark().added);
  QCOMPARE(a.w->session().alarmHandling().book().unacknowledged(),
           b.w->session().alarmHandling().book().unacknowledged());
}

void TestReplayBar::spanOfJoinedRecordings() {
  // Two recordings in one file: the second starts again at 0.
  QTemporaryDir dir;
  const QString logPath =
      write(dir.filePath(QStringLiteral("joined.Log")),
            {{0, "W"}, {5000, "t101,30170,10,5,0"}, {10930, "W"}, {0, "W"}, {10, "W"}});
  ManualClock clock;
  ScriptedDialogs dialogs;
  replay::ReplayEngine engine(clock, {});
  QVERIFY(engine.open(logPath));
  engine.pause();
  QTRY_VERIFY_WITH_TIMEOUT(engine.index(), 10000);
  replay::ReplayBar bar(engine, dialogs);
  QVERIFY(engine.seekToRecord(3));  // the end of the first
  bar.refresh();
  QCOMPARE(bar.timeLabel()->text(), QStringLiteral("0:00:10.930 of 0:00:10.930"));
  QCOMPARE(bar.position()->value(), bar.position()->maximum());
  QVERIFY(engine.seekToRecord(5));
  bar.refresh();
  QCOMPARE(bar.timeLabel()->text(), QStringLiteral("0:00:00.010 of 0:00:10.930"));
  QVERIFY(bar.position()->value() < bar.position()->maximum() / 100);  // near the start
}
