#pragma once
// The fleet wall's model: one entry per gateway, from the snapshots its host
// sends, each with its worst state (GatewayState.h) and whether what the wall
// knows of it is stale. Rows are in the relays file's order or, sorted, worst
// state first (a stable sort: gateways of one state keep the file's order).
//
// Time is the injected clock's: refresh() (the wall calls it once a second)
// turns an entry stale when its last snapshot is older than the threshold,
// so a gateway whose session stopped sending never looks live.

#include <QAbstractListModel>
#include <QVector>
#include <array>

#include "fleet/GatewayState.h"

class Clock;

class FleetWallModel : public QAbstractListModel {
  Q_OBJECT

 public:
  static constexpr qint64 kDefaultStaleAfterMs = 10000;

  enum Roles {
    GatewayIndexRole = Qt::UserRole + 1,  // int, GatewaySnapshot::index
    WorstStateRole,                       // int, WorstState
    StaleRole,                            // bool
    DescriptionRole,                      // QString, the state in words
  };

  enum class Order : quint8 { File, WorstFirst };

  struct Entry {
    GatewaySnapshot snapshot;
    WorstState worst = WorstState::Starting;
    bool stale = false;
  };

  struct Totals {
    int gateways = 0;
    std::array<int, kWorstStates> byState{};  // indexed by WorstState
    int stale = 0;
    int calls = 0;
    int unacknowledged = 0;
    int count(WorstState w) const { return byState[static_cast<size_t>(w)]; }
  };

  explicit FleetWallModel(const Clock &clock, QObject *parent = nullptr);

  void setStaleAfterMs(qint64 ms);
  qint64 staleAfterMs() const { return staleAfterMs_; }

  void setOrder(Order order);
  Order order() const { return order_; }

  // Takes a gateway's latest snapshot (a new gateway gets its place by its
  // index in the file). A snapshot with a negative index is dropped; one older
  // than the one held (takenMs) is dropped too, as queued signals from one
  // thread arrive in order and an older one can only be a stray.
  void take(const GatewaySnapshot &snapshot);

  // Re-reads the clock: entries that went stale (or fresh) change.
  void refresh();

  qint64 nowMs() const;
  const Entry &entryAt(int row) const;
  // The row of a gateway, -1 when it is not on the wall.
  int rowOf(int gatewayIndex) const;
  Totals totals() const;

  int rowCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void totalsChanged();

 private:
  // Entries in the order of the rows: the file's, or worst first (stable).
  QVector<int> orderedRows() const;
  void reorder();
  void changed(int entry);

  const Clock &clock_;
  qint64 staleAfterMs_ = kDefaultStaleAfterMs;
  Order order_ = Order::File;
  QVector<Entry> entries_;   // by gateway index, ascending (the file's order)
  QVector<int> rows_;        // row -> entry
  QVector<int> rowOfEntry_;  // entry -> row
};
