// The alarm log and its intake without a display: ids that stay with their
// lines, a view kept only by the log's signals that ends up with the log's
// lines whatever is done to it (trim, removal by ids or runs of rows, all,
// roll back), Copy's text, the banner, and the "A" steps (line, event rule,
// melody through the filter and the treatment, trim, banner, page) and the
// operator's Clear.

#include <QCoreApplication>
#include <QTest>

#include "alarms/AlarmIntake.h"
#include "alarms/AlarmLog.h"
#include "alarms/Sound.h"
#include "platform/Clock.h"
#include "platform/RecordingTone.h"

namespace {

// A view that knows the lines only through the log's signals.
struct Mirror {
  // Filled by the signal handlers below and nowhere else, so a signal that is missing or has wrong
  // rows leaves it different from the log.
  QStringList texts;
  // The lambdas hold this and have no receiver object to end the connections, so the log must not
  // signal once the Mirror is gone.
  explicit Mirror(AlarmLog &log) {
    QObject::connect(&log, &AlarmLog::linesAdded, [this, &log](int first, int last) {
      // New lines must come at the end. A failed check leaves only the lambda, but still marks the
      // test as failed.
      QCOMPARE(first, texts.size());
      for (int row = first; row <= last; ++row) texts << log.at(row).text;
    });
    QObject::connect(&log, &AlarmLog::lineChanged,
                     [this, &log](int row) { texts[row] = log.at(row).text; });
    QObject::connect(&log, &AlarmLog::linesRemoved, [this](int first, int last) {
      // Both ends are inclusive and count in rows as they were before the removal: 4 to 6 takes 6
      // - 4 + 1 = 3 lines.
      QVERIFY(first >= 0 && last < texts.size() && first <= last);
      texts.remove(first, last - first + 1);
    });
    QObject::connect(&log, &AlarmLog::allRemoved, [this] { texts.clear(); });
  }
};

// Lines written "a|b|c".
QStringList L(const char *lines) {
  // Skipping empty parts makes "" an empty list instead of a list with one empty text.
  return QString::fromLatin1(lines).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

QStringList texts(const AlarmLog &log) {
  QStringList l;
  for (int row = 0; row < log.count(); ++row) l << log.at(row).text;
  return l;
}

// The intake with its log, tone and clock but no widgets. Sounds and paging start switched on, so
// a row turns off what it needs. The log, sound and clock are declared before the intake that uses
// them.
struct Intake {
  AlarmLog log;
  RecordingTone tone;
  bool allowSounds = true;
  bool enablePager = true;
  // Empty when the filter cannot judge, which must still let the melody play.
  std::optional<bool> masked = false;
  int shown = 0;
  QStringList paged;
  Sound sound{tone, [this] { return allowSounds; }};
  ManualClock clock{QDateTime(QDate(2001, 1, 1), QTime(0, 7))};
  AlarmIntake intake{
      log,
      sound,
      clock,
      {[this] { return allowSounds; }, [this] { return enablePager; }, [this] { ++shown; },
       [this](const QString &) { return masked; }, [this](const QString &t) { paged << t; }}};
};

}  // namespace

// Tests the log first on its own (ids, signals, copied text, banner, marks) and then together with
// the intake. The tests of the log call it directly; those of the intake send a payload or a Clear
// and read the outcome from the log, the tones and the pages.
class TestAlarmLog : public QObject {
  Q_OBJECT

 private slots:
  void idsStayWithTheirLines();
  void viewFollowsTheSignals_data();
  void viewFollowsTheSignals();
  void copyTakesListedTextsOldestFirst();
  void bannerAndRollBack();
  void alarmSteps_data();
  void alarmSteps();
  void clear_data();
  void clear();
};

void TestAlarmLog::idsStayWithTheirLines() {
  AlarmLog log;
  QList<AlarmLog::Id> ids;
  for (int i = 0; i < 5; ++i) ids << log.append(QStringLiteral("line %1").arg(i));
  log.remove({ids[0], ids[2]});
  log.setMaximum(1);
  log.trimToMaximum();  // line 1 goes
  QCOMPARE(texts(log), (QStringList{QStringLiteral("line 3"), QStringLiteral("line 4")}));
  // The id of a line that is gone has no row, whether it was removed or trimmed.
  for (const int gone : {0, 1, 2}) QVERIFY(!log.rowOf(ids[gone]));
  QCOMPARE(log.rowOf(ids[3]), std::optional<int>(0));
  QCOMPARE(log.rowOf(ids[4]), std::optional<int>(1));
  // A new line never takes an id that was given before.
  const AlarmLog::Id next = log.append(QStringLiteral("line 5"));
  QVERIFY(!ids.contains(next));
  QCOMPARE(log.rowOf(next), std::optional<int>(2));
}

// Steps, blank-separated, on a log of lines "0".."9": tN (maximum N, then a
// trim), rA,B.. (remove the lines first given as A, B..), x (remove all),
// mN (mark the line N's text), aN (append N lines), k / b (a mark, a roll
// back to it).
void TestAlarmLog::viewFollowsTheSignals_data() {
  QTest::addColumn<QString>("steps");
  QTest::addColumn<QStringList>("after");
  // Ten lines are above nine, so the oldest goes.
  QTest::newRow("trim over the maximum") << "t9" << L("1|2|3|4|5|6|7|8|9");
  QTest::newRow("no trim at the maximum") << "t10" << L("0|1|2|3|4|5|6|7|8|9");
  // Each trim takes one line, even when the log is far above the maximum.
  QTest::newRow("one line per trim") << "t0 t0" << L("2|3|4|5|6|7|8|9");
  // The lines form the runs 0-1, 4-6 and 9; taking one run moves the rows of those below it, so
  // the reported rows must allow for that.
  QTest::newRow("runs removed") << "r0,1,4,5,6,9" << L("2|3|7|8");
  QTest::newRow("ids after a trim") << "t9 r1,9" << L("2|3|4|5|6|7|8");
  QTest::newRow("marks followed") << "m3 r2" << L("0|1|3*|4|5|6|7|8|9");
  QTest::newRow("all") << "x a2" << L("n|n");
  QTest::newRow("roll back") << "k a3 b" << L("0|1|2|3|4|5|6|7|8|9");
  QTest::newRow("roll back after a trim and removal") << "k a3 t10 t10 r2 b" << L("3|4|5|6|7|8|9");
  // Rolling back takes the line added since the mark but does not bring back what was cleared.
  QTest::newRow("roll back past a clear of all") << "k a3 x a1 b" << QStringList{};
}

void TestAlarmLog::viewFollowsTheSignals() {
  QFETCH(QString, steps);
  QFETCH(QStringList, after);
  AlarmLog log;
  Mirror mirror(log);
  // Holds the id of line N at index N, so the steps can name lines by their first number after
  // rows have moved.
  QList<AlarmLog::Id> ids;
  for (int i = 0; i < 10; ++i) ids << log.append(QString::number(i));
  AlarmLog::Mark mark;
  for (const QString &step : steps.split(QLatin1Char(' '))) {
    const char op = step.front().toLatin1();
    const QString arg = step.mid(1);
    if (op == 't') {
      log.setMaximum(arg.toDouble());
      log.trimToMaximum();
    } else if (op == 'r') {
      QList<AlarmLog::Id> take;
      for (const QString &n : arg.split(QLatin1Char(','))) take << ids[n.toInt()];
      QVERIFY(log.remove(take));
    } else if (op == 'x') {
      log.removeAll();
    } else if (op == 'm') {
      // The row is taken from the optional without a check, so a step mN must name a line that is
      // still in the log.
      const int row = *log.rowOf(ids[arg.toInt()]);
      // Built from the line as it was appended, not from the shown text, so marking twice would
      // still give one star.
      log.setText(row, log.at(row).line + QLatin1Char('*'));
    } else if (op == 'a') {
      for (int i = 0; i < arg.toInt(); ++i) log.append(QStringLiteral("n"));
    } else if (op == 'k') {
      mark = log.mark();
    } else if (op == 'b') {
      log.rollBack(mark);
    }
    // Compared after each step, so that a later step such as a removal of all cannot hide an
    // earlier wrong signal.
    QCOMPARE(mirror.texts, texts(log));
  }
  QCOMPARE(texts(log), after);
}

void TestAlarmLog::copyTakesListedTextsOldestFirst() {
  AlarmLog log;
  const AlarmLog::Id a = log.append(QStringLiteral("a"));
  const AlarmLog::Id b = log.append(QStringLiteral("b"));
  const AlarmLog::Id c = log.append(QStringLiteral("c"));
  // Changes the text that is listed and copied; the line itself stays "c", as the last check
  // shows.
  log.setText(2, QStringLiteral("c  (x3)"));
  // The ids are given newest first, but the text follows the order of the log.
  QCOMPARE(log.copyText({c, a}), QStringLiteral("a\r\nc  (x3)"));
  log.remove({a});
  // A line gone meanwhile is left out.
  QCOMPARE(log.copyText({a, b}), QStringLiteral("b"));
  QCOMPARE(log.copyText({}), QString());
  QCOMPARE(log.at(1).line, QStringLiteral("c"));
}

void TestAlarmLog::bannerAndRollBack() {
  AlarmLog log;
  QStringList banners;
  // Collects each change that is told, so the test sees the number of signals and not just the
  // final banner.
  connect(&log, &AlarmLog::bannerChanged, this, [&banners](const QString &t) { banners << t; });
  log.setBannerText(QStringLiteral("Last Alarm"));
  // The mark covers the banner as well as the lines; both are put back below.
  const AlarmLog::Mark before = log.mark();
  log.setBanner(QStringLiteral("x\r\ny") + QString(600, u'z'));
  const QString shown = log.banner();
  // 604 characters are cut to 500, and the ellipsis makes 501.
  QCOMPARE(shown.size(), 501);
  QVERIFY(shown.startsWith(QLatin1String("x  y")));
  QCOMPARE(shown.back(), QChar(0x2026));
  log.setBanner(QStringLiteral("x\r\ny") + QString(600, u'z'));  // the same: not told again
  log.append(QStringLiteral("one"));
  log.rollBack(before);
  QCOMPARE(log.banner(), QStringLiteral("Last Alarm"));
  QCOMPARE(log.count(), 0);
  // Three signals for four settings of the banner: the repeated text caused none, and the roll
  // back told the old one again.
  QCOMPARE(banners,
           (QStringList{QStringLiteral("Last Alarm"), shown, QStringLiteral("Last Alarm")}));
}

void TestAlarmLog::alarmSteps_data() {
  QTest::addColumn<QByteArray>("payload");
  QTest::addColumn<bool>("allowSounds");
  QTest::addColumn<int>("masked");         // 0 no, 1 yes, -1 the filter cannot judge
  QTest::addColumn<QString>("treatment");  // merged, silent, replayed or none
  QTest::addColumn<int>("shown");
  QTest::addColumn<int>("tones");
  // Counts the start line that is already in the log: 2 means the alarm was listed, 1 that it was
  // not.
  QTest::addColumn<int>("lines");
  QTest::addColumn<QString>("paged");  // after the stamp; "-" when not paged
  QTest::newRow("alarm") << QByteArray("#4 hot") << true << 0 << "" << 0 << 6 << 2 << "#4 hot";
  QTest::newRow("event brings the window up")
      << QByteArray("Event 5") << true << 0 << "" << 1 << 6 << 2 << "Event 5";
  QTest::newRow("event, sounds off")
      << QByteArray("Event 5") << false << 0 << "" << 0 << 0 << 2 << "Event 5";
  QTest::newRow("masked: paged, no melody")
      << QByteArray("#4 hot") << true << 1 << "" << 0 << 0 << 2 << "#4 hot";
  QTest::newRow("cannot judge: melody")
      << QByteArray("#99999999") << true << -1 << "" << 0 << 6 << 2 << "#99999999";
  // A merged alarm adds no line, plays nothing and is not paged, but the banner still shows it.
  QTest::newRow("merged: banner only")
      << QByteArray("#4 hot") << true << 0 << "merged" << 0 << 0 << 1 << "-";
  QTest::newRow("silent: listed, quiet")
      << QByteArray("#4 hot") << true << 0 << "silent" << 0 << 0 << 2 << "-";
  // A replayed alarm differs from a silent one by its melody; neither is paged.
  QTest::newRow("replayed: sounds, not paged")
      << QByteArray("#4 hot") << true << 0 << "replayed" << 0 << 6 << 2 << "-";
}

void TestAlarmLog::alarmSteps() {
  QFETCH(QByteArray, payload);
  QFETCH(bool, allowSounds);
  QFETCH(int, masked);
  QFETCH(QString, treatment);
  QFETCH(int, shown);
  QFETCH(int, tones);
  QFETCH(int, lines);
  QFETCH(QString, paged);
  Intake r;
  r.allowSounds = allowSounds;
  r.masked = masked < 0 ? std::nullopt : std::optional<bool>(masked == 1);
  r.log.append(QStringLiteral("Alarm list started"));
  r.log.setMaximum(200);
  // Rows without a treatment set no function at all, so they test the intake as it is without one.
  if (!treatment.isEmpty())
    r.intake.setTreat([&treatment](const QString &, const QString &, bool) {
      AlarmIntake::Treatment t;
      t.merged = treatment == QLatin1String("merged");
      t.silent = treatment == QLatin1String("silent");
      t.replayed = treatment == QLatin1String("replayed");
      return t;
    });
  r.intake.AlarmMessage(payload);
  const QString line = QStringLiteral("01/01/01 12:07 AM ---") + QString::fromLatin1(payload);
  QCOMPARE(r.shown, shown);
  QCOMPARE(r.tone.played().size(), tones);
  QCOMPARE(r.log.count(), lines);
  // A merged alarm leaves only row 0, so row 1 may be read only when two lines are expected.
  if (lines == 2) QCOMPARE(r.log.at(1).line, line);
  QCOMPARE(r.log.banner(), line);
  QCOMPARE(r.paged, paged == QLatin1String("-") ? QStringList{} : QStringList{line});
}

void TestAlarmLog::clear_data() {
  QTest::addColumn<QList<int>>("selected");
  QTest::addColumn<QList<int>>("shownRows");  // empty: every row shown
  QTest::addColumn<QStringList>("after");
  const QString cleared = QStringLiteral("Alarm list cleared on 1/1/2001 12:07:00 AM");
  QTest::newRow("selected lines go") << QList<int>{1, 3} << QList<int>{} << L("0|2|4");
  QTest::newRow("selection beats the filter") << QList<int>{4} << QList<int>{0, 1} << L("0|1|2|3");
  QTest::newRow("none selected: all") << QList<int>{} << QList<int>{} << QStringList{cleared};
  // Only the lines shown, 1 and 2, go; the hidden ones stay, and the clear line comes after them.
  QTest::newRow("none selected: the lines shown")
      << QList<int>{} << QList<int>{1, 2} << (L("0|3|4") << cleared);
  QTest::newRow("every line shown")
      << QList<int>{} << QList<int>{0, 1, 2, 3, 4} << QStringList{cleared};
}

void TestAlarmLog::clear() {
  QFETCH(QList<int>, selected);
  QFETCH(QList<int>, shownRows);
  QFETCH(QStringList, after);
  Intake r;
  QList<AlarmLog::Id> ids;
  for (int i = 0; i < 5; ++i) ids << r.log.append(QString::number(i));
  r.log.setBannerText(QStringLiteral("kept"));
  // The function is given a current row and goes by the id back to the line's first number, so its
  // answer stays right when rows move. It is not set when shownRows is empty.
  if (!shownRows.isEmpty())
    r.intake.setShown([&r, &ids, shownRows](int row) {
      // Judged by the line, as a filter over the text is.
      return shownRows.contains(ids.indexOf(r.log.at(row).id));
    });
  QList<AlarmLog::Id> picked;
  for (const int i : selected) picked << ids[i];
  r.intake.Clear(picked);
  QCOMPARE(texts(r.log), after);
  // Neither way of clearing touches the banner.
  QCOMPARE(r.log.banner(), QStringLiteral("kept"));
}

// Runs with a QCoreApplication only, since neither the log nor the intake needs a widget.
QTEST_GUILESS_MAIN(TestAlarmLog)
#include "tst_alarmlog.moc"
