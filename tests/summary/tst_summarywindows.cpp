// The main window's summary slots: the request dialog (OK, Cancel, the peer
// kept between requests), the "g" command, the slot that moves per request
// and wraps at five, "p" lists arriving at any time, the 48 rows that show a
// window, and graph files opened into the next slot.

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "platform/Clock.h"
#include "platform/ScriptedDialogs.h"
#include "summary/ActivitySummary.h"
#include "summary/GraphFile.h"
#include "summary/SummaryCollector.h"
#include "summary/SummaryGraph.h"
#include "summary/SummaryRequest.h"
#include "summary/SummaryWindows.h"

using namespace Qt::StringLiterals;

namespace {

// Line r holds row number r and call count r, except that the first line is
// numbered firstRow (call count 99) and line firstRow, when there is one, is
// numbered 0.
QByteArray fileWithRows(int firstRow) {
  QByteArray text;
  for (int r = 0; r < 48; ++r) {
    const int number = r == 0 ? firstRow : r == firstRow ? 0 : r;
    text += QByteArray::number(number) + " 1 2 3 4 " + QByteArray::number(r == 0 ? 99 : r) + "\r\n";
  }
  return text;
}

}  // namespace

class TestSummaryWindows : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void requests();
  void peerLists();
  void liveRows();
  void graphFilesInTheNextSlot();

 private:
  // Scripts the next run of the request dialog.
  void answer(std::optional<QString> typed, bool ok);

  QWidget *main_ = nullptr;
  ScriptedDialogs dialogs_;
  ManualClock clock_;
  std::unique_ptr<SummaryCollector> collector_;
  SummaryWindows *s_ = nullptr;
  QByteArrayList sent_;
};

void TestSummaryWindows::init() {
  main_ = new QWidget;
  sent_.clear();
  collector_ =
      std::make_unique<SummaryCollector>(clock_, [this](const QByteArray &c) { sent_ << c; });
  s_ = new SummaryWindows(main_, dialogs_, *collector_);
}

void TestSummaryWindows::cleanup() {
  delete main_;
  main_ = nullptr;
  collector_.reset();
}

void TestSummaryWindows::answer(std::optional<QString> typed, bool ok) {
  s_->runRequest = [typed, ok](SummaryRequest &dialog) {
    if (typed) dialog.DetectedPeers->setEditText(*typed);
    (ok ? dialog.OK_Button : dialog.CancelButton)->click();
  };
}

void TestSummaryWindows::requests() {
  answer(u" 10.1.2.3 "_s, true);
  s_->Summary24Clicked();
  QCOMPARE(sent_, QByteArrayList{"g10.1.2.3"});
  QCOMPARE(s_->SummaryWinIdx, qint16(1));
  ActivitySummary *first = s_->SummaryWins[1];
  QVERIFY(first != nullptr);
  QVERIFY(!first->isVisible());
  QVERIFY(first->Caption().startsWith(u"Activity Summary for Peer  10.1.2.3  on "_s));
  QCOMPARE(first->Caption().size(), 50);  // the date as mm-dd-yyyy

  // OK without touching the list asks again for the same peer.
  answer(std::nullopt, true);
  s_->Summary24Clicked();
  QCOMPARE(sent_.size(), 2);
  QCOMPARE(sent_.last(), QByteArray("g10.1.2.3"));
  QCOMPARE(s_->SummaryWinIdx, qint16(2));

  // Cancel, then OK without a choice: nothing sent, no slot moves.
  answer(std::nullopt, false);
  s_->Summary24Clicked();
  answer(std::nullopt, true);
  s_->Summary24Clicked();
  QCOMPARE(sent_.size(), 2);
  QCOMPARE(s_->SummaryWinIdx, qint16(2));
  QVERIFY(s_->ActivitySummaryPeer.isEmpty());

  // Slots wrap at five; a slot's window is kept.
  answer(u"12"_s, true);
  for (int i = 0; i < 4; ++i) s_->Summary24Clicked();
  QCOMPARE(s_->SummaryWinIdx, qint16(1));
  QCOMPARE(s_->SummaryWins[1].data(), first);
  QCOMPARE(sent_.last(), QByteArray("g12"));
}

void TestSummaryWindows::peerLists() {
  SummaryRequest &dialog = s_->request();
  answer(u"typed"_s, true);
  s_->Summary24Clicked();
  // A list arriving while the dialog is hidden replaces the entries, sorted,
  // and leaves the typed text and the peer alone.
  s_->peerList("b,A,,c,");
  QStringList entries;
  for (int i = 0; i < dialog.DetectedPeers->count(); ++i)
    entries << dialog.DetectedPeers->itemText(i);
  QCOMPARE(entries, (QStringList{u""_s, u""_s, u"A"_s, u"b"_s, u"c"_s}));
  QCOMPARE(dialog.DetectedPeers->currentText(), u"typed"_s);
  QCOMPARE(s_->ActivitySummaryPeer, u"typed"_s);

  // Choosing an entry sets the peer.
  dialog.DetectedPeers->setCurrentIndex(4);
  QCOMPARE(s_->ActivitySummaryPeer, u"c"_s);
  s_->peerList("");
  QCOMPARE(dialog.DetectedPeers->count(), 1);
  QCOMPARE(dialog.windowTitle(), u"Get 24h Summary"_s);
}

void TestSummaryWindows::liveRows() {
  // Rows go to the window of the current slot, created hidden.
  for (int r = 0; r <= 20; ++r) s_->summaryRow(QByteArray::number(r) + ",90,120,800,30,10");
  ActivitySummary *w = s_->SummaryWins[0];
  QVERIFY(w != nullptr);
  QVERIFY(!w->isVisible());
  for (int r = 21; r < 47; ++r) s_->summaryRow(QByteArray::number(-r) + ",-1,-1,-1,-1,-1");
  QVERIFY(!w->isVisible());
  s_->summaryRow("-47,-1,-1,-1,-1,-1");
  QVERIFY(w->isVisible());
  QCOMPARE(w->data.NowRow, qint16(20));
  QCOMPARE(w->Graph[4]->Overall->text(), u"in 24 h: 92 Attempts"_s);
  QCOMPARE(w->Graph[0]->Overall->text(), u"in 24 h: 90.%"_s);
}

void TestSummaryWindows::graphFilesInTheNextSlot() {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"five.gph"_s);
  {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(fileWithRows(5));
  }
  // The row numbers in the file decide the rows: the first line goes to row 5.
  s_->NewGraphFromFile(path);
  QCOMPARE(s_->SummaryWinIdx, qint16(1));
  ActivitySummary *w = s_->SummaryWins[1];
  QCOMPARE(w->Caption(), u"Activity Summary "_s + path);
  QCOMPARE(w->data.values[4][5], 99.f);
  QCOMPARE(w->data.values[4][0], 5.f);
  QCOMPARE(w->data.values[4][7], 7.f);
  QVERIFY(w->isVisible());
  QVERIFY(w->SaveGraph->isEnabled());

  // A row number outside 0..47, a missing file: "Error opening file", no slot
  // moves.
  const QString bad = dir.filePath(u"bad.gph"_s);
  {
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(fileWithRows(48));
  }
  for (const QString &p : {bad, dir.filePath(u"none.gph"_s)}) {
    dialogs_.expectMessage();
    s_->NewGraphFromFile(p);
    QCOMPARE(dialogs_.asked().last().text, u"Error opening file"_s);
  }
  QCOMPARE(s_->SummaryWinIdx, qint16(1));

  // "Show Summary from File": the slot moves even when the dialog is
  // cancelled; then the file opens in that slot's window by line order.
  dialogs_.answerOpenFile(std::nullopt);
  s_->FileSummClicked();
  QCOMPARE(s_->SummaryWinIdx, qint16(2));
  QVERIFY(!s_->SummaryWins[2]->isVisible());
  dialogs_.answerOpenFile(path);
  s_->FileSummClicked();
  ActivitySummary *opened = s_->SummaryWins[3];
  QCOMPARE(opened->data.values[4][0], 99.f);
  QCOMPARE(opened->data.values[0][0], 1.f);
  QVERIFY(opened->isVisible());

  // "Open Graph in New Window" goes through NewGraphFromFile.
  dialogs_.answerOpenFile(path);
  opened->OpenNewWin->trigger();
  QCOMPARE(s_->SummaryWinIdx, qint16(4));
  QCOMPARE(s_->SummaryWins[4]->data.values[4][7], 7.f);
  QCOMPARE(dialogs_.remaining(), 0);
}

QTEST_MAIN(TestSummaryWindows)
#include "tst_summarywindows.moc"
