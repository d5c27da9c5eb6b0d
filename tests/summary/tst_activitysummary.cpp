// The activity summary window: the drawn graphs checked pixel by pixel where
// their places are fixed (value axis, newest half hour bar, hour axis, curve
// colours and breaks), the figures, the resize rule, and the graph file
// menu with scripted file dialogs: save with its preset name, open in this
// window, the refused path, comparisons with their legend, failures.

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

#include "platform/ScriptedDialogs.h"
#include "platform/Twips.h"
#include "summary/ActivitySummary.h"
#include "summary/FramePacer.h"
#include "summary/GraphFile.h"
#include "summary/SummaryGraph.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kOuter = 7900;  // twips: graphs of (7900 - 1000) / 5 = 1380

QRgb at(const SummaryGraph *g, double x, double y) {
  return g->picture().pixel(g->toPixel(x, y).toPoint()) & 0xFFFFFF;
}

// Thin lines: the colour anywhere within a pixel of the point.
bool near(const SummaryGraph *g, double x, double y, QRgb colour) {
  const QPoint c = g->toPixel(x, y).toPoint();
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy)
      if ((g->picture().pixel(c + QPoint(dx, dy)) & 0xFFFFFF) == colour) return true;
  return false;
}

void writeFile(const QString &path, const QByteArray &text) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(text);
}

// A graph file whose series s holds base + s in every row.
QByteArray fileOf(float base) {
  std::array<SummaryData::Series, 5> values{};
  for (size_t s = 0; s < 5; ++s) values[s].fill(base + float(s));
  return graphfile::Write(values);
}

// A live summary of 48 rows holding `value` in every series, row by row as
// the relay sends it.
void completeSummary(ActivitySummary &w, int value) {
  const QByteArray v = QByteArray::number(value);
  for (int r = 0; r < SummaryData::kRows; ++r)
    w.PrepData(QByteArray::number(r) + ',' + v + ',' + v + ',' + v + ',' + v + ',' + v);
}

}  // namespace

class TestActivitySummary : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { Twips::setDpi(96); }
  void drawnGraphs();
  void valuesBeyond32Bits();
  void closedWindowKeepsNoPictures();
  void resizeRule();
  void completionsWithinAFrame_data();
  void completionsWithinAFrame();
  void saveAndOpen();
  void refusedAndFailing();
  void comparisons();
  void openReadsTheChosenFile_data();
  void openReadsTheChosenFile();
};

void TestActivitySummary::drawnGraphs() {
  ScriptedDialogs dialogs;
  ActivitySummary w(nullptr, dialogs);
  w.data.values[4].fill(10);
  w.data.values[0].fill(40);
  w.data.values[0][30] = -1;  // a half hour without data
  w.data.NowRow = 20;
  w.ResizeRule(kOuter);

  const SummaryGraph *g = w.Graph[4];
  QCOMPARE(g->height(), Twips::toPx(1380));
  QCOMPARE(g->scale().S, 22.f);  // maximum 10: top value 20
  const double B = 20;
  QCOMPARE(at(g, 4, B / 4), QRgb(0x000000));           // value axis
  QCOMPARE(at(g, 4 + 20, 2.3), QRgb(0x000000));        // the newest half hour
  QCOMPARE(at(g, 40.5, B), QRgb(0x000000));            // hour axis
  QCOMPARE(at(g, 4 + 10.5, B - 10), QRgb(0x00CC00));   // curve, call count green
  QCOMPARE(at(g, 4 + 47.5, B - 10), QRgb(0x00CC00));   // closing the day to x = 52
  QVERIFY(at(g, 4 + 20.5, B - 10) != QRgb(0x00CC00));  // broken after NowRow
  QCOMPARE(at(g, 4 + 25.5, 1.5), QRgb(0xFFFFFF));      // white background
  QCOMPARE(w.Graph[4]->Overall->text(), u"in 24 h: 240 Attempts"_s);

  const SummaryGraph *g0 = w.Graph[0];
  QCOMPARE(g0->scale().S, 55.f);
  QCOMPARE(at(g0, 4 + 10.5, 50 - 40), QRgb(0xFF0000));
  QVERIFY(at(g0, 4 + 29.5, 50 - 40) != QRgb(0xFF0000));  // gap before row 30
  QCOMPARE(w.Graph[0]->Overall->text(), u"in 24 h: 40.%"_s);

  // What is painted on the screen is the retained picture.
  w.show();
  const QImage shown = w.Graph[4]->grab().toImage();
  const QPoint p = g->toPixel(4 + 10.5, B - 10).toPoint();
  QCOMPARE(shown.pixel(p) & 0xFFFFFF, QRgb(0x00CC00));
}

// A closed window's graphs are white and nobody sees them: no picture is
// kept for them, and drawn again they hold what they held before.
void TestActivitySummary::closedWindowKeepsNoPictures() {
  ScriptedDialogs dialogs;
  ActivitySummary w(nullptr, dialogs);
  for (size_t s = 0; s < 5; ++s) w.data.values[s].fill(float(10 * (s + 1)));
  w.data.NowRow = 20;
  w.show();
  w.ResizeRule(kOuter);
  std::array<QImage, 5> drawn;
  for (size_t k = 0; k < 5; ++k) {
    drawn[k] = w.Graph[k]->picture();
    QVERIFY(!drawn[k].isNull());
  }

  w.close();
  for (const SummaryGraph *g : w.Graph) QVERIFY(g->picture().isNull());

  w.show();  // laid out and drawn again, as a new window is
  w.ResizeRule(kOuter);
  for (size_t k = 0; k < 5; ++k) QCOMPARE(w.Graph[k]->picture(), drawn[k]);
}

void TestActivitySummary::valuesBeyond32Bits() {
  ScriptedDialogs dialogs;
  ActivitySummary w(nullptr, dialogs);
  w.data.values[4].fill(10);
  w.ResizeRule(kOuter);
  QCOMPARE(w.Graph[4]->Overall->text(), u"in 24 h: 240 Attempts"_s);

  // 2^32 calls an hour: scale 5.5 * 10^9, top value 5 * 10^9.
  w.data.values[4].fill(4294967296.f);
  w.ResizeRule(kOuter);
  const SummaryGraph *g = w.Graph[4];
  QCOMPARE(g->scale().S, 5.5e9);
  QCOMPARE(at(g, 4 + 10.5, 5e9 - 4294967296.0), QRgb(0x00CC00));
  QCOMPARE(at(g, 4, 2.5e9), QRgb(0x000000));
  QCOMPARE(g->Overall->text(), u"in 24 h: 103079215104 Attempts"_s);
}

void TestActivitySummary::resizeRule() {
  ScriptedDialogs dialogs;
  ActivitySummary w(nullptr, dialogs);
  w.data.values[1].fill(100);
  w.ResizeRule(kOuter);
  const QRect placed = w.Graph[1]->geometry();
  QCOMPARE(placed, Twips::toPx(QRect(45, 20 + 1400, 10680, 1380)));

  // A drawing lies over the picture until the next resize clears it.
  SummaryData::Series other;
  other.fill(50);
  QVERIFY(w.Graph[1]->DrawComparison(other, 0, colours::Blue, 0));
  QVERIFY(near(w.Graph[1], 20.5, 200 - 50, 0x0000FF));

  // Outer height 900: nothing is laid out or drawn again.
  w.ResizeRule(900);
  QCOMPARE(w.Graph[1]->geometry(), placed);
  QVERIFY(near(w.Graph[1], 20.5, 200 - 50, 0x0000FF));

  w.ResizeRule(kOuter + 500);
  QCOMPARE(w.Graph[1]->height(), Twips::toPx(1480));
  QVERIFY(!near(w.Graph[1], 20.5, 200 - 50, 0x0000FF));
  QCOMPARE(at(w.Graph[1], 20.5, 200 - 100), QRgb(0x00CCCC));
}

void TestActivitySummary::completionsWithinAFrame_data() {
  // Summaries completed one after the other, each `apart` ms after the
  // last; `drawn` are those whose drawings the pictures hold at the end.
  QTest::addColumn<QList<int>>("values");
  QTest::addColumn<int>("apart");
  QTest::addColumn<QList<int>>("drawn");

  QTest::newRow("one") << QList<int>{10} << 0 << QList<int>{10};
  QTest::newRow("a frame apart: each")
      << QList<int>{10, 20, 30} << FramePacer::kFrameMs << QList<int>{10, 20, 30};
  QTest::newRow("within one frame: the first and the newest")
      << QList<int>{10, 20, 30, 40} << 1 << QList<int>{10, 40};
  QTest::newRow("the frame ends between")
      << QList<int>{10, 20, 30, 40, 50} << 7 << QList<int>{10, 30, 50};
}

void TestActivitySummary::completionsWithinAFrame() {
  QFETCH(QList<int>, values);
  QFETCH(int, apart);
  QFETCH(QList<int>, drawn);

  ScriptedDialogs dialogs;
  ActivitySummary w(nullptr, dialogs);
  qint64 now = 1000;
  w.drawPacer().setClock([&] { return now; });
  qint64 lastRun = now;
  for (int v : values) {
    const qint64 runsBefore = w.drawPacer().runs();
    completeSummary(w, v);
    if (w.drawPacer().runs() > runsBefore) lastRun = now;
    // The first completion after a quiet frame is drawn at once.
    if (v == values.first()) {
      QCOMPARE(w.drawPacer().runs(), 1);
      QVERIFY(w.isVisible());
    }
    now += apart;
    // The frame's timer fires when the frame of the last drawing is over.
    if (w.drawPacer().holding() && now >= lastRun + FramePacer::kFrameMs) {
      const qint64 later = now;
      now = lastRun + FramePacer::kFrameMs;
      w.drawPacer().frameEnded();
      lastRun = now;
      now = later;
    }
  }
  w.drawPacer().frameEnded();
  QVERIFY(!w.drawPacer().holding());
  QCOMPARE(w.drawPacer().runs(), drawn.size());

  // The same pictures as a window that was given only those summaries.
  ActivitySummary ref(nullptr, dialogs);
  qint64 later = 0;
  ref.drawPacer().setClock([&] { return later += FramePacer::kFrameMs; });
  for (int v : drawn) completeSummary(ref, v);
  QVERIFY(!ref.drawPacer().holding());
  for (size_t k = 0; k < size_t(SummaryData::kSeries); ++k)
    QVERIFY(w.Graph[k]->picture() == ref.Graph[k]->picture());
  QCOMPARE(w.Graph[4]->Overall->text(), ref.Graph[4]->Overall->text());

  // A window given every summary holds more than the newest where one was
  // left out: the comparison above tells them apart.
  if (drawn.size() < values.size()) {
    ActivitySummary all(nullptr, dialogs);
    all.drawPacer().setClock([&] { return later += FramePacer::kFrameMs; });
    for (int v : values) completeSummary(all, v);
    QVERIFY(all.Graph[4]->picture() != w.Graph[4]->picture());
  }

  // Closed while a drawing waits for its frame: it is drawn first, then the
  // window hides and clears as a close does, and no frame shows it again.
  now += FramePacer::kFrameMs;
  completeSummary(w, 60);
  completeSummary(w, 70);
  QVERIFY(w.drawPacer().holding());
  const qint64 runs = w.drawPacer().runs();
  w.close();
  QVERIFY(!w.drawPacer().holding());
  QCOMPARE(w.drawPacer().runs(), runs + 1);
  QVERIFY(!w.isVisible());
  // Cleared as a closed window clears: no picture kept at all.
  QVERIFY(w.Graph[4]->picture().isNull());
  w.drawPacer().frameEnded();
  QVERIFY(!w.isVisible());
}

void TestActivitySummary::saveAndOpen() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  ScriptedDialogs dialogs;
  ActivitySummary live(nullptr, dialogs);
  live.SetCaption(u"Activity Summary for Peer 10.1.2.3 on 12-15-2026"_s);
  float v = 0.001f;
  for (auto &series : live.data.values)
    for (float &x : series) {
      v = std::fmod(v * 1.7f + 0.37f, 100000.f);
      x = QByteArray::number(double(v), 'g', 7).toFloat();
    }

  const QString path = dir.filePath(u"day.gph"_s);
  dialogs.answerSaveFile(path);
  live.SaveGraph->trigger();
  QCOMPARE(dialogs.asked().last().extra, u"Peer 10.1.2.3 on 12-15-2026.gph"_s);
  QFile saved(path);
  QVERIFY(saved.open(QIODevice::ReadOnly));
  QCOMPARE(saved.readAll(), graphfile::Write(live.data.values));

  // Opened in another window: the same 240 values as 32-bit floats.
  ActivitySummary other(nullptr, dialogs);
  dialogs.answerOpenFile(path);
  other.OpenInThisWin->trigger();
  QCOMPARE(other.data.values, live.data.values);
  QCOMPARE(other.Caption(), u"Activity Summary for "_s + path);
  QVERIFY(!other.SaveGraph->isEnabled());
  QVERIFY(other.isVisible());
  QVERIFY(live.SaveGraph->isEnabled());

  // The order of the lines decides the rows: a first line numbered 5 is row 0.
  QByteArray shifted = fileOf(1);
  shifted.replace(0, 3, " 5 ");
  writeFile(dir.filePath(u"shifted.gph"_s), shifted);
  dialogs.answerOpenFile(dir.filePath(u"shifted.gph"_s));
  other.OpenInThisWin->trigger();
  QCOMPARE(other.data.values[0][0], 1.f);
  QCOMPARE(dialogs.remaining(), 0);
}

void TestActivitySummary::refusedAndFailing() {
  QTemporaryDir dir;
  ScriptedDialogs dialogs;
  ActivitySummary w(nullptr, dialogs);
  w.SetCaption(u"Activity Summary for Peer x on 1"_s);
  w.data.values[2].fill(7);

  // Refused paths and a cancelled dialog: no message, no change.
  for (const QString &path : {u"a.gph"_s, u".gph"_s}) dialogs.answerOpenFile(path);
  dialogs.answerOpenFile(std::nullopt);
  for (int i = 0; i < 3; ++i) w.OpenInThisWin->trigger();
  dialogs.answerSaveFile(u"a.gph"_s);
  w.SaveGraph->trigger();
  QVERIFY(w.SaveGraph->isEnabled());
  QCOMPARE(w.Caption(), u"Activity Summary for Peer x on 1"_s);
  QVERIFY(!QFile::exists(u"a.gph"_s));

  // A missing file and a short file: "Error opening File"; the window's data
  // stays as it was and the window is not shown.
  writeFile(dir.filePath(u"short.gph"_s), fileOf(1).left(300));
  for (const QString &path : {dir.filePath(u"none.gph"_s), dir.filePath(u"short.gph"_s)}) {
    dialogs.answerOpenFile(path);
    dialogs.expectMessage();
    w.OpenInThisWin->trigger();
    QCOMPARE(dialogs.asked().last().text, u"Error opening File"_s);
  }
  QCOMPARE(w.data.values[2][0], 7.f);
  QCOMPARE(w.Caption(), u"Activity Summary for Peer x on 1"_s);
  QVERIFY(!w.isVisible());

  // A save that cannot be written: a message, and the program goes on.
  dialogs.answerSaveFile(dir.filePath(u"no/such/folder/x.gph"_s));
  dialogs.expectMessage();
  w.SaveGraphClicked();
  QVERIFY(dialogs.asked().last().text.startsWith(u"The graph could not be saved to "_s));
  QCOMPARE(dialogs.remaining(), 0);
}

void TestActivitySummary::comparisons() {
  QTemporaryDir dir;
  ScriptedDialogs dialogs;
  ActivitySummary w(nullptr, dialogs);
  w.data.values[4].fill(10);
  w.show();
  QStringList paths;
  for (int c = 0; c < 6; ++c) {
    paths << dir.filePath(u"day%1.gph"_s.arg(c));
    writeFile(paths.last(), fileOf(float(c)));
  }
  for (int c = 0; c < 5; ++c) {
    dialogs.answerOpenFile(paths[c]);
    w.OpenCompare->trigger();
    QCOMPARE(w.CompareCount, qint16(c + 1));
    QVERIFY(w.Legend[size_t(c)]->isVisible());
    QVERIFY(w.Line1[size_t(c)]->isVisible());
    QCOMPARE(w.Legend[size_t(c)]->text(), paths[c]);
  }
  // The legend rows fill from the top, each label level with its line.
  for (int c = 0; c < 5; ++c) {
    const QRect label = w.Legend[size_t(c)]->geometry();
    QVERIFY(qAbs(label.center().y() - w.Line1[size_t(c)]->geometry().center().y()) <= 1);
    QCOMPARE(label.left(), Twips::toPx(5190));
  }
  QCOMPARE(ComparisonStyle(2), Qt::DotLine);
  QCOMPARE(ComparisonStyle(4), Qt::DashDotDotLine);
  // The last compared file's data is the window's; its curve lies over the
  // graph with the graph's own scale (series 4 holds 4 + 4 = 8).
  QCOMPARE(w.data.values[4][0], 8.f);
  QCOMPARE(w.Graph[4]->scale().S, 22.f);

  // A sixth comparison: the data is replaced, then "Error opening File".
  dialogs.answerOpenFile(paths[5]);
  dialogs.expectMessage();
  w.OpenCompare->trigger();
  QCOMPARE(dialogs.asked().last().text, u"Error opening File"_s);
  QCOMPARE(w.CompareCount, qint16(5));
  QCOMPARE(w.data.values[4][0], 9.f);

  // Closing hides the legend rows; the count stays.
  w.close();
  QVERIFY(!w.isVisible());
  w.show();
  QVERIFY(!w.Legend[0]->isVisible());
  QCOMPARE(w.CompareCount, qint16(5));
  QCOMPARE(dialogs.remaining(), 0);
}

void TestActivitySummary::openReadsTheChosenFile_data() {
  QTest::addColumn<QString>("action");
  QTest::newRow("open in this window") << u"this"_s;
  QTest::newRow("compare") << u"compare"_s;
  QTest::newRow("open in a new window") << u"new"_s;
}

// A chosen file without an extension is read as it is, not with ".gph"
// added; the default extension is for saving.
void TestActivitySummary::openReadsTheChosenFile() {
  QFETCH(QString, action);
  QTemporaryDir dir;
  const QString day = dir.filePath(u"day"_s);
  writeFile(day, fileOf(1));
  writeFile(day + u".gph"_s, fileOf(100));
  ScriptedDialogs dialogs;
  ActivitySummary w(nullptr, dialogs);
  QStringList inNewWindow;
  connect(&w, &ActivitySummary::openInNewWindow, this,
          [&](const QString &path) { inNewWindow << path; });
  dialogs.answerOpenFile(day);
  if (action == u"this"_s) {
    w.OpenInThisWin->trigger();
    QCOMPARE(w.Caption(), u"Activity Summary for "_s + day);
    QCOMPARE(w.data.values[0][0], 1.f);
  } else if (action == u"compare"_s) {
    w.OpenCompare->trigger();
    QCOMPARE(w.Legend[0]->text(), day);
    QCOMPARE(w.data.values[0][0], 1.f);
  } else {
    w.OpenNewWin->trigger();
    QCOMPARE(inNewWindow, QStringList{day});
  }
  QCOMPARE(dialogs.remaining(), 0);

  // Saving still adds it.
  dialogs.answerSaveFile(dir.filePath(u"saved"_s));
  w.SaveGraph->setEnabled(true);
  w.SaveGraph->trigger();
  QVERIFY(QFile::exists(dir.filePath(u"saved.gph"_s)));
}

QTEST_MAIN(TestActivitySummary)
#include "tst_activitysummary.moc"
