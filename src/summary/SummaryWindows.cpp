/*
 * Connects the collector, which holds the state, to the windows and the dialog that show it.
 * SummaryWinIdx and ActivitySummaryPeer are references into the collector, which must therefore
 * outlive this object.
 */
#include "summary/SummaryWindows.h"

#include "platform/Dialogs.h"
#include "summary/ActivitySummary.h"
#include "summary/SummaryRequest.h"

SummaryWindows::SummaryWindows(QWidget *mainWindow, Dialogs &dialogs, SummaryCollector &collector)
    : QObject(mainWindow),
      SummaryWinIdx(collector.SummaryWinIdx),
      ActivitySummaryPeer(collector.ActivitySummaryPeer),
      runRequest([](SummaryRequest &dialog) { dialog.exec(); }),
      mainWindow_(mainWindow),
      dialogs_(dialogs),
      collector_(collector),
      request_(new SummaryRequest(mainWindow, collector.ActivitySummaryPeer)) {
  connect(&collector_, &SummaryCollector::slotTaken, this, [this](int slot) { window(slot); });
  connect(&collector_, &SummaryCollector::peersChanged, request_, &SummaryRequest::SetPeers);
  connect(&collector_, &SummaryCollector::notice, this,
          [this](SummaryCollector::Notice, const QString &text) { dialogs_.message(text); });
}

SummaryWindows::~SummaryWindows() = default;

ActivitySummary &SummaryWindows::window(int slot) {
  // A reference to the array entry, so the assignment below fills the slot. The QPointer turns
  // null when its window is deleted, and the next call then makes a new one.
  QPointer<ActivitySummary> &w = SummaryWins[size_t(slot)];
  if (!w) {
    w = new ActivitySummary(mainWindow_, dialogs_, collector_.slot(slot));
    connect(w, &ActivitySummary::openInNewWindow, this, &SummaryWindows::NewGraphFromFile);
    emit windowMade(w);
  }
  return *w;
}

void SummaryWindows::Summary24Clicked() {
  // The dialog, modal, until it is hidden; then the request, unless it was
  // cancelled or nothing was chosen.
  if (runRequest) runRequest(*request_);
  // Reached after Cancel too: the dialog's result is not looked at, the emptied peer stands for
  // it.
  collector_.request();
}

void SummaryWindows::summaryRow(const QByteArray &payload) {
  // Made before the row is handed on, so the window exists if this row makes the slot emit
  // complete().
  window(SummaryWinIdx);
  collector_.row(payload);
}

void SummaryWindows::peerList(const QByteArray &payload) { collector_.peerList(payload); }

void SummaryWindows::NewGraphFromFile(const QString &FileName) {
  // SummaryWinIdx is read only after the collector has changed slots.
  if (collector_.openInNextSlot(FileName)) window(SummaryWinIdx).ShowAndDraw();
}

void SummaryWindows::FileSummClicked() {
  collector_.nextSlot();
  window(SummaryWinIdx).OpenInThisWinClicked();
}
