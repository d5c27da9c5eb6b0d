// A main window opened over a relay session that already runs against
// relay-sim: the window shows the session's state at once without loading
// it again, follows it while open, and closing the window leaves the
// session running and whole, so that a second window can follow it again.

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <memory>

#include "alarms/AlarmLog.h"
#include "app/RunState.h"
#include "app/Settings.h"
#include "common/RelaySimProcess.h"
#include "gateway_view/ChannelActions.h"
#include "gateway_view/ChannelPanel.h"
#include "gateway_view/ChannelTable.h"
#include "main_window/DesktopRelay.h"
#include "main_window/DesktopServices.h"
#include "main_window/FittingLabel.h"
#include "main_window/MainWindowView.h"
#include "main_window/MonitorMain.h"
#include "main_window/MonitorSession.h"
#include "main_window/MonitorWidgets.h"
#include "platform/ScriptedDialogs.h"
#include "platform/Twips.h"
#include "preferences/Preferences.h"
#include "relay/RelayLink.h"
#include "session/RelaySession.h"
#include "session/SessionAlarms.h"
#include "session/SessionView.h"
#include "tools/DebugInfo.h"

namespace {

constexpr int kWaitMs = 20000;  // generous: the machine may be busy

QStringList listTexts(const QListWidget *list) {
  QStringList texts;
  for (int row = 0; row < list->count(); ++row) texts << list->item(row)->text();
  return texts;
}

QStringList logTexts(const AlarmLog &log) {
  QStringList texts;
  for (int row = 0; row < log.count(); ++row) texts << log.at(row).text;
  return texts;
}

}  // namespace

class TestWindowOverSession : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { Twips::setDpi(96); }
  void windowsComeAndGoOverARunningSession();
  void pagerItemsAsTheStartLeavesThem_data();
  void pagerItemsAsTheStartLeavesThem();

 private:
  // What a window over `session` must show of it, as it stands now.
  static void checkShowsSession(MonitorMain &w, RelaySession &session);
};

void TestWindowOverSession::checkShowsSession(MonitorMain &w, RelaySession &session) {
  const SessionView &view = session.view();
  QCOMPARE(w.windowTitle(), view.mainCaption());
  QCOMPARE(w.RelayV->text(), view.relayVersion());
  QCOMPARE(w.InterfaceName->text(), view.interfaceName());
  QCOMPARE(w.InterfaceBW->text(), view.interfaceBw());
  QCOMPARE(w.PendingLbl->text(), QString::number(view.pendingCount()));
  for (const auto &[span, caption] : view.spanCaptions()) {
    const QCheckBox *box = w.session().panel().Trace(static_cast<qint16>(span));
    QVERIFY2(box != nullptr, qPrintable(QString::number(span)));
    QCOMPARE(box->text(), caption.caption);
  }
  const AlarmLog &log = session.alarms().log();
  QCOMPARE(listTexts(w.AlarmsList), logTexts(log));
  QCOMPARE(w.LastAlarm->text(), log.banner());
  QCOMPARE(w.MaxListCount->text(), QString::number(log.maximum()));
  QCOMPARE(w.Ds0Groups->isChecked(), session.table().Ds0Groups());
  QCOMPARE(w.PeerID->isChecked(), !session.table().Ds0Groups());
  QCOMPARE(w.AllowSounds->isChecked(), session.switches().soundsAllowed());
  QCOMPARE(w.EnablePager->isChecked(), session.switches().pagerOn());
  for (int i = 0; i < static_cast<int>(w.GroupColors.size()); ++i)
    QCOMPARE(w.GroupColors[static_cast<std::size_t>(i)]->isChecked(),
             session.switches().groupColorItem() == i);
  QCOMPARE(w.WD_Progress->widthTwips(), session.watchdogBarWidth());
  QCOMPARE(w.WD_Progress->colour(), session.watchdogBarColour());
  QCOMPARE(w.AckLbl->text(), session.ack().caption());
  // DS0 31 of the relay's spans lies beyond the designed width: the window
  // is as wide as the one that saw the cells come.
  QCOMPARE(w.WidthTwips(), MonitorMain::kDesignWidth + ChannelTable::kWidenStep);
}

void TestWindowOverSession::windowsComeAndGoOverARunningSession() {
  RelaySimProcess sim;
  QVERIFY(sim.start({QStringLiteral("--spans"), QStringLiteral("2"), QStringLiteral("--version"),
                     QStringLiteral("2.5")}));
  Settings settings;
  settings.RelayProtocol = 0;
  settings.RelayIp = QStringLiteral("127.0.0.1");
  settings.RelayTcpPort = static_cast<qint16>(sim.tcpPort);
  settings.WindowTitle = QStringLiteral("Site");
  settings.ComputerName = QStringLiteral("DESK-7");

  // The process's services and a session, run through its start-up with
  // no window at all.
  Preferences preferences;
  DesktopServices services(preferences, settings.ComputerName);
  DesktopRelay relay(settings, services);
  RelaySession &session = relay.session();
  RelayLink::Timing timing;
  timing.replyPassMs = 20;
  session.link().setTiming(timing);
  session.Timer2.setInterval(50);
  session.beginLoad();
  session.alarms().log().append(QStringLiteral("Alarm list started"));
  session.connectRelay();
  session.endLoad();
  QTRY_VERIFY_WITH_TIMEOUT(session.state().StartupDone, kWaitMs);
  QTRY_VERIFY_WITH_TIMEOUT(session.table().cell(231) != nullptr, kWaitMs);
  QTRY_COMPARE_WITH_TIMEOUT(session.view().pendingCount(), 0, kWaitMs);
  sim.command("emit A#4 Gateway temperature high");
  QTRY_COMPARE_WITH_TIMEOUT(session.alarms().log().count(), 2, kWaitMs);
  session.switches().setSoundsAllowed(true);
  session.alarms().log().setMaximum(50);
  session.table().toggleMark(105);
  session.table().setDs0Groups(true);       // the operator chose the DS0 groups
  session.switches().setGroupColorItem(1);  // GROUP_COLOR 1 at start
  const int conversation = static_cast<int>(sim.received().size());
  const int barWidth = session.watchdogBarWidth();
  QVERIFY(!session.view().spanCaptions().empty());

  session.debugPrint(QStringLiteral("before any window"));

  ScriptedDialogs dialogs;
  auto w = std::make_unique<MonitorMain>(session, services, dialogs);
  w->ShowRunningSession();
  // The session's debug texts are the window's, with the window made for
  // them; the stamp the window puts before them is given back with it.
  QVERIFY(w->session().view().debugWindow() != nullptr);
  QVERIFY(w->session().view().debugWindow()->collectedText().startsWith(
      QLatin1String("before any window\r\n")));
  w->session().view().setDebugStamp([] { return QStringLiteral("12:00:00 "); });

  // At once, with nothing loaded again: no second first line, the switches
  // as the session had them, and no new conversation with the relay (the
  // ping below is the next thing the relay hears).
  checkShowsSession(*w, session);
  if (QTest::currentTestFailed()) return;
  QCOMPARE(w->windowTitle(), QStringLiteral("Site SimRelay"));
  QCOMPARE(w->RelayV->text(), QStringLiteral("2.5"));
  QCOMPARE(session.alarms().log().count(), 2);
  QVERIFY(session.switches().soundsAllowed());
  QVERIFY(session.table().Ds0Groups());
  QCOMPARE(session.alarms().log().maximum(), 50.0);
  QCOMPARE(session.watchdogBarWidth(), barWidth);
  QCOMPARE(session.table().cell(105)->Sh_State.caption, QStringLiteral("X"));
  session.actions().PingChannel(101);
  QTRY_COMPARE_WITH_TIMEOUT(sim.received().size(), conversation + 1, kWaitMs);
  QVERIFY(!sim.received().mid(conversation).contains(QStringLiteral("$DESK-7")));

  // It follows the session while open.
  sim.command("emit t417,30170,10,5,0");
  QTRY_VERIFY_WITH_TIMEOUT(w->session().panel().Trace(4) != nullptr, kWaitMs);
  sim.command("emit A#14 Power supply B failed");
  QTRY_COMPARE_WITH_TIMEOUT(w->AlarmsList->count(), 3, kWaitMs);
  w->AllowSounds->trigger();
  QVERIFY(!session.switches().soundsAllowed());
  QVERIFY(w->GroupColors[1]->isChecked());
  w->GroupColors[0]->trigger();
  QCOMPARE(session.switches().groupColorItem(), 0);
  QVERIFY(!w->GroupColors[1]->isChecked());

  // Closed and gone: the session runs on, dispatching, with every hook the
  // window lent it given back. The watchdog's "Unmark All" unmarks through
  // the session's own channel actions, and Busyout with nothing marked
  // finds no beep of the window's.
  w->close();
  w.reset();
  QCOMPARE(session.link().state(), LinkState::Connected);
  QVERIFY(session.Timer2.isActive());
  QVERIFY(session.Timer3.isActive());
  sim.command("emit t418,30170,10,5,0");
  QTRY_VERIFY_WITH_TIMEOUT(session.table().cell(418) != nullptr, kWaitMs);
  sim.command("emit A#4 Gateway is Back");
  QTRY_COMPARE_WITH_TIMEOUT(session.alarms().log().count(), 4, kWaitMs);
  session.unmarkAll();
  QCOMPARE(session.table().cell(105)->Sh_State.caption, QString());
  session.actions().Command2Click(ChannelActions::kBusyout);
  QVERIFY(!session.setsWindowHeight);
  QVERIFY(!session.windowActive);
  QVERIFY(!session.commandSent);
  session.table().toggleMark(106);
  session.switches().setSoundsAllowed(true);
  QVERIFY(!session.debugTexts().stamp);
  session.debugPrint(QStringLiteral("while no window is open"));

  // A second window over the same session shows what came while none was
  // open, and the switch set meanwhile.
  auto again = std::make_unique<MonitorMain>(session, services, dialogs);
  again->ShowRunningSession();
  checkShowsSession(*again, session);
  if (QTest::currentTestFailed()) return;
  QCOMPARE(again->AlarmsList->count(), 4);
  again->ShowDebug->trigger();
  QVERIFY(again->session().view().debugWindow()->DebugText->toPlainText().startsWith(
      QLatin1String("while no window is open\n")));
  QVERIFY(again->AllowSounds->isChecked());
  QVERIFY(again->GroupColors[0]->isChecked());
  QVERIFY(again->session().panel().Trace(4) != nullptr);
  again->close();
  again.reset();
  QCOMPARE(session.link().state(), LinkState::Connected);
  session.close();
}

// A window over a session whose pager is on offers its e-mail addresses, as
// the start (PAGER_AT_START) or a click on Enable Pager leaves them in the
// window that saw it.
void TestWindowOverSession::pagerItemsAsTheStartLeavesThem_data() {
  QTest::addColumn<bool>("pagerOn");
  QTest::newRow("pager on") << true;
  QTest::newRow("pager off") << false;
}

void TestWindowOverSession::pagerItemsAsTheStartLeavesThem() {
  QFETCH(bool, pagerOn);
  Settings settings;
  settings.WindowTitle = QStringLiteral("Site");
  Preferences preferences;
  DesktopServices services(preferences, QStringLiteral("DESK-7"));
  DesktopRelay relay(settings, services);
  RelaySession &session = relay.session();
  session.switches().setPagerOn(pagerOn);
  ScriptedDialogs dialogs;
  MonitorMain w(session, services, dialogs);
  w.ShowRunningSession();
  QCOMPARE(w.EnablePager->isChecked(), pagerOn);
  QCOMPARE(w.PromptAddresses->isEnabled(), pagerOn);
  // The masks are offered from the start, pager or not.
  for (QAction *a : {w.PageNumberMask, w.PageStrAllow, w.PageStringMask})
    QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
  w.close();
}

QTEST_MAIN(TestWindowOverSession)
#include "tst_windowoversession.moc"
