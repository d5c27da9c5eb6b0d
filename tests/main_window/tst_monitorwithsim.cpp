// The whole main window against relay-sim over loopback, over TCP and over
// UDP: the load's refresh shows the relay's status, relay messages reach the
// debug window, the channel panel and the call information line, the menus
// talk to the relay, and closing the window closes the link.

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QTest>

#include "app/Settings.h"
#include "common/RelaySimProcess.h"
#include "gateway_view/ChannelPanel.h"
#include "gateway_view/ChannelTable.h"
#include "main_window/FittingLabel.h"
#include "main_window/MainWindowView.h"
#include "main_window/MonitorMain.h"
#include "main_window/MonitorSession.h"
#include "main_window/StandaloneMonitor.h"
#include "platform/ScriptedDialogs.h"
#include "platform/Twips.h"
#include "relay/RelayLink.h"
#include "tools/DebugInfo.h"

namespace {

// 5 twips to the pixel: window widths convert exactly.
constexpr int kDpi = 288;

QRgb backgroundOf(const QWidget *w) {
  return w->palette().color(QPalette::Window).rgb() & 0xFFFFFF;
}

}  // namespace

class TestMonitorWithSim : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { Twips::setDpi(kDpi); }
  void runAgainstRelay_data();
  void runAgainstRelay();
};

void TestMonitorWithSim::runAgainstRelay_data() {
  QTest::addColumn<qint16>("protocol");
  QTest::newRow("tcp") << qint16(0);
  QTest::newRow("udp") << qint16(1);
}

void TestMonitorWithSim::runAgainstRelay() {
  QFETCH(qint16, protocol);
  RelaySimProcess sim;
  QVERIFY(sim.start({QStringLiteral("--spans"), QStringLiteral("2"), QStringLiteral("--version"),
                     QStringLiteral("2.5")}));

  Settings settings;
  settings.RelayProtocol = protocol;
  settings.RelayIp = QStringLiteral("127.0.0.1");
  // The relay's port in both modes; the 16-bit setting carries any port.
  settings.RelayTcpPort = static_cast<qint16>(protocol == 0 ? sim.tcpPort : sim.udpPort);
  settings.RelayUdpPort = 0;
  settings.WindowTitle = QStringLiteral("Site");
  settings.ComputerName = QStringLiteral("DESK-7");
  ScriptedDialogs dialogs;
  QList<int> ended;

  StandaloneMonitor w(settings, dialogs);
  w.EndProgram = [&ended](int status) { ended << status; };
  MonitorSession &s = w.session();
  RelayLink::Timing timing;
  timing.replyPassMs = 20;
  s.link().setTiming(timing);
  s.link().setUdpBindAddress(QHostAddress::LocalHost);

  // AckLbl as the window shows it after each change of the indicator.
  QList<QPair<QString, QRgb>> ackShown;
  connect(&s.ack(), &AckIndicator::changed, &w, [&] {
    ackShown.append({w.AckLbl->text(), backgroundOf(w.AckLbl)});
  });

  // --- Load: the refresh conversation and the relay's status --------------------
  w.Load({});
  w.show();
  const QStringList conversation{QStringLiteral("$DESK-7"), QStringLiteral("SSSSS"),
                                 QStringLiteral("CCCCC"), QStringLiteral("UUUUU")};
  QTRY_COMPARE(sim.received(), conversation);
  QCOMPARE(w.windowTitle(), QStringLiteral("Site SimRelay"));
  QCOMPARE(w.RelayV->text(), QStringLiteral("2.5"));
  QCOMPARE(w.InterfaceName->text(), QStringLiteral("eth0"));
  QCOMPARE(w.InterfaceBW->text(), QStringLiteral(" 10000"));
  QCOMPARE(s.panel().Trace(1)->text(), QStringLiteral("Span 1 up "));
  const QList<QPair<QString, QRgb>> ackStart{
      {QString(), 0xFFFF00}, {QStringLiteral("S"), 0x00FF00}, {QStringLiteral("C"), 0x00FF00}};
  QCOMPARE(ackShown.mid(0, 3), ackStart);
  // Timer1 brings the indicator back to grey.
  QTRY_COMPARE(backgroundOf(w.AckLbl), QRgb(0x808080));

  // Every channel of both spans reports; DS0 31 is beyond the designed width,
  // so the window grew by ten cells and the panel followed.
  QTRY_VERIFY(s.table().cell(231) != nullptr);
  QTRY_COMPARE(w.PendingLbl->text(), QStringLiteral("0"));
  QCOMPARE(w.WidthTwips(), MonitorMain::kDesignWidth + ChannelTable::kWidenStep);
  QTRY_COMPARE(w.Layout().SSTab1.width(), w.WidthTwips());
  QCOMPARE(w.Layout().Picture1.width(), w.WidthTwips() - 500);
  QCOMPARE(w.Picture1->width(), Twips::toPx(w.WidthTwips() - 500));

  // --- Messages from the relay ----------------------------------------------------
  sim.command("emit Ihello from the relay");
  QTRY_VERIFY(s.view().debugWindow() != nullptr &&
              s.view().debugWindow()->collectedText().contains(u"hello from the relay"));
  QVERIFY(!s.view().debugWindow()->isVisible());

  QVERIFY(s.table().cell(417) == nullptr);
  sim.command("emit t417,30170,10,5,0");
  QTRY_VERIFY(s.table().cell(417) != nullptr);
  QCOMPARE(s.table().cell(417)->Sh_State.toolTip(), QStringLiteral(" 417 - R VoIP ID  30170"));
  QVERIFY(s.panel().Trace(4) != nullptr);

  sim.command("emit c417 -> 10.1.2.3 <b>x</b>");
  QTRY_COMPARE(w.CallText->text(), QStringLiteral("417 -> 10.1.2.3 <b>x</b>"));
  QCOMPARE(w.CallText->textFormat(), Qt::PlainText);
  QCOMPARE(backgroundOf(w.CallText), QRgb(0x00FF00));  // the state box's green

  // --- Menus ----------------------------------------------------------------------
  // "Refresh &Info" again: now spans 2 and 4 have labels to caption.
  w.RefreshInfo->trigger();
  QCOMPARE(s.panel().Trace(2)->text(), QStringLiteral("Span 2 up "));
  QCOMPARE(s.panel().Trace(4)->text(), QStringLiteral("Span 4 ---"));
  QTRY_COMPARE(sim.received().mid(4), conversation);

  // "&ReQuery".
  w.Refresh->trigger();
  QTRY_COMPARE(w.AckLbl->text(), QStringLiteral("D"));
  QVERIFY(sim.received().contains(QStringLiteral("DDDDD")));

  // The peer field choice goes to the relay.
  w.Ds0Groups->trigger();
  QTRY_VERIFY(sim.received().contains(QStringLiteral("OOOOO")));

  // The hidden configuration item, once shown, asks for the number.
  w.ResetConfig->setVisible(true);
  dialogs.answerInput(QStringLiteral("12"));
  w.ResetConfig->trigger();
  QCOMPARE(dialogs.remaining(), 0);
  QCOMPARE(dialogs.asked().first().text, QStringLiteral("Enter new data"));
  QTRY_VERIFY(sim.received().contains(QStringLiteral("a0012")));
  QTRY_COMPARE(w.AckLbl->text(), QStringLiteral("a"));

  // --- Closing the window closes the relay socket and ends the program ------------
  w.close();
  QCOMPARE(ended, QList<int>{0});
  QCOMPARE(s.link().state(), LinkState::Closed);
}

QTEST_MAIN(TestMonitorWithSim)
#include "tst_monitorwithsim.moc"
