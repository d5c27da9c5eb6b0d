// Channel actions end to end against relay-sim over TCP and UDP: channels marked
// with a rubber band on the real panel, privileged mode refused and then
// granted with the relay's password, a hard busyout and a return to service
// whose statuses come back from the simulated gateway, a ping, a test call,
// a phone number the link cannot carry, leaving privileged mode, and a call
// detail window following its span.

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/Settings.h"
#include "common/RelaySimProcess.h"
#include "gateway_view/CallDetail.h"
#include "gateway_view/CallDetailWindows.h"
#include "gateway_view/ChannelPanel.h"
#include "gateway_view/ChannelTable.h"
#include "main_window/MainWindowView.h"
#include "main_window/MonitorMain.h"
#include "main_window/MonitorSession.h"
#include "main_window/StandaloneMonitor.h"
#include "platform/ScriptedDialogs.h"
#include "platform/Twips.h"
#include "relay/RelayLink.h"
#include "tools/DebugInfo.h"

namespace {

// 5 twips to the pixel.
constexpr int kDpi = 288;

QRgb backgroundOf(const QWidget *w) {
  return w->palette().color(QPalette::Window).rgb() & 0xFFFFFF;
}

}  // namespace

class TestActionsWithSim : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { Twips::setDpi(kDpi); }
  void markPrivilegeBusyOut_data();
  void markPrivilegeBusyOut();
  void failedCallDetailsSwitch_data();
  void failedCallDetailsSwitch();
};

void TestActionsWithSim::markPrivilegeBusyOut_data() {
  QTest::addColumn<qint16>("protocol");
  QTest::newRow("tcp") << qint16(0);
  QTest::newRow("udp") << qint16(1);
}

void TestActionsWithSim::markPrivilegeBusyOut() {
  QFETCH(qint16, protocol);
  RelaySimProcess sim;
  QVERIFY(sim.start({QStringLiteral("--spans"), QStringLiteral("2"), QStringLiteral("--password"),
                     QStringLiteral("open sesame")}));

  Settings settings;
  settings.RelayProtocol = protocol;
  settings.RelayIp = QStringLiteral("127.0.0.1");
  // The relay's port in both modes.
  settings.RelayTcpPort = static_cast<qint16>(protocol == 0 ? sim.tcpPort : sim.udpPort);
  settings.RelayUdpPort = 0;
  settings.WindowTitle = QStringLiteral("Site");
  settings.ComputerName = QStringLiteral("DESK-7");
  ScriptedDialogs dialogs;
  StandaloneMonitor w(settings, dialogs);
  w.EndProgram = [](int) {};
  MonitorSession &s = w.session();
  RelayLink::Timing timing;
  timing.replyPassMs = 20;
  s.link().setTiming(timing);
  s.link().setUdpBindAddress(QHostAddress::LocalHost);
  QStringList passwords;
  s.privileged().setPasswordPrompt([&]() -> std::optional<QString> {
    if (passwords.isEmpty()) return std::nullopt;
    return passwords.takeFirst();
  });

  w.Load({});
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  QTRY_VERIFY(s.table().cell(231) != nullptr);
  QTRY_COMPARE(w.PendingLbl->text(), QStringLiteral("0"));
  ChannelTable &table = s.table();
  ChannelPanel &panel = s.panel();
  auto caption = [&](qint16 ch) { return table.cell(ch)->Sh_State.caption; };
  auto back = [&](qint16 ch) { return table.cell(ch)->Sh_State.back.rgb; };

  // --- A rubber band from right to left over the first three cells ---------------
  const QPoint from = Twips::toPx(table.cell(103)->Sh_State.box.topLeft() + QPoint(200, 200));
  const QPoint to = Twips::toPx(table.cell(101)->Sh_State.box.topLeft() - QPoint(50, 50));
  QTest::mousePress(&panel, Qt::LeftButton, {}, from);
  QTest::mouseMove(&panel, to);
  QTest::mouseRelease(&panel, Qt::LeftButton, {}, to);
  QCOMPARE(caption(101), QStringLiteral("X"));
  QCOMPARE(caption(103), QStringLiteral("X"));
  QCOMPARE(caption(104), QString());

  // --- Busyout is locked until the relay grants privileged mode --------------------
  QVERIFY(!w.Command2[0]->isEnabled());
  passwords << QStringLiteral("guess");
  w.Privileged->trigger();
  QTRY_VERIFY(sim.received().contains(QStringLiteral("E*****")));
  QTRY_COMPARE(w.AckLbl->text(), QStringLiteral("E"));
  QCOMPARE(backgroundOf(w.AckLbl), QRgb(0xFF0000));
  QVERIFY(!w.Privileged->isChecked());
  QVERIFY(!w.Command2[0]->isEnabled() && !w.Command2[1]->isEnabled() &&
          !w.Command2[5]->isEnabled() && !w.PhNumber->isEnabled());

  passwords << QStringLiteral("open sesame");
  w.Privileged->trigger();
  QVERIFY(!w.Privileged->isChecked());  // not before the relay's answer
  QTRY_VERIFY(w.Privileged->isChecked());
  QCOMPARE(backgroundOf(w.AckLbl), QRgb(0x00FF00));
  QVERIFY(w.Command2[0]->isEnabled() && w.Command2[1]->isEnabled() && w.Command2[5]->isEnabled() &&
          w.PhNumber->isEnabled());

  // --- Hard busyout: the simulator's statuses come back -----------------------------
  w.Truncate->setCheckState(Qt::Checked);
  QTest::mouseClick(w.Command2[0], Qt::LeftButton);
  QTRY_VERIFY(sim.received().contains(QStringLiteral("X101-103,")));
  for (const qint16 ch : {qint16{101}, qint16{102}, qint16{103}}) {
    QTRY_COMPARE(back(ch), quint32(0xFF0000));  // idle, busied out
    QTRY_COMPARE(table.cell(ch)->Sh_State.tag, QStringLiteral("%1 Blocked hard busyout").arg(ch));
    QCOMPARE(caption(ch), QStringLiteral("X"));  // the mark stays
  }
  QCOMPARE(back(104), quint32(0x000000));

  // --- A call detail window on span 1 follows the span ------------------------------
  w.CallDet->trigger();
  CallDetail *detail = s.callDetails().CallDetailWins(0);
  QVERIFY(detail != nullptr && detail->isVisible());
  QCOMPARE(detail->Span(), qint16{1});
  QCOMPARE(detail->CallInfoCh(2)->text(), QStringLiteral("102 Blocked hard busyout"));

  // --- Return to service ----------------------------------------------------------
  QTest::mouseClick(w.Command2[1], Qt::LeftButton);
  QTRY_VERIFY(sim.received().contains(QStringLiteral("x101-103,")));
  for (const qint16 ch : {qint16{101}, qint16{102}, qint16{103}})
    QTRY_COMPARE(back(ch), quint32(0x000000));
  QTRY_COMPARE(detail->CallInfoCh(2)->text(), QStringLiteral("102 in service"));

  // --- Unmark All, then a test call on some channel --------------------------------
  QTest::mouseClick(w.Command2[2], Qt::LeftButton);
  QCOMPARE(caption(101), QString());
  w.PhNumber->setText(QStringLiteral(" 5551234 "));
  QTest::mouseClick(w.Command2[5], Qt::LeftButton);
  QTRY_VERIFY(sim.received().contains(QStringLiteral("t5551234")));
  // The first free channel takes the call; its line in the window follows.
  QTRY_VERIFY(detail->CallInfoCh(1)->text().contains(u"test call to 5551234"));
  QTRY_VERIFY(back(101) != 0x000000);

  // A number the TCP link cannot carry is not sent, and the operator is told.
  if (protocol == 0) {
    dialogs.expectMessage();
    w.PhNumber->setText(QStringLiteral("555|W"));
    QTest::mouseClick(w.Command2[5], Qt::LeftButton);
    QCOMPARE(dialogs.remaining(), 0);
    QVERIFY(dialogs.asked().last().text.contains(u"\"|\""));
  }

  // --- Ping of a channel by the right button --------------------------------------
  QTest::mouseClick(&panel, Qt::RightButton, {},
                    Twips::toPx(table.cell(105)->Sh_State.box).center());
  QTRY_VERIFY(sim.received().contains(QStringLiteral("P0105")));
  QTRY_VERIFY(s.view().debugWindow() != nullptr &&
              s.view().debugWindow()->collectedText().contains(u"Ping 0105"));

  // --- Leaving privileged mode: the controls stay until the relay's "+e" ------------
  w.Privileged->trigger();
  QVERIFY(w.Command2[0]->isEnabled());
  QVERIFY(w.Privileged->isChecked());
  QTRY_VERIFY(!w.Command2[0]->isEnabled());
  QVERIFY(!w.Privileged->isChecked());
  QVERIFY(sim.received().contains(QStringLiteral("eeeee")));
  QCOMPARE(w.AckLbl->text(), QStringLiteral("e"));

  // The password never appears in anything the monitor shows.
  QVERIFY(!s.view().debugWindow()->collectedText().contains(u"open sesame"));
  w.close();
}

void TestActionsWithSim::failedCallDetailsSwitch_data() {
  QTest::addColumn<Qt::CheckState>("box");
  QTest::addColumn<bool>("wanted");
  QTest::addColumn<QString>("command");
  QTest::addColumn<bool>("wantedAfter");
  QTest::newRow("unchecked: details on") << Qt::Unchecked << false << "M0002" << true;
  QTest::newRow("checked: details off") << Qt::Checked << true << "m0002" << false;
  // Grayed, the box waits for the relay: a click repeats the wish.
  QTest::newRow("grayed while wanted: on again") << Qt::PartiallyChecked << true << "M0002" << true;
  QTest::newRow("grayed while not wanted: off again")
      << Qt::PartiallyChecked << false << "m0002" << false;
}

void TestActionsWithSim::failedCallDetailsSwitch() {
  QFETCH(Qt::CheckState, box);
  QFETCH(bool, wanted);
  QFETCH(QString, command);
  QFETCH(bool, wantedAfter);
  RelaySimProcess sim;
  QVERIFY(sim.start({QStringLiteral("--spans"), QStringLiteral("1")}));
  Settings settings;
  settings.RelayProtocol = 0;
  settings.RelayIp = QStringLiteral("127.0.0.1");
  settings.RelayTcpPort = static_cast<qint16>(sim.tcpPort);
  ScriptedDialogs dialogs;
  StandaloneMonitor w(settings, dialogs);
  w.EndProgram = [](int) {};
  MonitorSession &s = w.session();
  w.Load({});
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  QTRY_VERIFY(s.table().cell(131) != nullptr);

  s.state().NoRouteWanted = wanted;
  w.NoRoute->setCheckState(box);
  // On the box's indicator, at its left.
  QTest::mouseClick(w.NoRoute, Qt::LeftButton, {},
                    QPoint(Twips::toPx(60), w.NoRoute->height() / 2));
  QCOMPARE(s.state().NoRouteWanted, wantedAfter);
  QCOMPARE(w.NoRoute->checkState(), Qt::PartiallyChecked);  // until the relay answers
  QTRY_VERIFY(sim.received().contains(command));
  const QString other = (command == u"M0002") ? QStringLiteral("m0002") : QStringLiteral("M0002");
  QVERIFY(!sim.received().contains(other));
  w.close();
}

QTEST_MAIN(TestActionsWithSim)
#include "tst_actionswithsim.moc"
