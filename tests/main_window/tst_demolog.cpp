// The recorded demonstration shipped in data/: every line of demo.log is a
// record whose message a log reader takes back whole (no line end, no
// quote), its offsets never go back, and DEMO mode with demo-recorded.ini
// (its log path written in full, as scripts/demo does) plays it into the
// panel: all sixteen spans fill without any relay.

#include <QSet>
#include <QTest>

#include "app/IniFile.h"
#include "app/Settings.h"
#include "gateway_view/ChannelTable.h"
#include "main_window/MonitorMain.h"
#include "main_window/MonitorSession.h"
#include "main_window/StandaloneMonitor.h"
#include "platform/ScriptedDialogs.h"
#include "tools/MessageLog.h"
#include "tools/MessageLogRecorder.h"

namespace {

const QString kLog = QStringLiteral(LOOKOUT_DATA "/demo.log");
constexpr int kChannels = 16 * 31;

}  // namespace

class TestDemoLog : public QObject {
  Q_OBJECT

 private slots:
  void everyLineIsARecord();
  void demoModePlaysIt();
};

void TestDemoLog::everyLineIsARecord() {
  messagelog::Reader reader;
  QVERIFY(reader.open(kLog));
  int records = 0;
  qint32 last = 0;
  QSet<char> types;
  while (const auto r = reader.next()) {
    const QByteArray &m = r->message;
    QVERIFY2(!m.contains('\r') && !m.contains('\n') && !m.contains('"'), m.constData());
    QVERIFY2(r->offsetMs >= last, m.constData());
    last = r->offsetMs;
    if (!m.isEmpty()) types.insert(m[0]);
    ++records;
  }
  QCOMPARE(reader.skipped(), 0);
  QVERIFY(records > 1000);
  QVERIFY(last > 60000);  // minutes of the gateway, not a moment
  // A living gateway: statuses, call texts, heartbeats, link load, alarms,
  // failed-call counts.
  for (char type : {'t', 'c', 'W', 'G', 'A', 'S', '-'}) {
    QVERIFY2(types.contains(type), QByteArray(1, type).constData());
  }
}

void TestDemoLog::demoModePlaysIt() {
  Settings settings;
  QVERIFY(ReadIniFile(QStringLiteral(LOOKOUT_DATA "/demo-recorded.ini"), settings));
  QVERIFY(settings.DemoMode);
  settings.LogFilePath = kLog;
  settings.ComputerName = QStringLiteral("DESK-7");
  ScriptedDialogs dialogs;
  StandaloneMonitor w(settings, dialogs);
  w.EndProgram = [](int) {};
  w.Load({});
  QVERIFY(w.session().messageLog().playing());
  QTRY_COMPARE_WITH_TIMEOUT(w.session().table().cells().size(), size_t(kChannels), 20000);
  int busy = 0;
  for (const auto &[ch, cell] : w.session().table().cells()) {
    busy += cell.Sh_State.toolTip().endsWith(QStringLiteral(" Idle")) ? 0 : 1;
  }
  QVERIFY2(busy > kChannels / 4 && busy < kChannels * 9 / 10, qPrintable(QString::number(busy)));
  QVERIFY(w.session().messageLog().playing());
  w.close();
}

QTEST_MAIN(TestDemoLog)
#include "tst_demolog.moc"
