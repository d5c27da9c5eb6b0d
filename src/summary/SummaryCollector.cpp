/*
 * Directs live summaries and graph files into a ring of five slots. request() moves to the next
 * slot, captions it and asks the relay; row() then feeds whichever slot is current.
 * openInNextSlot() checks a whole file before it moves, so a refused file leaves the ring as it
 * was.
 */
#include "summary/SummaryCollector.h"

#include <QDateTime>
#include <algorithm>
#include <vector>

#include "platform/Clock.h"
#include "platform/VbText.h"
#include "relay/Commands.h"
#include "summary/GraphFile.h"
#include "summary/PeerList.h"

SummaryCollector::SummaryCollector(const Clock &clock, std::function<void(const QByteArray &)> send,
                                   QObject *parent)
    : QObject(parent), clock_(clock), send_(std::move(send)) {
  for (SummarySlot *&s : slots_) s = new SummarySlot(this);
}

SummaryCollector::~SummaryCollector() = default;

void SummaryCollector::nextSlot() {
  // The index starts at 0, so the first summary goes into slot 1; after slot 4 comes slot 0.
  SummaryWinIdx = qint16((SummaryWinIdx + 1) % kSlots);
  emit slotTaken(SummaryWinIdx);
}

bool SummaryCollector::request() {
  if (ActivitySummaryPeer.isEmpty()) return false;
  nextSlot();
  currentSlot().setCaption(QStringLiteral("Activity Summary for Peer ") + ActivitySummaryPeer +
                           QStringLiteral(" on ") +
                           clock_.now().toString(QStringLiteral("MM-dd-yyyy")));
  // Sent last, so the slot is already current and captioned when its rows arrive.
  if (send_) send_(commands::summary(ActivitySummaryPeer));
  return true;
}

void SummaryCollector::row(QByteArrayView payload) { currentSlot().PrepData(payload); }

void SummaryCollector::peerList(QByteArrayView payload) {
  peers_ = PeerListEntries(payload);
  // Stable, so names that differ only in case stay in the relay's order.
  std::stable_sort(peers_.begin(), peers_.end(), [](const QString &a, const QString &b) {
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
  });
  emit peersChanged(peers_);
}

bool SummaryCollector::openInNextSlot(const QString &path) {
  const auto groups = graphfile::ReadFile(path);
  bool rowsValid = groups.has_value();
  std::vector<int> rows;
  if (groups) {
    for (const graphfile::Group &g : *groups) {
      const auto row = vb::toInt16(g.row);
      rowsValid = rowsValid && row && *row >= 0 && *row < SummaryData::kRows;
      // The 0 only keeps rows in step with the groups; rowsValid is already false then, so it is
      // not used.
      rows.push_back(row.value_or(0));
    }
  }
  if (!rowsValid) {
    emit notice(Notice::CannotOpen, QStringLiteral("Error opening file"));
    return false;
  }
  nextSlot();
  SummarySlot &s = currentSlot();
  s.setCaption(s.caption() + QLatin1Char(' ') + path);
  for (size_t i = 0; i < groups->size(); ++i) s.SetValues(rows[i], (*groups)[i].values);
  return true;
}
