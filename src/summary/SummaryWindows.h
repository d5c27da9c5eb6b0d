#pragma once
// The main window's activity summaries: the five window slots SummaryWins
// with the current slot SummaryWinIdx, the peer of a live summary
// ActivitySummaryPeer and its request dialog. It requests live summaries,
// takes the relay's "g" rows and "p" lists, and opens graph files in the
// next slot's window.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <array>
#include <functional>

class ActivitySummary;
class Dialogs;
class SummaryRequest;
class QWidget;

class SummaryWindows final : public QObject {
  Q_OBJECT
 public:
  static constexpr int kSlots = 5;

  // send: the relay link's SendCommand.
  SummaryWindows(QWidget *mainWindow, Dialogs &dialogs,
                 std::function<void(const QByteArray &)> send);
  ~SummaryWindows() override;

  std::array<QPointer<ActivitySummary>, kSlots> SummaryWins;
  qint16 SummaryWinIdx = 0;
  QString ActivitySummaryPeer;

  SummaryRequest &request() { return *request_; }
  // Runs the request dialog modally until it is hidden; tests replace it.
  std::function<void(SummaryRequest &)> runRequest;

  // Summary24 ("Show a &Live Summary").
  void Summary24Clicked();
  // FileSumm ("Show Summary from &File").
  void FileSummClicked();
  // Loads a graph file into the next slot's window and shows it.
  void NewGraphFromFile(const QString &FileName);

  // Relay messages.
  void summaryRow(const QByteArray &payload);  // "g"
  void peerList(const QByteArray &payload);    // "p"

 signals:
  // A slot's window was made (hidden), for features that add to its menu.
  void windowMade(ActivitySummary *window);

 private:
  // The window in a slot, created hidden when the slot is empty.
  ActivitySummary &window(int slot);
  void nextSlot();

  QWidget *mainWindow_;
  Dialogs &dialogs_;
  std::function<void(const QByteArray &)> send_;
  SummaryRequest *request_;
};
