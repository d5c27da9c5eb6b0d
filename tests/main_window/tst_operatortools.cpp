// The operator's small tools on the main window: the hidden "Reset
// Confi&guration" sequence with its tones, the relay version width toggle,
// the about box's system information, the web manual, and two monitors
// exchanging a broadcast through relay-sim.

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include "app/RunState.h"
#include "app/Settings.h"
#include "common/RelaySimProcess.h"
#include "main_window/MonitorMain.h"
#include "main_window/MonitorSession.h"
#include "main_window/StandaloneMonitor.h"
#include "platform/RecordingLauncher.h"
#include "platform/ScriptedDialogs.h"
#include "platform/Twips.h"
#include "relay/RelayLink.h"
#include "tools/Chat.h"
#include "tools/ChatControl.h"
#include "tools/HiddenSequence.h"
#include "tools/frmAbout.h"

namespace {

using Tones = QList<QPair<int, int>>;

// Returns the same object it was given, so the change can happen inside a member initializer. An
// empty function is skipped because calling one throws std::bad_function_call.
Settings &prepared(Settings &s, const std::function<void(Settings &)> &prepare) {
  if (prepare) prepare(s);
  return s;
}

// Members are built in declaration order, and w's initializer uses settings and dialogs, so both
// must stay above w. The tone hooks capture this, so a Window must stay where it was built and not
// be copied or moved.
struct Window {
  Settings settings;
  ScriptedDialogs dialogs;
  StandaloneMonitor w;
  Tones beeps;
  Tones sounds;
  explicit Window(const std::function<void(Settings &)> &prepare = {})
      : w(prepared(settings, prepare), dialogs) {
    // Closing a window in a test must not end the test program, so the hook does nothing.
    w.EndProgram = [](int) {};
    // The two tone paths record into separate lists, which lets a test prove which path a tone
    // took and not just that one sounded.
    w.session().Beep = [this](int hz, int ms) { beeps.append({hz, ms}); };
    w.session().PlaySound = [this](int hz, int ms) { sounds.append({hz, ms}); };
  }
};

}  // namespace

class TestOperatorTools : public QObject {
  Q_OBJECT

 private slots:
  // 5 twips to the pixel: the label widths convert exactly.
  void initTestCase() { Twips::setDpi(288); }
  void hiddenSequenceSteps_data();
  void hiddenSequenceSteps();
  void hiddenItemByGestures();
  void relayVersionWidthToggles_data();
  void relayVersionWidthToggles();
  void systemInformation_data();
  void systemInformation();
  void webManual_data();
  void webManual();
  void twoMonitorsChat_data();
  void twoMonitorsChat();
};

void TestOperatorTools::hiddenSequenceSteps_data() {
  QTest::addColumn<QString>("gestures");  // A arm, 7 Label7, T TestCallLabel
  QTest::addColumn<qint16>("value");
  QTest::addColumn<bool>("opens");
  QTest::newRow("the sequence") << QStringLiteral("A7T7T") << qint16(187) << true;
  QTest::newRow("not armed") << QStringLiteral("7T7T") << qint16(40) << false;
  // Arming again drops the progress made so far: only the 7T after the second A counts, so the
  // value stays short of 187.
  QTest::newRow("re-armed midway") << QStringLiteral("A7TA7T") << qint16(26) << false;
  // Repeated multiplications leave the 16-bit range: the counter starts
  // again from 0 instead of failing.
  QTest::newRow("overflow") << QStringLiteral("A777777") << qint16(0) << false;
  // Shows that an overflow leaves nothing behind: arming and repeating the five gestures gives the
  // same 187 as the first row.
  QTest::newRow("overflow then the sequence")
      << QStringLiteral("A777777A7T7T") << qint16(187) << true;
}

// Drives the sequence object directly, one call per letter, without a window. hiddenItemByGestures
// covers the same path through real mouse events.
void TestOperatorTools::hiddenSequenceSteps() {
  QFETCH(QString, gestures);
  QFETCH(qint16, value);
  QFETCH(bool, opens);
  HiddenSequence seq;
  for (const QChar g : gestures) {
    if (g == u'A') QVERIFY(!seq.traceDoubleClicked(false));
    if (g == u'7') seq.label7DoubleClicked();
    if (g == u'T') seq.testCallDoubleClicked();
  }
  // The counter is compared before the Label3 click, so the value is what the gestures alone left.
  QCOMPARE(seq.HiddenSeq, value);
  QCOMPARE(seq.label3Clicked(), opens);
}

void TestOperatorTools::hiddenItemByGestures() {
  Window m;
  MonitorMain &w = m.w;
  // A click on Label3 without the sequence does nothing and sounds nothing.
  QTest::mouseClick(w.Label3, Qt::LeftButton);
  // ResetConfig is an action, so isVisible() reads its own flag and does not depend on the window
  // being on screen.
  QVERIFY(!w.ResetConfig->isVisible());
  QVERIFY(m.beeps.isEmpty());

  // These five double-clicks spell A7T7T from the data above: Label2 arms, then Label7 and
  // TestCallLabel alternate twice.
  QTest::mouseDClick(w.Label2, Qt::LeftButton);
  QTest::mouseDClick(w.Label7, Qt::LeftButton);
  QTest::mouseDClick(w.TestCallLabel, Qt::LeftButton);
  QTest::mouseDClick(w.Label7, Qt::LeftButton);
  QTest::mouseDClick(w.TestCallLabel, Qt::LeftButton);
  // The round brackets pick the count-and-value constructor: five equal tones, one per gesture.
  // The plain presses that mouseDClick also sends must add none.
  QCOMPARE(m.beeps, Tones(5, {2000, 100}));
  // Emptied so that the next comparison sees the Label3 tone alone.
  m.beeps.clear();
  QTest::mouseClick(w.Label3, Qt::LeftButton);
  QCOMPARE(m.beeps, (Tones{{500, 200}}));
  QVERIFY(w.ResetConfig->isVisible());
  QVERIFY(w.StatsTimer.isActive());
  QCOMPARE(w.StatsTimer.interval(), 30000);

  // The 30 s tick (shortened here) hides it again with its tone.
  m.beeps.clear();
  // Changing the interval of a running QTimer restarts it with the new value, so the tick comes
  // almost at once.
  w.StatsTimer.setInterval(1);
  QTRY_VERIFY(!w.ResetConfig->isVisible());
  QCOMPARE(m.beeps, (Tones{{2000, 100}}));
  QVERIFY(!w.ResetConfig->isVisible());
  QVERIFY(!w.StatsTimer.isActive());
  // Hiding the item also clears the counter, so one more click on Label3 cannot bring it back
  // without the whole sequence.
  QCOMPARE(w.session().hiddenSequence().HiddenSeq, qint16(0));

  // Unlocked again, a double-click on "Trace" hides it at once.
  for (QWidget *label : {w.Label2, w.Label7, w.TestCallLabel, w.Label7, w.TestCallLabel})
    QTest::mouseDClick(label, Qt::LeftButton);
  QTest::mouseClick(w.Label3, Qt::LeftButton);
  QVERIFY(w.ResetConfig->isVisible());
  // The same gesture has two meanings: with the item hidden it arms the sequence, with the item
  // shown it hides the item and stops the timer.
  QTest::mouseDClick(w.Label2, Qt::LeftButton);
  QVERIFY(!w.ResetConfig->isVisible());
  QVERIFY(!w.StatsTimer.isActive());
  QVERIFY(m.sounds.isEmpty());  // gesture tones never go through the sound switch
}

void TestOperatorTools::relayVersionWidthToggles_data() {
  QTest::addColumn<double>("dpi");
  // 735 twips are a whole number of pixels only at 288 of these; the others
  // are where a round trip through twips used to read as "wider".
  for (const double dpi : {72.0, 96.0, 120.0, 125.0, 144.0, 150.0, 168.0, 240.0, 288.0})
    QTest::newRow(qPrintable(QStringLiteral("%1 dpi").arg(dpi))) << dpi;
}

void TestOperatorTools::relayVersionWidthToggles() {
  QFETCH(double, dpi);
  // Set before the window is built, because the label's first width is already checked against
  // this dpi.
  Twips::setDpi(dpi);
  // The dpi is shared by the whole program, and a failed QCOMPARE returns early; the guard puts
  // 288 back on every way out.
  const auto restore = qScopeGuard([] { Twips::setDpi(288); });
  Window m;
  QLabel *relayV = m.w.RelayV;
  // At 288 dpi this is 735 / 5 = 147 pixels and the wide width 2000 / 5 = 400. At 144 dpi, 735 /
  // 10 = 73.5 has to be rounded.
  const int narrow = Twips::toPx(735);
  const int wide = Twips::toPx(2000);
  QCOMPARE(relayV->width(), narrow);
  // Two full rounds, so a rounding error that builds up or a toggle that sticks would show.
  for (const int expected : {wide, narrow, wide, narrow}) {
    QTest::mouseDClick(relayV, Qt::LeftButton);
    QCOMPARE(relayV->width(), expected);
  }
}

void TestOperatorTools::systemInformation_data() {
  QTest::addColumn<bool>("starts");
  QTest::addColumn<int>("tried");
  QTest::newRow("first tool starts") << true << 1;
  // When nothing starts, each tool in the list is tried once; taking the count from the list keeps
  // this row right when tools are added.
  QTest::newRow("no tool") << false << int(frmAbout::SystemInfoTools().size());
}

void TestOperatorTools::systemInformation() {
  QFETCH(bool, starts);
  QFETCH(int, tried);
  Window m;
  RecordingLauncher launcher;
  launcher.setResult(starts);
  m.w.session().setLauncher(&launcher);
  m.w.About->trigger();
  frmAbout *about = m.w.session().aboutBox();
  QVERIFY(about && about->isVisible());
  QCOMPARE(about->windowTitle(), QStringLiteral("About ") + QApplication::applicationName());
  QVERIFY(about->lblVersion->text().startsWith(QStringLiteral("Version ")));
  // Queued before the click because the message is raised while click() is still running.
  if (!starts) m.dialogs.expectMessage();
  about->cmdSysInfo->click();
  QCOMPARE(launcher.calls().size(), tried);
  if (!starts)
    QCOMPARE(m.dialogs.asked().last().text,
             QStringLiteral("System Information Is Unavailable At This Time"));
  about->cmdOK->click();
  // The box is still read after OK, so OK must hide it and not delete it.
  QVERIFY(!about->isVisible());
}

void TestOperatorTools::webManual_data() {
  QTest::addColumn<QString>("url");
  QTest::addColumn<bool>("starts");
  QTest::addColumn<QString>("message");
  QTest::addColumn<int>("tried");
  QTest::newRow("opened") << QStringLiteral("https://manual.example.net/lookout") << true
                          << QString() << 1;
  // A failed first launch is followed by a second way of opening the address, hence two calls
  // before the message.
  QTest::newRow("no browser") << QStringLiteral("https://manual.example.net/lookout") << false
                              << QStringLiteral("No Browser installed") << 2;
  // With no address nothing is launched, so the value of starts has no effect here.
  QTest::newRow("no address") << QString() << true
                              << QStringLiteral(
                                     "No address is set for the web manual (MANUAL_URL).")
                              << 0;
}

void TestOperatorTools::webManual() {
  QFETCH(QString, url);
  QFETCH(bool, starts);
  QFETCH(QString, message);
  QFETCH(int, tried);
  Window m([&url](Settings &s) { s.ManualUrl = url; });
  RecordingLauncher launcher;
  launcher.setResult(starts);
  m.w.session().setLauncher(&launcher);
  if (!message.isEmpty()) m.dialogs.expectMessage();
  m.w.OpenManual->trigger();
  QCOMPARE(launcher.calls().size(), tried);
  // The address may be launched itself or be the sole argument of another program; both forms are
  // accepted.
  for (const auto &call : launcher.calls())
    QVERIFY(call.program == url || call.arguments == QStringList{url});
  if (!message.isEmpty()) QCOMPARE(m.dialogs.asked().last().text, message);
}

void TestOperatorTools::twoMonitorsChat_data() {
  QTest::addColumn<qint16>("protocolA");  // 0 TCP, 1 UDP
  QTest::addColumn<qint16>("protocolB");
  QTest::newRow("both over tcp") << qint16(0) << qint16(0);
  QTest::newRow("tcp and udp") << qint16(0) << qint16(1);
  QTest::newRow("both over udp") << qint16(1) << qint16(1);
}

void TestOperatorTools::twoMonitorsChat() {
  QFETCH(qint16, protocolA);
  QFETCH(qint16, protocolB);
  RelaySimProcess sim;
  QVERIFY(sim.start());
  // The returned function outlives this call, so name and protocol are captured by value; sim
  // outlives both windows and may be a reference. A port above 32767 is stored as a negative
  // number: 50000 becomes -15536.
  auto settingsFor = [&sim](const QString &name, qint16 protocol) {
    return [&sim, name, protocol](Settings &s) {
      s.RelayProtocol = protocol;
      s.RelayIp = QStringLiteral("127.0.0.1");
      // The relay's port in both modes.
      s.RelayTcpPort = static_cast<qint16>(protocol == 0 ? sim.tcpPort : sim.udpPort);
      s.RelayUdpPort = 0;
      s.ComputerName = name;
      s.WindowTitle = name;
    };
  };
  // Timing and bind address are set before Load, which starts the conversation with the relay.
  auto setUp = [](Window &m) {
    RelayLink::Timing timing;
    timing.replyPassMs = 20;
    m.w.session().link().setTiming(timing);
    m.w.session().link().setUdpBindAddress(QHostAddress::LocalHost);
    m.w.Load({});
    m.w.session().state().ChatAllowed = true;  // start-up done
  };
  Window a(settingsFor(QStringLiteral("DESK-A"), protocolA));
  Window b(settingsFor(QStringLiteral("DESK-B"), protocolB));
  setUp(a);
  setUp(b);

  a.w.MegBst->trigger();
  Chat *chatA = a.w.session().chat().window();
  QVERIFY(chatA);
  // The window asked the relay who is connected.
  QTRY_VERIFY2(chatA->MonConnected->toPlainText().contains(u"DESK-B"),
               qPrintable(sim.received().join(QLatin1Char(32)) + QStringLiteral(" / ") +
                          chatA->MonConnected->toPlainText()));
  chatA->ToSend->setPlainText(QStringLiteral("maintenance on span 2 at noon"));
  QTest::keyClick(chatA->ToSend, Qt::Key_Return);

  // The test never opens a chat window on b; the arriving broadcast creates it, so the pointer is
  // null until then and has to be waited for.
  QTRY_VERIFY(b.w.session().chat().window() != nullptr);
  Chat *chatB = b.w.session().chat().window();
  QTRY_COMPARE(chatB->Received->toPlainText(),
               QStringLiteral("DESK-A: maintenance on span 2 at noon\n"));
  QVERIFY(chatB->isVisible());
  // The exact list shows that one message plays its three notes once, in rising order, through
  // PlaySound and not Beep.
  QCOMPARE(b.sounds, (Tones{{440, 50}, {622, 50}, {880, 50}}));
  // The sender gets its own broadcast back like every monitor.
  QTRY_COMPARE(chatA->Received->toPlainText(),
               QStringLiteral("DESK-A: maintenance on span 2 at noon\n"));
  a.w.close();
  b.w.close();
}

QTEST_MAIN(TestOperatorTools)
#include "tst_operatortools.moc"
