// A recording made against relay-sim, played back in demonstration mode,
// rebuilds the same channel panel: the cell model after the live run (at the
// moment recording stopped) and after the playback are the same.

#include <QAction>
#include <QTemporaryDir>
#include <QTest>

#include "app/Settings.h"
#include "common/CellModel.h"
#include "common/RelaySimProcess.h"
#include "gateway_view/ChannelTable.h"
#include "main_window/MonitorMain.h"
#include "main_window/MonitorSession.h"
#include "main_window/StandaloneMonitor.h"
#include "platform/ScriptedDialogs.h"
#include "relay/RelayLink.h"
#include "tools/MessageLogRecorder.h"

namespace {
QStringList describe(const ChannelTable &table) { return describeCells(table); }
}  // namespace

class TestRecordPlayback : public QObject {
  Q_OBJECT

 private slots:
  void playbackRebuildsThePanel();
};

void TestRecordPlayback::playbackRebuildsThePanel() {
  QTemporaryDir dir;
  const QString logPath = dir.filePath(QStringLiteral("Monitor.Log"));
  QStringList live;

  {
    RelaySimProcess sim;
    QVERIFY(sim.start({QStringLiteral("--spans"), QStringLiteral("3"), QStringLiteral("--traffic"),
                       QStringLiteral("--traffic-interval"), QStringLiteral("10"),
                       QStringLiteral("--seed"), QStringLiteral("7")}));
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

    // Recording from before the first message.
    dialogs.answerYesNo(true);
    w.LogMsgs->trigger();
    QVERIFY(w.session().messageLog().recording());
    w.Load({});
    QTRY_VERIFY2(w.session().table().cell(331) != nullptr,
                 qPrintable(QString::number(w.session().table().cells().size())));
    QTest::qWait(1500);  // calls come and go
    w.LogMsgs->trigger();
    QVERIFY(!w.session().messageLog().recording());
    // Every message taken so far is in the file and handled; nothing after.
    live = describe(w.session().table());
    w.close();
  }
  QVERIFY(live.size() >= 93);

  Settings settings;
  settings.DemoMode = true;
  settings.RelayProtocol = 0;
  settings.RelayIp = QStringLiteral("127.0.0.1");
  settings.RelayTcpPort = 0;  // no relay after the playback
  settings.LogFilePath = logPath;
  ScriptedDialogs dialogs;
  dialogs.expectMessage();  // "End Of Play Back of Log File "
  StandaloneMonitor w(settings, dialogs);
  w.EndProgram = [](int) {};
  w.Load({});
  QVERIFY(w.session().messageLog().playing());
  QTRY_VERIFY_WITH_TIMEOUT(!w.session().messageLog().playing(), 20000);
  QCOMPARE(dialogs.asked().last().text, QStringLiteral("End Of Play Back of Log File ") + logPath);
  QTRY_COMPARE(w.session().ring().pendingCount(), 0);
  QCOMPARE(describe(w.session().table()), live);
  w.close();
}

QTEST_MAIN(TestRecordPlayback)
#include "tst_recordplayback.moc"
