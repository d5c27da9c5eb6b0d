#include "relay/Dispatcher.h"

#include <chrono>

#include "app/Settings.h"
#include "platform/Clock.h"
#include "platform/VbText.h"
#include "relay/AckIndicator.h"
#include "relay/Fields.h"
#include "relay/MessageRing.h"
#include "relay/MonitorView.h"

namespace {
constexpr int kSpanLabels = 16;

QString letter(char c) { return QString(QLatin1Char(c)); }
}  // namespace

Dispatcher::Dispatcher(MessageRing &ring, AckIndicator &ack, MonitorView &view,
                       const Settings &settings, const Clock &clock, QObject *parent)
    : QObject(parent),
      ring_(ring),
      ack_(ack),
      view_(view),
      settings_(settings),
      clock_(clock),
      budgetClock_([] {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
      }) {
  // A child, so that the dispatcher takes it along to another thread.
  DataRec.setParent(this);
  DataRec.setInterval(0);
  connect(&DataRec, &QTimer::timeout, this, &Dispatcher::tick);
  ring_.setStoreListener([this] { wake(); });
  if (ring_.pendingCount() > 0) DataRec.start();
}

// The listener captures this, so it must not stay in the ring after the dispatcher has gone.
Dispatcher::~Dispatcher() { ring_.setStoreListener({}); }

void Dispatcher::setPacing(Pacing pacing) {
  pacing_ = pacing;
  const int interval = pacing == Pacing::OnePerMillisecond ? 1 : 0;
  // Timers created later copy DataRec's interval in levelTimer, so only the existing ones need
  // changing below.
  DataRec.setInterval(interval);
  for (const auto &t : nested_) t->setInterval(interval);
}

void Dispatcher::setBudgetClock(BudgetClock clock) {
  // An empty function is ignored, because tick calls the clock without a check.
  if (clock) budgetClock_ = std::move(clock);
}

QTimer &Dispatcher::levelTimer(int level) {
  if (level <= 0) return DataRec;
  while (static_cast<int>(nested_.size()) < level) {
    auto t = std::make_unique<QTimer>(this);  // a child: it moves with the dispatcher
    t->setInterval(DataRec.interval());
    connect(t.get(), &QTimer::timeout, this, &Dispatcher::tick);
    nested_.push_back(std::move(t));
  }
  return *nested_[static_cast<std::size_t>(level - 1)];
}

bool Dispatcher::dataRecActive() const {
  if (DataRec.isActive()) return true;
  for (const auto &t : nested_)
    if (t->isActive()) return true;
  return false;
}

// Leaves the messages in the ring. A tick still running ends after its current message, unless
// another is stored first.
void Dispatcher::stop() {
  stopped_ = true;
  DataRec.stop();
  for (const auto &t : nested_) t->stop();
}

void Dispatcher::wake() {
  stopped_ = false;
  // Outside any tick this starts DataRec; inside a handler's wait it starts
  // the timer of the level below the waiting tick, which can fire there.
  QTimer &t = levelTimer(depth_);
  if (!t.isActive()) t.start();
}

void Dispatcher::settleTimers() {
  // Index i holds level i + 1, so this stops the levels deeper than the current one. At depth 0
  // those are all the nested timers, and only DataRec may go on.
  for (std::size_t i = static_cast<std::size_t>(depth_); i < nested_.size(); ++i)
    nested_[i]->stop();
  QTimer &current = levelTimer(depth_);
  if (ring_.pendingCount() < 1 || stopped_)
    current.stop();
  else if (!current.isActive())
    current.start();
}

void Dispatcher::tick() {
  if (ring_.pendingCount() < 1) {
    settleTimers();
    return;
  }
  ++depth_;
  // Should a handler of this tick wait with events running, the next
  // level's timer takes the messages behind this one inside the wait.
  QTimer &inner = levelTimer(depth_);
  if (!inner.isActive()) inner.start();
  const qint64 start = budgetClock_();
  char type = '\0';
  for (int taken = 1; takeOne(type); ++taken) {
    // Stopped by a handler (the window is closing): no further message.
    if (stopped_ || pacing_ == Pacing::OnePerMillisecond) break;
    if ((mayBlock(type) || taken % kMessagesPerReading == 0) &&
        budgetClock_() - start >= kTickBudgetNs)
      break;
  }
  --depth_;
  settleTimers();
}

bool Dispatcher::takeOne(char &type) {
  QByteArray text;
  if (!ring_.take(text)) return false;
  type = text.isEmpty() ? '\0' : text.at(0);
  // Each step stands alone: whatever one of them throws, the next one runs
  // and DataRec keeps going.
  try {
    if (view_.logMsgsChecked()) {
      const quint32 offset =
          static_cast<quint32>(clock_.tickMs()) - static_cast<quint32>(view_.recordStartTick());
      view_.recordMessage(static_cast<qint32>(offset), text);
    }
  } catch (...) {
  }
  try {
    view_.setPendingCount(ring_.pendingCount());
  } catch (...) {
  }
  if (tap_ != nullptr && !text.isEmpty()) tap_->taken(text.at(0));
  try {
    handle(text);
  } catch (...) {
  }
  // The array holds the next message the link stores, unless a handler kept
  // the message.
  ring_.recycle(std::move(text));
  return true;
}

void Dispatcher::handle(QByteArray &text) {
  if (text.isEmpty()) return;
  const char type = text.at(0);
  // The payload is the text without its type letter: dropping the front of
  // an array of our own moves its start, with no copy.
  text.remove(0, 1);
  const QByteArray &payload = text;
  switch (type) {
    case 'A':
      view_.alarm(payload);
      break;
    case 'I':
      view_.debugPrint(fields::shown(payload));
      break;
    case 't':
      view_.channelStatus(payload);
      break;
    case 'p':
      view_.peerList(payload);
      break;
    case 'g':
      view_.summaryRow(payload);
      break;
    case 'G':
      view_.linkLoad(payload);
      break;
    case 'c':
    case 'C':
      view_.callInfo(payload);
      break;
    case '+':
      positiveReply(payload);
      break;
    case '-':
      negativeReply(payload);
      break;
    case 'S':
      status(payload);
      break;
    case 'W':
      view_.watchdogReset();
      break;
    case 'D':
      ack_.show(letter('D'), colours::Green);
      ack_.enableTimer1();
      break;
    case '!':
      view_.monitorsList(payload);
      break;
    case '@':
      view_.broadcast(payload);
      break;
    case 'T':
      clock(payload);
      break;
    default:
      break;  // not a type of the table
  }
}

// Every branch reaches the timer start at the end, so even a "V" reply, which paints nothing,
// sends the indicator to grey a second later.
void Dispatcher::positiveReply(const QByteArray &payload) {
  const char replyLetter = payload.isEmpty() ? '\0' : payload.at(0);
  switch (replyLetter) {
    case 'C':
      if (payload.size() >= 2) {
        // The span the relay reports on; 0 (no span) when it is no 16-bit number.
        const int n = vb::toInt16(fields::numberAt(payload, 2)).value_or(0);
        // For payload "C3" the number starts at position 2 and n is 3: once startup is done span 3
        // turns red, and the other traced spans go to the button colour. Before that, span 3 keeps
        // the colour it has.
        const bool started = view_.startupDone();
        for (const int k : view_.traceSpans()) {
          if (k != n)
            view_.setTraceBackground(k, TraceBack::ButtonFace);
          else if (started)
            view_.setTraceBackground(k, TraceBack::Red);
        }
        ack_.show(letter('C'), colours::Green);
      }
      break;
    case 'V':
      break;
    case 'W':
      ack_.show(letter('W'), colours::Green);
      view_.keepAliveAcked();
      break;
    case 'M':
    case 'm':
      view_.setNoRouteChecked(replyLetter == 'M');
      ack_.show(letter(replyLetter), colours::Green);
      break;
    case 'E':
    case 'e':
      view_.setPrivileged(replyLetter == 'E');
      ack_.show(letter(replyLetter), colours::Green);
      break;
    default:
      ack_.show(fields::shown(payload.left(1)), colours::Green);
      break;
  }
  ack_.enableTimer1();
}

// The D, N and S replies leave the indicator's letter and colour alone, but the timer still runs,
// and its rested() signal is what lets the window grey the NoRoute box.
void Dispatcher::negativeReply(const QByteArray &payload) {
  const char replyLetter = payload.isEmpty() ? '\0' : payload.at(0);
  const QByteArray rest = payload.mid(1);
  switch (replyLetter) {
    case 'D':
      view_.setNoRoute(colours::Blue, QStringLiteral("DstUnk") + fields::shown(rest));
      break;
    case 'N':
      if (fields::numberAt(payload, 2) != 0.0)
        view_.setNoRoute(colours::Red, fields::shown(rest) + QStringLiteral(" calls"));
      else
        view_.setNoRoute(colours::Green, QString());
      break;
    case 'S':
      view_.disableActionsMenu();
      view_.hideBusyControls();
      view_.hideTraceAll();
      break;
    default:
      ack_.show(fields::shown(payload.left(1)), colours::Red);
      break;
  }
  ack_.enableTimer1();
}

void Dispatcher::status(const QByteArray &payload) {
  using fields::commaAfter;
  // Name, unused number, relay version, interface name, bandwidth, then up
  // to 16 span texts each followed by ",".
  const qsizetype c1 = commaAfter(payload, 0);
  // c1 is the position of the comma itself, so the name is c1 - 1 long: in "AB,0," c1 is 3 and the
  // name is "AB".
  if (c1 > 0)
    view_.setMainCaption(settings_.WindowTitle + QLatin1Char(' ') +
                         fields::shown(QByteArrayView(payload).first(c1 - 1)));

  const qsizetype c2 = commaAfter(payload, c1);
  const qsizetype c3 = commaAfter(payload, c2);
  if (const auto version = fields::between(payload, c2, c3))
    view_.setRelayV(fields::shown(fields::trimBlanks(*version)));

  const qsizetype c4 = commaAfter(payload, c3);
  if (const auto name = fields::between(payload, c3, c4))
    view_.setInterfaceName(fields::shown(fields::trimBlanks(*name)));

  // The shown bandwidth only grows. The comparison is made in 32 bits so that
  // links of 32.768 Mbit/s and more are shown too.
  const double v = fields::numberAt(payload, c4 + 1) / 1000.0;
  // A field of 1544000 gives 1544 and the caption " 1544", whose leading blank val skips when it
  // is read back. A number too big for 32 bits leaves the caption alone.
  if (const auto b = vb::toInt32(v)) {
    if (vb::val(view_.interfaceBwCaption()) < *b) view_.setInterfaceBwCaption(vb::numberText(v));
  }

  qsizetype c = commaAfter(payload, c4);
  // Without a comma after the bandwidth no span caption changes, but the S is still acknowledged.
  if (c != 0) {
    for (int i = 1; i <= kSpanLabels; ++i) {
      view_.setTraceCaption(i, QStringLiteral("Span ") + QString::number(i) + QLatin1Char(' ') +
                                   fields::shown(fields::midAt(payload, c + 1, 3)));
      c = commaAfter(payload, c);
      // A span list shorter than 16 ends the whole handler: no acknowledgement.
      if (c == 0) return;
    }
  }

  ack_.show(letter('S'), colours::Green);
  ack_.enableTimer1();
}

void Dispatcher::clock(const QByteArray &payload) {
  view_.setBoxClock(fields::shown(payload));
  // A clock message also resets a watchdog count of 51 or more; exactly 50 is left alone.
  if (view_.watchdogCount() > 50) view_.watchdogReset();
}
