// Data export in the main window: off, nothing of it is in a menu or on the
// window; the "Data export" switch adds "Export CSV..." to the alarm list,
// the Stats button, the summary windows (made before and after) and the
// call detail windows, and the filter box over the alarm list; each item
// writes its source's table to the file the save dialog names, a file that
// cannot be written is said, and the alarm handling's items share the
// list's context menu.

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "alarm_handling/AlarmHandling.h"
#include "alarm_handling/AlarmHandlingChoices.h"
#include "alarm_handling/AlarmHandlingView.h"
#include "app/Settings.h"
#include "export/AlarmListFilter.h"
#include "export/ExportChoices.h"
#include "gateway_view/CallDetail.h"
#include "gateway_view/CallDetailWindows.h"
#include "main_window/ExportWiring.h"
#include "main_window/MonitorMain.h"
#include "main_window/MonitorSession.h"
#include "main_window/MonitorWidgets.h"
#include "main_window/StandaloneMonitor.h"
#include "platform/ScriptedDialogs.h"
#include "platform/Twips.h"
#include "preferences/Preferences.h"
#include "relay/Dispatcher.h"
#include "summary/ActivitySummary.h"
#include "summary/SummaryWindows.h"

using namespace Qt::StringLiterals;

namespace {

// A separator has no text to tell it by, so it is listed as "--" and its place in the menu is
// compared too.
QStringList captions(const QList<QAction *> &actions) {
  QStringList l;
  for (const QAction *a : actions) l << (a->isSeparator() ? u"--"_s : a->text());
  return l;
}

}  // namespace

// Drives a whole StandaloneMonitor per test, with scripted dialogs in place of real ones. Messages
// go in through feed(), the switch is set through the preferences or its menu item, and the
// results are read from actions, widgets and the files written to a temporary folder. init() and
// cleanup() run around each test, so no window, preference or file is carried from one to the
// next.
class TestExportWiring : public QObject {
  Q_OBJECT

 private slots:
  // Set once, before init() makes the first window, because window sizes are converted through
  // Twips. At 288 dpi a pixel is 1440 / 288 = 5 twips.
  void initTestCase() { Twips::setDpi(288); }
  void init();
  void cleanup();

  void offAddsNothing();
  void switchAddsAndTakesAway();
  void switchReadFromTheFile();
  void eachSourceWritten_data();
  void eachSourceWritten();
  void cancelledOrUnwritable();
  void filterInTheWindow();
  void filterNarrowsClearAndAcknowledgeAll();
  void contextMenuShared();

 private:
  void feed(const QList<QByteArray> &messages);
  // Goes through the preference rather than the menu item, so the wiring has to follow a change
  // made elsewhere. Tests of the menu itself call trigger() instead.
  void exportOn(bool on = true) { w_->preferences().setValue(export_choices::kOn, on); }
  ExportWiring &ex() { return w_->session().exportWiring(); }
  ActivitySummary *liveSummary();
  CallDetail *openCallDetail() { return w_->session().callDetails().Open(); }
  // A snapshot of what the export may change in the main window. The defaulted comparison takes in
  // every field, so a field added here is compared without further code, but looks() must fill it
  // in the same position.
  struct Looks {
    QStringList options, alarmActions, statsActions;
    Qt::ContextMenuPolicy alarmPolicy, statsPolicy;
    QRect list, max;
    // A count, so that a widget left behind on the tab is noticed whatever its name.
    int alarmsTabChildren;
    bool operator==(const Looks &) const = default;
  };
  Looks looks() const;

  Settings settings_;
  std::unique_ptr<ScriptedDialogs> dialogs_;
  // Owned by hand: made in init() and deleted in cleanup(), while dialogs_ and settings_, which it
  // was constructed with, still exist.
  MonitorMain *w_ = nullptr;
  std::unique_ptr<QTemporaryDir> tmp_;  // made again for every test
  QDir dir_;
};

// Dialogs and settings come before the window, whose constructor takes both. The settings are
// reset first, so a change made in one test does not reach the next.
void TestExportWiring::init() {
  dialogs_ = std::make_unique<ScriptedDialogs>();
  tmp_ = std::make_unique<QTemporaryDir>();
  dir_ = QDir(tmp_->path());
  settings_ = Settings{};
  settings_.RelayProtocol = 0;
  settings_.RelayIp = u"127.0.0.1"_s;
  settings_.RelayTcpPort = 4000;
  w_ = new StandaloneMonitor(settings_, *dialogs_);
  // Does nothing, so a call to EndProgram leaves the test process running.
  w_->EndProgram = [](int) {};
  // The design size gives the geometry checks a known layout to work on.
  w_->resize(Twips::toPx(QSize(MonitorMain::kDesignWidth, MonitorMain::kDesignHeight)));
}

// The window goes first, so that a dialog asked for while it closes is still counted. A scripted
// answer left over means that an expected dialog never came, and fails the test.
void TestExportWiring::cleanup() {
  delete w_;
  w_ = nullptr;
  QCOMPARE(dialogs_->remaining(), 0);
}

// Stores all messages and then ticks the dispatcher by hand until the ring is empty, so their
// effects are in place on return without waiting for a timer.
void TestExportWiring::feed(const QList<QByteArray> &messages) {
  MonitorSession &s = w_->session();
  for (const QByteArray &m : messages) s.ring().store(m);
  while (s.ring().pendingCount() > 0) s.dispatcher().tick();
}

// Sends a full set of 48 half hours and returns the window SummaryWinIdx points to. A test that
// wants a second window changes the index before calling again.
ActivitySummary *TestExportWiring::liveSummary() {
  SummaryWindows &s = w_->session().summaries();
  // The row number leads each message. Rows 0 to 2 carry values and 3 to 47 carry -1, no data: r =
  // 1 sends "1,90.5,120,800,30,10", which the summary export writes as its 00:30 line.
  for (int r = 0; r < 48; ++r)
    s.summaryRow(QByteArray::number(r) + (r < 3 ? ",90.5,120,800,30,10" : ",-1,-1,-1,-1,-1"));
  return s.SummaryWins[size_t(s.SummaryWinIdx)];
}

TestExportWiring::Looks TestExportWiring::looks() const {
  // The values are matched to the fields of Looks by position, so the order has to be the same as
  // there.
  return {captions(w_->Options->actions()),
          captions(w_->AlarmsList->actions()),
          captions(w_->StatsButton->actions()),
          w_->AlarmsList->contextMenuPolicy(),
          w_->StatsButton->contextMenuPolicy(),
          w_->AlarmsList->geometry(),
          w_->MaxListCount->geometry(),
          static_cast<int>(w_->SSTab1->page(MonitorMain::kAlarmsTab)->children().size())};
}

// First checks each place where the export could show while it is off, then turns it on and off
// and compares again. The summary and call detail windows are opened before the snapshot, so
// opening them does not count as a difference.
void TestExportWiring::offAddsNothing() {
  QVERIFY(!ex().isOn());
  QVERIFY(ex().menuItem()->isCheckable());
  QVERIFY(!ex().menuItem()->isChecked());
  QVERIFY(w_->Options->actions().contains(ex().menuItem()));
  QVERIFY(w_->AlarmsList->actions().isEmpty());
  QCOMPARE(w_->AlarmsList->contextMenuPolicy(), Qt::DefaultContextMenu);
  QVERIFY(w_->StatsButton->actions().isEmpty());
  QCOMPARE(w_->StatsButton->contextMenuPolicy(), Qt::DefaultContextMenu);
  QVERIFY(w_->findChild<QLineEdit *>(u"AlarmFilter"_s) == nullptr);
  QVERIFY(w_->findChild<QLabel *>(u"AlarmFilterCount"_s) == nullptr);
  QVERIFY(ex().filter() == nullptr);

  ActivitySummary *summary = liveSummary();
  // The window's own four items, which is why the later checks expect a size of 4 once the export
  // item is gone.
  QCOMPARE(
      captions(summary->GraphFiles->actions()),
      (QStringList{u"&Save Graph"_s, u"Open Graph to &Compare"_s,
                   u"Open &Different Graph in this window"_s, u"Open Graph in &New Window"_s}));
  CallDetail *detail = openCallDetail();
  QVERIFY(ExportWiring::callDetailItem(*detail) == nullptr);
  QVERIFY(detail->actions().isEmpty());
  QCOMPARE(detail->lines()->contextMenuPolicy(), Qt::DefaultContextMenu);

  // Turned on and off again: everything as it was.
  const Looks before = looks();
  exportOn();
  // Proves that the snapshot notices the export at all; otherwise the equality below would say
  // nothing.
  QVERIFY(!(looks() == before));
  exportOn(false);
  QVERIFY(looks() == before);
  // Looks covers the main window only, so the other two windows are checked by themselves.
  QCOMPARE(summary->GraphFiles->actions().size(), 4);
  QVERIFY(detail->actions().isEmpty());
  QCOMPARE(detail->lines()->contextMenuPolicy(), Qt::DefaultContextMenu);
}

// Opens one window of each kind before the switch and one after it, then turns the switch off and
// expects the item gone from all four.
void TestExportWiring::switchAddsAndTakesAway() {
  ActivitySummary *before = liveSummary();
  CallDetail *detailBefore = openCallDetail();
  // Triggering the checkable item flips it, and the new state has to reach the preference and the
  // wiring.
  ex().menuItem()->trigger();
  QVERIFY(w_->preferences().isOn(export_choices::kOn));
  QVERIFY(ex().isOn());
  QCOMPARE(captions(w_->AlarmsList->actions()), QStringList{ExportWiring::kCaption});
  QCOMPARE(w_->AlarmsList->contextMenuPolicy(), Qt::ActionsContextMenu);
  QCOMPARE(captions(w_->StatsButton->actions()), QStringList{ExportWiring::kCaption});
  QVERIFY(ex().filterBox() != nullptr && ex().filterCount() != nullptr);
  // On the row above the list, right of the maximum count box, no wider
  // than the list.
  const QRect box = ex().filterBox()->geometry();
  QCOMPARE(box.top(), w_->MaxListCount->geometry().top());
  QVERIFY(box.left() > w_->MaxListCount->geometry().right());
  QVERIFY(box.bottom() < w_->AlarmsList->geometry().top());
  QVERIFY(ex().filterCount()->geometry().right() < w_->AlarmsList->geometry().right());

  // Windows made before and after the switch both get the item.
  QVERIFY(ExportWiring::summaryItem(*before) != nullptr);
  // Added at the end, so the window's own items keep their places.
  QCOMPARE(before->GraphFiles->actions().last()->text(), ExportWiring::kCaption);
  QVERIFY(ExportWiring::callDetailItem(*detailBefore) != nullptr);
  // Points to another summary slot, so that the next call fills a window made while the export is
  // already on.
  w_->session().summaries().SummaryWinIdx = 1;
  ActivitySummary *after = liveSummary();
  QVERIFY(after != before);
  QVERIFY(ExportWiring::summaryItem(*after) != nullptr);
  // The first window is on screen when the second is opened, and the two have to be different
  // windows.
  detailBefore->show();
  CallDetail *detailAfter = openCallDetail();
  QVERIFY(detailAfter != detailBefore);
  QVERIFY(ExportWiring::callDetailItem(*detailAfter) != nullptr);
  QCOMPARE(detailAfter->contextMenuPolicy(), Qt::ActionsContextMenu);
  // With this policy the lines only emit a signal on a right click; the actions themselves belong
  // to the window around them.
  QCOMPARE(detailAfter->lines()->contextMenuPolicy(), Qt::CustomContextMenu);

  // The second trigger flips the switch back.
  ex().menuItem()->trigger();
  QVERIFY(!w_->preferences().isOn(export_choices::kOn));
  for (ActivitySummary *s : {before, after}) {
    QVERIFY(ExportWiring::summaryItem(*s) == nullptr);
    QCOMPARE(s->GraphFiles->actions().size(), 4);
  }
  for (CallDetail *d : {detailBefore, detailAfter}) {
    QVERIFY(ExportWiring::callDetailItem(*d) == nullptr);
    QCOMPARE(d->contextMenuPolicy(), Qt::DefaultContextMenu);
  }
  // findChild() finds hidden widgets too, so a null result means that the box is gone, not merely
  // out of sight.
  QVERIFY(w_->findChild<QLineEdit *>(u"AlarmFilter"_s) == nullptr);
}

void TestExportWiring::switchReadFromTheFile() {
  // As start-up does: lookout.conf opened once the window exists.
  const QString path = dir_.filePath(u"lookout.conf"_s);
  QFile conf(path);
  QVERIFY(conf.open(QIODevice::WriteOnly));
  // Group and key together make export/on, the name read back at the end.
  conf.write("[export]\non=true\n");
  // Closing writes out what is buffered, which has to happen before useFile() reads the file.
  conf.close();
  w_->preferences().useFile(path);
  QVERIFY(ex().isOn());
  QVERIFY(ex().menuItem()->isChecked());
  QVERIFY(ex().filterBox() != nullptr);
  // Unchecked from the menu: saved off.
  ex().menuItem()->trigger();
  QVERIFY(!ex().isOn());
  QSettings saved(path, QSettings::IniFormat);
  QCOMPARE(saved.value(u"export/on"_s).toBool(), false);
}

// Gives each source the exact header line and a piece of a row to look for. Where a row starts
// with a time that changes from run to run, the piece starts at the comma after it.
void TestExportWiring::eachSourceWritten_data() {
  QTest::addColumn<QString>("source");
  QTest::addColumn<QByteArray>("header");
  QTest::addColumn<QByteArray>("holds");  // a line of the file, CR LF included
  // The quotes in the alarm are doubled and the whole field is quoted, because it also holds a
  // comma.
  QTest::newRow("alarm list") << "alarms" << QByteArray("Time,Alarm\r\n")
                              << QByteArray(",\"#4 Span 2 LOS, \"\"far end\"\"\"\r\n");
  QTest::newRow("call statistics")
      << "stats" << QByteArray("Counted at,Key,Active calls\r\n") << QByteArray(",Total,1\r\n");
  QTest::newRow("summary") << "summary"
                           << QByteArray(
                                  "Half hour from,Completion rate %,Average duration s,"
                                  "Answer delay ms,Chargeable minutes/h,Call attempts/h\r\n")
                           << QByteArray("00:30,90.5,120,800,30,10\r\n");
  // Only the span and the DS0, which channel 102 splits into; the text and the colours after them
  // are left open.
  QTest::newRow("call detail") << "detail"
                               << QByteArray("Span,DS0,Call text,Back colour,Text colour\r\n")
                               << QByteArray("1,2,");
}

// One body for all four sources: it fills them all and triggers only the item the row names. The
// summary is opened before the switch and the call detail after it, so both ways of getting the
// item lead to a file.
void TestExportWiring::eachSourceWritten() {
  QFETCH(QString, source);
  QFETCH(QByteArray, header);
  QFETCH(QByteArray, holds);
  // One alarm, two channels on span 1 and a call text for the second. The statistics row expects a
  // total of 1 from them.
  feed({"A#4 Span 2 LOS, \"far end\"", "t101,12,10,0,0", "t102,4,3,0,0",
        "c102 -> 10.0.0.2 talking"});
  ActivitySummary *summary = liveSummary();
  exportOn();
  CallDetail *detail = openCallDetail();
  const QString path = dir_.filePath(source + u".csv"_s);
  // Queued before the trigger, since the dialog is asked and answered while trigger() runs.
  dialogs_->answerSaveFile(path);
  if (source == u"alarms")
    ex().alarmListItem()->trigger();
  else if (source == u"stats")
    ex().statsItem()->trigger();
  else if (source == u"summary")
    ExportWiring::summaryItem(*summary)->trigger();
  else
    ExportWiring::callDetailItem(*detail)->trigger();

  const ScriptedDialogs::Question &q = dialogs_->asked().last();
  QCOMPARE(q.kind, ScriptedDialogs::Kind::SaveFile);
  // What a field of the question holds depends on its kind: here text is the caption and title the
  // file filter, while for a message text is the message and title the caption.
  QCOMPARE(q.text, u"Export CSV"_s);
  QVERIFY(q.title.contains(u"*.csv"_s));
  QVERIFY(q.extra.endsWith(u".csv"_s));
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QByteArray data = file.readAll();
  // On failure the whole file is printed, which shows at once what differs.
  QVERIFY2(data.startsWith(header), data.constData());
  // Every row starts with the time it stands for (the alarm line's stamp,
  // the time of the count) in ISO 8601.
  if (source == u"alarms" || source == u"stats") {
    // Starting at the line break, the pattern can match only at the beginning of a row after the
    // header. The offset must have a sign and a colon, such as +01:00.
    static const QRegularExpression iso(
        u"\r\n\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d,"_s);
    QVERIFY2(QString::fromUtf8(data).contains(iso), data.constData());
  }
  QVERIFY2(data.contains(holds), data.constData());
  QVERIFY(data.endsWith("\r\n"));
  // The folder is offered next time.
  QCOMPARE(w_->preferences().value(u"export/folder"_s).toString(), tmp_->path());
}

void TestExportWiring::cancelledOrUnwritable() {
  exportOn();
  // Cancelled: nothing written, nothing said.
  dialogs_->answerSaveFile(std::nullopt);
  ex().alarmListItem()->trigger();
  // The folder is new for this test, so an empty list means that nothing was written.
  QCOMPARE(dir_.entryList(QDir::Files), QStringList{});
  // A folder that does not exist: the failure is said, with the path.
  const QString path = dir_.filePath(u"missing/alarms.csv"_s);
  dialogs_->answerSaveFile(path);
  // The message has to be scripted as well; if the export kept silent, cleanup() would find it
  // left over.
  dialogs_->expectMessage();
  ex().alarmListItem()->trigger();
  const ScriptedDialogs::Question &q = dialogs_->asked().last();
  QCOMPARE(q.kind, ScriptedDialogs::Kind::Message);
  // The message shows the path with the platform's own separators, so the expected path is
  // converted too.
  QVERIFY(q.text.contains(QDir::toNativeSeparators(path)));
  QCOMPARE(q.title, u"Export CSV"_s);
  QVERIFY(!QFile::exists(path));
  // A file in the way of a folder also fails, and leaves that file alone.
  QFile blocker(dir_.filePath(u"file"_s));
  QVERIFY(blocker.open(QIODevice::WriteOnly));
  blocker.write("keep");
  blocker.close();
  // "file" is a plain file, so no x.csv can be created beneath it.
  dialogs_->answerSaveFile(dir_.filePath(u"file/x.csv"_s));
  dialogs_->expectMessage();
  // The Stats item this time, so the failure is also seen from a second source.
  ex().statsItem()->trigger();
  QVERIFY(blocker.open(QIODevice::ReadOnly));
  QCOMPARE(blocker.readAll(), QByteArray("keep"));
}

// Follows the filter from the typed text to the count, the exported rows, the view over the list
// and its menu, and back to no filter at all.
void TestExportWiring::filterInTheWindow() {
  exportOn();
  feed({"A#4 Span 2 LOS", "A#7 Span 3 AIS", "A#4 span 2 restored"});
  // Capitals against "Span 2" and "span 2": case is ignored, so two of the three lines match.
  ex().filterBox()->setText(u"SPAN 2"_s);
  // Brings the count up to date at once instead of waiting for it.
  ex().filter()->showCountNow();
  QCOMPARE(ex().filterCount()->text(), u"2 of 3"_s);
  feed({"A#9 Span 2 RAI", "A#9 Span 4 RAI"});
  // Here the count has to follow by itself, within 2 seconds. Of the two new lines only the one
  // for span 2 matches: 2 + 1 of 3 + 2.
  QTRY_COMPARE_WITH_TIMEOUT(ex().filterCount()->text(), u"3 of 5"_s, 2000);

  // The export takes the lines shown.
  const QString path = dir_.filePath(u"shown.csv"_s);
  dialogs_->answerSaveFile(path);
  ex().alarmListItem()->trigger();
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadOnly));
  // Splitting at LF leaves the CR on each line, hence the \r in the checks below.
  const QList<QByteArray> lines = file.readAll().split('\n');
  QCOMPARE(lines.size(), 1 + 3 + 1);  // header, three rows, nothing after the last CR LF
  QVERIFY(lines[1].endsWith(",#4 Span 2 LOS\r"));
  QVERIFY(lines[3].endsWith(",#9 Span 2 RAI\r"));

  QVERIFY(!ex().filter()->view()->isHidden());
  QCOMPARE(ex().filter()->view()->parentWidget(), w_->AlarmsList);
  // The filtered view is a child of the list and covers it exactly, so the list keeps its own
  // lines underneath.
  QCOMPARE(ex().filter()->view()->geometry(), w_->AlarmsList->rect());
  // A right click on the filtered lines opens the list's menu.
  QStringList menu;
  // Queued before the signal is emitted: it fires while the menu is open, notes the captions and
  // closes the menu. Without it the emit below would wait for a user.
  QTimer::singleShot(0, this, [&menu] {
    if (auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
      menu = captions(popup->actions());
      popup->close();
    }
  });
  // Emitted directly, in place of a real right click. By the time it returns the timer has run, so
  // the captions can be compared at once.
  emit ex().filter()->view()->customContextMenuRequested(QPoint(5, 5));
  QCOMPARE(menu, QStringList{ExportWiring::kCaption});

  // An empty box means no filter: the view goes away and the count has no text.
  ex().filterBox()->clear();
  QVERIFY(ex().filter()->view()->isHidden());
  ex().filter()->showCountNow();
  QCOMPARE(ex().filterCount()->text(), QString());
}

// While the filter is on, "acknowledge all" and clear act on the lines shown only; the hidden line
// has to come through both untouched.
void TestExportWiring::filterNarrowsClearAndAcknowledgeAll() {
  // Set before the alarms are fed, so that they are entered as unacknowledged.
  w_->preferences().setValue(AlarmHandlingChoices::kAcknowledge, true);
  exportOn();
  feed({"A#4 Span 2 LOS", "A#7 Span 3 AIS", "A#4 span 2 restored"});
  AlarmHandling &handling = w_->session().alarmHandling();
  QCOMPARE(handling.book().unacknowledged(), 3);
  ex().filterBox()->setText(u"span 2"_s);
  w_->session().alarmHandlingView().acknowledgeAllAction()->trigger();
  // Two of the three lines match "span 2", so 3 - 2 = 1 is left: the hidden Span 3 line.
  QCOMPARE(handling.book().unacknowledged(), 1);
  // Clear with nothing selected: the hidden lines stay, the clear line is
  // added.
  w_->AlarmsList->clearSelection();
  // Removes the two shown lines and adds one of its own, which leaves the hidden line and the new
  // one.
  w_->Command1->click();
  QStringList lines;
  for (int row = 0; row < w_->AlarmsList->count(); ++row)
    lines << w_->AlarmsList->item(row)->text();
  QCOMPARE(lines.size(), 2);
  QVERIFY2(lines[0].endsWith(u"---#7 Span 3 AIS"_s), qPrintable(lines[0]));
  QVERIFY2(lines[1].startsWith(u"Alarm list cleared on"_s), qPrintable(lines[1]));
  // The line about the clearing does not count as an alarm to acknowledge.
  QCOMPARE(handling.book().unacknowledged(), 1);
  // Export off: both act on every line again.
  exportOn(false);
  w_->session().alarmHandlingView().acknowledgeAllAction()->trigger();
  QCOMPARE(handling.book().unacknowledged(), 0);
  w_->Command1->click();
  // Both earlier lines are gone, the first clear line included; only the new clear line is left.
  QCOMPARE(w_->AlarmsList->count(), 1);
}

// Two features put actions on the same list, and each may take away only its own. The menu policy
// has to stay until the last of them leaves.
void TestExportWiring::contextMenuShared() {
  Preferences &p = w_->preferences();
  p.setValue(AlarmHandlingChoices::kAcknowledge, true);
  // Counted rather than written as a number, so a further item in the alarm handling does not
  // break this test.
  const int handlingItems = static_cast<int>(w_->AlarmsList->actions().size());
  QVERIFY(handlingItems > 0);
  exportOn();
  QCOMPARE(w_->AlarmsList->actions().size(), handlingItems + 1);
  // Acknowledgements off: the export item keeps the menu.
  p.setValue(AlarmHandlingChoices::kAcknowledge, false);
  // The export item alone is left, so the other feature's removal took no more than its own items.
  QCOMPARE(captions(w_->AlarmsList->actions()), QStringList{ExportWiring::kCaption});
  QCOMPARE(w_->AlarmsList->contextMenuPolicy(), Qt::ActionsContextMenu);
  // And the other way round.
  p.setValue(AlarmHandlingChoices::kAcknowledge, true);
  exportOn(false);
  QCOMPARE(w_->AlarmsList->actions().size(), handlingItems);
  QCOMPARE(w_->AlarmsList->contextMenuPolicy(), Qt::ActionsContextMenu);
  p.setValue(AlarmHandlingChoices::kAcknowledge, false);
  // With both features off nobody needs the menu, and the policy returns to what it was at the
  // start.
  QCOMPARE(w_->AlarmsList->contextMenuPolicy(), Qt::DefaultContextMenu);
}

// Needs a full QApplication, since the tests create widgets and open a menu. The include after it
// brings in the moc code for the Q_OBJECT class defined in this .cpp.
QTEST_MAIN(TestExportWiring)
#include "tst_exportwiring.moc"
