// The main window as the relay handlers see it: messages taken by the real
// dispatcher reach the right controls, relay text stays plain, spans without
// a label are left alone, the watchdog state follows "W" and "+W", the debug
// window appears on first use and follows ShowDebug, the group colour
// items act on the panel that is Picture1, and the window title is written
// only when its text changes, whether or not it carries the count of
// unacknowledged alarms.

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "alarm_handling/AlarmHandlingChoices.h"
#include "alarms/AlarmSubsystem.h"
#include "app/Settings.h"
#include "gateway_view/ChannelPanel.h"
#include "gateway_view/ChannelTable.h"
#include "gateway_view/GroupColorMenu.h"
#include "main_window/MainWindowView.h"
#include "main_window/MonitorMain.h"
#include "main_window/MonitorSession.h"
#include "main_window/StandaloneMonitor.h"
#include "platform/ScriptedDialogs.h"
#include "preferences/Preferences.h"
#include "relay/Dispatcher.h"
#include "tools/DebugInfo.h"

namespace {

// One expected property of a control found by its object name. The
// property "background" is the colour the control fills its background with.
struct Expect {
  QString object;
  QByteArray property;
  QVariant value;
};
using Expects = QList<Expect>;

Expect is(const char *object, const char *property, const QVariant &value) {
  return {QString::fromLatin1(object), QByteArray(property), value};
}

QVariant background(Colour c) { return QVariant::fromValue(c.rgb); }

// Counts the writes of a window's title.
class TitleWrites : public QObject {
 public:
  int count = 0;
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == QEvent::WindowTitleChange) ++count;
    return false;
  }
};

}  // namespace

Q_DECLARE_METATYPE(Expects)

class TestMainWindowView : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void messagesReachControls_data();
  void messagesReachControls();
  void watchdogState();
  void titleWrittenOnlyWhenItChanges_data();
  void titleWrittenOnlyWhenItChanges();
  void debugWindow();
  void groupColourItemsActOnPicture1();

 private:
  // Takes every pending message, one dispatcher tick each.
  void drain();

  Settings settings_;
  ScriptedDialogs dialogs_;
  MonitorMain *w_ = nullptr;
};

void TestMainWindowView::init() {
  settings_ = Settings{};
  // No relay: nothing connects, nothing is sent; there is no log to play.
  settings_.DemoMode = true;
  settings_.WindowTitle = QStringLiteral("Site");
  w_ = new StandaloneMonitor(settings_, dialogs_);
  w_->EndProgram = [](int) {};
  dialogs_.expectMessage();  // "No Log File": there is no log to play
  w_->Load({});
  w_->setWindowTitle(settings_.WindowTitle);
  w_->show();
  // Spans 1 (from the start) and 4 have labels; the others have none.
  w_->session().ring().store("t417,30170,10,5,0");
  drain();
}

void TestMainWindowView::cleanup() {
  delete w_;
  w_ = nullptr;
}

void TestMainWindowView::drain() {
  MonitorSession &s = w_->session();
  while (s.ring().pendingCount() > 0) s.dispatcher().tick();
  // Captions that follow every message are shown once per event-loop pass.
  QCoreApplication::processEvents();
}

void TestMainWindowView::messagesReachControls_data() {
  QTest::addColumn<QByteArrayList>("messages");
  QTest::addColumn<bool>("startupDone");
  QTest::addColumn<Expects>("expects");

  const QVariant yes(true), no(false);
  QTest::newRow("+E enables the privileged controls")
      << QByteArrayList{"+E"} << false
      << Expects{is("Privileged", "checked", yes),
                 is("Command2(0)", "enabled", yes),
                 is("Command2(1)", "enabled", yes),
                 is("Command2(5)", "enabled", yes),
                 is("PhNumber", "enabled", yes),
                 is("AckLbl", "text", QStringLiteral("E")),
                 is("AckLbl", "background", background(colours::Green))};
  QTest::newRow("+e disables them again")
      << QByteArrayList{"+E", "+e"} << false
      << Expects{is("Privileged", "checked", no),  is("Command2(0)", "enabled", no),
                 is("Command2(1)", "enabled", no), is("Command2(5)", "enabled", no),
                 is("PhNumber", "enabled", no),    is("AckLbl", "text", QStringLiteral("e"))};
  QTest::newRow("-S hides the busy controls and the span labels")
      << QByteArrayList{"-S"} << false
      << Expects{is("Command2(0)", "visible", no), is("Command2(1)", "visible", no),
                 is("Truncate", "visible", no),    is("Trace1", "visible", no),
                 is("Trace4", "visible", no),      is("Actions", "enabled", no),
                 is("Command2(2)", "visible", yes)};
  QTest::newRow("-D caption keeps & literal")
      << QByteArrayList{"-D 2&3"} << false
      << Expects{is("NoRoute", "text", QStringLiteral("DstUnk 2&&3")),
                 is("NoRoute", "background", background(colours::Blue))};
  QTest::newRow("-N counts failed calls")
      << QByteArrayList{"-N5"} << false
      << Expects{is("NoRoute", "text", QStringLiteral("5 calls")),
                 is("NoRoute", "background", background(colours::Red))};
  QTest::newRow("+M checks NoRoute")
      << QByteArrayList{"+M"} << false << Expects{is("NoRoute", "checked", yes)};
  QTest::newRow("+m unchecks it") << QByteArrayList{"+M", "+m"} << false
                                  << Expects{is("NoRoute", "checked", no)};
  QTest::newRow("T shows the gateway clock")
      << QByteArrayList{"T12:00:05 <i>UTC</i>"} << false
      << Expects{is("BoxClock", "visible", yes),
                 is("BoxClock", "text", QStringLiteral("12:00:05 <i>UTC</i>"))};
  QTest::newRow("S relay status, short span list")
      << QByteArrayList{"Sgw[*]1,0, 2.5 , eth1 ,20000,up ,"} << false
      << Expects{is("MonitorMain", "windowTitle", QStringLiteral("Site gw[*][*]1")),
                 is("RelayV", "text", QStringLiteral("2.5")),
                 is("InterfaceName", "text", QStringLiteral("eth1")),
                 is("InterfaceBW", "text", QStringLiteral(" 20")),
                 is("Trace1", "text", QStringLiteral("Span 1 up ")),
                 is("Trace4", "text", QStringLiteral("Span &4")),
                 is("AckLbl", "text", QString())};
  QTest::newRow("S span texts: labels without a box are skipped")
      << QByteArrayList{"Sgw,0,v,e,0,a&b,x  ,y  ,z  ,"} << false
      << Expects{is("Trace1", "text", QStringLiteral("Span 1 a&&b")),
                 is("Trace4", "text", QStringLiteral("Span 4 z  "))};
  QTest::newRow("+C4 during start-up leaves span 4's colour")
      << QByteArrayList{"+C4"} << false
      << Expects{is("Trace4", "autoFillBackground", no), is("AckLbl", "text", QStringLiteral("C"))};
  QTest::newRow("+C4 once started turns span 4 red")
      << QByteArrayList{"+C4"} << true
      << Expects{is("Trace4", "background", background(colours::Red)),
                 is("Trace1", "autoFillBackground", yes)};
  QTest::newRow("D acknowledges on green")
      << QByteArrayList{"D12"} << false
      << Expects{is("AckLbl", "text", QStringLiteral("D")),
                 is("AckLbl", "background", background(colours::Green))};
  QTest::newRow("pending count after the last take")
      << QByteArrayList{"Ia", "Ib", "Ic"} << false
      << Expects{is("PendingLbl", "text", QStringLiteral("0"))};
}

void TestMainWindowView::messagesReachControls() {
  QFETCH(QByteArrayList, messages);
  QFETCH(bool, startupDone);
  QFETCH(Expects, expects);

  MonitorSession &s = w_->session();
  s.state().StartupDone = startupDone;
  for (const QByteArray &m : messages) s.ring().store(m);
  drain();

  for (const Expect &e : expects) {
    QObject *o = e.object == w_->objectName() ? w_ : w_->findChild<QObject *>(e.object);
    QVERIFY2(o != nullptr, qPrintable(e.object));
    QVariant got;
    if (e.property == "background") {
      auto *widget = qobject_cast<QWidget *>(o);
      QVERIFY(widget != nullptr && widget->autoFillBackground());
      got = QVariant::fromValue(widget->palette().color(QPalette::Window).rgb() & 0xFFFFFFu);
    } else {
      got = o->property(e.property.constData());
    }
    QVERIFY2(got == e.value,
             qPrintable(e.object + QLatin1Char('.') + QString::fromLatin1(e.property) +
                        QStringLiteral(": ") + got.toString() + QStringLiteral(" != ") +
                        e.value.toString()));
  }
  // Messages never create span labels.
  QCOMPARE(s.view().traceSpans(), (QList<int>{1, 4}));
  // Relay text shown in labels stays plain.
  for (const char *name : {"BoxClock", "RelayV", "InterfaceName", "AckLbl", "PendingLbl"})
    QCOMPARE(w_->findChild<QLabel *>(QLatin1String(name))->textFormat(), Qt::PlainText);
}

// A storm of statuses and alarms, the alarm list's maximum 3 (it settles at
// 4 lines, one trimmed before each alarm's line is added).
void TestMainWindowView::titleWrittenOnlyWhenItChanges_data() {
  QTest::addColumn<bool>("tracking");
  QTest::addColumn<QByteArrayList>("messages");
  QTest::addColumn<int>("writes");
  QTest::addColumn<QString>("title");
  const QByteArray status = "Sgw1,0,2.5,eth1,20000,up ,";
  QByteArrayList statuses(50, status);
  QByteArrayList alarms;
  for (int i = 0; i < 50; ++i) alarms << "A#4 alarm " + QByteArray::number(i);
  QTest::newRow("statuses") << false << statuses << 1 << "Site gw1";
  QTest::newRow("statuses while an alarm waits")
      << true << QByteArrayList{"A#4 alarm"} + statuses << 2 << "(1) Site gw1";
  QTest::newRow("a new name") << true << QByteArrayList{status, "Sgw2,0,2.5,eth1,20000,up ,"} << 2
                              << "Site gw2";
  QTest::newRow("alarms") << false << alarms << 0 << "Site";
  QTest::newRow("alarms, tracking: the count up to the list's size")
      << true << alarms << 4 << "(4) Site";
  QTest::newRow("alarms and statuses, tracking")
      << true << QByteArrayList{status} + alarms + statuses + alarms << 5 << "(4) Site gw1";
}

void TestMainWindowView::titleWrittenOnlyWhenItChanges() {
  QFETCH(bool, tracking);
  QFETCH(QByteArrayList, messages);
  QFETCH(int, writes);
  QFETCH(QString, title);
  w_->preferences().setValue(AlarmHandlingChoices::kAcknowledge, tracking);
  w_->MaxListCount->setText(QStringLiteral("3"));
  w_->session().alarms().log().removeAll();
  TitleWrites seen;
  w_->installEventFilter(&seen);
  for (const QByteArray &m : messages) {
    w_->session().ring().store(m);
    drain();
  }
  w_->removeEventFilter(&seen);
  QCOMPARE(w_->windowTitle(), title);
  QCOMPARE(seen.count, writes);
}

void TestMainWindowView::watchdogState() {
  MonitorSession &s = w_->session();
  RunState &state = s.state();
  state.WatchdogCount = 60;
  state.RelayDown = true;

  s.ring().store("W");
  drain();
  QCOMPARE(state.WatchdogCount, 0);
  QVERIFY(state.RelayDown);

  s.ring().store("+W");
  drain();
  QVERIFY(!state.RelayDown);
  QVERIFY(state.WdAckSeen);

  // A clock message counts as a heartbeat only once the count is past 50.
  state.WatchdogCount = 50;
  s.ring().store("T1");
  drain();
  QCOMPARE(state.WatchdogCount, 50);
  state.WatchdogCount = 51;
  s.ring().store("T2");
  drain();
  QCOMPARE(state.WatchdogCount, 0);
}

void TestMainWindowView::debugWindow() {
  MonitorSession &s = w_->session();
  MainWindowView &view = s.view();
  QVERIFY(view.debugWindow() == nullptr);

  // The first text creates the window hidden.
  s.ring().store("Idetail <b>one</b>");
  drain();
  DebugInfo *debug = view.debugWindow();
  QVERIFY(debug != nullptr);
  QVERIFY(!debug->isVisible());
  QVERIFY(debug->collectedText().startsWith(QStringLiteral("detail <b>one</b>\r\n")));
  QCOMPARE(debug->windowTitle(), QStringLiteral("Debug Information "));

  // ShowDebug toggles it; the window's own Hide unchecks ShowDebug.
  w_->ShowDebug->trigger();
  QVERIFY(w_->ShowDebug->isChecked());
  QVERIFY(debug->isVisible());
  w_->ShowDebug->trigger();
  QVERIFY(!debug->isVisible());
  w_->ShowDebug->trigger();
  QVERIFY(debug->isVisible());
  debug->Hide->click();
  QVERIFY(!debug->isVisible());
  QVERIFY(!w_->ShowDebug->isChecked());

  // Traced call texts of marked channels reach the same window.
  QCheckBox *trace4 = s.panel().Trace(4);
  QVERIFY(trace4 != nullptr);
  trace4->setChecked(true);
  s.table().setMark(417, QStringLiteral("X"));
  s.ring().store("c417 -> 10.1.2.3 traced");
  drain();
  QCOMPARE(view.debugWindow(), debug);
  QVERIFY(debug->collectedText().startsWith(QStringLiteral("417 -> 10.1.2.3 traced\r\n")));
}

void TestMainWindowView::groupColourItemsActOnPicture1() {
  MonitorSession &s = w_->session();
  QCOMPARE(w_->Picture1, static_cast<QWidget *>(&s.panel()));
  GroupColorMenu &menu = s.groupColorMenu();
  QCOMPARE(w_->PeerID, menu.PeerID());
  QCOMPARE(w_->Ds0Groups, menu.Ds0Groups());
  QCOMPARE(w_->GroupColors[0], menu.GroupColors(0));
  QCOMPARE(w_->GroupColors[1], menu.GroupColors(1));

  // The panel's own grey until a colour mode is chosen, then button face.
  const QPoint empty(2, w_->Picture1->height() - 3);
  QCOMPARE(w_->Picture1->grab().toImage().pixelColor(empty), QColor(0xC0, 0xC0, 0xC0));
  w_->GroupColors[0]->trigger();
  QCOMPARE(s.table().GroupColorMode(), 0);
  QCOMPARE(w_->Picture1->grab().toImage().pixelColor(empty),
           w_->Picture1->palette().color(QPalette::Button));

  // The peer field choice is what the relay handlers read.
  QVERIFY(!s.view().ds0GroupsChecked());
  w_->Ds0Groups->trigger();
  QVERIFY(s.view().ds0GroupsChecked());
  QVERIFY(!w_->PeerID->isChecked());
}

QTEST_MAIN(TestMainWindowView)
#include "tst_mainwindowview.moc"
