#include "summary/SummaryWindows.h"

#include <QDateTime>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/VbText.h"
#include "relay/Commands.h"
#include "summary/ActivitySummary.h"
#include "summary/GraphFile.h"
#include "summary/PeerList.h"
#include "summary/SummaryRequest.h"

SummaryWindows::SummaryWindows(QWidget *mainWindow, Dialogs &dialogs,
                               std::function<void(const QByteArray &)> send)
    : QObject(mainWindow),
      runRequest([](SummaryRequest &dialog) { dialog.exec(); }),
      mainWindow_(mainWindow),
      dialogs_(dialogs),
      send_(std::move(send)),
      request_(new SummaryRequest(mainWindow, ActivitySummaryPeer)) {}

SummaryWindows::~SummaryWindows() = default;

ActivitySummary &SummaryWindows::window(int slot) {
  QPointer<ActivitySummary> &w = SummaryWins[size_t(slot)];
  if (!w) {
    w = new ActivitySummary(mainWindow_, dialogs_);
    connect(w, &ActivitySummary::openInNewWindow, this, &SummaryWindows::NewGraphFromFile);
    emit windowMade(w);
  }
  return *w;
}

void SummaryWindows::nextSlot() { SummaryWinIdx = qint16((SummaryWinIdx + 1) % kSlots); }

void SummaryWindows::Summary24Clicked() {
  // 1. The dialog, modal, until it is hidden.
  if (runRequest) runRequest(*request_);
  // 2. Cancelled, or nothing chosen.
  if (ActivitySummaryPeer.isEmpty()) return;
  // 3., 4. The next slot's window, captioned.
  nextSlot();
  window(SummaryWinIdx)
      .SetCaption(QStringLiteral("Activity Summary for Peer ") + ActivitySummaryPeer +
                  QStringLiteral(" on ") +
                  QDateTime::currentDateTime().toString(QStringLiteral("MM-dd-yyyy")));
  // 5. The request.
  if (send_) send_(commands::summary(ActivitySummaryPeer));
}

void SummaryWindows::summaryRow(const QByteArray &payload) {
  window(SummaryWinIdx).PrepData(payload);
}

void SummaryWindows::peerList(const QByteArray &payload) {
  request_->SetPeers(PeerListEntries(payload));
}

void SummaryWindows::NewGraphFromFile(const QString &FileName) {
  // The whole file is read before anything changes: a file that cannot be
  // opened or read, or that names a row outside 0..47, moves no slot and
  // changes no window.
  const auto groups = graphfile::ReadFile(FileName);
  bool rowsValid = groups.has_value();
  std::vector<int> rows;
  if (groups) {
    for (const graphfile::Group &g : *groups) {
      const auto row = vb::toInt16(g.row);
      rowsValid = rowsValid && row && *row >= 0 && *row < SummaryData::kRows;
      rows.push_back(row.value_or(0));
    }
  }
  if (!rowsValid) {
    dialogs_.message(QStringLiteral("Error opening file"));
    return;
  }
  nextSlot();
  ActivitySummary &w = window(SummaryWinIdx);
  w.SetCaption(w.Caption() + QLatin1Char(' ') + FileName);
  for (size_t i = 0; i < groups->size(); ++i) w.SetValues(rows[i], (*groups)[i].values);
  w.ShowAndDraw();
}

void SummaryWindows::FileSummClicked() {
  nextSlot();
  window(SummaryWinIdx).OpenInThisWinClicked();
}
