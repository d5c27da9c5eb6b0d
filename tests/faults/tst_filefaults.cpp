// Files that fail under the running monitor: the message log on a full disk
// or in a read-only folder, a debug file that cannot be created, the
// configuration file written into a read-only folder or onto a full disk,
// graph files cut short, 100 MB long or not files at all. After each fault
// the window answers, what the relay sends is still dispatched, and a
// recording started afterwards holds exactly those messages, in order.

#include <sys/stat.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTest>

#include "app/IniFile.h"
#include "app/MakeIniFile.h"
#include "common/FileFaults.h"
#include "common/LoopbackRelay.h"
#include "common/RecordingMonitor.h"
#include "main_window/MainWindowView.h"
#include "platform/RecordingLauncher.h"
#include "summary/ActivitySummary.h"
#include "summary/GraphFile.h"
#include "summary/SummaryWindows.h"
#include "tools/DebugInfo.h"

namespace {

constexpr int kWaitMs = RecordingMonitor::kWaitMs;

QByteArray ReadAll(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool WriteAll(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A graph file with a value in every field.
QByteArray GraphText() {
  std::array<SummaryData::Series, SummaryData::kSeries> values{};
  for (int s = 0; s < SummaryData::kSeries; ++s)
    for (int r = 0; r < SummaryData::kRows; ++r) values[s][r] = static_cast<float>(s * 100 + r);
  return graphfile::Write(values);
}

// The relay and a monitor connected to it, not recording yet.
struct Rig {
  LoopbackRelay relay;
  std::unique_ptr<RecordingMonitor> m;

  bool start() {
    if (!relay.listen()) return false;
    m = std::make_unique<RecordingMonitor>(relay.port());
    m->settings.WatchdogTo = 150;
    m->start(false);
    return QTest::qWaitFor([&] { return relay.connected() && m->s().state().StartupDone; },
                           kWaitMs);
  }

  // Recording into a fresh file from here on takes exactly what follows.
  bool recordsAfterwards() {
    m->live().LogFilePath = m->dir.filePath(QStringLiteral("after.log"));
    m->dialogs.answerYesNo(true);
    m->w().LogMsgs->trigger();
    if (!m->s().messageLog().recording()) return false;
    const QList<QByteArray> batch = Numbered("Inext", 30);
    relay.send(batch);
    return m->waitLogged(batch) && Without(m->logged()) == batch && m->answers();
  }
};

}  // namespace

class TestFileFaults : public QObject {
  Q_OBJECT

 private slots:
  void logFileFaults_data();
  void logFileFaults();
  void debugFileCannotBeCreated_data();
  void debugFileCannotBeCreated();
  void makeIniFileFaults_data();
  void makeIniFileFaults();
  void graphFileFaults_data();
  void graphFileFaults();
};

void TestFileFaults::logFileFaults_data() {
  QTest::addColumn<QString>("where");  // "full disk", "read-only folder"
  QTest::addColumn<QString>("told");   // start of the message shown
  QTest::newRow("on /dev/full") << "full disk"
                                << "Cannot write /dev/full, recording stopped.";
  QTest::newRow("in a read-only folder") << "read-only folder"
                                         << "Cannot create ";
}

void TestFileFaults::logFileFaults() {
  QFETCH(QString, where);
  QFETCH(QString, told);
  Rig rig;
  QVERIFY(rig.start());
  RecordingMonitor &m = *rig.m;
  const QString folder = m.dir.filePath(QStringLiteral("ro"));
  QVERIFY(QDir().mkpath(folder));

  {
    std::unique_ptr<ReadOnlyFolder> readOnly;
    if (where == QLatin1String("full disk")) {
      m.live().LogFilePath = QStringLiteral("/dev/full");
    } else {
      readOnly = std::make_unique<ReadOnlyFolder>(folder);
      QVERIFY(readOnly->holds());
      m.live().LogFilePath = QDir(folder).filePath(QStringLiteral("Monitor.Log"));
    }
    m.dialogs.answerYesNo(true);  // "This will erase ..."
    m.dialogs.expectMessage();
    m.w().LogMsgs->trigger();
    const QList<QByteArray> during = Numbered("Iduring", 20);
    rig.relay.send(during);
    // The operator is told, and the label does not claim a recording.
    QTRY_COMPARE_WITH_TIMEOUT(m.dialogs.remaining(), 0, kWaitMs);
    QVERIFY2(m.dialogs.asked().last().text.startsWith(told),
             qPrintable(m.dialogs.asked().last().text));
    QTRY_VERIFY_WITH_TIMEOUT(!m.s().messageLog().recording(), kWaitMs);
    QVERIFY(!m.w().LogMsgs->isChecked());
    QVERIFY(m.w().PlayLog->isEnabled());
    // Every message was still taken.
    QTRY_VERIFY_WITH_TIMEOUT(m.debug().collectedText().contains(QLatin1String("during19")),
                             kWaitMs);
    QVERIFY(m.answers());
  }
  QVERIFY(rig.recordsAfterwards());
}

void TestFileFaults::debugFileCannotBeCreated_data() {
  QTest::addColumn<QString>("where");
  QTest::newRow("in a read-only folder") << "ro/debug.dbg";
  QTest::newRow("in a missing folder") << "missing/debug.dbg";
}

void TestFileFaults::debugFileCannotBeCreated() {
  QFETCH(QString, where);
  Rig rig;
  QVERIFY(rig.start());
  RecordingMonitor &m = *rig.m;
  m.live().LogFilePath = m.dir.filePath(QStringLiteral("before.log"));
  m.dialogs.answerYesNo(true);
  m.w().LogMsgs->trigger();
  QVERIFY(QDir().mkpath(m.dir.filePath(QStringLiteral("ro"))));
  ReadOnlyFolder readOnly(m.dir.filePath(QStringLiteral("ro")));
  QVERIFY(readOnly.holds());

  DebugInfo &debug = m.debug();
  const QString path = m.dir.filePath(where);
  m.dialogs.answerSaveFile(path);
  m.dialogs.expectMessage();
  debug.ToFile->click();
  QVERIFY(!debug.ToFile->isChecked());
  QVERIFY(m.dialogs.asked().last().text.contains(path));
  QVERIFY(!QFile::exists(path));

  // Messages go on into the window and the recording, in order.
  const QList<QByteArray> batch = Numbered("Iafter", 40);
  rig.relay.send(batch);
  QVERIFY(m.waitLogged(batch));
  QCOMPARE(Without(m.logged()), batch);
  QVERIFY(debug.collectedText().contains(QLatin1String("after39")));
  QVERIFY(m.answers());
}

void TestFileFaults::makeIniFileFaults_data() {
  QTest::addColumn<QString>("fault");
  QTest::newRow("read-only folder") << "read-only folder";
  QTest::newRow("full disk") << "full disk";
}

void TestFileFaults::makeIniFileFaults() {
  QFETCH(QString, fault);
  QTemporaryDir dir;
  const QString ini = dir.filePath(QStringLiteral("overseer.ini"));
  const QByteArray oldText = "TCP, 1\r\nTITLE, \"before\"\r\n";
  const QByteArray olderText = "TITLE, \"long before\"\r\n";
  QVERIFY(WriteAll(ini, oldText));
  QVERIFY(WriteAll(ini + QStringLiteral(".old"), olderText));

  Settings settings;
  settings.IniPath = ini;
  settings.WindowTitle = QStringLiteral("after the change");
  RecordingLauncher launcher;
  {
    std::unique_ptr<ReadOnlyFolder> readOnly;
    std::unique_ptr<FileSizeLimit> full;
    if (fault == QLatin1String("read-only folder")) {
      readOnly = std::make_unique<ReadOnlyFolder>(dir.path());
      QVERIFY(readOnly->holds());
    } else {
      full = std::make_unique<FileSizeLimit>(8);
    }
    MakeIniFile(settings, IniWindowStateFrom(settings), launcher);
  }
  // The file the monitor starts from is there as it was, and so is its
  // backup; the editor is shown the file that is in place.
  QCOMPARE(ReadAll(ini), oldText);
  QCOMPARE(ReadAll(ini + QStringLiteral(".old")), olderText);
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
  QCOMPARE(launcher.calls().size(), 1);
  QCOMPARE(launcher.calls().first().program, ini);

  // With room again the write goes through and keeps the old file.
  MakeIniFile(settings, IniWindowStateFrom(settings), launcher);
  QCOMPARE(ReadAll(ini + QStringLiteral(".old")), oldText);
  QVERIFY(ReadAll(ini).contains("after the change"));
}

void TestFileFaults::graphFileFaults_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<bool>("readable");
  QTest::newRow("truncated mid-row") << "truncated" << false;
  QTest::newRow("100 MB of rows after the 48") << "long rows" << true;
  QTest::newRow("100 MB in one number") << "long number" << false;
  QTest::newRow("a fifo") << "fifo" << false;
  QTest::newRow("a folder") << "folder" << false;
}

void TestFileFaults::graphFileFaults() {
  QFETCH(QString, kind);
  QFETCH(bool, readable);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("peer.gph"));
  const QByteArray good = GraphText();
  if (kind == QLatin1String("truncated")) {
    QVERIFY(WriteAll(path, good.left(good.indexOf("\r\n 30 ") + 20)));
  } else if (kind == QLatin1String("long rows") || kind == QLatin1String("long number")) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    const QByteArray filler =
        kind == QLatin1String("long rows") ? good.repeated(64) : QByteArray(1 << 20, '7');
    if (kind == QLatin1String("long rows")) f.write(good);
    while (f.size() < 100 * 1024 * 1024) f.write(filler);
  } else if (kind == QLatin1String("fifo")) {
    QVERIFY(mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
  } else {
    QVERIFY(QDir().mkpath(path));
  }

  Rig rig;
  QVERIFY(rig.start());
  RecordingMonitor &m = *rig.m;
  m.dialogs.answerYesNo(true);
  m.w().LogMsgs->trigger();
  SummaryWindows &summaries = m.s().summaries();
  const qint16 slot = summaries.SummaryWinIdx;
  if (!readable) m.dialogs.expectMessage();  // "Error opening file"
  summaries.NewGraphFromFile(path);
  QCOMPARE(m.dialogs.remaining(), 0);
  if (readable) {
    QVERIFY(summaries.SummaryWinIdx != slot);
    ActivitySummary *w = summaries.SummaryWins[summaries.SummaryWinIdx];
    QVERIFY(w && w->isVisible());
    QCOMPARE(w->data.values[4][47], 447.0f);
  } else {
    QCOMPARE(summaries.SummaryWinIdx, slot);
    for (const auto &w : summaries.SummaryWins) QVERIFY(!w || !w->isVisible());
  }

  // The relay's messages are still taken, all of them, in order.
  const QList<QByteArray> batch = Numbered("Iafter", 30);
  rig.relay.send(batch);
  QVERIFY(m.waitLogged(batch));
  QCOMPARE(Without(m.logged()), batch);
  QVERIFY(m.answers());
}

QTEST_MAIN(TestFileFaults)
#include "tst_filefaults.moc"
