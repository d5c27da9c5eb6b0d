/*
 * Holds the newest snapshot of each gateway, sorted by gateway index, and derives from it the
 * stale flag and worst state that the rows show. New data comes in through take(), the passing of
 * time through refresh(); for a known gateway both update the entry first, then tell the views,
 * then move rows if worst-first order asks for it. rows_ and rowOfEntry_ are inverse maps between
 * row and entry and must be rebuilt together, or lookups land on the wrong gateway.
 */
#include "fleet/FleetWallModel.h"

#include <algorithm>

#include "platform/Clock.h"

FleetWallModel::FleetWallModel(const Clock &clock, QObject *parent)
    : QAbstractListModel(parent), clock_(clock) {}

qint64 FleetWallModel::nowMs() const { return gatewaystate::nowMs(clock_); }

void FleetWallModel::setStaleAfterMs(qint64 ms) {
  staleAfterMs_ = std::max<qint64>(ms, 0);
  refresh();
}

void FleetWallModel::setOrder(Order order) {
  if (order == order_) return;
  order_ = order;
  reorder();
}

void FleetWallModel::take(const GatewaySnapshot &snapshot) {
  if (snapshot.index < 0) return;
  // The search gives both the match and the insertion place: with gateways 0, 2 and 5 held, index
  // 3 lands on position 2, before 5, and the list stays sorted.
  const auto at =
      std::lower_bound(entries_.begin(), entries_.end(), snapshot.index,
                       [](const Entry &e, int index) { return e.snapshot.index < index; });
  const auto pos = static_cast<int>(at - entries_.begin());
  if (at != entries_.end() && at->snapshot.index == snapshot.index) {
    if (snapshot.takenMs < at->snapshot.takenMs) return;
    at->snapshot = snapshot;
    changed(pos);
    return;
  }
  // A new gateway: the rows are rebuilt around it.
  Entry e;
  e.snapshot = snapshot;
  e.stale = gatewaystate::isStale(snapshot, nowMs(), staleAfterMs_);
  e.worst = gatewaystate::worstOf(snapshot, e.stale);
  beginResetModel();
  entries_.insert(pos, e);
  // Inserting shifts the number of each entry after pos, so both row maps are built anew inside
  // the reset.
  rows_ = orderedRows();
  rowOfEntry_.resize(rows_.size());
  for (int r = 0; r < rows_.size(); ++r) rowOfEntry_[rows_[r]] = r;
  endResetModel();
  emit totalsChanged();
}

void FleetWallModel::changed(int entry) {
  Entry &e = entries_[entry];
  const WorstState before = e.worst;
  e.stale = gatewaystate::isStale(e.snapshot, nowMs(), staleAfterMs_);
  e.worst = gatewaystate::worstOf(e.snapshot, e.stale);
  // The signal names the row the entry has now, so it must go out before reorder() moves it.
  const QModelIndex at = index(rowOfEntry_[entry]);
  emit dataChanged(at, at);
  if (order_ == Order::WorstFirst && before != e.worst) reorder();
  emit totalsChanged();
}

void FleetWallModel::refresh() {
  const qint64 now = nowMs();
  bool any = false;
  bool worstMoved = false;
  for (int i = 0; i < entries_.size(); ++i) {
    Entry &e = entries_[i];
    const bool stale = gatewaystate::isStale(e.snapshot, now, staleAfterMs_);
    const WorstState worst = gatewaystate::worstOf(e.snapshot, stale);
    worstMoved = worstMoved || worst != e.worst;
    any = any || stale != e.stale || worst != e.worst;
    e.stale = stale;
    e.worst = worst;
  }
  // The ages in the texts move with the clock: every row's words change.
  if (!entries_.isEmpty()) emit dataChanged(index(0), index(rowCount() - 1));
  if (worstMoved && order_ == Order::WorstFirst) reorder();
  if (any) emit totalsChanged();
}

QVector<int> FleetWallModel::orderedRows() const {
  QVector<int> rows(entries_.size());
  for (int i = 0; i < rows.size(); ++i) rows[i] = i;
  // Starting from file order, the stable sort turns the states Ok, Silent, Ok, Silent into rows 1,
  // 3, 0, 2.
  if (order_ == Order::WorstFirst)
    std::stable_sort(rows.begin(), rows.end(), [this](int a, int b) {
      return gatewaystate::severity(entries_[a].worst) > gatewaystate::severity(entries_[b].worst);
    });
  return rows;
}

void FleetWallModel::reorder() {
  const QVector<int> rows = orderedRows();
  if (rows == rows_) return;
  emit layoutAboutToBeChanged();
  // Views may make persistent indexes while handling the signal above, so they are collected only
  // after it.
  const QModelIndexList from = persistentIndexList();
  QVector<int> entriesFrom;
  // Entry numbers survive the reorder, rows do not: when rows_ goes from 0, 1, 2 to 2, 0, 1, an
  // index on row 2 stands for entry 2 and moves to row 0. This has to read the old rows_, before
  // the swap.
  for (const QModelIndex &i : from) entriesFrom.append(rows_[i.row()]);
  rows_ = rows;
  for (int r = 0; r < rows_.size(); ++r) rowOfEntry_[rows_[r]] = r;
  QModelIndexList to;
  for (const int e : entriesFrom) to.append(index(rowOfEntry_[e]));
  changePersistentIndexList(from, to);
  emit layoutChanged();
}

const FleetWallModel::Entry &FleetWallModel::entryAt(int row) const { return entries_[rows_[row]]; }

int FleetWallModel::rowOf(int gatewayIndex) const {
  const auto at =
      std::lower_bound(entries_.begin(), entries_.end(), gatewayIndex,
                       [](const Entry &e, int index) { return e.snapshot.index < index; });
  if (at == entries_.end() || at->snapshot.index != gatewayIndex) return -1;
  return rowOfEntry_[static_cast<int>(at - entries_.begin())];
}

// Each gateway counts once in byState, while stale counts apart: a silent gateway with an old
// snapshot is in both byState[Silent] and stale.
FleetWallModel::Totals FleetWallModel::totals() const {
  Totals t;
  t.gateways = static_cast<int>(entries_.size());
  for (const Entry &e : entries_) {
    ++t.byState[static_cast<size_t>(e.worst)];
    if (e.stale) ++t.stale;
    t.calls += std::max(e.snapshot.callsInProgress, 0);
    t.unacknowledged += std::max(e.snapshot.unacknowledged, 0);
  }
  return t;
}

int FleetWallModel::rowCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant FleetWallModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
  const Entry &e = entryAt(index.row());
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      return e.snapshot.title;
    case Qt::AccessibleDescriptionRole:
    case DescriptionRole:
      // The age is worked out at each call, but state and staleness stand as of the last take() or
      // refresh().
      return gatewaystate::describe(e.snapshot, e.worst, e.stale, nowMs());
    case GatewayIndexRole:
      return e.snapshot.index;
    case WorstStateRole:
      return static_cast<int>(e.worst);
    case StaleRole:
      return e.stale;
    default:
      return {};
  }
}

QHash<int, QByteArray> FleetWallModel::roleNames() const {
  QHash<int, QByteArray> names = QAbstractListModel::roleNames();
  names.insert(GatewayIndexRole, "gatewayIndex");
  names.insert(WorstStateRole, "worstState");
  names.insert(StaleRole, "stale");
  names.insert(DescriptionRole, "description");
  return names;
}
