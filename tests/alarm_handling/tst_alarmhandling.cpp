// Alarm handling wired to a real alarm list on a manual clock: with every
// choice off the list is the classic one; acknowledgement counts in the tab
// caption and the window title through alarms, the trim, Delete and Clear;
// acknowledged, collapsed and maintenance lines and their marks; the page
// rule of collapsed repeats, maintenance lines and live alarms kept apart;
// silence of busied-out channels; the repeated melody; other features'
// tool tips kept; alarms a replay feeds (marked, waiting for nobody, not
// paged, not restarting the melody, collapsed on their recorded time); and
// a missing notification service or tray said once.

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include "alarm_handling/AlarmHandling.h"
#include "alarm_handling/AlarmHandlingView.h"
#include "alarm_handling/DesktopNotifier.h"
#include "alarms/AlarmList.h"
#include "alarms/Sound.h"
#include "platform/Clock.h"
#include "platform/RecordingTone.h"
#include "preferences/Preferences.h"

using namespace Qt::StringLiterals;

namespace {

using C = AlarmHandlingChoices;
constexpr int kMelodyTones = 6;

// An alarm list as the window has it; with handled, the alarm handling is
// wired to it.
struct Rig {
  QWidget window;
  QListWidget *list = new QListWidget(&window);
  QLabel *last = new QLabel(&window);
  QLineEdit *max = new QLineEdit(QStringLiteral("200"), &window);
  QPushButton *clear = new QPushButton(QStringLiteral("Clear"), &window);
  QTabBar *tabs = new QTabBar(&window);
  RecordingTone tone;
  bool allowSounds = true;
  QStringList paged;
  QStringList debug;
  int melodies = 0;
  bool active = false;
  Sound sound{tone, [this] { return allowSounds; }};
  ManualClock clock{QDateTime(QDate(2026, 12, 15), QTime(10, 41, 7)), 1000};
  Preferences preferences;
  AlarmLog log;
  AlarmIntake intake;
  AlarmList alarms{{list, last, max, clear}, intake};
  std::unique_ptr<AlarmHandling> handling;
  std::unique_ptr<AlarmHandlingView> view;

  explicit Rig(bool handled = true, const QStringList &on = {})
      : intake(log, sound, clock,
               {[this] { return allowSounds; }, [] { return true; }, [] {},
                // The filter: lines with "quiet" are masked, and "fan" in
                // the minute 10:41 (as a mask on the time would).
                [](const QString &line) {
                  return std::optional<bool>(line.contains(QLatin1String("quiet")) ||
                                             line.contains(QLatin1String("10:41 AM ---fan")));
                },
                [this](const QString &line) { paged << line; }}) {
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tabs->addTab(QStringLiteral("Channel Status"));
    tabs->addTab(QStringLiteral("Alarms"));
    window.setWindowTitle(QStringLiteral("North Site"));
    for (const QString &key : on) preferences.setValue(key, true);
    if (!handled) return;
    AlarmHandling::Hooks hooks;
    hooks.playMelody = [this] {
      ++melodies;
      sound.PlaySounds(tones::kAlarmMelody);
    };
    hooks.siteTitle = [] { return QStringLiteral("North Site"); };
    hooks.windowActive = [this] { return active; };
    AlarmHandlingView::Hooks viewHooks;
    viewHooks.debugPrint = [this](const QString &text) { debug << text; };
    handle(hooks, viewHooks);
  }

  void handle(const AlarmHandling::Hooks &hooks, const AlarmHandlingView::Hooks &viewHooks = {}) {
    handling = std::make_unique<AlarmHandling>(intake, preferences, clock, QStringLiteral("DESK-7"),
                                               hooks);
    view = std::make_unique<AlarmHandlingView>(
        *handling, AlarmHandlingView::Parts{&alarms, list, &window, tabs, 1}, viewHooks);
  }

  void alarm(const char *text) { alarms.AlarmMessage(QByteArray(text)); }
  int melodiesPlayed() const { return static_cast<int>(tone.played().size()) / kMelodyTones; }
  QStringList lines() const {
    QStringList l;
    for (int i = 0; i < list->count(); ++i) l << list->item(i)->text();
    return l;
  }
  void select(const QList<int> &rows) {
    list->clearSelection();
    for (const int row : rows) list->item(row)->setSelected(true);
  }
};

}  // namespace

class TestAlarmHandling : public QObject {
  Q_OBJECT

 private slots:
  void everythingOffIsTheClassicList();
  void countsThroughTheList_data();
  void countsThroughTheList();
  void acknowledgedLineIsMarked();
  void menuSetsThePreferences();
  void collapse_data();
  void collapse();
  void collapseKeepsMaintenanceApart_data();
  void collapseKeepsMaintenanceApart();
  void busyOutSilence_data();
  void busyOutSilence();
  void repeatUntilAcknowledged_data();
  void repeatUntilAcknowledged();
  void otherToolTipsKept_data();
  void otherToolTipsKept();
  void replayedAlarms_data();
  void replayedAlarms();
  void missingServiceAndTraySaidOnce();
};

void TestAlarmHandling::everythingOffIsTheClassicList() {
  Rig classic(false);
  Rig handled(true);
  handled.handling->commandSent("X101-103,");
  for (Rig *r : {&classic, &handled}) {
    r->log.append(QStringLiteral("Alarm list started on 12/15/2026 10:41:07 AM"));
    r->max->setText(QStringLiteral("3"));
    for (const char *text : {"#31 Channel 102 frame slip", "#31 Channel 102 frame slip",
                             "Fan tray quiet", "#4 Gateway temperature high"}) {
      r->alarm(text);
      r->clock.advance(1000);
    }
    r->select({1});
    r->alarms.Clear();
  }
  QCOMPARE(handled.lines(), classic.lines());
  QCOMPARE(handled.paged, classic.paged);
  QCOMPARE(handled.tone.played(), classic.tone.played());
  QCOMPARE(handled.tabs->tabText(1), QStringLiteral("Alarms"));
  QCOMPARE(handled.window.windowTitle(), QStringLiteral("North Site"));
  QCOMPARE(handled.list->contextMenuPolicy(), classic.list->contextMenuPolicy());
  for (int row = 0; row < handled.list->count(); ++row)
    for (const int role : {int(Qt::DecorationRole), int(Qt::ToolTipRole), int(Qt::FontRole),
                           int(Qt::ForegroundRole)})
      QVERIFY2(!handled.list->item(row)->data(role).isValid(), qPrintable(QString::number(role)));
  QVERIFY(!handled.view->acknowledgeAction()->isEnabled());
  QVERIFY(handled.debug.isEmpty());
}

// Steps, blank-separated: a (an alarm), w (a watchdog line), m (maximum 3,
// then an alarm), sN-M / s- (select rows N..M / nothing), c (Clear), d (the
// Delete key), k (acknowledge selected), K (acknowledge all), T (tracking
// switched off or on), fN-M (a filter shows rows N..M only, as the alarm
// list filter tells the list and the handling).
void TestAlarmHandling::countsThroughTheList_data() {
  QTest::addColumn<QString>("steps");
  QTest::addColumn<int>("lines");
  QTest::addColumn<int>("unacknowledged");
  QTest::newRow("alarms") << "a a a" << 4 << 3;
  QTest::newRow("watchdog lines count") << "a w" << 3 << 2;
  QTest::newRow("acknowledged selection") << "a a a s1-2 k" << 4 << 1;
  QTest::newRow("the start line is no alarm") << "a s0 k" << 2 << 1;
  QTest::newRow("acknowledge all") << "a a a K a" << 5 << 1;
  QTest::newRow("trim") << "a a a m m" << 4 << 4;
  QTest::newRow("trim of acknowledged lines") << "a a a s0-3 k m m" << 4 << 2;
  QTest::newRow("clear of a selection") << "a a a a s2-3 c" << 3 << 2;
  QTest::newRow("delete of acknowledged lines") << "a a a s1-2 k s1-2 d" << 2 << 1;
  QTest::newRow("clear all") << "a a a s- c" << 1 << 0;
  QTest::newRow("after clear all") << "a a s- c a" << 2 << 1;
  QTest::newRow("lines listed before tracking do not wait") << "T a a T a" << 4 << 1;
  QTest::newRow("tracked lines wait again when tracking is back") << "a T a T" << 3 << 1;
  QTest::newRow("acknowledge all takes the lines shown") << "a a a f2-3 K" << 4 << 1;
  QTest::newRow("clear all takes the lines shown") << "a a a f2-3 s- c" << 3 << 1;
}

void TestAlarmHandling::countsThroughTheList() {
  QFETCH(QString, steps);
  QFETCH(int, lines);
  QFETCH(int, unacknowledged);
  Rig r(true, {C::kAcknowledge});
  r.log.append(QStringLiteral("Alarm list started on 12/15/2026 10:41:07 AM"));
  int n = 0;
  for (const QString &step : steps.split(QLatin1Char(' '))) {
    const char op = step.front().toLatin1();
    if (op == 'a') {
      r.alarms.AlarmMessage(QStringLiteral("#4 alarm %1").arg(++n).toLatin1());
    } else if (op == 'w') {
      r.alarms.AddLine(QStringLiteral("12/15/26 10:41 AM ---#14 Gateway relay not responding"));
    } else if (op == 'm') {
      r.max->setText(QStringLiteral("3"));
      r.alarms.AlarmMessage(QStringLiteral("#4 alarm %1").arg(++n).toLatin1());
    } else if (op == 's') {
      const QStringList ends = step.mid(1).split(QLatin1Char('-'), Qt::SkipEmptyParts);
      QList<int> rows;
      if (!ends.isEmpty())
        for (int row = ends.front().toInt(); row <= ends.back().toInt(); ++row) rows << row;
      r.select(rows);
    } else if (op == 'c') {
      r.clear->click();
    } else if (op == 'd') {
      QTest::keyClick(r.list, Qt::Key_Delete);
    } else if (op == 'k') {
      r.view->acknowledgeAction()->trigger();
    } else if (op == 'K') {
      r.view->acknowledgeAllAction()->trigger();
    } else if (op == 'T') {
      r.preferences.setValue(C::kAcknowledge, !r.handling->choices().acknowledge);
    } else if (op == 'f') {
      const QStringList ends = step.mid(1).split(QLatin1Char('-'));
      const int first = ends.front().toInt();
      const int last = ends.back().toInt();
      const auto shown = [first, last](int row) { return row >= first && row <= last; };
      r.alarms.setShown(shown);
      r.handling->setShown(shown);
    }
  }
  QCOMPARE(r.list->count(), lines);
  QCOMPARE(r.handling->book().size(), lines);
  QCOMPARE(r.handling->book().unacknowledged(), unacknowledged);
  QCOMPARE(r.tabs->tabText(1), QStringLiteral("Alarms (%1)").arg(unacknowledged));
  QCOMPARE(r.window.windowTitle(), unacknowledged > 0
                                       ? QStringLiteral("(%1) North Site").arg(unacknowledged)
                                       : QStringLiteral("North Site"));
  // The rows the operator sees waiting are those the book counts.
  int marked = 0;
  for (int row = 0; row < r.list->count(); ++row)
    if (r.list->item(row)->data(Qt::DecorationRole).isValid() &&
        !r.list->item(row)->data(Qt::ToolTipRole).isValid())
      ++marked;
  QCOMPARE(marked, unacknowledged);
}

void TestAlarmHandling::acknowledgedLineIsMarked() {
  Rig r(true, {C::kAcknowledge});
  r.alarm("#4 Gateway temperature high");
  r.alarm("#4 Gateway temperature low");
  const QString line = r.lines().at(0);
  const qint64 waitingIcon = r.list->item(0)->icon().cacheKey();
  r.clock.advance(65000);
  r.select({0});
  r.view->acknowledgeSelected();
  QListWidgetItem *done = r.list->item(0);
  QCOMPARE(done->text(), line);  // Copy still takes the line as it came
  QCOMPARE(done->toolTip(), QStringLiteral("Acknowledged 12/15/26 10:42:12 AM on DESK-7"));
  QVERIFY(done->font().italic());
  QVERIFY(done->icon().cacheKey() != waitingIcon);
  QVERIFY(!r.list->item(1)->font().italic());
  QCOMPARE(r.list->item(1)->icon().cacheKey(), waitingIcon);
  // The context menu offers the acknowledgements while tracking is on.
  QCOMPARE(r.list->contextMenuPolicy(), Qt::ActionsContextMenu);
  QVERIFY(r.list->actions().contains(r.view->acknowledgeAction()));
  QCOMPARE(r.view->acknowledgeAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+K")));
  // Tracking off: the marks, the counts and the menu go.
  r.preferences.setValue(C::kAcknowledge, false);
  QVERIFY(!r.list->item(0)->data(Qt::DecorationRole).isValid());
  QVERIFY(!r.list->item(0)->data(Qt::ToolTipRole).isValid());
  QCOMPARE(r.tabs->tabText(1), QStringLiteral("Alarms"));
  QCOMPARE(r.window.windowTitle(), QStringLiteral("North Site"));
  QCOMPARE(r.list->contextMenuPolicy(), Qt::DefaultContextMenu);
  // A title set meanwhile is kept under the count.
  r.preferences.setValue(C::kAcknowledge, true);
  r.window.setWindowTitle(QStringLiteral("South Site"));
  QCOMPARE(r.window.windowTitle(), QStringLiteral("(1) South Site"));
}

void TestAlarmHandling::menuSetsThePreferences() {
  Rig r;
  QCOMPARE(r.view->menu()->title(), QStringLiteral("Alarm &handling"));
  QList<QAction *> choices;
  for (QAction *a : r.view->menu()->actions())
    if (a->isCheckable()) choices << a;
  const QStringList keys{C::kAcknowledge, C::kRepeat,   C::kNotify,
                         C::kTray,        C::kCollapse, C::kBusyOutSilence};
  QCOMPARE(choices.size(), keys.size());
  for (int i = 0; i < choices.size(); ++i) {
    QVERIFY(!choices[i]->isChecked());
    choices[i]->setEnabled(true);
    choices[i]->trigger();
    QVERIFY2(r.preferences.isOn(keys[i]), qPrintable(keys[i]));
    QVERIFY(choices[i]->isChecked());
  }
  QVERIFY(r.handling->choices().repeat && r.handling->choices().collapse);
}

// Alarms at seconds after the start ("S text"; "quiet" texts are masked),
// collapse window 60 s: the lines' texts after the time stamp, the pages'
// texts after the stamp, and the melodies.
void TestAlarmHandling::collapse_data() {
  QTest::addColumn<QStringList>("alarms");
  QTest::addColumn<QStringList>("lines");
  QTest::addColumn<QStringList>("pages");
  QTest::addColumn<int>("melodies");
  QTest::newRow("inside the window")
      << QStringList{u"0 #31 slip"_s, u"10 #31 slip"_s, u"59 #31 slip"_s}
      << QStringList{u"#31 slip  (x3, last 10:42:06 AM)"_s} << QStringList{u"#31 slip"_s} << 1;
  QTest::newRow("at the window's end a new line, with what was held back")
      << QStringList{u"0 #31 slip"_s, u"10 #31 slip"_s, u"60 #31 slip"_s}
      << QStringList{u"#31 slip  (x2, last 10:41:17 AM)"_s, u"#31 slip"_s}
      << QStringList{u"#31 slip"_s, u"#31 slip (1 repeat held back)"_s} << 2;
  QTest::newRow("after the window") << QStringList{u"0 #31 slip"_s, u"200 #31 slip"_s}
                                    << QStringList{u"#31 slip"_s, u"#31 slip"_s}
                                    << QStringList{u"#31 slip"_s, u"#31 slip"_s} << 2;
  QTest::newRow("other texts between")
      << QStringList{u"0 #31 slip"_s, u"1 #4 hot"_s, u"2 #31 slip"_s, u"3 #4 hot"_s, u"4 #4 hot"_s}
      << QStringList{u"#31 slip  (x2, last 10:41:09 AM)"_s, u"#4 hot  (x3, last 10:41:11 AM)"_s}
      << QStringList{u"#31 slip"_s, u"#4 hot"_s} << 2;
  QTest::newRow("the time stamp is not the text")
      << QStringList{u"0 #31 slip"_s, u"55 #31 slip"_s}
      << QStringList{u"#31 slip  (x2, last 10:42:02 AM)"_s} << QStringList{u"#31 slip"_s} << 1;
  QTest::newRow("masked first text decides for its repeats")
      << QStringList{u"0 fan"_s, u"58 fan"_s, u"70 fan"_s}
      << QStringList{u"fan  (x2, last 10:42:05 AM)"_s, u"fan"_s}
      << QStringList{u"fan"_s, u"fan (1 repeat held back)"_s} << 1;
  QTest::newRow("masked throughout")
      << QStringList{u"0 quiet fan"_s, u"5 quiet fan"_s}
      << QStringList{u"quiet fan  (x2, last 10:41:12 AM)"_s} << QStringList{u"quiet fan"_s} << 0;
}

void TestAlarmHandling::collapse() {
  QFETCH(QStringList, alarms);
  QFETCH(QStringList, lines);
  QFETCH(QStringList, pages);
  QFETCH(int, melodies);
  Rig r(true, {C::kCollapse});
  int at = 0;
  for (const QString &a : alarms) {
    const int s = a.section(QLatin1Char(' '), 0, 0).toInt();
    r.clock.advance((s - at) * 1000);
    at = s;
    r.alarm(a.section(QLatin1Char(' '), 1).toLatin1().constData());
  }
  auto afterStamp = [](const QStringList &texts) {
    QStringList out;
    for (const QString &t : texts) out << t.mid(t.indexOf(QLatin1String("---")) + 3);
    return out;
  };
  QCOMPARE(afterStamp(r.lines()), lines);
  // The pager judges masked pages itself; here every page asked for is seen.
  QCOMPARE(afterStamp(r.paged), pages);
  QCOMPARE(r.melodiesPlayed(), melodies);
  // The banner shows the latest alarm, collapsed or not.
  QVERIFY(r.last->text().endsWith(alarms.last().section(QLatin1Char(' '), 1)));
}

// Collapse and busy-out silence on, tracking on, window 60 s: "#31 Channel
// 102 frame slip" at the seconds given, and the busyout (X102,) and unbusy
// (x102,) sent between; the lines after the stamp, the pages, the melodies
// and the alarms waiting.
void TestAlarmHandling::collapseKeepsMaintenanceApart_data() {
  QTest::addColumn<QString>("steps");
  QTest::addColumn<QStringList>("lines");
  QTest::addColumn<QStringList>("pages");
  QTest::addColumn<int>("melodies");
  QTest::addColumn<int>("waiting");
  const QString slip = u"#31 Channel 102 frame slip"_s;
  const QString maintenance = slip + u"  [maintenance]"_s;
  QTest::newRow("back in service")
      << "X102, 0 x102, 10" << QStringList{maintenance, slip} << QStringList{slip} << 1 << 1;
  QTest::newRow("busied out") << "0 X102, 10" << QStringList{slip, maintenance} << QStringList{slip}
                              << 1 << 1;
  QTest::newRow("maintenance repeats are not held back from pages")
      << "0 X102, 10 20 x102, 70"
      << QStringList{slip, maintenance + u"  (x2, last 10:41:27 AM)"_s, slip}
      << QStringList{slip, slip} << 2 << 2;
  QTest::newRow("live repeats held back across maintenance")
      << "0 5 X102, 10 x102, 70"
      << QStringList{slip + u"  (x2, last 10:41:12 AM)"_s, maintenance, slip}
      << QStringList{slip, slip + u" (1 repeat held back)"_s} << 2 << 2;
}

void TestAlarmHandling::collapseKeepsMaintenanceApart() {
  QFETCH(QString, steps);
  QFETCH(QStringList, lines);
  QFETCH(QStringList, pages);
  QFETCH(int, melodies);
  QFETCH(int, waiting);
  Rig r(true, {C::kCollapse, C::kBusyOutSilence, C::kAcknowledge});
  int at = 0;
  for (const QString &step : steps.split(QLatin1Char(' '))) {
    if (step.front().isLetter()) {
      r.handling->commandSent(step.toLatin1());
      continue;
    }
    r.clock.advance((step.toInt() - at) * 1000LL);
    at = step.toInt();
    r.alarm("#31 Channel 102 frame slip");
  }
  auto afterStamp = [](const QStringList &texts) {
    QStringList out;
    for (const QString &t : texts) out << t.mid(t.indexOf(QLatin1String("---")) + 3);
    return out;
  };
  QCOMPARE(afterStamp(r.lines()), lines);
  QCOMPARE(afterStamp(r.paged), pages);
  QCOMPARE(r.melodiesPlayed(), melodies);
  QCOMPARE(r.handling->book().unacknowledged(), waiting);
}

void TestAlarmHandling::busyOutSilence_data() {
  QTest::addColumn<QStringList>("commands");
  QTest::addColumn<bool>("on");
  QTest::addColumn<bool>("silent");
  QTest::newRow("busied out") << QStringList{u"X101-103,"_s} << true << true;
  QTest::newRow("soft busyout") << QStringList{u"Y102,"_s} << true << true;
  QTest::newRow("returned to service") << QStringList{u"X101-103,"_s, u"x102,"_s} << true << false;
  QTest::newRow("other channel") << QStringList{u"X105,"_s} << true << false;
  QTest::newRow("choice off") << QStringList{u"X101-103,"_s} << false << false;
}

void TestAlarmHandling::busyOutSilence() {
  QFETCH(QStringList, commands);
  QFETCH(bool, on);
  QFETCH(bool, silent);
  Rig r(true, on ? QStringList{C::kBusyOutSilence} : QStringList{});
  for (const QString &c : commands) r.handling->commandSent(c.toLatin1());
  r.alarm("#31 Channel 102 frame slip");
  QCOMPARE(r.melodiesPlayed(), silent ? 0 : 1);
  QCOMPARE(r.paged.size(), silent ? 0 : 1);
  QCOMPARE(r.lines().at(0).endsWith(QLatin1String("  [maintenance]")), silent);
  QCOMPARE(r.list->item(0)->data(Qt::DecorationRole).isValid(), silent);
  QCOMPARE(r.handling->book().at(0).maintenance, silent);
  // Tracking is off: nothing waits (a maintenance line never does; see
  // collapseKeepsMaintenanceApart with tracking on).
  QCOMPARE(r.handling->book().unacknowledged(), 0);
}

// Ticks of the one-second timer at seconds after an alarm; "k" acknowledges
// every line, "k0" the alarm alone, "m" mutes, "n" a new alarm, "w" a watchdog line (its own tones,
// not the melody): the melodies played after the first.
void TestAlarmHandling::repeatUntilAcknowledged_data() {
  QTest::addColumn<QString>("alarm");
  QTest::addColumn<bool>("sounds");
  QTest::addColumn<QString>("steps");
  QTest::addColumn<int>("repeats");
  QTest::newRow("every minute") << "#4 hot" << true << "30 60 90 120 150" << 2;
  QTest::newRow("until acknowledged") << "#4 hot" << true << "60 k 120 180" << 1;
  QTest::newRow("muted") << "#4 hot" << true << "60 m 120 900 960" << 2;
  QTest::newRow("a new alarm breaks the mute") << "#4 hot" << true << "m 30 n 90" << 1;
  QTest::newRow("masked never repeats") << "quiet fan" << true << "60 120" << 0;
  QTest::newRow("sounds off is silence") << "#4 hot" << false << "60 120" << 0;
  QTest::newRow("a watchdog line never repeats") << "#4 hot" << true << "k w 60 120" << 0;
  QTest::newRow("nor keeps an acknowledged alarm's melody going")
      << "#4 hot" << true << "w 60 k0 120 180" << 1;
}

void TestAlarmHandling::repeatUntilAcknowledged() {
  QFETCH(QString, alarm);
  QFETCH(bool, sounds);
  QFETCH(QString, steps);
  QFETCH(int, repeats);
  Rig r(true, {C::kAcknowledge, C::kRepeat});
  r.allowSounds = sounds;
  r.alarm(alarm.toLatin1().constData());
  const int first = r.melodiesPlayed();
  int at = 0;
  for (const QString &step : steps.split(QLatin1Char(' '))) {
    if (step == QLatin1String("k")) {
      r.handling->acknowledgeAll();
    } else if (step == QLatin1String("k0")) {
      r.select({0});
      r.view->acknowledgeSelected();
    } else if (step == QLatin1String("m")) {
      r.view->muteAction()->trigger();
    } else if (step == QLatin1String("n")) {
      r.alarm("#4 hotter");
    } else if (step == QLatin1String("w")) {
      r.alarms.AddLine(QStringLiteral("12/15/26 10:41 AM ---#14 Gateway relay not responding"));
    } else {
      r.clock.advance((step.toInt() - at) * 1000LL);
      at = step.toInt();
      r.handling->tick();
    }
  }
  const auto newAlarms = static_cast<int>(steps.count(QLatin1Char('n')));
  QCOMPARE(r.melodiesPlayed() - first - (sounds ? newAlarms : 0), repeats);
}

// Another feature puts the date in each line's tool tip as it is listed
// (before or after the handling sees the line). Steps: a (an alarm), k
// (acknowledge all), T (tracking switched off or on): the tip of line 0.
void TestAlarmHandling::otherToolTipsKept_data() {
  QTest::addColumn<QStringList>("on");
  QTest::addColumn<bool>("stampFirst");
  QTest::addColumn<QString>("steps");
  QTest::addColumn<QString>("tip");
  const QString date = u"2026-12-15T10:41:07"_s;
  const QString both = date + u"\nAcknowledged 12/15/26 10:41:07 AM on DESK-7"_s;
  QTest::newRow("first repeat") << QStringList{C::kCollapse} << false << "a a" << date;
  QTest::newRow("tracking switched on") << QStringList{} << false << "a T" << date;
  QTest::newRow("acknowledged") << QStringList{C::kAcknowledge} << false << "a k" << both;
  QTest::newRow("acknowledged, stamped first")
      << QStringList{C::kAcknowledge} << true << "a k" << both;
  QTest::newRow("tracking off after the acknowledgement")
      << QStringList{C::kAcknowledge} << false << "a k T" << date;
  QTest::newRow("acknowledged, repeated, tracking off and on")
      << QStringList{C::kAcknowledge, C::kCollapse} << false << "a k a T T" << both;
}

void TestAlarmHandling::otherToolTipsKept() {
  QFETCH(QStringList, on);
  QFETCH(bool, stampFirst);
  QFETCH(QString, steps);
  QFETCH(QString, tip);
  std::unique_ptr<Rig> r;
  auto stamp = [&r](const QModelIndex &, int first, int last) {
    for (int row = first; row <= last; ++row)
      if (QListWidgetItem *item = r->list->item(row); item->toolTip().isEmpty())
        item->setToolTip(u"2026-12-15T10:41:07"_s);
  };
  if (stampFirst) {
    r = std::make_unique<Rig>(false, on);
    QObject::connect(r->list->model(), &QAbstractItemModel::rowsInserted, stamp);
    r->handle({});
  } else {
    r = std::make_unique<Rig>(true, on);
    QObject::connect(r->list->model(), &QAbstractItemModel::rowsInserted, stamp);
  }
  for (const QString &step : steps.split(QLatin1Char(' '))) {
    if (step == QLatin1String("a")) {
      r->alarm("#4 Gateway temperature high");
    } else if (step == QLatin1String("k")) {
      r->handling->acknowledgeAll();
    } else if (step == QLatin1String("T")) {
      r->preferences.setValue(C::kAcknowledge, !r->handling->choices().acknowledge);
    }
  }
  QCOMPARE(r->list->item(0)->toolTip(), tip);
}

// Steps, blank-separated: l (an alarm from the relay), rN (the same alarm
// fed by a replay, recorded N seconds into its log), wN (N seconds pass on
// the wall clock), t (a tick of the one-second timer). Tracking, the
// repeated melody and collapsing (60 s) are on. The lines after their time
// stamps (collapsed marks without their time), the pages, the alarms
// waiting and the melodies repeated.
void TestAlarmHandling::replayedAlarms_data() {
  QTest::addColumn<QString>("steps");
  QTest::addColumn<QStringList>("lines");
  QTest::addColumn<int>("pages");
  QTest::addColumn<int>("waiting");
  QTest::addColumn<int>("repeats");
  const QString live = u"#31 slip"_s;
  const QString replayed = u"#31 slip  [replayed]"_s;
  QTest::newRow("marked, waiting for nobody, not paged")
      << "r0 r100" << QStringList{replayed, replayed} << 0 << 0 << 0;
  QTest::newRow("collapsed on the recorded time")
      << "r0 r10 r70 r200 r210 r229"
      << QStringList{replayed + u"  (x2"_s, replayed, replayed + u"  (x3"_s} << 0 << 0 << 0;
  QTest::newRow("recorded close together, handled far apart")
      << "r0 w200 r10" << QStringList{replayed + u"  (x2"_s} << 0 << 0 << 0;
  QTest::newRow("the relay's and a replay's never collapse together")
      << "l r5 l w5 r6" << QStringList{live, replayed, live, replayed} << 2 << 2 << 0;
  QTest::newRow("the relay's after a replay page again")
      << "l w10 r0 w10 l" << QStringList{live, replayed, live} << 2 << 2 << 0;
  QTest::newRow("the melody of a waiting alarm keeps its time")
      << "l w50 r0 w10 t" << QStringList{live, replayed} << 1 << 1 << 1;
  QTest::newRow("a replayed alarm never repeats")
      << "r0 w60 t w60 t" << QStringList{replayed} << 0 << 0 << 0;
}

void TestAlarmHandling::replayedAlarms() {
  QFETCH(QString, steps);
  QFETCH(QStringList, lines);
  QFETCH(int, pages);
  QFETCH(int, waiting);
  QFETCH(int, repeats);
  Rig r(true, {C::kAcknowledge, C::kRepeat, C::kCollapse});
  std::optional<qint32> recorded;
  r.handling->setReplayed([&recorded] { return recorded; });
  for (const QString &step : steps.split(QLatin1Char(' '))) {
    const char op = step.front().toLatin1();
    if (op == 'l' || op == 'r') {
      recorded = op == 'r' ? std::optional<qint32>(step.mid(1).toInt() * 1000) : std::nullopt;
      r.alarm("#31 slip");
    } else if (op == 'w') {
      r.clock.advance(step.mid(1).toInt() * 1000LL);
    } else if (op == 't') {
      r.handling->tick();
    }
  }
  QStringList shown;
  for (const QString &line : r.lines()) {
    const QString text = line.mid(line.indexOf(QLatin1String("---")) + 3);
    shown << text.left(text.indexOf(QLatin1String(", last ")));
  }
  QCOMPARE(shown, lines);
  QCOMPARE(r.paged.size(), pages);
  QCOMPARE(r.handling->book().unacknowledged(), waiting);
  QCOMPARE(r.melodies, repeats);
  // Only the lines that wait carry the waiting mark.
  for (int row = 0; row < r.list->count(); ++row)
    QCOMPARE(r.list->item(row)->data(Qt::DecorationRole).isValid(),
             !r.list->item(row)->text().contains(QLatin1String("[replayed]")));
}

void TestAlarmHandling::missingServiceAndTraySaidOnce() {
  Rig r(true, {C::kNotify, C::kTray});
  // A bus nobody listens on: no service.
  DesktopNotifier nowhere(QDBusConnection(QStringLiteral("no such bus")));
  r.view->setNotifier(&nowhere);
  for (int i = 0; i < 3; ++i) {
    r.alarm("#4 Gateway temperature high");
    r.clock.advance(2000);
    r.handling->tick();
  }
  r.handling->setRelayUp(true);
  QCOMPARE(r.debug.size(), 2);
  QCOMPARE(r.debug.filter(QStringLiteral("tray")).size(), 1);
  QCOMPARE(r.debug.filter(QStringLiteral("notifications")).size(), 1);
  QCOMPARE(r.lines().size(), 3);
}

QTEST_MAIN(TestAlarmHandling)
#include "tst_alarmhandling.moc"
