// The operator aids in the main window: off, they change nothing; on, the
// status bar, the curtain over stale data with its banner, "—" for values
// never received, the questions before busy-out, return to service, test
// call and close, the privileged banner and a refused password in words.

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSpinBox>
#include <QStatusBar>
#include <QTcpServer>
#include <QTest>
#include <QTreeWidget>

#include "alarm_handling/AlarmBook.h"
#include "alarms/AlarmList.h"
#include "alarms/AlarmSubsystem.h"
#include "app/Settings.h"
#include "gateway_view/CallDetail.h"
#include "gateway_view/ChannelActions.h"
#include "gateway_view/ChannelPanel.h"
#include "gateway_view/ChannelTable.h"
#include "main_window/MainWindowView.h"
#include "main_window/MonitorMain.h"
#include "main_window/MonitorSession.h"
#include "main_window/OperatorAidsWiring.h"
#include "main_window/StandaloneMonitor.h"
#include "operator_aids/AccessKeys.h"
#include "operator_aids/AidsChoices.h"
#include "operator_aids/AidsPreferencesDialog.h"
#include "operator_aids/AidsStatusBar.h"
#include "operator_aids/ColourLegend.h"
#include "operator_aids/Freshness.h"
#include "operator_aids/LegendWindow.h"
#include "operator_aids/StaleCurtain.h"
#include "operator_aids/WindowFit.h"
#include "platform/Clock.h"
#include "platform/ScriptedDialogs.h"
#include "platform/Twips.h"
#include "preferences/Preferences.h"
#include "relay/Dispatcher.h"
#include "relay/RelayLink.h"
#include "summary/ActivitySummary.h"
#include "summary/SummaryGraph.h"
#include "tools/DebugInfo.h"
#include "tools/PrivilegedCommands.h"

namespace {
const QString kDash = QStringLiteral("—");
}

// Each test gets a fresh monitor window from init(), whose outgoing commands, end-of-program
// calls, waits and clock are replaced by members of this class. A test switches the aids through
// the preferences, pushes relay messages in with feed(), moves clock_ and calls onTick() by hand,
// then reads widgets, painted pixels, sent_, ended_ and the scripted dialogs. cleanup() deletes
// the window and fails the test if a scripted answer was left unused.
class TestOperatorAids : public QObject {
  Q_OBJECT
 private slots:
  // Runs once for the whole class, so a test that needs another resolution must put 288 back
  // itself. At 1440 twips to the inch, 288 dpi gives 1440 / 288 = 5.
  void initTestCase() { Twips::setDpi(288); }  // 5 twips to the pixel
  void init();
  void cleanup();

  void offChangesNothing();
  void menuItemTurnsAidsOnAndOff();
  void eachAidOffOnItsOwn();
  void curtainOverStaleData();
  void linesUnderThePanelDimWithIt();
  void refusedLinkDimsThePanel();
  void actionsAskFirst_data();
  void actionsAskFirst();
  void closeAsks_data();
  void closeAsks();
  void privilegedBannerAndRefusal();
  void legendFromTheStatusBar();
  void spanLabelsColouredByCondition();
  void uniqueKeysAndAlarmTimes();
  void stateFirstPalette();
  void callDetailShowsAllLines();
  void gridGrowsWithTheWindow();
  void childWindowsCascadeAndStayPut();
  void summaryGraphsWiden();
  void columnNumbersWithTheLegend();
  void secondsInAlarmAndDebugLines();

 private:
  // Goes through the preferences rather than the wiring, so it also tests that a changed setting
  // takes effect at once: the tests check the result right after this call.
  void aidsOn(bool on = true) { w_->preferences().setValue(AidsChoices::kOn, on); }
  void feed(const QList<QByteArray> &messages);
  void mark(const QList<int> &channels);

  Settings settings_;
  // The window holds on to these dialogs, so they must outlive w_. cleanup() deletes the window
  // before the next init() replaces them.
  std::unique_ptr<ScriptedDialogs> dialogs_;  // made again for every test
  MonitorMain *w_ = nullptr;
  // The statuses passed to EndProgram. An empty list after close() means that the window refused
  // to close.
  QList<int> ended_;
  // Commands in the order they were sent, from both the channel actions and the privileged
  // commands, so one comparison covers both ways out.
  QList<QByteArray> sent_;
  // Stands still unless a test advances it, which makes the times in banners exact: a test's first
  // moment is 10:42:00.
  ManualClock clock_{QDateTime(QDate(2026, 12, 15), QTime(10, 42, 0))};
};

void TestOperatorAids::init() {
  dialogs_ = std::make_unique<ScriptedDialogs>();
  // Starts from default settings each time, because refusedLinkDimsThePanel() changes the port and
  // the tests must not depend on their order.
  settings_ = Settings{};
  settings_.RelayProtocol = 0;
  settings_.RelayIp = QStringLiteral("127.0.0.1");
  settings_.RelayTcpPort = 4000;
  ended_.clear();
  sent_.clear();
  w_ = new StandaloneMonitor(settings_, *dialogs_);
  // Without this the end of the program could not be observed by the test; here it only records
  // the status.
  w_->EndProgram = [this](int status) { ended_ << status; };
  MonitorSession &s = w_->session();
  s.actions().setSend([this](const QByteArray &c) { sent_ << c; });
  // The channel actions may pause between steps. An empty wait keeps the tests quick and keeps
  // events from being handled in the middle of a click.
  s.actions().setWait([](int) {});
  s.privileged().setSend([this](const QByteArray &c) { sent_ << c; });
  // Must come before the aids are switched on or ticked, so that no time of the real clock gets
  // into the freshness figures.
  s.aids().setClock(clock_);
}

void TestOperatorAids::cleanup() {
  delete w_;
  w_ = nullptr;
  // A remaining answer means that a question the test expected was never asked. Questions nobody
  // scripted fail on their own, so the two together pin down the exact number of dialogs.
  QCOMPARE(dialogs_->remaining(), 0);
}

// Stores all the messages first and then ticks the dispatcher until the ring is empty, so their
// effects on the table are in place on return. It does not call the aids' onTick(): what depends
// on that changes only when the test ticks.
void TestOperatorAids::feed(const QList<QByteArray> &messages) {
  MonitorSession &s = w_->session();
  for (const QByteArray &m : messages) s.ring().store(m);
  while (s.ring().pendingCount() > 0) s.dispatcher().tick();
}

// A channel must be known to the table before it can carry a mark, hence the message first. The
// last two digits are the channel within its span: 101 is span 1, channel 1, and 1631 is span 16,
// channel 31.
void TestOperatorAids::mark(const QList<int> &channels) {
  for (const int ch : channels) {
    feed({"t" + QByteArray::number(ch) + ",5,2,1,0"});
    w_->session().table().setMark(static_cast<qint16>(ch), QStringLiteral("X"));
  }
}

// The baseline for the other tests: no status bar or curtain is even created until an aid is
// wanted, and the labels keep the texts of the design.
void TestOperatorAids::offChangesNothing() {
  OperatorAidsWiring &aids = w_->session().aids();
  QVERIFY(!aids.choices().any());
  QVERIFY(w_->findChild<QStatusBar *>() == nullptr);
  QVERIFY(aids.curtain() == nullptr);
  QVERIFY(!aids.tickTimer().isActive());
  QCOMPARE(w_->UpTime->text(), QStringLiteral("00/01/3/14:23"));
  QCOMPARE(w_->InterfaceName->text(), QStringLiteral("NIC A"));
  QVERIFY(!aids.menuItem()->isChecked());

  // Busy-out goes out at once, and the window closes without a question
  // (a question would fail the scripted dialogs).
  mark({101, 102});
  // QAbstractButton::click() does nothing on a disabled button, so the button is enabled first;
  // otherwise the test would see no command at all.
  w_->Command2[0]->setEnabled(true);
  w_->Command2[0]->click();
  QCOMPARE(sent_, QList<QByteArray>{"X101-102,"});
  // Privileged mode is one of the two things that make the window ask before closing when the aids
  // are on, so it is set here to show that no question comes without them.
  w_->Privileged->setChecked(true);
  w_->close();
  QCOMPARE(ended_, QList<int>{0});
}

// The same menu item is triggered twice, and the second half checks that the objects made by the
// first are kept but hidden, not deleted.
void TestOperatorAids::menuItemTurnsAidsOnAndOff() {
  OperatorAidsWiring &aids = w_->session().aids();
  aids.menuItem()->trigger();
  QVERIFY(w_->preferences().isOn(AidsChoices::kOn));
  // The main switch alone brings in all three of these aids, as nothing has been chosen for them
  // one by one.
  QVERIFY(aids.choices().freshness && aids.choices().confirm && aids.choices().legend);
  QVERIFY(aids.statusBar() != nullptr);
  QVERIFY(!aids.statusBar()->isHidden());
  QVERIFY(aids.tickTimer().isActive());
  QVERIFY(aids.curtain() != nullptr);
  QCOMPARE(w_->UpTime->text(), kDash);
  QCOMPARE(w_->InterfaceName->text(), kDash);
  QVERIFY(
      aids.statusBar()->linkText().startsWith(QStringLiteral("Relay 127.0.0.1:4000 TCP · closed")));

  // A value the relay sent stays when the aids go off; a dash goes back to
  // the design text.
  w_->InterfaceName->setText(QStringLiteral("eth0"));
  aids.menuItem()->trigger();
  QVERIFY(!aids.choices().any());
  QVERIFY(aids.statusBar()->isHidden());
  QVERIFY(!aids.tickTimer().isActive());
  QVERIFY(aids.curtain()->isHidden());
  QCOMPARE(w_->UpTime->text(), QStringLiteral("00/01/3/14:23"));
  QCOMPARE(w_->InterfaceName->text(), QStringLiteral("eth0"));
}

// With the main switch on, each box in the preferences dialog works at once, without closing the
// dialog. The aids share the status bar and the tick timer, so the order in which they are
// unchecked here shows what each one still needs.
void TestOperatorAids::eachAidOffOnItsOwn() {
  OperatorAidsWiring &aids = w_->session().aids();
  aidsOn();
  w_->session().aids().preferencesItem()->trigger();
  AidsPreferencesDialog *dialog = aids.preferencesDialog();
  QVERIFY(dialog != nullptr);
  QVERIFY(dialog->confirm()->isChecked());

  dialog->confirm()->setChecked(false);
  QVERIFY(!aids.choices().confirm);
  QVERIFY(aids.choices().freshness);
  // An empty question is the sign to go ahead without asking.
  QVERIFY(aids.questionFor(ChannelActions::kBusyout).isEmpty());

  dialog->freshness()->setChecked(false);
  QVERIFY(aids.curtain()->isHidden());
  QVERIFY(aids.statusBar()->link()->isHidden());
  QCOMPARE(w_->UpTime->text(), QStringLiteral("00/01/3/14:23"));
  QVERIFY(!aids.statusBar()->isHidden());  // the legend's button stays
  QVERIFY(!aids.statusBar()->legendButton()->isHidden());

  // The span labels' colours still follow the tick; without them it stops.
  QVERIFY(aids.tickTimer().isActive());
  dialog->legend()->setChecked(false);
  // The timer has two users, freshness and the legend's span colours, and stops when neither is
  // left. Here freshness went first, so it is the legend's box that stops it.
  QVERIFY(!aids.tickTimer().isActive());

  // Set while freshness is off: the number is stored all the same and is in force once freshness
  // comes back.
  dialog->seconds()->setValue(30);
  QCOMPARE(w_->preferences().number(AidsChoices::kFreshnessSeconds, 0, 0, 100), 30);
  dialog->freshness()->setChecked(true);
  QCOMPARE(aids.freshness().silenceSeconds(), 30);
}

// Follows one silence through its limit of 15 s. A message is dated by the tick that notices it,
// not by its arrival: it is fed at 10:42:00, the tick comes at 10:42:01, and the banner counts
// from there.
void TestOperatorAids::curtainOverStaleData() {
  OperatorAidsWiring &aids = w_->session().aids();
  aidsOn();
  StaleCurtain *curtain = aids.curtain();
  // The curtain is a child of the panel and covers exactly its rectangle, so it hides nothing else
  // in the window.
  QCOMPARE(curtain->parentWidget(), static_cast<QWidget *>(&w_->session().panel()));
  QCOMPARE(curtain->geometry(), w_->session().panel().rect());

  feed({"t101,5,2,1,0"});
  clock_.advance(1000);
  aids.onTick();
  QVERIFY(curtain->isHidden());

  // Now 10:42:15, which is 14 s of silence and still under the limit.
  clock_.advance(14000);
  aids.onTick();
  QVERIFY(curtain->isHidden());
  // Now 10:42:16, exactly 15 s: the limit itself already counts as stale.
  clock_.advance(1000);
  aids.onTick();
  QVERIFY(!curtain->isHidden());
  QCOMPARE(curtain->banner(),
           QStringLiteral("No data from the relay since 10:42:01 (silent for 15 s)"));
  // The banner is painted: a screen reader reads it from the curtain's
  // accessible name and description.
  {
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(curtain);
    QVERIFY(face);
    QCOMPARE(face->text(QAccessible::Name), curtain->banner());
    QVERIFY(face->text(QAccessible::Description).startsWith(curtain->banner()));
  }
  QVERIFY(aids.statusBar()->linkText().contains(QStringLiteral("last message 15 s ago")));

  // Resumed: the next tick lifts the curtain.
  feed({"t102,5,2,1,0"});
  clock_.advance(1000);
  aids.onTick();
  QVERIFY(curtain->isHidden());
  // A lifted curtain must lose its accessible name too, or a screen reader could go on announcing
  // old data.
  QVERIFY(QAccessible::queryAccessibleInterface(curtain)->text(QAccessible::Name).isEmpty());

  // The curtain follows the panel's size.
  w_->show();
  w_->session().panel().resize(333, 222);
  QCOMPARE(curtain->size(), QSize(333, 222));
}

// The lines outside the panel get a veil of their own, a child widget laid over the label. Two
// views are compared throughout: the palette gives the label's own colour, and the grabbed picture
// gives what the user sees with the veil on top.
void TestOperatorAids::linesUnderThePanelDimWithIt() {
  OperatorAidsWiring &aids = w_->session().aids();
  aidsOn();
  w_->show();
  // The labels need their real layout before their pixels and the veil's geometry mean anything.
  QVERIFY(QTest::qWaitForWindowExposed(w_));
  QLabel *callText = w_->CallText;
  QLabel *lastAlarm = w_->LastAlarm;
  auto backOf = [](const QWidget *l) { return l->palette().color(QPalette::Window).rgb(); };
  // A point of the line away from its text, as the screen shows it.
  auto look = [](QWidget *l) {
    // Three pixels in from the right edge at half height, where only background is expected.
    // grab() also renders child widgets, so a visible veil darkens this pixel.
    return l->grab().toImage().pixelColor(l->width() - 3, l->height() / 2).rgb();
  };
  // Found by object name. The result is null until a veil has been made for the line, so the test
  // checks for that before using it.
  auto veilOf = [](QWidget *l) { return l->findChild<QWidget *>(QStringLiteral("StaleVeil")); };

  feed({"t101,5,2,1,0", "c101 -> 10.1.2.3 G.711u 00:00:05 connected out"});
  // The colour is polled because it need not be there as soon as feed() returns. A connected call
  // shows green.
  QTRY_COMPARE(backOf(callText), QColor(0x00FF00).rgb());
  // The alarm line's colour is not a fixed value here, so it is taken while the data is fresh and
  // serves as the reference for both dimming and recovery.
  const QRgb alarmBack = look(lastAlarm);
  clock_.advance(1000);
  aids.onTick();
  QCOMPARE(look(callText), QColor(0x00FF00).rgb());

  clock_.advance(15000);
  aids.onTick();
  QVERIFY(!aids.curtain()->isHidden());
  for (QLabel *line : {callText, lastAlarm}) {
    QWidget *veil = veilOf(line);
    QVERIFY(veil != nullptr);
    QVERIFY(!veil->isHidden());
    QCOMPARE(veil->geometry(), line->rect());
  }
  // Pure green has a green part of 255, so anything lower proves that the veil is painted over it
  // and not merely present.
  QVERIFY(QColor(look(callText)).green() < 0xFF);
  QVERIFY(QColor(look(lastAlarm)).lightness() < QColor(alarmBack).lightness());

  // The call's colour changes under the curtain, which lifts at the next
  // tick: the line shows its colour of now.
  feed({"t101,5,3,1,0", "c101 -> 10.1.2.3 G.711u setup out"});
  QTRY_COMPARE(backOf(callText), QColor(0xFFFF00).rgb());
  // The data has resumed, but no tick has noticed it yet, so the veil still lies over the line.
  // The yellow underneath is already the new one, so lifting the veil needs no repair of the
  // colour.
  QVERIFY(look(callText) != QColor(0xFFFF00).rgb());  // dimmed, over the new colour
  clock_.advance(1000);
  aids.onTick();
  QVERIFY(aids.curtain()->isHidden());
  QVERIFY(veilOf(callText)->isHidden());
  QVERIFY(veilOf(lastAlarm)->isHidden());
  QCOMPARE(look(callText), QColor(0xFFFF00).rgb());
  QCOMPARE(look(lastAlarm), alarmBack);

  // Aids off: no veil shows, whatever the data does.
  clock_.advance(20000);
  aids.onTick();
  QVERIFY(!veilOf(callText)->isHidden());
  // No tick follows: switching off must hide the veils by itself, since the tick timer no longer
  // runs then.
  aidsOn(false);
  QVERIFY(veilOf(callText)->isHidden());
  QVERIFY(veilOf(lastAlarm)->isHidden());
}

// A refusal is known at once, so the curtain has to show without any silence running out and
// without clock_ moving.
void TestOperatorAids::refusedLinkDimsThePanel() {
  // A loopback port nobody listens on.
  quint16 port = 0;
  {
    // Listening without a port number makes the system pick a free one. The probe is closed at the
    // end of the block, after which a connection to that port is refused.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    port = probe.serverPort();
  }
  // The setting is a signed 16-bit number, so a port above 32767 turns negative with the same
  // bits: 50000 becomes -15536. It has to be set before ConnectRelay().
  settings_.RelayTcpPort = static_cast<qint16>(port);
  aidsOn();
  OperatorAidsWiring &aids = w_->session().aids();
  w_->session().link().ConnectRelay();
  // The connection attempt runs in the event loop, which this polling keeps going until the error
  // arrives.
  QTRY_COMPARE(w_->session().link().state(), LinkState::Error);
  QCOMPARE(aids.freshness().link(), Freshness::Link::Refused);
  QCOMPARE(aids.curtain()->banner(),
           QStringLiteral("No data from the relay yet (connection refused)"));
  QVERIFY(!aids.curtain()->isHidden());
  QVERIFY(aids.statusBar()->linkText().contains(QStringLiteral("refused: Connection refused")));
}

// Each row gives the state before a click, the answer to the question and what must have been
// sent. An empty question means that none may be asked, and the answer in that row is not used.
void TestOperatorAids::actionsAskFirst_data() {
  QTest::addColumn<int>("button");
  QTest::addColumn<QList<int>>("marked");
  QTest::addColumn<int>("hardSoft");
  QTest::addColumn<bool>("yes");
  QTest::addColumn<QString>("question");
  QTest::addColumn<QList<QByteArray>>("sent");

  // The gap at 104 makes the list fold into a range and a single channel, "101-103,105,", the same
  // text in the question and in the command.
  const QList<int> four{101, 102, 103, 105};
  QTest::newRow("busy out, box half-checked, yes")
      << ChannelActions::kBusyout << four << int(Qt::PartiallyChecked) << true
      << QStringLiteral(
             "Busy out 4 channels (101-103,105,), hard: calls in progress are cut "
             "(the Hard/Soft box is half-checked, which means hard)?")
      << QList<QByteArray>{"X101-103,105,"};
  QTest::newRow("busy out soft, no")
      << ChannelActions::kBusyout << QList<int>{417} << int(Qt::Unchecked) << false
      << QStringLiteral("Busy out 1 channel (417,), soft: calls in progress may finish?")
      << QList<QByteArray>{};
  QTest::newRow("return to service, yes")
      << ChannelActions::kUnbusy << QList<int>{101, 102} << int(Qt::Checked) << true
      << QStringLiteral("Return 2 channels (101-102,) to service?")
      << QList<QByteArray>{"x101-102,"};
  QTest::newRow("test call, no") << ChannelActions::kStart << QList<int>{} << int(Qt::Checked)
                                 << false << QStringLiteral("Place a test call to 5551234?")
                                 << QList<QByteArray>{};
  QTest::newRow("test call, yes") << ChannelActions::kStart << QList<int>{} << int(Qt::Checked)
                                  << true << QStringLiteral("Place a test call to 5551234?")
                                  << QList<QByteArray>{"t5551234"};
  QTest::newRow("busy out with nothing marked: no question, the classic beep")
      << ChannelActions::kBusyout << QList<int>{} << int(Qt::Checked) << false << QString()
      << QList<QByteArray>{};
}

// Sets up one row, clicks the button and compares question and command. The answer has to be
// scripted before the click, because the question is asked and answered inside it.
void TestOperatorAids::actionsAskFirst() {
  QFETCH(int, button);
  QFETCH(QList<int>, marked);
  QFETCH(int, hardSoft);
  QFETCH(bool, yes);
  QFETCH(QString, question);
  QFETCH(QList<QByteArray>, sent);

  aidsOn();
  mark(marked);
  w_->Truncate->setCheckState(static_cast<Qt::CheckState>(hardSoft));
  // The blanks around the number must be gone both from the question and from the command, which
  // the rows expect as 5551234 and t5551234.
  w_->PhNumber->setText(QStringLiteral(" 5551234 "));
  QList<int> beeps;
  w_->session().actions().setBeep([&beeps](int hz, int) { beeps << hz; });
  if (!question.isEmpty()) dialogs_->answerYesNo(yes);
  const auto i = static_cast<std::size_t>(button);
  w_->Command2[i]->setEnabled(true);
  w_->Command2[i]->click();

  if (question.isEmpty()) {
    QVERIFY(dialogs_->asked().isEmpty());
    // One beep of 100 Hz, the first argument of the beep function; its duration is not checked.
    QCOMPARE(beeps, QList<int>{100});
  } else {
    QCOMPARE(dialogs_->asked().size(), 1);
    QCOMPARE(dialogs_->asked().front().text, question);
  }
  QCOMPARE(sent_, sent);
}

// Privileged mode and a running recording are the two things at stake. Having both still brings a
// single question, as the last row shows.
void TestOperatorAids::closeAsks_data() {
  QTest::addColumn<bool>("privileged");
  QTest::addColumn<bool>("recording");
  QTest::addColumn<int>("answer");  // -1: no question
  QTest::addColumn<bool>("closes");
  QTest::newRow("nothing at stake: closes") << false << false << -1 << true;
  QTest::newRow("privileged, no: stays") << true << false << 0 << false;
  QTest::newRow("recording, yes: closes") << false << true << 1 << true;
  QTest::newRow("both, no: stays") << true << true << 0 << false;
}

// The answer decodes as -1 for no question, 0 for no and 1 for yes. The window ends the program
// exactly once if it closes and not at all if it stays.
void TestOperatorAids::closeAsks() {
  QFETCH(bool, privileged);
  QFETCH(bool, recording);
  QFETCH(int, answer);
  QFETCH(bool, closes);
  aidsOn();
  w_->Privileged->setChecked(privileged);
  w_->session().switches().setRecording(recording);
  if (answer >= 0) dialogs_->answerYesNo(answer == 1);
  w_->show();
  w_->close();
  QCOMPARE(ended_.size(), closes ? 1 : 0);
  QCOMPARE(dialogs_->asked().size(), answer >= 0 ? 1 : 0);
  // Recording is switched off without its file dialog before the window goes.
  w_->session().switches().setRecording(false);
}

// Plays both replies to a password, -E for refused and +E for accepted, then leaves privileged
// mode again. The banner follows the relay's replies and not the operator's click.
void TestOperatorAids::privilegedBannerAndRefusal() {
  aidsOn();
  AidsStatusBar *bar = w_->session().aids().statusBar();
  QVERIFY(!bar->privilegedShown());

  // Announced before the message is fed, since the box appears while the dispatcher handles it.
  dialogs_->expectMessage();
  feed({"-E"});
  QCOMPARE(dialogs_->asked().size(), 1);
  QCOMPARE(dialogs_->asked().front().text,
           QStringLiteral("The relay refused the password: privileged commands stay locked."));
  QVERIFY(!bar->privilegedShown());

  feed({"+E"});
  QVERIFY(w_->Privileged->isChecked());
  QVERIFY(bar->privilegedShown());
  bar->leaveButton()->click();
  QCOMPARE(sent_, QList<QByteArray>{"eeeee"});
  QVERIFY(bar->privilegedShown());  // until the relay answers
  feed({"+e"});
  QVERIFY(!bar->privilegedShown());
}

// The legend's rows are computed from the channel table, so two channels in different states are
// fed first and the window is compared with what colourLegend() gives for the same table.
void TestOperatorAids::legendFromTheStatusBar() {
  aidsOn();
  feed({"t101,5,2,1,0", "t102,6,0,0,0"});
  OperatorAidsWiring &aids = w_->session().aids();
  aids.statusBar()->legendButton()->click();
  LegendWindow *legend = aids.legendWindow();
  QVERIFY(legend != nullptr && legend->isVisible());
  const QList<LegendRow> rows = colourLegend(w_->session().table());
  QCOMPARE(legend->list()->topLevelItemCount(), rows.size());
  QCOMPARE(legend->list()->topLevelItem(0)->text(0), rows.front().meaning);

  // Turning the legend off closes it.
  w_->preferences().setValue(AidsChoices::kLegend, false);
  QVERIFY(!legend->isVisible());
  QVERIFY(aids.statusBar()->legendButton()->isHidden());
}

// One channel in each of spans 1 to 3 brings their labels into use. The colour then comes from the
// designed caption until a status message names the real condition.
void TestOperatorAids::spanLabelsColouredByCondition() {
  feed({"t101,5,0,0,0", "t201,5,0,0,0", "t301,5,0,0,0"});
  ChannelPanel &panel = w_->session().panel();
  auto text = [&panel](int span) {
    return panel.Trace(static_cast<qint16>(span))->palette().color(QPalette::WindowText);
  };
  // Taken before the aids are on, as the colour every label must return to when its span is up or
  // the aids are off.
  const QColor classic = text(2);
  aidsOn();
  QCOMPARE(text(1), QColor(0xD0, 0, 0));  // "Span &1 dwn" as designed
  QCOMPARE(text(2), classic);

  // The last fields are the conditions of spans 1, 2 and 3: up, LOS and AIS. They give the classic
  // colour, red and orange in that order, but only at the next tick.
  feed({"Srelay,0,1.0,eth0,100,up ,LOS,AIS,"});
  w_->session().aids().onTick();
  QCOMPARE(text(1), classic);
  QCOMPARE(text(2), QColor(0xD0, 0, 0));
  QCOMPARE(text(3), QColor(0xC0, 0x70, 0));

  aidsOn(false);
  for (const int span : {1, 2, 3}) QCOMPARE(text(span), classic);
}

namespace {
// Every menu's items, and the window's titles and buttons, by caption.
QList<QStringList> keyGroups(MonitorMain &w) {
  // Each menu forms a group of its own, because its keys matter only while it is open. The menu
  // bar's titles and the buttons share one group, as their keys work at the same time in the
  // window.
  QList<QStringList> groups;
  QStringList window;
  // A std::function, since the lambda has to call itself for submenus. A submenu's caption counts
  // in its parent's group, and its items form another group, which is added before the parent's.
  std::function<void(QMenu *)> walk = [&](QMenu *menu) {
    QStringList items;
    for (QAction *a : menu->actions()) {
      if (a->isSeparator()) continue;
      items << a->text();
      if (a->menu()) walk(a->menu());
    }
    groups << items;
  };
  for (QAction *a : w.menuBar()->actions()) {
    window << a->text();
    walk(a->menu());
  }
  // The buttons and the check box have different classes, so the list names their common base
  // class.
  for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{
           w.Command2[0], w.Command2[1], w.Command2[2], w.Command2[3], w.Command2[5], w.Truncate})
    window << b->text();
  groups << window;
  return groups;
}

// True if no two captions share an access key. Captions without a key are skipped and so never
// clash; that every item has one must be checked separately.
bool keysUnique(const QStringList &captions) {
  QString seen;
  for (const QString &c : captions) {
    const auto key = accesskeys::keyOf(c);
    if (!key) continue;
    if (seen.contains(*key)) return false;
    seen += *key;
  }
  return true;
}
}  // namespace

// The captions as designed are kept for two purposes: they must contain at least one clash, or the
// later check would prove nothing, and they must come back unchanged when the aids go off.
void TestOperatorAids::uniqueKeysAndAlarmTimes() {
  const QList<QStringList> classic = keyGroups(*w_);
  QVERIFY(!std::all_of(classic.begin(), classic.end(), keysUnique));

  aidsOn();
  for (const QStringList &group : keyGroups(*w_))
    QVERIFY2(keysUnique(group), qPrintable(group.join(u'|')));
  // With the aids on, a key that clashes moves to another letter of the same caption; the wording
  // stays as it is.
  QCOMPARE(w_->Command2[5]->text(), QStringLiteral("Sta&rt"));
  QCOMPARE(w_->Truncate->text(), QStringLiteral("Har&d/Soft"));
  // Every item reachable from the keyboard, also one that had no key.
  QVERIFY2(accesskeys::keyOf(w_->PeerID->text()), qPrintable(w_->PeerID->text()));
  QCOMPARE(w_->AllowSounds->text(), QStringLiteral("All&ow Sounds"));

  w_->session().alarms().log().append(QStringLiteral("12/15/26 10:42 AM --- test"));
  // A new line is added at the end of the list, so the last item is the one just logged. Its tool
  // tip carries the full date and time.
  const QString tip = w_->AlarmsList->item(w_->AlarmsList->count() - 1)->toolTip();
  QVERIFY(QDateTime::fromString(tip, Qt::ISODate).isValid());
  QCOMPARE(tip.size(), 19);  // yyyy-MM-ddTHH:mm:ss

  aidsOn(false);
  QCOMPARE(keyGroups(*w_), classic);
  w_->session().alarms().log().append(QStringLiteral("another"));
  QVERIFY(w_->AlarmsList->item(w_->AlarmsList->count() - 1)->toolTip().isEmpty());
}

// Compares two painted points of one square under both palettes: one deep inside it and one on its
// left edge. State first fills the square with the state's colour and leaves the group's colour to
// the edge.
void TestOperatorAids::stateFirstPalette() {
  // Channel 101: in use, outgoing (its state box in the square's top-left
  // corner), green, peer 30170. Its square spans twips 1627..1927 x 100..400.
  feed({"t101,30170,2,0,0"});
  ChannelPanel &panel = w_->session().panel();
  // 4000 x 1000 twips are 800 x 200 pixels at 5 twips to the pixel, enough for the whole square to
  // be painted.
  panel.resize(Twips::toPx(QSize(4000, 1000)));
  const ChannelCell *cell = w_->session().table().cell(101);
  const QColor state(static_cast<QRgb>(cell->Sh_State.back.rgb));
  const QColor group(static_cast<QRgb>(cell->Sh_Group.back.rgb));
  // With equal colours the comparisons below could not tell the two palettes apart.
  QVERIFY(state != group);
  // 250 of the square's 300 twips across and down, so in its lower right part and clear of the
  // state box in the classic palette. In pixels that is about 375, 70.
  const QPoint inside = Twips::toPx(QPoint(1627 + 250, 100 + 250));
  const QPoint edge = Twips::toPx(QPoint(1627, 100 + 250));

  auto look = [&panel](QPoint at) { return panel.grab().toImage().pixelColor(at); };
  aidsOn();
  QCOMPARE(look(inside), group);  // the classic palette while not chosen

  w_->preferences().setValue(AidsChoices::kStateFirst, true);
  QCOMPARE(look(inside), state);
  QCOMPARE(look(edge), group);

  w_->preferences().setValue(AidsChoices::kStateFirst, false);
  QCOMPARE(look(inside), group);
}

// Three uses of the same menu item: it opens a classic window, then a second one while the first
// is visible, and finally brings back the first after it was hidden.
void TestOperatorAids::callDetailShowsAllLines() {
  // A resolution at which all 31 lines fit the test's screen.
  Twips::setDpi(60);
  // A failed QVERIFY or QCOMPARE returns from the function at once. The guard restores the
  // resolution on that way out too, so the following tests keep their 5 twips to the pixel.
  auto restore = qScopeGuard([] { Twips::setDpi(288); });
  feed({"t101,5,2,0,0"});
  w_->show();
  w_->CallDet->trigger();
  auto details = w_->findChildren<CallDetail *>();
  QCOMPARE(details.size(), 1);
  CallDetail *classic = details.front();
  const int classicHeight = classic->height();
  const int allLines =
      classic->CallInfoCh(31)->geometry().bottom() + 1 + classic->CallInfoCh(1)->y();
  QVERIFY(classicHeight < allLines);
  // Checks the test's own premise: with 40 pixels kept for the window frame, the full height must
  // fit, or the aids would rightly stop short of it.
  QVERIFY(allLines < classic->screen()->availableGeometry().height() - 40);

  // A window made while the aids are on is sized before it is first shown.
  aidsOn();
  w_->CallDet->trigger();
  details = w_->findChildren<CallDetail *>();
  QCOMPARE(details.size(), 2);
  // The order of findChildren() is not relied on: the new window is whichever of the two is not
  // the classic one.
  CallDetail *made = details.back() == classic ? details.front() : details.back();
  QVERIFY(made->isVisible());
  QCOMPARE(made->height(), allLines);

  // One shown again grows too, and stays on the screen.
  classic->hide();
  w_->CallDet->trigger();
  QVERIFY(classic->isVisible());
  QCOMPARE(classic->height(), allLines);
  QVERIFY(classic->screen()->availableGeometry().contains(classic->frameGeometry()));
}

// Takes the grid through growing, shrinking and switching off. Channel 1631 is the last cell of
// the last span, so if it lies inside the panel, the rest of the grid fits as well.
void TestOperatorAids::gridGrowsWithTheWindow() {
  // A resolution at which the grid of 16 spans (588 x 208 pixels) can grow
  // on the test's screen.
  Twips::setDpi(60);
  auto restore = qScopeGuard([] { Twips::setDpi(288); });
  feed({"t101,5,2,0,0", "t1631,5,10,0,0"});
  ChannelPanel &panel = w_->session().panel();
  // The designed size at this resolution, as a window made at it opens.
  w_->resize(Twips::toPx(QSize(MonitorMain::kDesignWidth, MonitorMain::kDesignHeight)));
  const QSize classic = w_->size();

  // On before the window is first shown: its first size fits the screen.
  aidsOn();
  w_->show();
  QVERIFY(QTest::qWaitForWindowExposed(w_));
  const QRect screen = w_->screen()->availableGeometry();
  QVERIFY2(w_->width() > classic.width() && w_->height() > classic.height(),
           qPrintable(QStringLiteral("%1x%2").arg(w_->width()).arg(w_->height())));
  QVERIFY(w_->width() <= screen.width() && w_->height() + 40 <= screen.height());
  QTRY_VERIFY(panel.scale() > 1.0);
  // The whole of span 16 is in the panel, and the pointer finds its cells.
  const QRect last =
      panel.toPx(ChannelPanel::squareOf(w_->session().table().cell(1631)->Sh_Group.box));
  QVERIFY(panel.rect().contains(last));
  const QPoint box = panel.toPx(w_->session().table().cell(1631)->Sh_State.box).center();
  // The way back from a pixel to a channel has to use the same scale as the painting, or clicks
  // would land on the wrong channel once the grid has grown.
  QCOMPARE(panel.stateBoxAt(box), qint16{1631});

  // Smaller, then larger again.
  w_->resize(classic);
  QTRY_COMPARE(panel.scale(), 1.0);
  w_->resize(screen.size() - QSize(0, 40));
  QTRY_VERIFY(panel.scale() > 1.0);
  const double large = panel.scale();
  QVERIFY(panel.rect().contains(
      panel.toPx(ChannelPanel::squareOf(w_->session().table().cell(1631)->Sh_Group.box))));

  // The start-up's rule (the window's height to its cells' twips) makes
  // such a window taller only.
  const int tall = w_->height();
  // Half the present height is asked for. The call reports success, yet the window keeps its
  // height, because with the aids on the rule may not shrink it.
  QVERIFY(w_->session().SetsWindowHeight(Twips::fromPx(tall / 2)));
  QCOMPARE(w_->height(), tall);

  // Off: the designed grid at any size.
  aidsOn(false);
  QCOMPARE(panel.scale(), 1.0);
  w_->resize(screen.size() - QSize(10, 50));
  // Nothing is meant to change here, and a polling check would pass at once. The short wait gives
  // a delayed rescale the chance to show itself.
  QTest::qWait(10);
  QCOMPARE(panel.scale(), 1.0);
  QVERIFY(!w_->session().SetsWindowHeight(Twips::fromPx(tall / 2)));
  aidsOn();
  // The window is now 10 pixels smaller each way than when the scale was measured, and the same
  // scale is still expected.
  QCOMPARE(panel.scale(), large);
}

// First checks where new windows are placed, then how the legend's place is remembered, and last
// what happens to a place that no longer exists.
void TestOperatorAids::childWindowsCascadeAndStayPut() {
  Twips::setDpi(60);
  auto restore = qScopeGuard([] { Twips::setDpi(288); });
  feed({"t101,5,2,0,0"});
  aidsOn();
  // A small main window near the top left corner leaves room for three steps down and to the right
  // before the edge of the screen could interfere.
  w_->resize(400, 300);
  w_->move(20, 20);
  w_->show();
  QVERIFY(QTest::qWaitForWindowExposed(w_));
  const QRect screen = w_->screen()->availableGeometry();

  w_->CallDet->trigger();
  w_->CallDet->trigger();
  const auto details = w_->findChildren<CallDetail *>();
  QCOMPARE(details.size(), 2);
  w_->session().aids().showLegend();
  QWidget *legend = w_->session().aids().legendWindow();
  // Each a step on from the one before, none off the screen.
  QList<QPoint> corners{details[0]->pos(), details[1]->pos(), legend->pos()};
  // Sorted from top to bottom, because findChildren() need not list the windows in the order they
  // were opened; each step must then be the same distance on both axes.
  std::sort(corners.begin(), corners.end(), [](QPoint a, QPoint b) { return a.y() < b.y(); });
  QCOMPARE(corners[1] - corners[0], QPoint(windowfit::kCascadeStep, windowfit::kCascadeStep));
  QCOMPARE(corners[2] - corners[1], QPoint(windowfit::kCascadeStep, windowfit::kCascadeStep));
  for (QWidget *win :
       {static_cast<QWidget *>(details[0]), static_cast<QWidget *>(details[1]), legend})
    QVERIFY(screen.contains(QRect(win->pos(), win->size())));

  // Moved and closed, the legend opens where it was left; its place is kept
  // in the preferences, under the aids' keys.
  legend->move(screen.right() - legend->width() - 5, screen.top() + 7);
  const QPoint left = legend->pos();
  legend->hide();
  // The key includes the screen's name and size, so a place is remembered for each screen
  // separately and is not applied to another one.
  const QString key = windowfit::placeKey(QStringLiteral("LegendWindow"), legend->screen()->name(),
                                          legend->screen()->size());
  QCOMPARE(w_->preferences().value(key).toString(), windowfit::placeText(left));
  w_->session().aids().showLegend();
  QCOMPARE(legend->pos(), left);
  // Activating a call detail window leaves it where the aids put it.
  const QPoint placed = details[0]->pos();
  // Sent by hand, so the handler runs whether or not the test's platform really activates windows.
  QEvent activate(QEvent::WindowActivate);
  QApplication::sendEvent(details[0], &activate);
  QCOMPARE(details[0]->pos(), placed);

  // A place remembered off the screen (a screen since gone) is brought back.
  legend->hide();
  // Far to the right and above the top, so both coordinates have to be corrected.
  w_->preferences().setValue(key, QStringLiteral("5000,-400"));
  w_->session().aids().showLegend();
  QVERIFY(screen.contains(QRect(legend->pos(), legend->size())));
}

// A classic window is measured first and gives the designed width, which is then the starting
// point and the lower limit with the aids on.
void TestOperatorAids::summaryGraphsWiden() {
  Twips::setDpi(60);
  auto restore = qScopeGuard([] { Twips::setDpi(288); });
  // Passed to the summaries made here, which are deleted before it goes out of scope.
  ScriptedDialogs dialogs;
  auto *classic = new ActivitySummary(w_, dialogs);
  classic->show();
  const int designed = classic->Graph[0]->width();
  classic->resize(classic->width() + 200, classic->height());
  QTRY_COMPARE(classic->Graph[0]->width(), designed);
  delete classic;

  aidsOn();
  auto *summary = new ActivitySummary(w_, dialogs);
  summary->show();
  QVERIFY(QTest::qWaitForWindowExposed(summary));
  summary->resize(summary->width() + 200, summary->height());
  // Of the 200 pixels added to the window, more than 150 must reach the graph; the exact share
  // depends on the layout.
  QTRY_VERIFY(summary->Graph[0]->width() > designed + 150);
  for (SummaryGraph *g : summary->Graph) QCOMPARE(g->width(), summary->Graph[0]->width());
  QVERIFY(summary->Graph[0]->geometry().right() < summary->width());
  // Not narrower than designed.
  summary->resize(summary->width() - 600, summary->height());
  QTRY_COMPARE(summary->Graph[0]->width(), designed);
  delete summary;
}

// Column numbers belong to the legend aid. A number is painted only over a column that has
// channels, so columns 1 and 4 get one and column 2 does not.
void TestOperatorAids::columnNumbersWithTheLegend() {
  feed({"t101,5,2,0,0", "t304,5,2,0,0"});  // columns 1 and 4
  ChannelPanel &panel = w_->session().panel();
  // Takes the top left pixel of the number's rectangle as the background; any pixel that differs
  // from it means that something is drawn there.
  auto inked = [&panel](int d) {
    const QImage image = panel.grab().toImage();
    const QRect r = panel.columnNumberRect(d);
    const QColor back = image.pixelColor(r.topLeft());
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (image.pixelColor(x, y) != back) return true;
    return false;
  };
  QVERIFY(!panel.columnNumbers());
  QVERIFY(!inked(4));
  // Without the curtain over data never received.
  w_->preferences().setValue(AidsChoices::kFreshness, false);
  aidsOn();
  QVERIFY(panel.columnNumbers());
  QVERIFY(inked(1));
  QVERIFY(inked(4));
  QVERIFY(!inked(2));
  w_->preferences().setValue(AidsChoices::kLegend, false);
  QVERIFY(!panel.columnNumbers());
  QVERIFY(!inked(4));
}

// Writes the same alarm and debug text with the aids off, on and off again. Only the time format
// may differ, and switching off must bring the old lines back.
void TestOperatorAids::secondsInAlarmAndDebugLines() {
  AlarmList &alarms = w_->session().alarms().list();
  MainWindowView &view = w_->session().view();
  // Anchored at both ends, so a line with seconds cannot pass as one with minutes only, nor the
  // other way round.
  const QRegularExpression minutes(
      QStringLiteral("^\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d [AP]M ---#4 a$"));
  const QRegularExpression seconds(
      QStringLiteral("^\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d [AP]M ---#4 a$"));
  // Open at the end, since the collected text goes on with earlier output; the newest text stands
  // at its start, where all the checks look.
  const QRegularExpression stamped(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d debug b"));
  auto lastAlarm = [this] { return w_->AlarmsList->item(w_->AlarmsList->count() - 1)->text(); };

  // Classic: minutes, and debug texts as they come.
  alarms.AlarmMessage("#4 a");
  QVERIFY2(minutes.match(lastAlarm()).hasMatch(), qPrintable(lastAlarm()));
  view.DebugPrint(QStringLiteral("debug b"));
  QVERIFY(w_->findChild<DebugInfo *>()->collectedText().startsWith(QLatin1String("debug b")));

  aidsOn();
  alarms.AlarmMessage("#4 a");
  QVERIFY2(seconds.match(lastAlarm()).hasMatch(), qPrintable(lastAlarm()));
  QVERIFY(seconds.match(w_->LastAlarm->text()).hasMatch());
  // Still an alarm line to the alarm handling.
  QVERIFY(AlarmBook::isAlarmLine(lastAlarm()));
  view.DebugPrint(QStringLiteral("debug b"));
  const QString debug = w_->findChild<DebugInfo *>()->collectedText();
  QVERIFY2(stamped.match(debug).hasMatch(), qPrintable(debug.left(40)));

  aidsOn(false);
  alarms.AlarmMessage("#4 a");
  QVERIFY2(minutes.match(lastAlarm()).hasMatch(), qPrintable(lastAlarm()));
  view.DebugPrint(QStringLiteral("debug b"));
  QVERIFY(w_->findChild<DebugInfo *>()->collectedText().startsWith(QLatin1String("debug b")));
}

// Runs the slots in the order they are declared. The class has Q_OBJECT inside a .cpp file, so its
// meta-object code comes from the .moc file included after it, without which the program would not
// link.
QTEST_MAIN(TestOperatorAids)
#include "tst_operatoraids.moc"
