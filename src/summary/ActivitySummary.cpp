/*
 * Draws one graph per series from the data of a summary slot, in a window that closing only hides.
 * A finished summary arrives by the slot's complete signal: completed copies it, and the pacer
 * calls drawCompleted when the draw is due. Code that draws or lays out directly flushes the pacer
 * first, so a waiting older picture cannot land on a newer one. For graph files the window asks
 * for the path, the slot reads or writes, and the window draws the result.
 */
#include "summary/ActivitySummary.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>

#include "platform/Caption.h"
#include "platform/Dialogs.h"
#include "platform/Twips.h"
#include "summary/FramePacer.h"
#include "summary/GraphFile.h"
#include "summary/SummaryGraph.h"

namespace {

const QString kGraphFilter = QStringLiteral("Graph files (*.gph)");

constexpr std::array<Colour, SummaryData::kSeries> kGraphColors = {
    Colour::fromRgb(0xFF0000), Colour::fromRgb(0x00CCCC), Colour::fromRgb(0xFF00FF),
    Colour::fromRgb(0x0000FF), Colour::fromRgb(0x00CC00)};

const std::array<QString, SummaryData::kSeries> kTitles = {
    QStringLiteral("Completion Rate in %"), QStringLiteral("Average duration in seconds"),
    QStringLiteral("Answer Delay in milliseconds"), QStringLiteral("Chargeable Minutes/h"),
    QStringLiteral("Call count/h")};

const std::array<QString, SummaryData::kSeries> kDesignFigures = {
    QStringLiteral("(50%)"), QStringLiteral("(300)"), QStringLiteral("(8000)"),
    QStringLiteral("(25000)"), QStringLiteral("(5000)")};

// Legend rows: the line sample's right end and its level, twips.
constexpr std::array<int, ActivitySummary::kCompareRows> kLineEnd = {5085, 5085, 5130, 5075, 5120};
constexpr std::array<int, ActivitySummary::kCompareRows> kLineY = {150, 400, 650, 900, 1155};
constexpr int kLineLeft = 4600;
constexpr int kLegendLeft = 5190;

QAction *menuItem(QMenu *menu, const char *name, const QString &caption) {
  QAction *a = menu->addAction(caption);
  a->setObjectName(QLatin1String(name));
  return a;
}

}  // namespace

LineSample::LineSample(Qt::PenStyle style, QWidget *parent) : QWidget(parent), style_(style) {
  setAttribute(Qt::WA_TranslucentBackground);
}

void LineSample::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setPen(QPen(Qt::black, 1, style_));
  const int y = height() / 2;
  p.drawLine(0, y, width(), y);
}

ActivitySummary::ActivitySummary(QWidget *mainWindow, Dialogs &dialogs)
    : ActivitySummary(mainWindow, dialogs, nullptr) {}

ActivitySummary::ActivitySummary(QWidget *mainWindow, Dialogs &dialogs, SummarySlot &slot)
    : ActivitySummary(mainWindow, dialogs, &slot) {}

// Members are initialised in the order the class declares them. The initialiser of data replaces a
// null slot by one this window owns, and CompareCount and slot_ then use that pointer, so data
// must stay declared ahead of both.
ActivitySummary::ActivitySummary(QWidget *mainWindow, Dialogs &dialogs, SummarySlot *slot)
    : QMainWindow(mainWindow, Qt::Window),
      data(slot ? slot->data : (slot = new SummarySlot(this))->data),
      CompareCount(slot->CompareCount),
      slot_(*slot),
      mainWindow_(mainWindow),
      dialogs_(dialogs) {
  setObjectName(QStringLiteral("ActivitySummary"));
  setWindowTitle(literalCaption(slot_.caption()));
  connect(&slot_, &SummarySlot::captionChanged, this,
          [this](const QString &caption) { setWindowTitle(literalCaption(caption)); });
  drawPacer_ = new FramePacer([this] { drawCompleted(); }, this);
  connect(&slot_, &SummarySlot::complete, this, &ActivitySummary::completed);
  connect(&slot_, &SummarySlot::notice, this,
          [this](SummarySlot::Notice, const QString &text) { dialogs_.message(text); });
  client_ = new QWidget(this);
  setCentralWidget(client_);

  // Window loaded.
  GraphColors = kGraphColors;

  for (int k = 0; k < SummaryData::kSeries; ++k) {
    auto *g = new SummaryGraph(k, kTitles[size_t(k)], kDesignFigures[size_t(k)], client_);
    // Rows start 1500 twips apart and are 1480 high: row 0 covers 20 to 1500 and row 1 starts at
    // 1520, which leaves a gap of 20.
    g->setGeometry(Twips::toPx(QRect(kGraphLeft, 20 + k * 1500, kGraphWidth, 1480)));
    Graph[size_t(k)] = g;
  }
  for (int c = 0; c < kCompareRows; ++c) {
    const auto i = size_t(c);
    Line1[i] = new LineSample(ComparisonStyle(c), Graph[0]);
    Line1[i]->setObjectName(QStringLiteral("Line1(%1)").arg(c));
    // The line is drawn at half height, so 30 twips either side put it on its level: row 0 spans
    // 120 to 180 with the line at 150, and is 5085 - 4600 = 485 wide.
    Line1[i]->setGeometry(
        Twips::toPx(QRect(kLineLeft, kLineY[i] - 30, kLineEnd[i] - kLineLeft, 60)));
    Line1[i]->hide();
    auto *legend = new QLabel(Graph[0]);
    legend->setObjectName(QStringLiteral("Legend(%1)").arg(c));
    // The text will be a file path; plain text keeps Qt from reading parts of it as markup.
    legend->setTextFormat(Qt::PlainText);
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(8.25);
    legend->setFont(f);
    legend->setAttribute(Qt::WA_TranslucentBackground);
    legend->hide();
    Legend[i] = legend;
  }

  GraphFiles = menuBar()->addMenu(QStringLiteral("&Files"));
  GraphFiles->setObjectName(QStringLiteral("GraphFiles"));
  SaveGraph = menuItem(GraphFiles, "SaveGraph", QStringLiteral("&Save Graph"));
  OpenCompare = menuItem(GraphFiles, "OpenCompare", QStringLiteral("Open Graph to &Compare"));
  OpenInThisWin =
      menuItem(GraphFiles, "OpenInThisWin", QStringLiteral("Open &Different Graph in this window"));
  OpenNewWin = menuItem(GraphFiles, "OpenNewWin", QStringLiteral("Open Graph in &New Window"));
  connect(SaveGraph, &QAction::triggered, this, &ActivitySummary::SaveGraphClicked);
  connect(OpenCompare, &QAction::triggered, this, &ActivitySummary::OpenCompareClicked);
  connect(OpenInThisWin, &QAction::triggered, this, &ActivitySummary::OpenInThisWinClicked);
  connect(OpenNewWin, &QAction::triggered, this, &ActivitySummary::OpenNewWinClicked);

  // The design size is the outer size; the frame is not known before the
  // window is shown, so the client area takes about what the frame leaves.
  resize(Twips::toPx(QSize(kDesignWidth - 120, kDesignHeight - 420)));
}

void ActivitySummary::SetCaption(const QString &caption) { slot_.setCaption(caption); }

// --- Data ---------------------------------------------------------------------

void ActivitySummary::PrepData(QByteArrayView StrData) { slot_.PrepData(StrData); }

bool ActivitySummary::SetValues(int Index, const SummaryData::RowValues &Values) {
  return slot_.SetValues(Index, Values);
}

void ActivitySummary::DoGraph(int Index) {
  if (Index < 0 || Index >= SummaryData::kSeries) return;
  // A waiting picture is drawn first; left for later, it would paint an older summary over this
  // one.
  drawWaiting();
  const auto k = size_t(Index);
  Graph[k]->DoGraph(data.values[k], data.NowRow, GraphColors[k]);
}

void ActivitySummary::ShowAndDraw() {
  drawWaiting();
  show();
  raise();
  for (int k = 0; k < SummaryData::kSeries; ++k) DoGraph(k);
}

void ActivitySummary::completed() {
  // A copy, because data may be filling with the next summary by the time the pacer draws. If
  // another summary completes before that, its copy replaces this one.
  completed_.values = data.values;
  completed_.NowRow = data.NowRow;
  drawPacer_->request();
}

void ActivitySummary::drawCompleted() {
  // Shown before drawing: after a close, showEvent lays out and clears the graphs, which would
  // wipe pictures drawn earlier. The loop calls the graphs directly, since this class's DoGraph
  // would flush the pacer from within its own draw and would take data, not the copy.
  show();
  raise();
  for (size_t k = 0; k < size_t(SummaryData::kSeries); ++k)
    Graph[k]->DoGraph(completed_.values[k], completed_.NowRow, GraphColors[k]);
}

void ActivitySummary::drawWaiting() { drawPacer_->flush(); }

// --- Layout -------------------------------------------------------------------

int ActivitySummary::OuterHeightTwips() const { return Twips::fromPx(frameGeometry().height()); }

void ActivitySummary::ResizeRule(int outerHeightTwips) {
  // Below 1000 the height could turn negative. For an outer height of 9000 each graph gets (9000 -
  // 1000) / 5 = 1600, rows start 1620 apart, and row 4 runs from 6500 to 8100.
  if (outerHeightTwips < 1000) return;
  drawWaiting();
  const int height = (outerHeightTwips - 1000) / 5;
  // Widened with the window when the operator aids ask for it, never
  // narrower than designed.
  const int graphWidth = property("graphsFollowWidth").toBool()
                             ? qMax(kGraphWidth, Twips::fromPx(width()) - 2 * kGraphLeft)
                             : kGraphWidth;
  for (int k = 0; k < SummaryData::kSeries; ++k) {
    SummaryGraph *g = Graph[size_t(k)];
    g->setGeometry(Twips::toPx(QRect(kGraphLeft, 20 + k * (height + 20), graphWidth, height)));
    g->Cls();
    DoGraph(k);
  }
}

void ActivitySummary::resizeEvent(QResizeEvent *event) {
  QMainWindow::resizeEvent(event);
  ResizeRule(OuterHeightTwips());
}

void ActivitySummary::showEvent(QShowEvent *event) {
  QMainWindow::showEvent(event);
  // Shown again after a close: laid out and drawn as a new window is.
  if (relayoutOnShow_) {
    // Cleared first, so this extra layout is done once per close.
    relayoutOnShow_ = false;
    ResizeRule(OuterHeightTwips());
  }
}

void ActivitySummary::closeEvent(QCloseEvent *event) {
  // The window stays for the run: it loses its pictures and its legend rows,
  // but keeps its data and counters.
  event->ignore();
  // Must come before hide(): a draw left waiting would later call show() and bring the closed
  // window back.
  drawWaiting();
  hide();
  for (SummaryGraph *g : Graph) g->Cls();
  for (int c = 0; c < kCompareRows; ++c) {
    Line1[size_t(c)]->hide();
    Legend[size_t(c)]->hide();
  }
  relayoutOnShow_ = true;
}

bool ActivitySummary::event(QEvent *event) {
  if (event->type() == QEvent::WindowActivate) placeAtMainWindow();
  return QMainWindow::event(event);
}

void ActivitySummary::placeAtMainWindow() {
  // A window placed by the operator aids keeps the place they gave it.
  if (!mainWindow_ || property("keepsOwnPlace").toBool()) return;
  const QPoint at = mainWindow_->pos() + Twips::toPx(QPoint(500, 1000));
  if (pos() != at) move(at);
}

// --- Graph files --------------------------------------------------------------

std::optional<QString> ActivitySummary::askOpenPath() {
  const std::optional<QString> chosen = dialogs_.openFile(QStringLiteral("Open"), kGraphFilter);
  // A cancelled dialog and a refused path look the same to the callers, which then change nothing.
  if (!chosen || !graphfile::PathAccepted(*chosen)) return std::nullopt;
  return *chosen;
}

void ActivitySummary::SaveGraphClicked() {
  const std::optional<QString> chosen = dialogs_.saveFile(QStringLiteral("Save As"), kGraphFilter,
                                                          graphfile::SavePreset(slot_.caption()));
  if (!chosen) return;
  // The extension is added before the check, so the name judged is the one written.
  const QString path = graphfile::WithDefaultExtension(*chosen);
  if (!graphfile::PathAccepted(path)) return;
  slot_.save(path);
}

void ActivitySummary::OpenInThisWinClicked() {
  const std::optional<QString> path = askOpenPath();
  if (!path) return;
  // Saving goes off before the read, so it is off too when the file cannot be read.
  SaveGraph->setEnabled(false);
  if (slot_.openFile(*path)) ShowAndDraw();
}

void ActivitySummary::OpenCompareClicked() {
  const std::optional<QString> path = askOpenPath();
  if (!path) return;
  SaveGraph->setEnabled(false);
  if (!slot_.readComparison(*path)) return;
  // The waiting graph is drawn now, so that the comparison curves come after it and not before.
  drawWaiting();
  show();
  raise();

  const std::optional<int> row = slot_.takeComparisonRow();
  // Without a row there is neither legend nor curve. A row given must be below kCompareRows, as it
  // indexes Line1 and Legend.
  if (!row) return;
  const int c = *row;
  QLabel *legend = Legend[size_t(c)];
  legend->setText(*path);
  legend->adjustSize();
  const int middle = Twips::toPx(kLineY[size_t(c)]);
  // Centred on the line's level, which needs the height adjustSize has just set: a label 14 pixels
  // high around a middle of 10 starts at 3.
  legend->move(Twips::toPx(kLegendLeft), middle - legend->height() / 2);
  legend->show();
  Line1[size_t(c)]->show();
  for (int g = 0; g < SummaryData::kSeries; ++g)
    Graph[size_t(g)]->DrawComparison(data.values[size_t(g)], data.NowRow, GraphColors[size_t(g)],
                                     c);
}

void ActivitySummary::OpenNewWinClicked() {
  // The path is only passed on; this window's data and its Save item stay as they are.
  if (const std::optional<QString> path = askOpenPath()) emit openInNewWindow(*path);
}
