// The watchdog's reports through a relay session with no relay, under
// QCoreApplication: each line it lists comes with its report, as the
// session's signal and as the alarms' watchdogLine() while the log adds the
// line; a relay alarm added meanwhile has none.

#include <QSignalSpy>
#include <QTest>

#include "alarms/AlarmIntake.h"
#include "alarms/AlarmLog.h"
#include "alarms/Watchdog.h"
#include "platform/Clock.h"
#include "platform/RecordingProcessControl.h"
#include "platform/Yield.h"
#include "preferences/Preferences.h"
#include "session/RelaySession.h"
#include "session/SessionAlarms.h"

namespace {

struct Services {
  SystemClock clock;
  RecordingProcessControl processControl;
  Preferences preferences;
  SessionServices services{clock, [](int ms) { Yield(ms); }, processControl, preferences,
                           QStringLiteral("DESK-7")};
};

using Kind = WatchdogReport::Kind;

}  // namespace

class TestSessionWatchdog : public QObject {
  Q_OBJECT

 private slots:
  void linesComeWithTheirReports_data();
  void linesComeWithTheirReports();

 private:
  Services s_;
};

void TestSessionWatchdog::linesComeWithTheirReports_data() {
  QTest::addColumn<bool>("relayDown");
  QTest::addColumn<int>("silent");
  QTest::addColumn<int>("back");
  QTest::newRow("gateway") << false << int(Kind::GatewaySilent) << int(Kind::GatewayBack);
  QTest::newRow("relay") << true << int(Kind::RelaySilent) << int(Kind::RelayBack);
}

void TestSessionWatchdog::linesComeWithTheirReports() {
  QFETCH(bool, relayDown);
  QFETCH(int, silent);
  QFETCH(int, back);
  RelaySession session(Settings{}, s_.services);
  session.state().RelayDown = relayDown;
  QList<int> reported;
  connect(&session, &RelaySession::watchdogReported, this,
          [&reported](const WatchdogReport &r) { reported << int(r.kind); });
  // Per line added: the kind of its report, or -1 for none.
  QList<int> lines;
  QStringList texts;
  AlarmLog &log = session.alarms().log();
  connect(&log, &AlarmLog::linesAdded, this, [&](int first, int last) {
    const WatchdogReport *report = session.alarms().watchdogLine();
    for (int row = first; row <= last; ++row) {
      lines << (report ? int(report->kind) : -1);
      texts << (report ? report->text : QString());
    }
  });

  Watchdog &watchdog = session.watchdog();
  for (int i = 0; i <= Watchdog::kTimeoutTicks; ++i) watchdog.onTimer3();
  session.alarms().intake().AlarmMessage("#7 Fan failure");
  watchdog.onTimer3();  // the outage goes on: no new line
  watchdog.heartbeat();
  watchdog.onTimer3();

  QCOMPARE(reported, (QList<int>{silent, back}));
  QCOMPARE(lines, (QList<int>{silent, -1, back}));
  const QString out = Watchdog::notRespondingText(relayDown);
  QCOMPARE(texts, (QStringList{out, QString(), Watchdog::backText(out)}));
  QVERIFY(session.alarms().watchdogLine() == nullptr);
}

QTEST_GUILESS_MAIN(TestSessionWatchdog)
#include "tst_sessionwatchdog.moc"
