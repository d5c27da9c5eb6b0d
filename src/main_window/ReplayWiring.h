#pragma once
// Wires the replay bar to Play Log File: the checkable "Replay controls"
// item after the Log File submenu of Options, kept as the preference
// "replay/bar". While it is on, a playback is run by a replay engine with
// the bar shown over it; while it is off, Play Log File plays the log at the
// recorded pace as it always has, and nothing of the replay is made.
//
// When a log starts playing, what its messages build in the monitor is
// noted: the channel table's contents, the span labels' captions and the
// alarm list's lines. Going back to the first record (a seek backwards, the
// previous alarm, a loop) puts that back before the log is fed again, so
// the state reached is the one playing to that point gives; the same state
// noted on the way lets the engine go back from a point near the target
// instead. The link load, the summaries and the debug window are left as
// they stand.
//
// What a replay feeds is a review, not news from the relay: the alarm
// handling and the metrics ask replayedOffset() about the message being
// handled, and a replayed one neither notifies, pages, repeats nor counts as
// relay traffic.

#include <QList>
#include <QObject>
#include <QPointer>
#include <map>
#include <memory>
#include <optional>

#include "alarms/AlarmList.h"
#include "gateway_view/ChannelTable.h"
#include "replay/ReplayedMessages.h"

class Dialogs;
class MonitorMain;
class MonitorSession;
class QAction;

namespace replay {
class ReplayBar;
class ReplayEngine;
}  // namespace replay

class ReplayWiring : public QObject {
  Q_OBJECT

 public:
  static inline const QString kBarOn = QStringLiteral("replay/bar");

  ReplayWiring(MonitorMain &window, MonitorSession &session, Dialogs &dialogs);
  ~ReplayWiring() override;

  QAction *menuItem() const { return menuItem_; }
  // The engine and bar of the playback running now (or the last one).
  replay::ReplayEngine *engine() const { return engine_.get(); }
  replay::ReplayBar *bar() const;
  // The recorded offset of the message the dispatcher took last, when a
  // replay under the bar fed it; nothing for a message from the relay, and
  // for every message of a playback with the bar switched off.
  std::optional<qint32> replayedOffset() { return replayed_.taken(); }

 private:
  void apply();
  bool start(const QString &path);
  void stop();
  // Handles the messages waiting in the ring now, without returning to the
  // event loop: nothing is painted in between.
  void drain();
  // The state before the log, noted and put back.
  void takeSnapshot();
  void restoreSnapshot();

  MonitorMain &w_;
  MonitorSession &session_;
  Dialogs &dialogs_;
  QAction *menuItem_ = nullptr;
  // Sounds and paging, switched off while a seek feeds.
  // The switches a seek turned off, to be turned on again after it.
  bool heldSounds_ = false;
  bool heldPager_ = false;
  std::unique_ptr<replay::ReplayEngine> engine_;
  QPointer<replay::ReplayBar> bar_;
  struct Snapshot {
    ChannelTable::Contents table;
    std::map<qint16, QString> spanCaptions;
    AlarmList::Mark alarms;
  };
  // What the log's messages build now, and that given back.
  Snapshot current();
  void putBack(const Snapshot &s);
  std::optional<Snapshot> snapshot_;
  replay::ReplayedMessages replayed_;
};
