// The watchdog as the main window runs it: the heartbeat, clock and
// acknowledgement messages through the dispatcher, the bar WD_Progress, the
// window's height at the end of start-up in each window state, and Timer2
// ticking through the waits of the load.

#include <QAction>
#include <QLabel>
#include <QTest>

#include "alarms/Watchdog.h"
#include "app/RunState.h"
#include "app/Settings.h"
#include "gateway_view/ChannelTable.h"
#include "main_window/MonitorMain.h"
#include "main_window/MonitorSession.h"
#include "main_window/MonitorWidgets.h"
#include "main_window/StandaloneMonitor.h"
#include "platform/ScriptedDialogs.h"
#include "platform/Twips.h"
#include "relay/MessageRing.h"
#include "relay/RelayLink.h"

namespace {

// 5 twips to the pixel.
constexpr int kDpi = 288;

// A window that is not connected to any relay: Refresh Info gives up at once.
struct Window {
  Settings settings;
  ScriptedDialogs dialogs;
  std::unique_ptr<MonitorMain> w;

  Window() {
    settings.RelayProtocol = 0;
    settings.RelayIp = QStringLiteral("127.0.0.1");
    settings.RelayTcpPort = 1;  // nobody listens there
    w = std::make_unique<StandaloneMonitor>(settings, dialogs);
    w->EndProgram = [](int) {};
    RelayLink::Timing timing;
    timing.replyPasses = 1;
    timing.maxConnectPasses = 1;
    s().link().setTiming(timing);
    s().link().setWait([](int) {});
  }
  MonitorSession &s() { return w->session(); }
  Watchdog &dog() { return s().watchdog(); }
  RunState &state() { return s().state(); }
  void ticks(int n) {
    for (int i = 0; i < n; ++i) dog().onTimer3();
  }
};

}  // namespace

class TestWatchdogWiring : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { Twips::setDpi(kDpi); }
  void messages_data();
  void messages();
  void barThroughAnOutage();
  void keepAliveAcknowledged();
  void startupHeight_data();
  void startupHeight();
  void timer2TicksDuringTheLoad();
};

void TestWatchdogWiring::messages_data() {
  QTest::addColumn<int>("before");
  QTest::addColumn<QByteArray>("message");
  QTest::addColumn<int>("after");
  QTest::newRow("W during an outage") << 120 << QByteArray("W") << 0;
  QTest::newRow("W while counting") << 30 << QByteArray("W") << 0;
  QTest::newRow("T at 30") << 30 << QByteArray("T12:00:00") << 30;
  QTest::newRow("T at 50") << 50 << QByteArray("T12:00:00") << 50;
  QTest::newRow("T at 51") << 51 << QByteArray("T12:00:00") << 0;
}

void TestWatchdogWiring::messages() {
  QFETCH(int, before);
  QFETCH(QByteArray, message);
  QFETCH(int, after);
  Window x;
  x.ticks(before);
  const int barBefore = x.w->WD_Progress->widthTwips();
  QVERIFY(barBefore > 0);
  x.s().ring().store(message);
  // The "T" shows the gateway's clock; either way the message was taken.
  QTRY_VERIFY(x.s().ring().pendingCount() == 0);
  QTRY_COMPARE(x.state().WatchdogCount, after);
  if (after == 0) {
    QCOMPARE(x.w->WD_Progress->widthTwips(), 0);
    QCOMPARE(x.w->WD_Progress->colour(), colours::Grey);
  } else {
    QCOMPARE(x.w->WD_Progress->widthTwips(), barBefore);
  }
}

void TestWatchdogWiring::barThroughAnOutage() {
  Window x;
  QCOMPARE(x.w->WD_Progress->colour(), colours::LightGrey);
  x.ticks(50);
  QCOMPARE(x.w->WD_Progress->widthTwips(), 412);  // 412.5: halves to the even neighbour
  x.ticks(50);
  QCOMPARE(x.w->WD_Progress->widthTwips(), 825);
  x.ticks(1);
  QCOMPARE(x.w->WD_Progress->colour(), colours::Red);
  x.ticks(1);
  QCOMPARE(x.w->WD_Progress->colour(), colours::Grey);
  QCOMPARE(x.w->WD_Progress->widthTwips(), 825);
}

void TestWatchdogWiring::keepAliveAcknowledged() {
  Window x;
  x.state().RelayDown = true;
  x.s().ring().store("+W");
  QTRY_VERIFY(x.state().WdAckSeen);
  QVERIFY(!x.state().RelayDown);
  QCOMPARE(x.w->AckLbl->text(), QStringLiteral("W"));
}

void TestWatchdogWiring::startupHeight_data() {
  QTest::addColumn<int>("state");  // Qt::WindowState
  QTest::addColumn<bool>("sized");
  QTest::newRow("normal") << int(Qt::WindowNoState) << true;
  QTest::newRow("maximised") << int(Qt::WindowMaximized) << false;
  QTest::newRow("minimised") << int(Qt::WindowMinimized) << false;
}

void TestWatchdogWiring::startupHeight() {
  QFETCH(int, state);
  QFETCH(bool, sized);
  Window x;
  x.w->setWindowState(Qt::WindowStates(state));
  x.w->show();
  const int heightBefore = x.w->height();
  x.s().table().channelStatus("211,0,0,0,0");
  QVERIFY(x.s().table().cell(211) != nullptr);
  const QRect square = x.s().table().cell(211)->Sh_Group.box;

  x.dog().onTimer2();  // the panel grew since the start
  QVERIFY(!x.state().StartupDone);
  x.dog().onTimer2();  // stable for a whole interval
  QVERIFY(x.state().StartupDone);
  QVERIFY(x.state().ChatAllowed);
  QCOMPARE(x.w->height(),
           sized ? Twips::toPx(square.top() + square.height() + 3000) : heightBefore);
  // The window keeps the state the operator gave it.
  QCOMPARE(int(x.w->windowState()), state);
  QCOMPARE(x.w->Timer2.interval(), 5000);
}

void TestWatchdogWiring::timer2TicksDuringTheLoad() {
  Window x;
  bool activeInLoad = false;
  x.s().link().setWait([&](int) { activeInLoad = activeInLoad || x.w->Timer2.isActive(); });
  x.w->Load({});
  QVERIFY(activeInLoad);
  QVERIFY(x.w->Timer2.isActive());
  QVERIFY(x.w->Timer3.isActive());
  QCOMPARE(x.w->Timer2.interval(), 5000);
}

QTEST_MAIN(TestWatchdogWiring)
#include "tst_watchdogwiring.moc"
