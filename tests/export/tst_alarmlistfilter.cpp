// The filter box over a real alarm list: which lines it shows and its count,
// lines that arrive, are trimmed, cleared or re-marked while it filters,
// typing on and deleting back, and, with the box empty, the list behaving
// exactly as one without a filter (trim, selection, Clear, Copy).

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "alarms/AlarmList.h"
#include "alarms/Sound.h"
#include "export/AlarmListFilter.h"
#include "platform/Clock.h"
#include "platform/RecordingTone.h"

namespace {

struct Rig {
  QWidget window;
  QListWidget *list = new QListWidget(&window);
  QLabel *last = new QLabel(&window);
  QLineEdit *max = new QLineEdit(QStringLiteral("200"), &window);
  QPushButton *clear = new QPushButton(QStringLiteral("Clear"), &window);
  QLineEdit *box = new QLineEdit(&window);
  QLabel *count = new QLabel(&window);
  RecordingTone tone;
  Sound sound{tone, [] { return false; }};
  ManualClock clock{QDateTime(QDate(2027, 1, 1), QTime(10, 40))};
  AlarmLog log;
  AlarmIntake intake{log, sound, clock, {}};
  AlarmList alarms{{list, last, max, clear}, intake};
  std::unique_ptr<AlarmListFilter> filter;

  explicit Rig(bool withFilter = true) {
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    if (!withFilter) return;
    filter = std::make_unique<AlarmListFilter>(list, box, count);
    // As the window wires them: Clear takes the lines the filter shows.
    alarms.setShown([this](int row) { return filter->shows(row); });
  }
  void alarm(const QString &text) { alarms.AlarmMessage(text.toLatin1()); }
  void alarms_(const QStringList &texts) {
    for (const QString &t : texts) alarm(t);
  }
  // The alarm texts of the lines the operator sees (after the stamp): the
  // filter's view while it is up, else the list.
  QStringList shown() const {
    QStringList l;
    if (filter && !filter->view()->isHidden()) {
      const QAbstractItemModel *m = filter->view()->model();
      for (int i = 0; i < m->rowCount(); ++i) l << m->index(i, 0).data().toString().mid(21);
    } else {
      for (int i = 0; i < list->count(); ++i) l << list->item(i)->text().mid(21);
    }
    return l;
  }
  // The list itself hides nothing, whatever the filter.
  bool listUntouched() const {
    for (int i = 0; i < list->count(); ++i)
      if (list->isRowHidden(i)) return false;
    return true;
  }
  void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::keyPress(filter->view(), static_cast<Qt::Key>(k), m);
  }
  QStringList all() const {
    QStringList l;
    for (int i = 0; i < list->count(); ++i) l << list->item(i)->text();
    return l;
  }
  QList<int> selectedRows() const {
    QList<int> rows;
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->isSelected()) rows << i;
    return rows;
  }
  QString countNow() {
    filter->showCountNow();
    return count->text();
  }
};

const QStringList kFive = {QStringLiteral("#4 Span 2 LOS"), QStringLiteral("#7 span 3 AIS"),
                           QStringLiteral("#4 SPAN 2 restored"), QStringLiteral("Event gw reboot"),
                           QStringLiteral("#9 Span 12 RAI")};

}  // namespace

class TestAlarmListFilter : public QObject {
  Q_OBJECT

 private slots:
  void showsMatchingLines_data();
  void showsMatchingLines();
  void countInThousands_data();
  void countInThousands();
  void arrivalsJudgedOneByOne();
  void trimWhileFiltered_data();
  void trimWhileFiltered();
  void clearWhileFiltered();
  void selectionSharedWithTheList();
  void keysGoOnToTheList();
  void typingOnAndDeletingBack();
  void remarkedLineJudgedAgain();
  void emptyBoxLeavesTheListAlone();
  void countFollowsAtFramePace();
};

void TestAlarmListFilter::showsMatchingLines_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QStringList>("shown");
  QTest::addColumn<QString>("count");
  QTest::newRow("any case") << "span 2" << QStringList{kFive[0], kFive[2]} << "2 of 5";
  QTest::newRow("upper case typed") << "SPAN 3" << QStringList{kFive[1]} << "1 of 5";
  QTest::newRow("substring anywhere") << "re" << QStringList{kFive[2], kFive[3]} << "2 of 5";
  QTest::newRow("the stamp too") << "10:40 AM ---#4" << QStringList{kFive[0], kFive[2]} << "2 of 5";
  QTest::newRow("span 1 is in span 12") << "span 1" << QStringList{kFive[4]} << "1 of 5";
  QTest::newRow("nothing") << "LOF" << QStringList{} << "0 of 5";
  QTest::newRow("empty shows all") << "" << kFive << "";
}

void TestAlarmListFilter::showsMatchingLines() {
  QFETCH(QString, text);
  QFETCH(QStringList, shown);
  QFETCH(QString, count);
  Rig r;
  r.alarms_(kFive);
  r.box->setText(text);  // as typed
  QCOMPARE(r.shown(), shown);
  QCOMPARE(r.filter->shown(), shown.size());
  QCOMPARE(r.filter->total(), 5);
  QCOMPARE(r.countNow(), count);
  QCOMPARE(r.filter->shownLines().size(), shown.size());
  QCOMPARE(r.filter->view()->isHidden(), text.isEmpty());
  QVERIFY(r.listUntouched());
  QCOMPARE(r.list->count(), 5);
}

void TestAlarmListFilter::countInThousands_data() {
  QTest::addColumn<int>("shown");
  QTest::addColumn<int>("total");
  QTest::addColumn<QString>("text");
  QTest::newRow("small") << 12 << 340 << "12 of 340";
  QTest::newRow("thousands") << 12 << 3400 << "12 of 3,400";
  QTest::newRow("both") << 1000 << 10000 << "1,000 of 10,000";
  QTest::newRow("millions") << 999 << 1234567 << "999 of 1,234,567";
  QTest::newRow("none") << 0 << 0 << "0 of 0";
}

void TestAlarmListFilter::countInThousands() {
  QFETCH(int, shown);
  QFETCH(int, total);
  QFETCH(QString, text);
  QCOMPARE(AlarmFilter::countText(shown, total), text);
  // Whatever the locale.
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  QCOMPARE(AlarmFilter::countText(shown, total), text);
  QLocale::setDefault(before);
}

void TestAlarmListFilter::arrivalsJudgedOneByOne() {
  Rig r;
  r.alarms_(kFive);
  r.box->setText(QStringLiteral("span 2"));
  r.alarm(QStringLiteral("#1 Span 20 LOS"));   // matches
  r.alarm(QStringLiteral("#1 Span 3 LOS"));    // does not
  r.alarm(QStringLiteral("#1 sPaN 2 again"));  // matches
  QCOMPARE(r.shown(), (QStringList{kFive[0], kFive[2], QStringLiteral("#1 Span 20 LOS"),
                                   QStringLiteral("#1 sPaN 2 again")}));
  QCOMPARE(r.countNow(), QStringLiteral("4 of 8"));
  // A watchdog line arrives the same way.
  r.alarms.AddLine(QStringLiteral("01/01/27 10:40 AM ---Watchdog: relay silent"));
  QCOMPARE(r.countNow(), QStringLiteral("4 of 9"));
  QCOMPARE(r.shown().size(), 4);
  QVERIFY(r.listUntouched());
}

void TestAlarmListFilter::trimWhileFiltered_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("countAfter");
  QTest::addColumn<QStringList>("shownAfter");
  // A maximum of 3: the list holds four lines, and the oldest (kFive[0],
  // "Span 2 LOS") leaves when the fifth alarm comes.
  QTest::newRow("trimmed line was shown") << "span 2"
                                          << "1 of 4" << QStringList{kFive[2]};
  QTest::newRow("trimmed line was hidden") << "span 3"
                                           << "1 of 4" << QStringList{kFive[1]};
  QTest::newRow("new line shown, trimmed hidden") << "span 12"
                                                  << "1 of 4" << QStringList{kFive[4]};
  QTest::newRow("both shown") << "#"
                              << "3 of 4" << QStringList{kFive[1], kFive[2], kFive[4]};
}

void TestAlarmListFilter::trimWhileFiltered() {
  QFETCH(QString, text);
  QFETCH(QString, countAfter);
  QFETCH(QStringList, shownAfter);
  Rig r;
  r.max->setText(QStringLiteral("3"));
  r.alarms_(kFive.mid(0, 4));
  QCOMPARE(r.list->count(), 4);
  r.box->setText(text);
  r.alarm(kFive[4]);  // over the maximum: the oldest leaves
  QCOMPARE(r.list->count(), 4);
  QCOMPARE(r.shown(), shownAfter);
  QCOMPARE(r.countNow(), countAfter);
}

void TestAlarmListFilter::clearWhileFiltered() {
  Rig r;
  r.alarms_(kFive);
  r.list->selectAll();
  r.box->setText(QStringLiteral("span 2"));
  // Lines the filter hides leave the selection: Clear takes only those seen.
  QCOMPARE(r.selectedRows(), (QList<int>{0, 2}));
  r.clear->click();
  QCOMPARE(r.list->count(), 3);
  QCOMPARE(r.countNow(), QStringLiteral("0 of 3"));
  // Clear with nothing selected takes the lines shown, leaves those hidden
  // and adds its clear line.
  r.box->setText(QStringLiteral("span"));
  QCOMPARE(r.shown(), (QStringList{kFive[1], kFive[4]}));
  r.clear->click();
  QCOMPARE(r.list->count(), 2);
  QCOMPARE(r.list->item(0)->text().mid(21), kFive[3]);
  QVERIFY(r.list->item(1)->text().startsWith(QStringLiteral("Alarm list cleared on")));
  QCOMPARE(r.countNow(), QStringLiteral("0 of 2"));
  r.alarm(QStringLiteral("#2 Span 2 back"));
  QCOMPARE(r.countNow(), QStringLiteral("1 of 3"));
  // With the box empty again, it empties the list.
  r.box->clear();
  r.clear->click();
  QCOMPARE(r.list->count(), 1);
  QVERIFY(r.list->item(0)->text().startsWith(QStringLiteral("Alarm list cleared on")));
}

void TestAlarmListFilter::selectionSharedWithTheList() {
  Rig r;
  r.alarms_(kFive);
  r.box->setText(QStringLiteral("span"));  // all but the event (row 3)
  QItemSelectionModel *seen = r.filter->view()->selectionModel();
  const QAbstractItemModel *m = r.filter->view()->model();
  // The operator selects the view's rows 2 and 3: the list's 2 and 4.
  seen->select(QItemSelection(m->index(2, 0), m->index(3, 0)), QItemSelectionModel::Select);
  QCOMPARE(r.selectedRows(), (QList<int>{2, 4}));
  QCOMPARE(r.filter->listRow(3), 4);
  // The list's selection shows in the view; a hidden line cannot be
  // selected.
  r.list->item(0)->setSelected(true);
  r.list->item(3)->setSelected(true);
  QCOMPARE(r.selectedRows(), (QList<int>{0, 2, 4}));
  QVERIFY(seen->isRowSelected(0));
  // Narrowing drops from the selection what it hides.
  r.box->setText(QStringLiteral("span 1"));
  QCOMPARE(r.selectedRows(), (QList<int>{4}));
  // Clear takes the selected lines from the list.
  r.clear->click();
  QCOMPARE(r.list->count(), 4);
  QCOMPARE(r.countNow(), QStringLiteral("0 of 4"));
  // Deleting back keeps the selection made while filtering.
  r.box->setText(QStringLiteral("span"));
  seen = r.filter->view()->selectionModel();
  seen->select(r.filter->view()->model()->index(0, 0), QItemSelectionModel::Select);
  r.box->clear();
  QCOMPARE(r.selectedRows(), (QList<int>{0}));
}

void TestAlarmListFilter::keysGoOnToTheList() {
  Rig r;
  r.alarms_(kFive);
  r.box->setText(QStringLiteral("span 2"));
  const QAbstractItemModel *m = r.filter->view()->model();
  r.filter->view()->setCurrentIndex(m->index(1, 0));
  r.filter->view()->selectionModel()->select(QItemSelection(m->index(0, 0), m->index(1, 0)),
                                             QItemSelectionModel::Select);
  // Ctrl copies the selected lines, whole, as the list's Ctrl does; Ctrl+C
  // then leaves them on the clipboard (not the current line alone).
  QApplication::clipboard()->clear();
  r.key(Qt::Key_Control, Qt::ControlModifier);
  const QString copied = QApplication::clipboard()->text();
  QCOMPARE(copied, r.list->item(0)->text() + QStringLiteral("\r\n") + r.list->item(2)->text());
  r.key(Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(QApplication::clipboard()->text(), copied);
  // Delete clears them.
  r.key(Qt::Key_Delete);
  QCOMPARE(r.list->count(), 3);
  QCOMPARE(r.filter->shown(), 0);
}

void TestAlarmListFilter::typingOnAndDeletingBack() {
  Rig r;
  r.alarms_(kFive);
  const QStringList typed = {QStringLiteral("s"),
                             QStringLiteral("sp"),
                             QStringLiteral("span"),
                             QStringLiteral("span "),
                             QStringLiteral("span 2"),
                             QStringLiteral("span"),
                             QString(),
                             QStringLiteral("SPAN 12")};
  const QList<int> counts = {4, 4, 4, 4, 2, 4, 5, 1};
  for (qsizetype i = 0; i < typed.size(); ++i) {
    r.box->setText(typed[i]);
    QCOMPARE(r.filter->shown(), counts[i]);
    QCOMPARE(r.shown().size(), counts[i]);
  }
  // Back to empty: nothing is left hidden.
  r.box->clear();
  QVERIFY(r.filter->view()->isHidden());
  QCOMPARE(r.shown(), kFive);
  QCOMPARE(r.countNow(), QString());
}

void TestAlarmListFilter::remarkedLineJudgedAgain() {
  // Another feature puts a mark after a line ("  [maintenance]").
  Rig r;
  r.alarms_(kFive);
  r.box->setText(QStringLiteral("maintenance"));
  QCOMPARE(r.filter->shown(), 0);
  QListWidgetItem *item = r.list->item(1);
  item->setText(item->text() + QStringLiteral("  [maintenance]"));
  QCOMPARE(r.filter->shown(), 1);
  QCOMPARE(r.shown(), QStringList{kFive[1] + QStringLiteral("  [maintenance]")});
  item->setText(item->text().chopped(15));
  QCOMPARE(r.filter->shown(), 0);
  QCOMPARE(r.shown(), QStringList{});
}

void TestAlarmListFilter::emptyBoxLeavesTheListAlone() {
  // Two lists side by side, one with a filter whose box is empty (after
  // having been used): the same steps give the same lines, selection and
  // clipboard.
  Rig plain(false);
  Rig filtered;
  filtered.box->setText(QStringLiteral("span"));
  filtered.box->clear();
  for (Rig *r : {&plain, &filtered}) {
    r->max->setText(QStringLiteral("4"));
    r->alarms_(kFive);  // trims to 4
    r->max->setText(QStringLiteral("2"));
    r->alarms.MaxChanged();  // selects the oldest over the maximum
  }
  QCOMPARE(filtered.all(), plain.all());
  QCOMPARE(filtered.selectedRows(), plain.selectedRows());
  QCOMPARE(filtered.shown().size(), filtered.list->count());

  plain.alarms.Copy();
  const QString copiedPlain = QApplication::clipboard()->text();
  filtered.alarms.Copy();
  QCOMPARE(QApplication::clipboard()->text(), copiedPlain);
  QVERIFY(!copiedPlain.isEmpty());

  plain.clear->click();
  filtered.clear->click();
  QCOMPARE(filtered.all(), plain.all());
  QCOMPARE(filtered.count->text(), QString());
  // Nothing selected now: Clear empties both lists.
  plain.clear->click();
  filtered.clear->click();
  QCOMPARE(filtered.all(), plain.all());
  QCOMPARE(filtered.list->count(), 1);
}

void TestAlarmListFilter::countFollowsAtFramePace() {
  Rig r;
  r.alarms_(kFive);
  r.box->setText(QStringLiteral("span"));
  r.filter->showCountNow();
  QCOMPARE(r.count->text(), QStringLiteral("4 of 5"));
  // A burst of alarms: the label waits for the next frame and then shows
  // the count at its end.
  for (int i = 0; i < 50; ++i) r.alarm(QStringLiteral("#1 Span %1 LOS").arg(i));
  QCOMPARE(r.count->text(), QStringLiteral("4 of 5"));
  QCOMPARE(r.filter->countText(), QStringLiteral("54 of 55"));
  QTRY_COMPARE_WITH_TIMEOUT(r.count->text(), QStringLiteral("54 of 55"), 2000);
}

QTEST_MAIN(TestAlarmListFilter)
#include "tst_alarmlistfilter.moc"
