#pragma once
// The activity summaries of one relay: the five slots with the current one
// SummaryWinIdx, the peer of the live summary asked for
// (ActivitySummaryPeer), the relay's list of peers and DS0 groups, the "g"
// rows of the request in progress and graph files opened into the next slot.
// No widget: the summary windows draw the slots, the request dialog shows
// the peers, and what the operator must be told comes out as a notice.

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <array>
#include <functional>

#include "summary/SummarySlot.h"

class Clock;

class SummaryCollector final : public QObject {
  Q_OBJECT

 public:
  static constexpr int kSlots = 5;

  enum class Notice : unsigned char {
    CannotOpen,  // a graph file could not be read or names a row outside 0..47
  };

  // clock: the date in a live summary's caption. send: the relay link's
  // SendCommand.
  SummaryCollector(const Clock &clock, std::function<void(const QByteArray &)> send,
                   QObject *parent = nullptr);
  ~SummaryCollector() override;

  qint16 SummaryWinIdx = 0;
  // Written by the request dialog; empty when it was cancelled.
  QString ActivitySummaryPeer;

  SummarySlot &slot(int index) { return *slots_[size_t(index)]; }
  SummarySlot &currentSlot() { return slot(SummaryWinIdx); }
  // The last "p" list, sorted without regard to case.
  const QStringList &peers() const { return peers_; }

  // After the request dialog: without a peer nothing happens; otherwise the
  // next slot is captioned with the peer and today's date and the relay is
  // asked for its rows. True when asked.
  bool request();
  // A "g" row of the request in progress, into the current slot.
  void row(QByteArrayView payload);
  // A "p" list replaces the peers.
  void peerList(QByteArrayView payload);
  // A graph file into the next slot, each group into the row its number
  // names, the path added to the slot's caption. The whole file is read
  // first: false, with a notice, moves no slot and changes no data.
  bool openInNextSlot(const QString &path);
  // Moves to the next slot, wrapping after the fifth.
  void nextSlot();

 signals:
  // The current slot moved to `index`, before anything is put into it.
  void slotTaken(int index);
  void peersChanged(const QStringList &sorted);
  void notice(SummaryCollector::Notice kind, const QString &text);

 private:
  const Clock &clock_;
  std::function<void(const QByteArray &)> send_;
  std::array<SummarySlot *, kSlots> slots_{};
  QStringList peers_;
};
