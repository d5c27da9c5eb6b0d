// The alarm handling over an alarm log, without a display: acknowledgements
// that stay with their lines by id through the trim, deletes of other lines,
// a roll back and Clear, and the rows it reports changed; collapse of
// repeats, with maintenance and live lines, and replayed and live ones,
// kept apart and a replay timed on its recorded time; the counts in the
// captions and the tray's state; and which lines tell the desktop.

#include <QCoreApplication>
#include <QTest>

#include "alarm_handling/AlarmHandling.h"
#include "alarms/AlarmIntake.h"
#include "alarms/AlarmLog.h"
#include "alarms/Sound.h"
#include "platform/Clock.h"
#include "platform/RecordingTone.h"
#include "preferences/Preferences.h"

using namespace Qt::StringLiterals;
using C = AlarmHandlingChoices;

namespace {

struct Rig {
  RecordingTone tone;
  Sound sound{tone, [] { return true; }};
  ManualClock clock{QDateTime(QDate(2026, 12, 15), QTime(10, 41, 7)), 1000};
  Preferences preferences;
  AlarmLog log;
  AlarmIntake intake{log, sound, clock, {}};
  std::optional<qint32> replayedAt;  // set: the alarms come from a replay
  bool active = false;
  QStringList shown;      // "key: body" as the sink was told, a line after its stamp
  QStringList withdrawn;  // keys
  QList<int> changedRows;
  int countsChanged = 0;
  std::unique_ptr<AlarmHandling> handling;

  explicit Rig(const QStringList &on) {
    for (const QString &key : on) preferences.setValue(key, true);
    AlarmHandling::Hooks hooks;
    hooks.siteTitle = [] { return u"North Site"_s; };
    hooks.windowActive = [this] { return active; };
    handling = std::make_unique<AlarmHandling>(intake, preferences, clock, u"DESK-7"_s, hooks);
    handling->setReplayed([this] { return replayedAt; });
    handling->setNotificationSink(
        {[this](const QString &key, const QString &, const QString &body, alarm_handling::Urgency) {
           const qsizetype stamp = body.indexOf(u"---"_s);
           shown << key + u": "_s + (stamp < 0 ? body : body.mid(stamp + 3));
         },
         [this](const QString &key) { withdrawn << key; }});
    QObject::connect(handling.get(), &AlarmHandling::lineChanged,
                     [this](int row) { changedRows << row; });
    QObject::connect(handling.get(), &AlarmHandling::countsChanged, [this] { ++countsChanged; });
  }

  void alarm(const QString &text) { intake.AlarmMessage(text.toLatin1()); }
  // The id of the newest line whose text ends with name.
  AlarmLog::Id idOf(const QString &name) const {
    for (int row = log.count() - 1; row >= 0; --row)
      if (log.at(row).line.endsWith(name)) return log.at(row).id;
    return 0;
  }
  // Each line by its name (the text after "---"), "*" after an acknowledged
  // one, "." after one that waits for nobody; the marks a line carries in
  // its listed text after "|"; the lines apart by " / ".
  QString state() const {
    QStringList rows;
    for (int row = 0; row < log.count(); ++row) {
      const AlarmLog::Line &l = log.at(row);
      const qsizetype at = l.line.indexOf(u"---"_s);
      QString s = at < 0 ? u"<"_s + l.line.left(5) + u">"_s : l.line.mid(at + 3);
      const AlarmEntry *e = handling->entry(l.id);
      if (!e) return u"no entry for row "_s + QString::number(row);
      if (e->acknowledged)
        s += u"*"_s;
      else if (e->alarm && !e->waiting())
        s += u"."_s;
      if (l.text != l.line) s += u"|"_s + l.text.mid(l.line.size()).trimmed();
      rows << s;
    }
    return rows.join(u" / "_s);
  }
};

}  // namespace

class TestAlarmHandlingLogic : public QObject {
  Q_OBJECT

 private slots:
  void acknowledgementsStayWithTheirLines_data();
  void acknowledgementsStayWithTheirLines();
  void changedRowsAreTheLinesRows();
  void collapse_data();
  void collapse();
  void captionsAndTray();
  void whichLinesTellTheDesktop();
};

// Steps, blank-separated: +x (an alarm "x" through the intake, trimmed to
// the log's maximum), kx (acknowledge the line x by its id), K (acknowledge
// all), -xy (delete the lines x and y by id), M (mark the log), R (roll back
// to the mark), C (Clear: the log emptied), maxN (the log's maximum: an
// alarm trims the oldest line while more than N are listed).
void TestAlarmHandlingLogic::acknowledgementsStayWithTheirLines_data() {
  QTest::addColumn<QString>("steps");
  QTest::addColumn<QString>("state");
  QTest::addColumn<int>("waiting");
  QTest::newRow("acknowledged by id") << "+a +b +c kb"
                                      << "a / b* / c" << 2;
  QTest::newRow("trim takes the line before") << "max2 +a +b +c kb +d"
                                              << "b* / c / d" << 2;
  QTest::newRow("trim takes the acknowledged line") << "max1 +a +b ka +c"
                                                    << "b / c" << 2;
  QTest::newRow("trims until the acknowledged line is first") << "max2 +a +b +c kc +d +e"
                                                              << "c* / d / e" << 2;
  QTest::newRow("delete before it") << "+a +b +c +d kc -a"
                                    << "b / c* / d" << 2;
  QTest::newRow("delete two runs around it") << "+a +b +c +d +e kc -bd"
                                             << "a / c* / e" << 2;
  QTest::newRow("delete it and acknowledge the next by id") << "+a +b +c kb -b kc"
                                                            << "a / c*" << 1;
  QTest::newRow("acknowledging a deleted line does nothing") << "+a +b +c -b kb"
                                                             << "a / c" << 2;
  QTest::newRow("roll back after it") << "+a +b kb M +c +d R"
                                      << "a / b*" << 1;
  QTest::newRow("roll back takes it") << "+a M +b kb +c R +d"
                                      << "a / d" << 2;
  QTest::newRow("acknowledge all, then more come") << "max2 +a +b K +c +d"
                                                   << "b* / c / d" << 2;
  QTest::newRow("clear and start again") << "+a +b kb C +c kc +d"
                                         << "c* / d" << 1;
}

void TestAlarmHandlingLogic::acknowledgementsStayWithTheirLines() {
  QFETCH(QString, steps);
  QFETCH(QString, state);
  QFETCH(int, waiting);
  Rig r({C::kAcknowledge});
  AlarmLog::Mark mark;
  for (const QString &step : steps.split(u' ')) {
    const QChar op = step.front();
    const QString arg = step.mid(1);
    if (step.startsWith(u"max"_s)) {
      r.log.setMaximum(step.mid(3).toDouble());
    } else if (op == u'+') {
      r.alarm(arg);
    } else if (op == u'k') {
      r.handling->acknowledge({r.idOf(arg)});
    } else if (op == u'K') {
      r.handling->acknowledgeAll();
    } else if (op == u'-') {
      QList<AlarmLog::Id> ids;
      for (const QChar name : arg) ids << r.idOf(QString(name));
      r.log.remove(ids);
    } else if (op == u'M') {
      mark = r.log.mark();
    } else if (op == u'R') {
      r.log.rollBack(mark);
    } else if (op == u'C') {
      r.log.removeAll();
    }
  }
  QCOMPARE(r.state(), state);
  QCOMPARE(r.handling->book().size(), r.log.count());
  QCOMPARE(r.handling->book().unacknowledged(), waiting);
  QCOMPARE(r.handling->title(), waiting ? u"(%1) "_s.arg(waiting) : QString());
}

// The row a change is told for is the line's row in the log as it is then,
// whatever went before it.
void TestAlarmHandlingLogic::changedRowsAreTheLinesRows() {
  Rig r({C::kAcknowledge, C::kCollapse});
  r.log.setMaximum(3);
  for (const char *name : {"a", "b", "c"}) r.alarm(QString::fromLatin1(name));
  r.log.remove({r.idOf(u"a"_s)});
  r.changedRows.clear();
  r.handling->acknowledge({r.idOf(u"c"_s)});
  QCOMPARE(r.changedRows, QList<int>{1});
  r.changedRows.clear();
  r.alarm(u"b"_s);  // a repeat inside the window: b's line, now row 0
  QCOMPARE(r.changedRows, QList<int>{0});
  QCOMPARE(r.state(), u"b|(x2, last 10:41:07 AM) / c*"_s);
}

// Steps, ";"-separated: +x (an alarm "x"), wN (N seconds pass), bN (a
// busyout of channel N sent), uN (its unbusy), pN (the alarms that follow
// come from a replay, recorded N seconds into its log), P (from the relay
// again), kx (acknowledge the line x). Collapsing (60 s), tracking and silencing are on.
void TestAlarmHandlingLogic::collapse_data() {
  QTest::addColumn<QString>("steps");
  QTest::addColumn<QString>("state");
  QTest::newRow("repeats in the window") << "+x;w30;+x;w29;+x"
                                         << "x|(x3, last 10:42:06 AM)";
  QTest::newRow("the window is timed from the first") << "+x;w30;+x;w30;+x"
                                                      << "x|(x2, last 10:41:37 AM) / x";
  QTest::newRow("another text between") << "+x;+y;+x"
                                        << "x|(x2, last 10:41:07 AM) / y";
  QTest::newRow("an acknowledged line stays so") << "+x;kx;+x"
                                                 << "x*|(x2, last 10:41:07 AM)";
  QTest::newRow("busied out: its own line") << "+Channel 101 slip;b101;+Channel 101 slip"
                                            << "Channel 101 slip / Channel 101 slip.|[maintenance]";
  QTest::newRow("maintenance lines collapse")
      << "b101;+Channel 101 slip;+Channel 101 slip"
      << "Channel 101 slip.|[maintenance]  (x2, last 10:41:07 AM)";
  QTest::newRow("back in service: its own line")
      << "b101;+Channel 101 slip;u101;+Channel 101 slip"
      << "Channel 101 slip.|[maintenance] / Channel 101 slip";
  QTest::newRow("a replay does not join a live line") << "+x;p0;+x"
                                                      << "x / x.|[replayed]";
  QTest::newRow("nor live a replayed one") << "p0;+x;P;+x"
                                           << "x.|[replayed] / x";
  QTest::newRow("replayed repeats on their recorded time")
      << "p0;+x;p59;+x"
      << "x.|[replayed]  (x2, last 10:41:07 AM)";
  QTest::newRow("a seek past the window") << "p0;+x;p60;+x"
                                          << "x.|[replayed] / x.|[replayed]";
  QTest::newRow("the wall clock does not close a replay's window")
      << "p0;+x;w120;p10;+x"
      << "x.|[replayed]  (x2, last 10:43:07 AM)";
}

void TestAlarmHandlingLogic::collapse() {
  QFETCH(QString, steps);
  QFETCH(QString, state);
  Rig r({C::kAcknowledge, C::kCollapse, C::kBusyOutSilence});
  // Alarm texts hold blanks: the steps are apart by ";".
  const QStringList parts = steps.split(u';');
  for (const QString &step : parts) {
    const QChar op = step.front();
    const QString arg = step.mid(1);
    if (op == u'+') {
      r.alarm(arg);
    } else if (op == u'w') {
      r.clock.advance(arg.toInt() * 1000LL);
    } else if (op == u'b') {
      r.handling->commandSent("X" + arg.toLatin1() + ",");
    } else if (op == u'u') {
      r.handling->commandSent("x" + arg.toLatin1() + ",");
    } else if (op == u'p') {
      r.replayedAt = arg.toInt() * 1000;
    } else if (op == u'P') {
      r.replayedAt.reset();
    } else if (op == u'k') {
      r.handling->acknowledge({r.idOf(arg)});
    }
  }
  QCOMPARE(r.state(), state);
}

void TestAlarmHandlingLogic::captionsAndTray() {
  Rig r({});
  r.handling->setTitle(u"North Site"_s);
  r.handling->setTabCaption(u"Alarms"_s);
  r.alarm(u"a"_s);
  r.alarm(u"b"_s);
  // Not tracked: the captions as they are, nothing waits.
  QCOMPARE(r.handling->title(), u"North Site"_s);
  QCOMPARE(r.handling->tabCaption(), u"Alarms"_s);
  QCOMPARE(r.handling->book().unacknowledged(), 0);
  QCOMPARE(r.handling->trayState(), alarm_handling::TrayState::RelayDown);

  r.countsChanged = 0;
  r.preferences.setValue(C::kAcknowledge, true);
  QVERIFY(r.countsChanged > 0);
  // The lines listed before tracking wait for nobody.
  QCOMPARE(r.handling->title(), u"North Site"_s);
  r.alarm(u"c"_s);
  r.alarm(u"d"_s);
  QCOMPARE(r.handling->title(), u"(2) North Site"_s);
  QCOMPARE(r.handling->tabCaption(), u"Alarms (2)"_s);
  r.handling->setRelayUp(true);
  QCOMPARE(r.handling->trayState(), alarm_handling::TrayState::Unacknowledged);
  QVERIFY2(r.handling->trayTip().contains(u"North Site"_s), qPrintable(r.handling->trayTip()));
  r.handling->setTitle(u"South Site"_s);
  QCOMPARE(r.handling->title(), u"(2) South Site"_s);
  r.handling->acknowledgeAll();
  QCOMPARE(r.handling->title(), u"South Site"_s);
  QCOMPARE(r.handling->trayState(), alarm_handling::TrayState::Quiet);
  r.preferences.setValue(C::kAcknowledge, false);
  QCOMPARE(r.handling->tabCaption(), u"Alarms"_s);
}

// What the sink is told, alarms arriving a second or less apart, while the
// window is not active, and as they are acknowledged.
void TestAlarmHandlingLogic::whichLinesTellTheDesktop() {
  Rig r({C::kAcknowledge, C::kNotify, C::kBusyOutSilence});
  r.handling->commandSent("X101,");
  r.alarm(u"a"_s);
  r.alarm(u"b"_s);                 // within the second: held back
  r.alarm(u"Channel 101 slip"_s);  // maintenance: tells nobody
  r.replayedAt = 0;
  r.alarm(u"r"_s);  // replayed: was news when recorded
  r.replayedAt.reset();
  r.active = true;
  r.alarm(u"seen"_s);  // the operator looks at the window
  r.active = false;
  QCOMPARE(r.shown, QStringList{u"alarms: a"_s});
  r.handling->tick();
  QCOMPARE(r.shown.size(), 1);  // the second has not passed
  r.clock.advance(1000);
  r.handling->tick();
  QCOMPARE(r.shown, (QStringList{u"alarms: a"_s, u"alarms: 1 more alarm"_s}));
  // Withdrawn once none of the lines it told of waits.
  r.handling->acknowledge({r.idOf(u"a"_s)});
  QVERIFY(r.withdrawn.isEmpty());
  r.log.remove({r.idOf(u"b"_s)});
  QCOMPARE(r.withdrawn, QStringList{u"alarms"_s});
}

QTEST_GUILESS_MAIN(TestAlarmHandlingLogic)
#include "tst_alarmhandlinglogic.moc"
