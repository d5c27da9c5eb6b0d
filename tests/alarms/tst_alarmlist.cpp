// The alarm list on real widgets: the "A" handler in its seven steps (line,
// event rule, melody through the filter, trim, append, LastAlarm, page),
// Clear and Delete, Copy on the Ctrl key, the maximum-changed selection,
// and what the list and the banner show of hostile texts.

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTest>

#include "alarms/AlarmList.h"
#include "alarms/Sound.h"
#include "platform/Clock.h"
#include "platform/RecordingTone.h"

namespace {

// Drives an AlarmList on real widgets with a recording tone, a manual clock and callbacks that
// note what they were asked. An alarm goes from AlarmMessage through the intake into the log, and
// the checks read the result back from the list and the label. Each test builds its own Rig, so
// nothing carries over between rows. The order of the members matters: the intake needs the log,
// sound and clock, and the AlarmList needs the widgets and the intake, so it is built last and
// destroyed first.
struct Rig {
  QWidget window;
  // The window is the parent of this and the other widgets and deletes them with itself, so
  // nothing here deletes them.
  QListWidget *list = new QListWidget(&window);
  QLabel *last = new QLabel(QStringLiteral("Last Alarm"), &window);
  QLineEdit *max = new QLineEdit(QStringLiteral("200"), &window);
  QPushButton *clear = new QPushButton(QStringLiteral("Clear"), &window);
  RecordingTone tone;
  bool allowSounds = false;
  bool enablePager = false;
  // Three answers of the filter: false lets the melody play, true masks it, and nullopt means that
  // it could not judge.
  std::optional<bool> masked = false;
  int shown = 0;
  QStringList judged;
  QStringList paged;
  // The lambda reads the flag at each call, so a test may change allowSounds after the Rig is
  // built.
  Sound sound{tone, [this] { return allowSounds; }};
  // The clock stands at 00:07, so each alarm line in these tests starts with "01/01/01 12:07 AM
  // ---".
  ManualClock clock{QDateTime(QDate(2001, 1, 1), QTime(0, 7))};
  AlarmLog log;
  AlarmIntake intake;
  AlarmList alarms{{list, last, max, clear}, intake};

  // The callbacks hold this, so a Rig must stay where it was built; its QWidget member already
  // rules out copying.
  Rig()
      : intake(log, sound, clock,
               {[this] { return allowSounds; }, [this] { return enablePager; },
                [this] { ++shown; },
                [this](const QString &t) {
                  judged << t;
                  return masked;
                },
                [this](const QString &t) { paged << t; }}) {
    // The tests select several rows at once, which the default single selection would not hold.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // With the default format a label may take a text such as "<b>bold</b>" for markup and render
    // it.
    last->setTextFormat(Qt::PlainText);
  }

  // Appends straight to the log, past the intake: no stamp, melody, page or trim. The numbering
  // starts at 0 again on each call.
  void fill(int n) {
    for (int i = 0; i < n; ++i) log.append(QStringLiteral("line %1").arg(i));
  }
  // Read from the widget and not from the log, so a comparison also covers the way from the log to
  // the list.
  QStringList lines() const {
    QStringList l;
    for (int i = 0; i < list->count(); ++i) l << list->item(i)->text();
    return l;
  }
  // Walks the rows from the top, so the result is ascending whatever the order of selection.
  QList<int> selectedRows() const {
    QList<int> rows;
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->isSelected()) rows << i;
    return rows;
  }
};

}  // namespace

class TestAlarmList : public QObject {
  Q_OBJECT

 private slots:
  void alarmBecomesLineAndBanner();
  void eventRuleMelodyAndPage_data();
  void eventRuleMelodyAndPage();
  void trim_data();
  void trim();
  void addLineDoesNotTrim();
  void clear_data();
  void clear();
  void copyOnCtrl();
  void maximumChangedSelectsOldest();
  void hostileTextsShowOnOneRow_data();
  void hostileTextsShowOnOneRow();
  void followsTheEndOnlyFromTheEnd_data();
  void followsTheEndOnlyFromTheEnd();
};

// An empty payload is an alarm too: it gets its own line and replaces the banner with the bare
// stamp.
void TestAlarmList::alarmBecomesLineAndBanner() {
  Rig r;
  r.alarms.AlarmMessage("#14 Gateway relay not responding");
  r.alarms.AlarmMessage("");
  const QString first = QStringLiteral("01/01/01 12:07 AM ---#14 Gateway relay not responding");
  QCOMPARE(r.lines(), (QStringList{first, QStringLiteral("01/01/01 12:07 AM ---")}));
  QCOMPARE(r.last->text(), QStringLiteral("01/01/01 12:07 AM ---"));
  // The filter judges the whole line, date and time included.
  QCOMPARE(r.judged.first(), first);
}

void TestAlarmList::eventRuleMelodyAndPage_data() {
  QTest::addColumn<QByteArray>("payload");
  QTest::addColumn<bool>("allowSounds");
  QTest::addColumn<int>("masked");  // 0 no, 1 yes, -1 the filter fails
  QTest::addColumn<bool>("enablePager");
  QTest::addColumn<int>("shown");
  QTest::addColumn<int>("tones");
  QTest::addColumn<int>("pages");
  // One melody is six tones, so the tones column is 6 when it plays and 0 when it does not.
  QTest::newRow("Event, sounds on") << QByteArray("Event 5") << true << 0 << false << 1 << 6 << 0;
  // With sounds off the window is not brought up either: the event rule depends on the same switch
  // as the melody.
  QTest::newRow("Event, sounds off") << QByteArray("Event 5") << false << 0 << false << 0 << 0 << 0;
  // The event rule is case-sensitive, while the melody does not depend on the word.
  QTest::newRow("event in lower case") << QByteArray("event 5") << true << 0 << false << 0 << 6 << 0;
  QTest::newRow("masked: no melody") << QByteArray("#4 x") << true << 1 << false << 0 << 0 << 0;
  QTest::newRow("filter fails: melody") << QByteArray("#99999999") << true << -1 << false << 0 << 6
                                        << 0;
  QTest::newRow("pager on: paged even when masked") << QByteArray("#4 x") << true << 1 << true << 0
                                                    << 0 << 1;
}

void TestAlarmList::eventRuleMelodyAndPage() {
  QFETCH(QByteArray, payload);
  QFETCH(bool, allowSounds);
  QFETCH(int, masked);
  QFETCH(bool, enablePager);
  QFETCH(int, shown);
  QFETCH(int, tones);
  QFETCH(int, pages);
  Rig r;
  r.allowSounds = allowSounds;
  r.enablePager = enablePager;
  // Turns the table's -1, 0 and 1 into nullopt, false and true.
  r.masked = masked < 0 ? std::nullopt : std::optional<bool>(masked == 1);
  r.alarms.AlarmMessage(payload);
  QCOMPARE(r.shown, shown);
  QCOMPARE(r.tone.played().size(), tones);
  // The guard is needed because first() must not be called on the empty list of a quiet row.
  if (tones > 0) QCOMPARE(r.tone.played().first(), (RecordingTone::Played{880, 100}));
  QCOMPARE(r.paged.size(), pages);
  // The page carries the whole stamped line, the same text as the list's last item.
  if (pages > 0) QCOMPARE(r.paged.first(), r.lines().last());
}

// The trim comes before the append and takes at most one line, the oldest, when the count is above
// the maximum. The list can therefore stand one above the maximum after an alarm.
void TestAlarmList::trim_data() {
  QTest::addColumn<int>("lines");
  QTest::addColumn<QString>("max");
  QTest::addColumn<int>("after");
  QTest::addColumn<QString>("firstAfter");
  // 200 is not above 200, so nothing goes and the new line makes 201.
  QTest::newRow("200 of 200") << 200 << "200" << 201 << "line 0";
  QTest::newRow("201 of 200") << 201 << "200" << 201 << "line 1";
  // Even a maximum of 0 costs one line per alarm: 5 - 1 + 1 = 5.
  QTest::newRow("maximum 0") << 5 << "0" << 5 << "line 1";
  // A text that is not a number trims here just as 0 does.
  QTest::newRow("not a number") << 5 << "lots" << 5 << "line 1";
  QTest::newRow("empty list, maximum 0") << 0 << "0" << 1 << "";
}

void TestAlarmList::trim() {
  QFETCH(int, lines);
  QFETCH(QString, max);
  QFETCH(int, after);
  QFETCH(QString, firstAfter);
  Rig r;
  r.fill(lines);
  r.max->setText(max);
  r.alarms.AlarmMessage("#5 x");
  QCOMPARE(r.list->count(), after);
  // An empty firstAfter marks the row whose first line is the alarm itself, which the next check
  // covers.
  if (!firstAfter.isEmpty()) QCOMPARE(r.list->item(0)->text(), firstAfter);
  QVERIFY(r.list->item(r.list->count() - 1)->text().endsWith(QLatin1String("---#5 x")));
}

// With a maximum of 0 an alarm would have dropped a line and left 3; AddLine keeps all three and
// adds its own, and it sets the banner as well.
void TestAlarmList::addLineDoesNotTrim() {
  Rig r;
  r.fill(3);
  r.max->setText(QStringLiteral("0"));
  r.alarms.AddLine(QStringLiteral("01/01/01 E-mail send error  7 occurred, x"));
  QCOMPARE(r.list->count(), 4);
  QCOMPARE(r.last->text(), QStringLiteral("01/01/01 E-mail send error  7 occurred, x"));
}

void TestAlarmList::clear_data() {
  QTest::addColumn<QList<int>>("selected");
  QTest::addColumn<bool>("deleteKey");
  QTest::addColumn<QStringList>("after");
  // The time comes from the Rig's manual clock, so the text is fixed.
  const QString cleared = QStringLiteral("Alarm list cleared on 1/1/2001 12:07:00 AM");
  QTest::newRow("two selected") << QList<int>{1, 3} << false
                                << QStringList{QStringLiteral("line 0"), QStringLiteral("line 2"),
                                               QStringLiteral("line 4")};
  // Neighbouring rows must all go, though removing one moves the next into its place.
  QTest::newRow("adjacent selected") << QList<int>{0, 1, 2} << false
                                     << QStringList{QStringLiteral("line 3"), QStringLiteral("line 4")};
  // With nothing selected everything goes, and the line telling of it is the only one left.
  QTest::newRow("none selected") << QList<int>{} << false << QStringList{cleared};
  QTest::newRow("Delete key, two selected") << QList<int>{1, 3} << true
                                            << QStringList{QStringLiteral("line 0"),
                                                           QStringLiteral("line 2"),
                                                           QStringLiteral("line 4")};
  QTest::newRow("Delete key, none selected") << QList<int>{} << true << QStringList{cleared};
}

void TestAlarmList::clear() {
  QFETCH(QList<int>, selected);
  QFETCH(bool, deleteKey);
  QFETCH(QStringList, after);
  Rig r;
  r.fill(5);
  // Clearing concerns the list alone, so the banner must still hold this text afterwards.
  r.last->setText(QStringLiteral("kept"));
  for (const int row : selected) r.list->item(row)->setSelected(true);
  if (deleteKey) {
    QTest::keyClick(r.list, Qt::Key_Delete);
  } else {
    r.clear->click();
  }
  QCOMPARE(r.lines(), after);
  QCOMPARE(r.last->text(), QStringLiteral("kept"));
}

// The rows are selected newest first, yet the copy has them oldest first, joined by CR LF.
void TestAlarmList::copyOnCtrl() {
  Rig r;
  r.fill(4);
  r.list->item(2)->setSelected(true);
  r.list->item(0)->setSelected(true);
  r.list->setCurrentRow(2, QItemSelectionModel::NoUpdate);
  // A press without a release, so that Ctrl is still down when C follows.
  QTest::keyPress(r.list, Qt::Key_Control, Qt::ControlModifier);
  QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("line 0\r\nline 2"));
  // Ctrl+C does not replace it with the current line alone.
  QTest::keyClick(r.list, Qt::Key_C, Qt::ControlModifier);
  QTest::keyRelease(r.list, Qt::Key_Control);
  QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("line 0\r\nline 2"));

  r.list->clearSelection();
  // With nothing selected the key still writes the clipboard, and the earlier text gives way to an
  // empty one.
  QTest::keyPress(r.list, Qt::Key_Control, Qt::ControlModifier);
  QCOMPARE(QApplication::clipboard()->text(), QString());
}

// Leaving the box selects the lines above the maximum but removes none: 10 - 3 = 7, so rows 0 to 6
// join row 9, which was selected before.
void TestAlarmList::maximumChangedSelectsOldest() {
  Rig r;
  r.fill(10);
  r.list->item(9)->setSelected(true);
  r.max->setText(QStringLiteral("3"));
  // The event is sent by hand because the window is never shown here and so has no real focus to
  // lose. sendEvent does not take ownership, so the same object serves again below.
  QFocusEvent out(QEvent::FocusOut);
  QApplication::sendEvent(r.max, &out);
  QCOMPARE(r.selectedRows(), (QList<int>{0, 1, 2, 3, 4, 5, 6, 9}));
  QCOMPARE(r.list->count(), 10);

  // The window losing the focus is not the box losing it.
  r.list->clearSelection();
  QFocusEvent deactivated(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  QApplication::sendEvent(r.max, &deactivated);
  QVERIFY(r.selectedRows().isEmpty());

  // A text that is not a number selects nothing and keeps everything.
  r.max->setText(QStringLiteral("ten"));
  QApplication::sendEvent(r.max, &out);
  QVERIFY(r.selectedRows().isEmpty());
  QCOMPARE(r.list->count(), 10);
}

void TestAlarmList::hostileTextsShowOnOneRow_data() {
  // The line starts with the 21 characters of "01/01/01 12:07 AM ---"; 479
  // more fill the 500 shown.
  QTest::addColumn<QByteArray>("payload");
  QTest::addColumn<QString>("shown");  // after the date and time
  // The ellipsis comes on top of the 500 characters, so a cut text is 501 long.
  const QString cut = QString(QChar(0x2026));
  QTest::newRow("100 KB") << QByteArray(100 * 1024, 'x') << QString(479, u'x') + cut;
  // 21 + 479 = 500 characters just fit, so no ellipsis follows.
  QTest::newRow("exactly the limit") << QByteArray(479, 'y') << QString(479, u'y');
  QTest::newRow("one past the limit") << QByteArray(480, 'y') << QString(479, u'y') + cut;
  // 21 + 478 = 499, so the CR is character 500 and shows as a blank, while the LF is beyond the
  // limit and is cut.
  QTest::newRow("line break at the cut") << QByteArray(478, 'z') + "\r\n"
                                         << QString(478, u'z') + QLatin1Char(' ') + cut;
  // CR and LF each become a blank of their own, so the pair leaves two.
  QTest::newRow("CR LF") << QByteArray("#4 one\r\ntwo\rthree\nfour")
                         << QStringLiteral("#4 one  two three four");
  QTest::newRow("markup") << QByteArray("<b>bold</b> <img src=x> &amp;")
                          << QStringLiteral("<b>bold</b> <img src=x> &amp;");
  // The bytes are read as Latin-1: 0xA6 and 0xFF stay characters, while the controls 0x01 and 0x7F
  // become blanks.
  QTest::newRow("high bytes") << QByteArray("\xa6\xff\x01\x7f")
                              << QString::fromLatin1("\xa6\xff  ");
  // 0x85 is a line break of its own; a no-break blank is no control.
  QTest::newRow("C1 controls") << QByteArray(
                                      "a\x85"
                                      "b\x9b[31mc\x80\x9f\xa0"
                                      "d")
                               << QString::fromLatin1(
                                      "a b [31mc  \xa0"
                                      "d");
}

void TestAlarmList::hostileTextsShowOnOneRow() {
  QFETCH(QByteArray, payload);
  QFETCH(QString, shown);
  Rig r;
  r.alarms.AlarmMessage(payload);
  const QString stamp = QStringLiteral("01/01/01 12:07 AM ---");
  // The item keeps the whole line; the list and the banner show the same
  // one row of it, as plain text.
  QCOMPARE(r.list->item(0)->text(), stamp + QString::fromLatin1(payload));
  QCOMPARE(r.last->text(), stamp + shown);
  // The list shortens the text in its delegate, which is asked directly here, so nothing needs to
  // be painted.
  auto *delegate = qobject_cast<QStyledItemDelegate *>(r.list->itemDelegate());
  QVERIFY(delegate != nullptr);
  QCOMPARE(delegate->displayText(r.list->item(0)->text(), QLocale()), stamp + shown);
}

// Lines that come while the list shows its end bring the end into view (a
// frame later, whatever the passes of the event loop in between); lines that
// come while the operator looks further up leave the list where it is.
void TestAlarmList::followsTheEndOnlyFromTheEnd_data() {
  QTest::addColumn<bool>("fromTheEnd");
  QTest::newRow("at the end") << true;
  QTest::newRow("scrolled up") << false;
}

void TestAlarmList::followsTheEndOnlyFromTheEnd() {
  QFETCH(bool, fromTheEnd);
  Rig r;
  r.max->setText(QStringLiteral("10000"));
  // At 120 pixels high the list cannot show 200 lines, so the scroll bar gets a range.
  r.list->setGeometry(0, 0, 300, 120);
  r.window.resize(320, 140);
  r.window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&r.window));
  r.fill(200);
  QScrollBar *bar = r.list->verticalScrollBar();
  // Polled, because the list follows its end some time after the lines were added.
  QTRY_VERIFY(bar->maximum() > 0 && bar->value() == bar->maximum());
  if (!fromTheEnd) bar->setValue(bar->maximum() / 2);
  // Taken before the new lines; in the first row the bar must end up beyond it, in the second
  // exactly on it.
  const int before = bar->value();
  // Lines in several passes of the event loop.
  for (int pass = 0; pass < 5; ++pass) {
    r.fill(20);
    QCoreApplication::processEvents();
  }
  QCOMPARE(r.list->count(), 300);
  if (fromTheEnd) {
    // Being at the maximum is not enough: that also holds before the bar's range has grown for the
    // new lines.
    QTRY_VERIFY(bar->value() == bar->maximum() && bar->value() > before);
  } else {
    // Staying put cannot be polled for, so the test waits three follow periods, in which a wrong
    // scroll would have come.
    QTest::qWait(3 * AlarmList::kFollowMs);
    QCOMPARE(bar->value(), before);
  }
}

QTEST_MAIN(TestAlarmList)
#include "tst_alarmlist.moc"
