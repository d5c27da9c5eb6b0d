// Desktop notifications on a private session bus (the test runs under
// dbus-run-session) against a notification server of the test's own: the
// body as the server gets it (cut as the alarm list shows a line, escaped
// after the cut), a key's notification replaced while shown and withdrawn
// on close, and the alarm handling's notices over a real alarm list on a
// manual clock: urgency by kind, one notification for a run of alarms,
// the outage's apart, and each withdrawn once its lines are acknowledged
// or gone.

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>

#include "alarm_handling/AlarmHandling.h"
#include "alarm_handling/AlarmHandlingView.h"
#include "alarm_handling/DesktopNotifier.h"
#include "alarms/AlarmLine.h"
#include "alarms/AlarmList.h"
#include "alarms/Sound.h"
#include "alarms/WatchdogReport.h"
#include "common/NotificationServer.h"
#include "platform/Clock.h"
#include "platform/RecordingTone.h"
#include "preferences/Preferences.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kWaitMs = 10000;
constexpr int kShown = AlarmList::kShownChars;

// What the server saw, one text per call: "N<id> r<replaces> u<urgency>
// <body>" for Notify (the body after an alarm line's time stamp), "C<id>"
// for CloseNotification.
QStringList calls(const NotificationServer &server) {
  QStringList out;
  qsizetype n = 0;
  qsizetype c = 0;
  for (const QChar call : server.order) {
    if (call == u'C') {
      out << QStringLiteral("C%1").arg(server.closeCalls.at(c++));
      continue;
    }
    const auto &s = server.shown.at(n++);
    const qsizetype stamp = s.body.indexOf(QLatin1String("---"));
    out << QStringLiteral("N%1 r%2 u%3 %4")
               .arg(s.id)
               .arg(s.replacesId)
               .arg(s.urgency())
               .arg(stamp < 0 ? s.body : s.body.mid(stamp + 3));
  }
  return out;
}

// Receives the server's NotificationClosed on the notifier's connection.
class ClosedSignal : public QObject {
  Q_OBJECT
 public:
  ClosedSignal() {
    QDBusConnection::sessionBus().connect(
        DesktopNotifier::kService, DesktopNotifier::kPath, DesktopNotifier::kService,
        QStringLiteral("NotificationClosed"), this, SLOT(onClosed(uint, uint)));
  }
 signals:
  void closed();
 public slots:
  void onClosed(uint, uint) { emit closed(); }
};

// An alarm list as the window has it, with the alarm handling's
// notifications on.
struct Rig {
  QWidget window;
  QListWidget *list = new QListWidget(&window);
  QLabel *last = new QLabel(&window);
  QLineEdit *max = new QLineEdit(QStringLiteral("200"), &window);
  QPushButton *clear = new QPushButton(QStringLiteral("Clear"), &window);
  QTabBar *tabs = new QTabBar(&window);
  RecordingTone tone;
  Sound sound{tone, [] { return true; }};
  ManualClock clock{QDateTime(QDate(2026, 12, 15), QTime(10, 41, 7)), 1000};
  Preferences preferences;
  AlarmLog log;
  AlarmIntake intake;
  AlarmList alarms{{list, last, max, clear}, intake};
  bool active = false;
  DesktopNotifier notifier;
  std::unique_ptr<AlarmHandling> handling;
  std::unique_ptr<AlarmHandlingView> view;

  Rig()
      : intake(log, sound, clock,
               {[] { return true; }, [] { return false; }, [] {},
                [](const QString &line) {
                  return std::optional<bool>(line.contains(QLatin1String("quiet")));
                },
                [](const QString &) {}}) {
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tabs->addTab(QStringLiteral("Channel Status"));
    tabs->addTab(QStringLiteral("Alarms"));
    for (const QString &key : {AlarmHandlingChoices::kNotify, AlarmHandlingChoices::kAcknowledge,
                               AlarmHandlingChoices::kBusyOutSilence})
      preferences.setValue(key, true);
    AlarmHandling::Hooks hooks;
    hooks.siteTitle = [] { return QStringLiteral("North Site"); };
    hooks.windowActive = [this] { return active; };
    hooks.watchdogLine = [this] { return listing ? &*listing : nullptr; };
    handling = std::make_unique<AlarmHandling>(intake, preferences, clock, QStringLiteral("DESK-7"),
                                               hooks);
    view = std::make_unique<AlarmHandlingView>(
        *handling, AlarmHandlingView::Parts{&alarms, list, &window, tabs, 1},
        AlarmHandlingView::Hooks{});
    view->setNotifier(&notifier);
  }
  // A line of the watchdog's, with its report, as the session lists it.
  void watchdog(WatchdogReport::Kind kind, const QString &text) {
    listing = WatchdogReport{kind, text, false};
    alarms.AddLine(alarmline::AlarmLine(clock.now(), text));
    listing.reset();
  }
  // A line put in the list with no report.
  void unreported(const QString &text) { alarms.AddLine(alarmline::AlarmLine(clock.now(), text)); }
  std::optional<WatchdogReport> listing;
};

}  // namespace

class TestDesktopNotices : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void bodyAsTheServerGetsIt_data();
  void bodyAsTheServerGetsIt();
  void hugeBodyOverTheBus();
  void replacedAndWithdrawn_data();
  void replacedAndWithdrawn();
  void alarmNotices_data();
  void alarmNotices();

 private:
  std::unique_ptr<NotificationServer> server_;
};

void TestDesktopNotices::init() {
  server_ = std::make_unique<NotificationServer>();
  QVERIFY2(server_->start(), "no session bus: run under dbus-run-session");
}

void TestDesktopNotices::cleanup() { server_.reset(); }

void TestDesktopNotices::bodyAsTheServerGetsIt_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("markup");
  QTest::addColumn<QString>("body");
  const QString x(kShown - 1, u'x');
  const QString ellipsis(QChar(0x2026));
  QTest::newRow("short, plain") << u"#4 a <b> & c"_s << false << u"#4 a <b> & c"_s;
  QTest::newRow("short, markup escaped")
      << u"#4 a <b> & c"_s << true << u"#4 a &lt;b&gt; &amp; c"_s;
  QTest::newRow("as long as the list shows") << x + u'y' << false << x + u'y';
  QTest::newRow("longer: cut as the list cuts") << x + u"yz"_s << false << x + u'y' + ellipsis;
  QTest::newRow("escaped after the cut: no entity split")
      << x + u"&<>"_s << true << x + u"&amp;"_s + ellipsis;
  QTest::newRow("line breaks on one row")
      << u"#4 one\r\ntwo\tthree"_s << false << u"#4 one  two three"_s;
}

void TestDesktopNotices::bodyAsTheServerGetsIt() {
  QFETCH(QString, text);
  QFETCH(bool, markup);
  QFETCH(QString, body);
  QCOMPARE(DesktopNotifier::bodyFor(text, markup), body);
}

// A 30 MB alarm goes on the bus as the list shows it.
void TestDesktopNotices::hugeBodyOverTheBus() {
  server_->capabilities << QStringLiteral("body-markup");
  DesktopNotifier notifier;
  const QString huge = u"#4 "_s + QString(30 * 1024 * 1024, u'&');
  notifier.notify(u"alarms"_s, u"North Site"_s, huge, DesktopNotifier::Urgency::Normal);
  QTRY_COMPARE_WITH_TIMEOUT(server_->shown.size(), 1, kWaitMs);
  const QString body = server_->shown.first().body;
  QVERIFY2(body.size() <= 6 * kShown, qPrintable(QString::number(body.size())));
  QCOMPARE(body, DesktopNotifier::bodyFor(huge, true));
}

// Steps, blank-separated: nK (notify under key K, body K and a count),
// cK (close K), d (the operator dismisses the newest shown), '|' waits
// until the notifier is idle (and, after d, until it heard of it).
void TestDesktopNotices::replacedAndWithdrawn_data() {
  QTest::addColumn<QString>("steps");
  QTest::addColumn<QStringList>("calls");
  QTest::addColumn<int>("open");
  QTest::newRow("replaced while shown")
      << "na | na |" << QStringList{u"N1 r0 u1 a1"_s, u"N1 r1 u1 a2"_s} << 1;
  QTest::newRow("keys apart") << "na | nb |" << QStringList{u"N1 r0 u1 a1"_s, u"N2 r0 u1 b2"_s}
                              << 2;
  QTest::newRow("closed, then a new one")
      << "na | ca | na |" << QStringList{u"N1 r0 u1 a1"_s, u"C1"_s, u"N2 r0 u1 a2"_s} << 1;
  QTest::newRow("closed before its id came")
      << "na | na ca |" << QStringList{u"N1 r0 u1 a1"_s, u"N1 r1 u1 a2"_s, u"C1"_s} << 0;
  QTest::newRow("closed before anything went") << "na ca |" << QStringList{} << 0;
  QTest::newRow("only the latest waits for the reply")
      << "na | na na na |" << QStringList{u"N1 r0 u1 a1"_s, u"N1 r1 u1 a2"_s, u"N1 r1 u1 a4"_s}
      << 1;
  QTest::newRow("dismissed: the next is new")
      << "na | d | na |" << QStringList{u"N1 r0 u1 a1"_s, u"N2 r0 u1 a2"_s} << 1;
  QTest::newRow("closing what is not shown sends nothing")
      << "ca | na | ca ca |" << QStringList{u"N1 r0 u1 a1"_s, u"C1"_s} << 0;
}

void TestDesktopNotices::replacedAndWithdrawn() {
  QFETCH(QString, steps);
  QFETCH(QStringList, calls);
  QFETCH(int, open);
  DesktopNotifier notifier;
  ClosedSignal closed;
  QSignalSpy heard(&closed, &ClosedSignal::closed);
  int n = 0;
  for (const QString &step : steps.split(QLatin1Char(' '))) {
    if (step == QLatin1String("|")) {
      QTRY_VERIFY_WITH_TIMEOUT(notifier.idle(), kWaitMs);
    } else if (step.front() == QLatin1Char('n')) {
      notifier.notify(step.mid(1), u"North Site"_s, step.mid(1) + QString::number(++n),
                      DesktopNotifier::Urgency::Normal);
    } else if (step.front() == QLatin1Char('c')) {
      notifier.close(step.mid(1));
    } else if (step == QLatin1String("d")) {
      server_->dismiss(server_->shown.last().id);
      QTRY_COMPARE_WITH_TIMEOUT(heard.size(), 1, kWaitMs);
    }
  }
  QCOMPARE(::calls(*server_), calls);
  QCOMPARE(server_->open.size(), open);
}

// Steps, blank-separated: aN (relay alarm N, "#31 Channel 10N slip"),
// q (a masked alarm), x (a busied-out channel's alarm), out / back / ferry
// (the watchdog's gateway outage, its return, a termination report), odd
// (the watchdog's relay outage under another text), r (the relay's own
// "#4 Gateway not responding"), u (the same text listed with no watchdog
// report), +N (N seconds pass and
// the one-second timer ticks), kN (acknowledge row N), K (acknowledge all),
// c (Clear, nothing selected), v / away (the window active or not).
void TestDesktopNotices::alarmNotices_data() {
  QTest::addColumn<QString>("steps");
  QTest::addColumn<QStringList>("calls");
  const QString out = u"#4 Gateway not responding"_s;
  const QString back = u"#4 Gateway is Back"_s;
  QTest::newRow("a run of alarms: one notification, replaced")
      << "a1 a2 a3 +1 +1 a4"
      << QStringList{u"N1 r0 u1 #31 Channel 101 slip"_s, u"N1 r1 u1 2 more alarms"_s,
                     u"N1 r1 u1 #31 Channel 104 slip"_s};
  QTest::newRow("the outage critical, its return replacing it at normal urgency")
      << "out +1 back" << QStringList{u"N1 r0 u2 "_s + out, u"N1 r1 u1 "_s + back};
  QTest::newRow("outage apart from the alarms, never held back")
      << "a1 out a2 +1"
      << QStringList{u"N1 r0 u1 #31 Channel 101 slip"_s, u"N2 r0 u2 "_s + out,
                     u"N1 r1 u1 1 more alarm"_s};
  QTest::newRow("the relay's text is an alarm, not an outage")
      << "r" << QStringList{u"N1 r0 u1 "_s + out};
  QTest::newRow("a line with the outage's text and no report is an alarm")
      << "u" << QStringList{u"N1 r0 u1 "_s + out};
  QTest::newRow("the report's kind makes the outage, whatever its text")
      << "odd" << QStringList{u"N1 r0 u2 #14 odd silence"_s};
  QTest::newRow("the watchdog's other lines are alarms")
      << "ferry" << QStringList{u"N1 r0 u1 Could not Find PortFerry to terminate"_s};
  QTest::newRow("masked and busied-out alarms raise none") << "q x" << QStringList{};
  QTest::newRow("acknowledged: withdrawn")
      << "a1 out K"
      << QStringList{u"N1 r0 u1 #31 Channel 101 slip"_s, u"N2 r0 u2 "_s + out, u"C1"_s, u"C2"_s};
  QTest::newRow("partly acknowledged: it stays until the last")
      << "a1 +1 a2 k0 k1"
      << QStringList{u"N1 r0 u1 #31 Channel 101 slip"_s, u"N1 r1 u1 #31 Channel 102 slip"_s,
                     u"C1"_s};
  QTest::newRow("only the outage acknowledged")
      << "a1 out k1"
      << QStringList{u"N1 r0 u1 #31 Channel 101 slip"_s, u"N2 r0 u2 "_s + out, u"C2"_s};
  QTest::newRow("held back, then acknowledged: no summary")
      << "a1 a2 K +1" << QStringList{u"N1 r0 u1 #31 Channel 101 slip"_s, u"C1"_s};
  QTest::newRow("after the withdrawal a new run")
      << "a1 K +1 a2"
      << QStringList{u"N1 r0 u1 #31 Channel 101 slip"_s, u"C1"_s,
                     u"N2 r0 u1 #31 Channel 102 slip"_s};
  QTest::newRow("cleared: withdrawn")
      << "a1 c" << QStringList{u"N1 r0 u1 #31 Channel 101 slip"_s, u"C1"_s};
  QTest::newRow("watched: nothing new") << "v a1 out" << QStringList{};
  QTest::newRow("a return while watched still replaces the outage")
      << "out v back" << QStringList{u"N1 r0 u2 "_s + out, u"N1 r1 u1 "_s + back};
}

void TestDesktopNotices::alarmNotices() {
  QFETCH(QString, steps);
  QFETCH(QStringList, calls);
  Rig r;
  r.handling->commandSent("X109,");
  for (const QString &step : steps.split(QLatin1Char(' '))) {
    if (step.front() == QLatin1Char('a') && step != QLatin1String("away")) {
      r.alarms.AlarmMessage(u"#31 Channel 10%1 slip"_s.arg(step.mid(1)).toLatin1());
    } else if (step == QLatin1String("q")) {
      r.alarms.AlarmMessage("#31 quiet fan");
    } else if (step == QLatin1String("x")) {
      r.alarms.AlarmMessage("#31 Channel 109 slip");
    } else if (step == QLatin1String("out")) {
      r.watchdog(WatchdogReport::Kind::GatewaySilent, u"#4 Gateway not responding"_s);
    } else if (step == QLatin1String("back")) {
      r.watchdog(WatchdogReport::Kind::GatewayBack, u"#4 Gateway is Back"_s);
    } else if (step == QLatin1String("ferry")) {
      r.watchdog(WatchdogReport::Kind::RelayNotFound, u"Could not Find PortFerry to terminate"_s);
    } else if (step == QLatin1String("odd")) {
      r.watchdog(WatchdogReport::Kind::RelaySilent, u"#14 odd silence"_s);
    } else if (step == QLatin1String("u")) {
      r.unreported(u"#4 Gateway not responding"_s);
    } else if (step == QLatin1String("r")) {
      r.alarms.AlarmMessage("#4 Gateway not responding");
    } else if (step.front() == QLatin1Char('+')) {
      r.clock.advance(step.mid(1).toInt() * 1000);
      r.handling->tick();
    } else if (step.front() == QLatin1Char('k')) {
      r.list->clearSelection();
      r.list->item(step.mid(1).toInt())->setSelected(true);
      r.view->acknowledgeSelected();
    } else if (step == QLatin1String("K")) {
      r.handling->acknowledgeAll();
    } else if (step == QLatin1String("c")) {
      r.list->clearSelection();
      r.alarms.Clear();
    } else if (step == QLatin1String("v")) {
      r.active = true;
    } else if (step == QLatin1String("away")) {
      r.active = false;
    }
    QTRY_VERIFY_WITH_TIMEOUT(r.notifier.idle(), kWaitMs);
  }
  QCOMPARE(::calls(*server_), calls);
}

QTEST_MAIN(TestDesktopNotices)
#include "tst_desktopnotices.moc"
