#pragma once
// The main window's activity summaries: the windows SummaryWins over the
// relay's five summary slots and the request dialog. The collector holds
// what they show (the current slot SummaryWinIdx, the peer of a live summary
// ActivitySummaryPeer, the rows and the peers); this side runs the dialog,
// makes a slot's window when the slot is first used and shows the
// collector's notices as message boxes.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <array>
#include <functional>

#include "summary/SummaryCollector.h"

class ActivitySummary;
class Dialogs;
class SummaryRequest;
class QWidget;

class SummaryWindows final : public QObject {
  Q_OBJECT
 public:
  static constexpr int kSlots = SummaryCollector::kSlots;

  SummaryWindows(QWidget *mainWindow, Dialogs &dialogs, SummaryCollector &collector);
  ~SummaryWindows() override;

  std::array<QPointer<ActivitySummary>, kSlots> SummaryWins;
  // The collector's.
  qint16 &SummaryWinIdx;
  QString &ActivitySummaryPeer;

  SummaryCollector &collector() { return collector_; }

  SummaryRequest &request() { return *request_; }
  // Runs the request dialog modally until it is hidden; tests replace it.
  std::function<void(SummaryRequest &)> runRequest;

  // Summary24 ("Show a &Live Summary").
  void Summary24Clicked();
  // FileSumm ("Show Summary from &File").
  void FileSummClicked();
  // Loads a graph file into the next slot's window and shows it.
  void NewGraphFromFile(const QString &FileName);

  // Relay messages, handed to the collector; a row makes the current slot's
  // window (hidden) when it has none.
  void summaryRow(const QByteArray &payload);  // "g"
  void peerList(const QByteArray &payload);    // "p"

 signals:
  // A slot's window was made (hidden), for features that add to its menu.
  void windowMade(ActivitySummary *window);

 private:
  // The window in a slot, created hidden when the slot is empty.
  ActivitySummary &window(int slot);

  QWidget *mainWindow_;
  Dialogs &dialogs_;
  SummaryCollector &collector_;
  SummaryRequest *request_;
};
