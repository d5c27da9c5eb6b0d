#pragma once
// The DataRec tick: takes messages from the ring in arrival order, records
// each one when the message log is recording, and routes it by its type
// letter. A tick takes messages until the ring is empty or its time budget is
// spent, then returns to the event loop. While messages are pending the ticks
// run back to back; DataRec stops when the ring is empty and starts again
// when a message is stored.
//
// A handler may wait with events running (Yield). A Qt timer does not fire
// inside its own slot, so every level of such nesting has a timer of its own:
// the tick that waits arms the next level's timer, which takes the messages
// that are pending or arrive during the wait. Every tick takes from the front
// of the ring, so each message is taken once and in arrival order; the
// message whose handler waits finishes after the ones taken inside its wait.

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

class AckIndicator;
class Clock;
class MessageRing;
class MonitorView;
struct Settings;

// Sees the type letter of every message the dispatcher takes, just before it
// is handled. It must cost next to nothing: it runs once per message.
class DispatchTap {
 public:
  virtual ~DispatchTap() = default;
  virtual void taken(char type) = 0;
};

class Dispatcher : public QObject {
  Q_OBJECT

 public:
  Dispatcher(MessageRing &ring, AckIndicator &ack, MonitorView &view, const Settings &settings,
             const Clock &clock, QObject *parent = nullptr);
  ~Dispatcher() override;

  // Time a tick may spend taking messages before it returns to the event
  // loop: short enough for input and screen updates to run between ticks,
  // long enough for a burst to be taken at the logic's pace.
  static constexpr qint64 kTickBudgetNs = 4'000'000;
  // Messages taken between two readings of the budget clock: most messages
  // cost well under a microsecond, and a reading of the clock costs a
  // twentieth of that.
  static constexpr int kMessagesPerReading = 8;
  // Whether the handler of a message of this type may hold the thread far
  // past the budget: an alarm (its melody, its page, a box) and a broadcast
  // (its tones). The clock is read after each of them, so that two such
  // handlers never share a tick.
  static constexpr bool mayBlock(char type) { return type == 'A' || type == '@'; }

  // How DataRec paces the messages. OnePerMillisecond takes one message per
  // tick at a 1 ms interval; the flood benchmark uses it for comparison.
  enum class Pacing { Batches, OnePerMillisecond };

  // Monotonic nanoseconds the tick budget is measured with (tests inject one).
  using BudgetClock = std::function<qint64()>;

  // Tick of DataRec: takes and handles the pending messages, in arrival
  // order, until the ring is empty or the tick budget is spent.
  void tick();
  // Whether a DataRec timer (of any nesting level) is running.
  bool dataRecActive() const;
  // Stops DataRec at the end of the program; a message stored afterwards
  // starts it again.
  void stop();

  void setPacing(Pacing pacing);
  Pacing pacing() const { return pacing_; }
  void setBudgetClock(BudgetClock clock);
  // Number of ticks running now (more than one inside a handler's wait).
  int tickDepth() const { return depth_; }
  // The tap that sees each message taken; none by default. It must outlive
  // the dispatcher or be removed (nullptr) first.
  void setTap(DispatchTap *tap) { tap_ = tap; }

 private:
  void wake();
  // The timer that takes messages at nesting level `level` (0 is DataRec).
  QTimer &levelTimer(int level);
  // After a tick: the timer of the current level runs while messages are
  // pending, deeper ones are stopped.
  void settleTimers();
  // Takes and handles the oldest message; type is its type letter.
  bool takeOne(char &type);
  void handle(QByteArray &text);
  void positiveReply(const QByteArray &payload);
  void negativeReply(const QByteArray &payload);
  void status(const QByteArray &payload);
  void clock(const QByteArray &payload);

  MessageRing &ring_;
  AckIndicator &ack_;
  MonitorView &view_;
  const Settings &settings_;
  const Clock &clock_;
  QTimer DataRec;
  std::vector<std::unique_ptr<QTimer>> nested_;  // levels 1, 2, ...
  int depth_ = 0;
  bool stopped_ = false;  // by stop(), until the next message is stored
  Pacing pacing_ = Pacing::Batches;
  BudgetClock budgetClock_;
  DispatchTap *tap_ = nullptr;
};
