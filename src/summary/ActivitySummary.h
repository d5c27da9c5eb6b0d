#pragma once
// The activity summary window: the five graphs of one 24-hour summary,
// stacked, with the comparison legend in Graph(0) and the menu "&Files" that
// saves the data as a graph file, opens one into this window, overlays one
// for comparison, or opens one in the next summary window.
//
// The window draws one summary slot: the slot holds the data, the caption
// and the comparison counter, the window turns its menu items into calls on
// the slot and shows the slot's notices as message boxes. It is created
// hidden and kept for the run. Closing it hides it and clears its pictures;
// its data and counters stay.

#include <QMainWindow>
#include <QPointer>
#include <array>

#include "platform/Colour.h"
#include "summary/SummaryData.h"
#include "summary/SummarySlot.h"

class Dialogs;
class FramePacer;
class QAction;
class QLabel;
class QMenu;
class SummaryGraph;

// A short horizontal line in a comparison's style: Line1(c) of the legend.
class LineSample final : public QWidget {
  Q_OBJECT
 public:
  LineSample(Qt::PenStyle style, QWidget *parent);

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  Qt::PenStyle style_;
};

class ActivitySummary final : public QMainWindow {
  Q_OBJECT
 public:
  static constexpr int kDesignWidth = 10845;  // twips
  static constexpr int kDesignHeight = 8355;  // twips
  static constexpr int kGraphLeft = 45;
  static constexpr int kGraphWidth = 10680;
  static constexpr int kCompareRows = SummarySlot::kCompareRows;

  // mainWindow: the window this one is placed against. Dialogs answers the
  // file dialogs and messages. slot: what the window draws, which outlives
  // it; without one the window has a slot of its own.
  ActivitySummary(QWidget *mainWindow, Dialogs &dialogs);
  ActivitySummary(QWidget *mainWindow, Dialogs &dialogs, SummarySlot &slot);

  SummarySlot &slot() { return slot_; }
  // The slot's.
  SummaryData &data;
  qint16 &CompareCount;
  std::array<Colour, SummaryData::kSeries> GraphColors{};

  std::array<SummaryGraph *, SummaryData::kSeries> Graph{};
  std::array<LineSample *, kCompareRows> Line1{};
  std::array<QLabel *, kCompareRows> Legend{};
  QMenu *GraphFiles = nullptr;
  QAction *SaveGraph = nullptr;
  QAction *OpenCompare = nullptr;
  QAction *OpenInThisWin = nullptr;
  QAction *OpenNewWin = nullptr;

  // Sets the slot's caption; text from outside stays literal in the title.
  void SetCaption(const QString &caption);
  QString Caption() const { return slot_.caption(); }

  // One "g" payload into the slot; on the 48th row the window is shown and
  // drawn.
  void PrepData(QByteArrayView StrData);
  // Copies five values into row Index (0..47); false outside.
  bool SetValues(int Index, const SummaryData::RowValues &Values);
  // Draws graph Index over what the picture holds.
  void DoGraph(int Index);
  // Shows the window and draws graphs 0 to 4.
  void ShowAndDraw();
  // Completed live summaries are drawn at most once per frame: a summary
  // completed while an older one waits for its frame replaces it, so only
  // the newest is drawn. The first after a quiet frame is drawn at once.
  FramePacer &drawPacer() { return *drawPacer_; }

  // The resize rule for an outer height (twips): below 1000 nothing;
  // otherwise every graph is cleared, placed and drawn again.
  void ResizeRule(int outerHeightTwips);
  int OuterHeightTwips() const;

  // The menu items.
  void SaveGraphClicked();
  void OpenInThisWinClicked();
  void OpenCompareClicked();
  void OpenNewWinClicked();

 signals:
  // "Open Graph in &New Window": the main window's NewGraphFromFile.
  void openInNewWindow(const QString &path);

 protected:
  bool event(QEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void closeEvent(QCloseEvent *event) override;

 private:
  // The open dialog and the path rule; nothing when cancelled or refused.
  std::optional<QString> askOpenPath();
  void placeAtMainWindow();

  ActivitySummary(QWidget *mainWindow, Dialogs &dialogs, SummarySlot *slot);
  // The slot completed a live summary: kept, and drawn at the frame's pace.
  void completed();
  void drawCompleted();
  // Draws what a completion left waiting for its frame, before anything
  // else is drawn over the pictures or clears them.
  void drawWaiting();

  // What a completed summary draws, kept as it was when it completed (the
  // slot's rows may already be filling with the next one).
  struct Completed {
    std::array<SummaryData::Series, SummaryData::kSeries> values{};
    qint16 NowRow = 0;
  };
  Completed completed_;
  FramePacer *drawPacer_ = nullptr;

  SummarySlot &slot_;
  QPointer<QWidget> mainWindow_;
  Dialogs &dialogs_;
  QWidget *client_ = nullptr;
  bool relayoutOnShow_ = false;
};
