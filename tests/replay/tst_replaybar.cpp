// The replay bar in a running monitor. A recording made against relay-sim,
// sought to its middle and to its end, gives the panel that playing it
// gives, cell by cell; the bar's controls reach the engine and export an
// incident; with the bar switched off Play Log File plays as it always has.

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "alarms/AlarmSubsystem.h"
#include "alarms/Pager.h"
#include "app/Settings.h"
#include "common/CellModel.h"
#include "common/RelaySimProcess.h"
#include "main_window/MonitorMain.h"
#include "main_window/MonitorSession.h"
#include "main_window/ReplayWiring.h"
#include "platform/RecordingMailer.h"
#include "platform/RecordingTone.h"
#include "platform/ScriptedDialogs.h"
#include "preferences/Preferences.h"
#include "relay/RelayLink.h"
#include "replay/ReplayBar.h"
#include "replay/ReplayEngine.h"
#include "tools/MessageLog.h"
#include "tools/MessageLogControl.h"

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
    w = std::make_unique<MonitorMain>(settings, dialogs);
    w->EndProgram = [](int) {};
    if (bar) w->preferences().setValue(ReplayWiring::kBarOn, true);
    w->Load({});
  }
  ~Replayer() { w->close(); }
  replay::ReplayEngine &engine() { return *w->session().replay().engine(); }
  replay::ReplayBar &bar() { return *w->session().replay().bar(); }
  QStringList cells() { return describeCells(w->session().table()); }
};

QString recordAgainstRelaySim(const QString &logPath, QStringList &live) {
  RelaySimProcess sim;
  if (!sim.start({QStringLiteral("--spans"), QStringLiteral("3"), QStringLiteral("--traffic"),
                  QStringLiteral("--traffic-interval"), QStringLiteral("10"),
                  QStringLiteral("--seed"), QStringLiteral("11")}))
    return QStringLiteral("relay-sim did not start");
  Settings settings;
  settings.RelayProtocol = 0;  // TCP
  settings.RelayIp = QStringLiteral("127.0.0.1");
  settings.RelayTcpPort = static_cast<qint16>(sim.tcpPort);
  settings.LogFilePath = logPath;
  ScriptedDialogs dialogs;
  MonitorMain w(settings, dialogs);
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

}  // namespace

class TestReplayBar : public QObject {
  Q_OBJECT

 private slots:
  void seekStateEqualsPlayedState();
  void barControlsAndExport();
  void switchedOffPlaysAsBefore();
  void seekPassesOverAlarmsQuietly();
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
  QVERIFY(!r.w->LogPlayTimer.isActive());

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
  QCOMPARE(r.engine().fed(), qint64(1201));
  QCOMPARE(r.bar().timeLabel()->text(), QStringLiteral("0:01:00.000 of 0:16:39.950"));
  QTest::mouseClick(r.bar().nextAlarmButton(), Qt::LeftButton);
  QCOMPARE(r.engine().fed(), qint64(1251));
  QTest::mouseClick(r.bar().stepButton(), Qt::LeftButton);
  QCOMPARE(r.engine().fed(), qint64(1252));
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
  QVERIFY(r.w->LogPlayTimer.isActive());
  QVERIFY(!replay.engine());
  QVERIFY(!replay.bar());

  // The item keeps the switch; the playback running goes on as it began.
  replay.menuItem()->trigger();
  QVERIFY(r.w->preferences().isOn(ReplayWiring::kBarOn));
  QVERIFY(replay.menuItem()->isChecked());
  QVERIFY(!replay.engine());
  r.w->PlayLog->trigger();  // stop
  QVERIFY(!r.w->LogPlayTimer.isActive());
  r.w->PlayLog->trigger();  // start, now with the bar
  QVERIFY(replay.engine());
  QVERIFY(replay.bar()->isVisible());
  QVERIFY(!r.w->LogPlayTimer.isActive());
  replay.menuItem()->trigger();
  QVERIFY(!r.w->preferences().isOn(ReplayWiring::kBarOn));
}

QTEST_MAIN(TestReplayBar)
#include "tst_replaybar.moc"

void TestReplayBar::seekPassesOverAlarmsQuietly() {
  QTemporaryDir dir;
  const QString logPath = write(dir.filePath(QStringLiteral("gen.Log")), generated(2000));
  Replayer r(logPath, true);
  MonitorSession &s = r.w->session();
  RecordingTone tone;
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
