/*
 * Simulates a telephone gateway: a table of channels whose calls pass through setup, talk and
 * clearing, fed by random arrivals for a fixed set of dial peers. tick() turns real time into
 * simulated milliseconds and run() ends due phases, restores spans and offers new calls,
 * collecting events for the caller to publish. startInitialTraffic() belongs before the first
 * tick, as it sets the clock back to zero. Commands such as busy-out and test calls work on the
 * same channel table. Finished calls go to history_, from which summaryRows() answers, after
 * filling in the time before the start on first use.
 */
#include "Gateway.h"

#include <QtMath>
#include <algorithm>
#include <array>
#include <cmath>

namespace sim {

namespace {

struct Codec {
  const char *name;
  int bitsPerSecond;  // on the wire, with packet overhead
};

constexpr std::array<Codec, 4> kCodecs{{
    {"G.711u", 87200},
    {"G.711a", 87200},
    {"G.729", 31200},
    {"G.723.1", 21900},
}};
constexpr Codec kFax{"T.38", 40000};

struct DialPeer {
  int id;
  const char *address;
  int codec;     // index into kCodecs
  double share;  // of the load spread over the dial peers
};

// Several distinct dial peers; ids above 31 give the monitor's second colour
// phase for incoming calls. Near peers speak G.711, far ones compress.
constexpr std::array<DialPeer, 8> kDialPeers{{
    {1, "10.1.2.3", 0, 0.22},
    {7, "10.1.2.7", 1, 0.18},
    {12, "10.1.3.12", 1, 0.15},
    {45, "10.2.0.45", 2, 0.12},
    {101, "10.2.1.101", 0, 0.10},
    {2001, "172.16.20.1", 2, 0.10},
    {30170, "192.168.30.170", 3, 0.08},
    {65000, "192.168.65.10", 2, 0.05},
}};

constexpr int kBackgroundInBits = 14000;  // signalling and management
constexpr int kBackgroundOutBits = 9000;
constexpr qint64 kBaseUptimeMinutes = ((23 * 24) + 4) * 60 + 17;
constexpr double kE1BusyHourErlangs = 18;
constexpr double kT1BusyHourErlangs = 14;
constexpr double kWarmUpMs = 20 * 60 * 1000;
constexpr double kWarmUpStepMs = 1000;
// Span events, per span: a loss of signal every two hours or so, lasting
// 20 to 90 s; a minor alarm (slip, CRC threshold) every half hour or so.
constexpr double kLosMeanMs = 2 * 3600 * 1000;
constexpr double kMinorAlarmMeanMs = 30 * 60 * 1000;
// Used as chance(stepMs / mean) in each step, the first for one talking channel, the second for
// the whole gateway: a step of 1000 ms gives 1 in 40 and 1 in 20.
constexpr double kQualityChangeMeanMs = 40000;
constexpr double kCrcErrorMeanMs = 20000;
constexpr double kTestSetupMs = 1000;
constexpr double kTestTalkMs = 10000;
constexpr double kTestClearMs = 600;
constexpr double kCutClearMs = 500;
// Mixed into the seed so that the filled-in past and the answers to commands have random streams
// of their own. A ping or a summary request then does not shift the draws of the live traffic.
constexpr quint64 kYesterdaySeed = 0x9E3779B97F4A7C15ULL;
constexpr quint64 kCommandSeed = 0xC2B2AE3D27D4EB4FULL;
constexpr qint64 kDayMs = 24LL * 3600 * 1000;

// Hours are not wrapped at a day and fractions of a second are cut off: 3725900 ms gives
// "01:02:05".
QByteArray duration(double ms) {
  const auto s = static_cast<qint64>(ms / 1000);
  return QByteArray::number(s / 3600).rightJustified(2, '0') + ':' +
         QByteArray::number(s / 60 % 60).rightJustified(2, '0') + ':' +
         QByteArray::number(s % 60).rightJustified(2, '0');
}

const DialPeer &peerAt(int i) { return kDialPeers[static_cast<size_t>(i)]; }

}  // namespace

// Takes what it can read and skips the rest: "101-105, x, 230-225" gives 101 to 105 and 225 to
// 230. Numbers are not checked against existing channels here; busyOut() and returnToService()
// simply find no match.
QList<ChannelRange> parseChannelList(QByteArrayView list) {
  QList<ChannelRange> ranges;
  const QList<QByteArray> items = list.toByteArray().split(',');
  for (const QByteArray &raw : items) {
    const QByteArray item = raw.trimmed();
    if (item.isEmpty()) continue;
    // The search starts at the second character, so a leading minus sign belongs to the number and
    // is not taken for a range.
    const qsizetype dash = item.indexOf('-', 1);
    bool ok1 = false;
    bool ok2 = false;
    if (dash < 0) {
      const int n = item.toInt(&ok1);
      if (ok1) ranges.append({n, n});
      continue;
    }
    const int a = item.first(dash).trimmed().toInt(&ok1);
    const int b = item.sliced(dash + 1).trimmed().toInt(&ok2);
    if (ok1 && ok2) ranges.append({qMin(a, b), qMax(a, b)});
  }
  return ranges;
}

Gateway::Gateway(int spans, quint64 seed, int tickMs, const TrafficOptions &traffic)
    : spans_(qBound(1, spans, kMaxSpans)),
      ds0PerSpan_(traffic.spanType == TrafficOptions::SpanType::T1 ? kDs0PerT1 : kDs0PerSpan),
      tickMs_(qMax(1, tickMs)),
      model_(traffic),
      draws_(seed),
      commandDraws_(seed ^ kCommandSeed),
      seed_(seed),
      losUntilMs_(static_cast<size_t>(kMaxSpans), -kNever),
      spanDown_(static_cast<size_t>(kMaxSpans), false) {
  // Channels are stored span by span and DS0 by DS0, which index() relies on. The number is span
  // times 100 plus DS0, so DS0 7 of span 2 is channel 207.
  for (int s = 1; s <= spans_; ++s) {
    for (int d = 1; d <= ds0PerSpan_; ++d) {
      Channel c;
      c.number = s * 100 + d;
      channels_.push_back(c);
    }
  }
  // Peers with a load of their own keep it; the others share the rest.
  const double perSpan =
      traffic.spanType == TrafficOptions::SpanType::T1 ? kT1BusyHourErlangs : kE1BusyHourErlangs;
  // A negative load means none was given, and the default grows with the spans: two E1 spans get
  // 36 erlangs.
  const double shared = traffic.erlangs >= 0 ? traffic.erlangs : perSpan * spans_;
  std::vector<std::optional<double>> own(kDialPeers.size());
  double sharesLeft = 0;
  for (size_t i = 0; i < kDialPeers.size(); ++i) {
    for (const auto &[id, erlangs] : traffic.peerErlangs) {
      // For a repeated id the last entry counts, and a negative load becomes zero.
      if (id == kDialPeers[i].id) own[i] = qMax(0.0, erlangs);
    }
    if (!own[i]) sharesLeft += kDialPeers[i].share;
  }
  for (size_t i = 0; i < kDialPeers.size(); ++i) {
    // Loads of their own come on top of `shared`, which is divided among the remaining peers. If
    // only peer 1 has one, the shares left add up to 0.78, and of 18 shared erlangs peer 7 gets 18
    // x 0.18 / 0.78, about 4.15. When each peer has its own load, sharesLeft is zero but the
    // division is not reached.
    peerErlangs_.push_back(own[i] ? *own[i] : shared * kDialPeers[i].share / sharesLeft);
  }
}

// Place of a channel number in channels_, or -1 when there is no such channel; callers must test
// for that before using it as an index. With 24 DS0s per span, channel 203 is at 24 + 2 = 26.
int Gateway::index(int ch) const {
  const int s = ch / 100;
  const int d = ch % 100;
  if (ch < 0 || s < 1 || s > spans_ || d < 1 || d > ds0PerSpan_) return -1;
  return (s - 1) * ds0PerSpan_ + (d - 1);
}

QList<int> Gateway::channelNumbers() const {
  QList<int> out;
  out.reserve(static_cast<qsizetype>(channels_.size()));
  for (const Channel &c : channels_) out.append(c.number);
  return out;
}

bool Gateway::inUse(int ch) const {
  const int i = index(ch);
  return i >= 0 && channels_[static_cast<size_t>(i)].phase != Phase::Idle;
}

// An incoming call adds 8 to the code: setup is 3 or 11, talk 2 or 10, fax 22 or 30, clearing 5 or
// 13. Setup from an unknown caller (14) and a test call in talk (21) have fixed codes. An unknown
// channel gives 0, the same as a free one.
int Gateway::stateCode(int ch) const {
  const int i = index(ch);
  if (i < 0) return 0;
  const Channel &c = channels_[static_cast<size_t>(i)];
  const int in = c.plan.incoming ? 8 : 0;
  switch (c.phase) {
    case Phase::Idle:
      return c.busied ? 1 : 0;
    case Phase::Setup:
      return c.unknownCaller ? 14 : 3 + in;
    case Phase::Talk:
      if (c.testCall) return 21;
      return (c.plan.fax ? 22 : 2) + in;
    case Phase::Clearing:
      return 5 + in;
  }
  return 0;
}

// Span times 10 plus the block of kDs0PerGroup channels, counted from 0: channel 201 is in group
// 20. peerList() and summaryRows() number the groups the same way.
int Gateway::group(const Channel &c) const {
  return span(c) * 10 + (c.number % 100 - 1) / kDs0PerGroup;
}

bool Gateway::available(const Channel &c) const {
  return c.phase == Phase::Idle && !c.busied && !spanDown(span(c));
}

double Gateway::minuteOfDay(double ms) const {
  // clockMinutes is the time of day at simulated time 0: with 1430, a moment 20 minutes later is
  // minute 10 of the next day.
  return std::fmod(model_.options().clockMinutes + ms / 60000.0, 1440.0);
}

qint64 Gateway::slotOf(double ms) const {
  const double fromMidnight = model_.options().clockMinutes * 60000.0 + ms;
  // floor() is needed before the start, as a plain cast rounds towards zero: one minute before the
  // first midnight is slot -1, not 0.
  return static_cast<qint64>(std::floor(fromMidnight / CallHistory::kSlotMs));
}

QByteArray Gateway::statusPayload(int ch, bool groupMode) const {
  const int i = index(ch);
  if (i < 0) return {};
  const Channel &c = channels_[static_cast<size_t>(i)];
  // Without group mode an idle channel reports peer 0. The quality figures are sent only during
  // talk.
  int peer = 0;
  if (groupMode) {
    peer = group(c);
  } else if (c.phase != Phase::Idle) {
    peer = peerAt(c.peer).id;
  }
  const bool talking = c.phase == Phase::Talk;
  return QByteArray::number(ch) + ',' + QByteArray::number(peer) + ',' +
         QByteArray::number(stateCode(ch)) + ',' + QByteArray::number(talking ? c.red : 0) + ',' +
         QByteArray::number(talking ? c.blue : 0);
}

QByteArray Gateway::callText(int ch) const {
  const int i = index(ch);
  if (i < 0) return {};
  const Channel &c = channels_[static_cast<size_t>(i)];
  // A call in talk tells how long it has talked so far.
  if (c.phase == Phase::Talk) return textOf(c, c.plan.talkMs - (c.phaseEndMs - nowMs_));
  return c.text;
}

QByteArray Gateway::spanStatus(int span) const {
  // The three answers are all three characters long, "up " with its trailing space included.
  if (span < 1 || span > spans_) return "---";
  return spanDown(span) ? "LOS" : "up ";
}

void Gateway::setQuality(Channel &c) {
  if (draws_.chance(0.15)) {
    // A poor call: loss (red) or jitter (blue) well above the rest.
    c.red = draws_.chance(0.5) ? draws_.integer(20, 60) : draws_.integer(0, 5);
    // Red above 5 can only come from the high draw, so this test tells which of the two went
    // wrong, and the other figure stays low.
    c.blue = c.red > 5 ? draws_.integer(0, 10) : draws_.integer(20, 60);
  } else {
    c.red = draws_.integer(0, 8);
    c.blue = draws_.integer(0, 8);
  }
}

// Has to follow the changes to phase, plan and talkedMs, and come before emitChannel(), which
// copies the stored text into its event.
void Gateway::updateText(Channel &c) { c.text = textOf(c, c.talkedMs); }

QByteArray Gateway::textOf(const Channel &c, double talkMs) const {
  // During setup a fax call still shows the codec of its peer.
  const bool fax = c.plan.fax && c.phase != Phase::Setup;
  const char *codec = fax ? kFax.name : kCodecs[static_cast<size_t>(peerAt(c.peer).codec)].name;
  const QByteArray head = QByteArray::number(c.number) + " -> " + peerAt(c.peer).address + ' ' +
                          codec + ' ' + duration(talkMs) + ' ';
  QByteArray what;
  switch (c.phase) {
    case Phase::Setup:
      what = c.unknownCaller ? "setup in unknown caller"
                             : (c.plan.incoming ? "setup in" : "setup out");
      break;
    case Phase::Talk:
      what = fax ? "fax " : "";
      what += c.plan.incoming ? "connected in" : "connected out";
      break;
    case Phase::Clearing:
      what = "cleared cause " + QByteArray::number(c.plan.cause);
      break;
    case Phase::Idle:
      break;
  }
  if (c.testCall) what += " test call to " + c.dialled;
  return head + what;
}

void Gateway::emitChannel(const Channel &c, GatewayEvents &ev, bool withText) const {
  ev.append({GatewayEvent::Kind::Status, c.number, {}, false});
  if (withText) ev.append({GatewayEvent::Kind::CallText, c.number, c.text, false});
}

// Books a call once, in the half hour it began in, under both its peer's address and its DS0
// group. Calls marked as recorded from the start, those of the warm-up and test calls, are never
// booked.
void Gateway::record(Channel &c) {
  if (c.recorded) return;
  c.recorded = true;
  const qint64 slot = slotOf(c.startMs);
  history_.add(peerAt(c.peer).address, slot, c.answered, c.talkedMs, c.plan.setupMs);
  history_.add(QByteArray::number(group(c)), slot, c.answered, c.talkedMs, c.plan.setupMs);
}

void Gateway::offer(int peer, double atMs, GatewayEvents &ev) {
  ++attempts_;
  const CallPlan plan = model_.plan(draws_);
  // Padded to four digits: a draw of 42 gives 5550042.
  const QByteArray number =
      "555" + QByteArray::number(draws_.integer(0, 9999)).rightJustified(4, '0');
  // All free channels are gathered first so that one can be picked at random.
  std::vector<size_t> free;
  for (size_t i = 0; i < channels_.size(); ++i) {
    if (available(channels_[i])) free.push_back(i);
  }
  if (free.empty()) {
    ++blocked_;
    // A blocked call never had a channel, so it is booked under its peer only and not under a DS0
    // group.
    if (!warmingUp_) history_.add(peerAt(peer).address, slotOf(atMs), false, 0, 0);
    const QByteArray address = peerAt(peer).address;
    const QByteArray route = plan.incoming ? number + " to " + address : address + " to " + number;
    ev.append({GatewayEvent::Kind::FailedCall, 0,
               "Failed call from " + route + ": cause 34 no circuit available", false});
    return;
  }
  Channel &c =
      channels_[free[static_cast<size_t>(draws_.integer(0, static_cast<int>(free.size()) - 1))]];
  c.phase = Phase::Setup;
  c.plan = plan;
  c.peer = peer;
  c.unknownCaller = plan.incoming && draws_.chance(0.05);
  c.testCall = false;
  c.answered = false;
  // Warm-up calls count as recorded already, because fillYesterday() supplies the history of the
  // time before the start.
  c.recorded = warmingUp_;
  c.red = 0;
  c.blue = 0;
  c.startMs = atMs;
  // Counted from the arrival, which may lie earlier than nowMs_ within the step. A setup that is
  // already over by then is advanced by the next run().
  c.phaseEndMs = atMs + plan.setupMs;
  c.talkedMs = 0;
  c.dialled = number;
  updateText(c);
  emitChannel(c, ev, true);
}

// Moves a call whose phase has ended into the next one. The new end is added to the old end and
// not to nowMs_, so coarse steps do not lengthen calls. With setup ending at 10000, 5000 ms of
// talk and 500 ms of clearing, a clock at 16000 takes the call through to idle in one run().
void Gateway::advance(Channel &c, GatewayEvents &ev) {
  switch (c.phase) {
    case Phase::Setup:
      // The unknown caller shows during setup only.
      c.unknownCaller = false;
      if (c.plan.outcome == CallPlan::Outcome::Answered) {
        c.phase = Phase::Talk;
        c.answered = true;
        c.phaseEndMs += c.plan.talkMs;
        if (!c.testCall) setQuality(c);
      } else {
        // A call that is neither answered nor failed is cleared without a failed-call report.
        if (c.plan.outcome == CallPlan::Outcome::Failed) {
          const FailureCause &f = failureCause(c.plan.cause);
          const QByteArray address = peerAt(c.peer).address;
          const QByteArray route =
              c.plan.incoming ? c.dialled + " to " + address : address + " to " + c.dialled;
          ev.append({GatewayEvent::Kind::FailedCall, 0,
                     "Failed call from " + route + ": cause " + QByteArray::number(f.cause) + ' ' +
                         f.text,
                     f.destinationUnknown});
        }
        c.phase = Phase::Clearing;
        c.phaseEndMs += c.plan.clearMs;
      }
      updateText(c);
      emitChannel(c, ev, true);
      break;
    case Phase::Talk:
      c.talkedMs = c.plan.talkMs;
      c.phase = Phase::Clearing;
      c.phaseEndMs += c.plan.clearMs;
      updateText(c);
      emitChannel(c, ev, true);
      break;
    case Phase::Clearing:
      // Booked when clearing ends, while the peer, start and talk time of the call are still in
      // place.
      record(c);
      c.phase = Phase::Idle;
      c.testCall = false;
      // A soft busy-out asked for during the call takes effect now.
      if (c.busyPending) {
        c.busyPending = false;
        c.busied = true;
        c.text = QByteArray::number(c.number) + " Blocked soft busyout";
        emitChannel(c, ev, true);
      } else {
        emitChannel(c, ev, false);
      }
      break;
    case Phase::Idle:
      break;
  }
}

void Gateway::cut(Channel &c, int cause) {
  // Must come before phaseEndMs is overwritten, as the remaining talk time is read from it. A call
  // cut during setup keeps a talk time of 0.
  if (c.phase == Phase::Talk) c.talkedMs = c.plan.talkMs - (c.phaseEndMs - nowMs_);
  c.plan.cause = cause;
  c.phase = Phase::Clearing;
  c.phaseEndMs = nowMs_ + kCutClearMs;
  updateText(c);
}

void Gateway::scheduleArrivals() {
  nextArrivalMs_.assign(kDialPeers.size(), kNever);
  for (size_t p = 0; p < kDialPeers.size(); ++p)
    nextArrivalMs_[p] = nextArrival(static_cast<int>(p), nowMs_);
}

double Gateway::nextArrival(int peer, double fromMs) {
  const double rate =
      model_.arrivalRate(peerErlangs_[static_cast<size_t>(peer)], minuteOfDay(fromMs));
  // The moment returned here is no arrival; run() asks for the rate again before it offers a call.
  if (rate <= 0) return fromMs + 60000;  // look again a minute later
  // The rate is in calls per millisecond: 0.0001 means a gap of 10 s on average.
  return fromMs + draws_.exponential(1.0 / rate);
}

// Moves the clock on by one step. Due phases end before new calls are offered, so a channel freed
// in this step can be taken again in it. Without traffic, calls still run to their end and spans
// come back, but no new calls arrive and the quality figures stay as they are.
void Gateway::run(double stepMs, bool traffic, GatewayEvents &ev) {
  nowMs_ += stepMs;
  for (Channel &c : channels_) {
    while (c.phase != Phase::Idle && c.phaseEndMs <= nowMs_) advance(c, ev);
  }
  for (int s = 1; s <= spans_; ++s) {
    const auto i = static_cast<size_t>(s - 1);
    // spanDown_ holds the state last announced, so the return of a signal is reported once.
    if (spanDown_[i] && !spanDown(s)) {
      spanDown_[i] = false;
      ev.append({GatewayEvent::Kind::Alarm, 0,
                 "#13 Span " + QByteArray::number(s) + " signal restored", false});
      ev.append({GatewayEvent::Kind::SpanState, 0, {}, false});
    }
  }
  if (!traffic) return;
  if (nextArrivalMs_.empty()) scheduleArrivals();
  for (Channel &c : channels_) {
    if (c.phase == Phase::Talk && !c.testCall && draws_.chance(stepMs / kQualityChangeMeanMs)) {
      setQuality(c);
      emitChannel(c, ev, false);
    }
  }
  for (size_t p = 0; p < kDialPeers.size(); ++p) {
    // A long step may hold several arrivals of one peer; each is offered at its own time.
    while (nextArrivalMs_[p] <= nowMs_) {
      const double at = nextArrivalMs_[p];
      const double rate = model_.arrivalRate(peerErlangs_[p], minuteOfDay(at));
      if (rate > 0) offer(static_cast<int>(p), at, ev);
      nextArrivalMs_[p] = nextArrival(static_cast<int>(p), at);
    }
  }
}

GatewayEvents Gateway::tick(bool traffic) {
  GatewayEvents ev;
  // A tick of 500 ms at speed 4 moves the simulation on by 2000 ms.
  const double stepMs = tickMs_ * model_.options().speed;
  run(stepMs, traffic, ev);
  if (traffic && model_.options().spanEvents) spanEvents(ev, stepMs);
  return ev;
}

void Gateway::spanEvents(GatewayEvents &ev, double stepMs) {
  if (draws_.chance(stepMs / kCrcErrorMeanMs)) ++crcCount_;
  for (int s = 1; s <= spans_; ++s) {
    // A span that is down can neither lose its signal again nor raise a minor alarm. Of the
    // others, each has at most one of the two events per step.
    if (spanDown(s)) continue;
    if (draws_.chance(stepMs / kLosMeanMs)) {
      crcCount_ += static_cast<quint64>(draws_.integer(500, 2000));
      goDown(s, nowMs_ + draws_.uniform(20000, 90000), ev);
    } else if (draws_.chance(stepMs / kMinorAlarmMeanMs)) {
      const bool slip = draws_.chance(0.5);
      // A frame slip leaves the CRC count as it is.
      if (!slip) crcCount_ += static_cast<quint64>(draws_.integer(100, 400));
      ev.append({GatewayEvent::Kind::Alarm, 0,
                 (slip ? "#31 Span " : "#32 Span ") + QByteArray::number(s) +
                     (slip ? " frame slip" : " CRC error threshold crossed"),
                 false});
    }
  }
}

void Gateway::goDown(int s, double untilMs, GatewayEvents &ev) {
  losUntilMs_[static_cast<size_t>(s - 1)] = untilMs;
  spanDown_[static_cast<size_t>(s - 1)] = true;
  ev.append({GatewayEvent::Kind::Alarm, 0, "#12 Span " + QByteArray::number(s) + " loss of signal",
             false});
  ev.append({GatewayEvent::Kind::SpanState, 0, {}, false});
  for (Channel &c : channels_) {
    // Calls already clearing finish by themselves. The cut ones go through clearing too, so
    // advance() later books them and frees their channels.
    if (span(c) != s || c.phase == Phase::Idle || c.phase == Phase::Clearing) continue;
    cut(c, 38);
    emitChannel(c, ev, true);
  }
}

GatewayEvents Gateway::setSpanDown(int s, bool down) {
  GatewayEvents ev;
  // An unknown span, or one already in the wanted state, gives no events.
  if (s < 1 || s > spans_ || spanDown(s) == down) return ev;
  if (down) {
    // No end is set, so run() does not bring the span back by itself.
    goDown(s, kNever, ev);
  } else {
    losUntilMs_[static_cast<size_t>(s - 1)] = -kNever;
    // Cleared together with the end time, otherwise run() would announce the return a second time.
    spanDown_[static_cast<size_t>(s - 1)] = false;
    ev.append({GatewayEvent::Kind::Alarm, 0,
               "#13 Span " + QByteArray::number(s) + " signal restored", false});
    ev.append({GatewayEvent::Kind::SpanState, 0, {}, false});
  }
  return ev;
}

// Runs the 20 minutes before time 0 in steps of a second and throws the events away, so the
// simulator starts with calls in progress. These keep their end times and run on after the start,
// while the counters begin at zero.
void Gateway::startInitialTraffic() {
  warmingUp_ = true;
  nowMs_ = -kWarmUpMs;
  scheduleArrivals();
  GatewayEvents ignored;
  while (nowMs_ < 0) {
    // The last step is cut short if needed, so the clock stops at exactly 0.
    run(qMin(kWarmUpStepMs, -nowMs_), true, ignored);
    ignored.clear();
  }
  nowMs_ = 0;
  warmingUp_ = false;
  attempts_ = 0;
  blocked_ = 0;
}

// A hard busy-out ends a call at once; a soft one lets it finish and only marks the channel. Idle
// channels go out of service immediately in both cases.
GatewayEvents Gateway::busyOut(const QList<ChannelRange> &list, bool hard, QList<int> *touched) {
  GatewayEvents ev;
  for (Channel &c : channels_) {
    const bool listed = std::any_of(list.begin(), list.end(), [&](const ChannelRange &r) {
      return c.number >= r.first && c.number <= r.last;
    });
    if (!listed) continue;
    if (touched) touched->append(c.number);
    if (c.phase != Phase::Idle && !hard) {
      c.busyPending = true;  // taken out of service when its call ends
      emitChannel(c, ev, false);
      continue;
    }
    if (c.phase != Phase::Idle) {
      cut(c, 16);
      // advance() will not see this call again, so it is booked here, after cut() has fixed its
      // talk time.
      record(c);
    }
    c.phase = Phase::Idle;
    c.testCall = false;
    c.busied = true;
    c.busyPending = false;
    c.text =
        QByteArray::number(c.number) + (hard ? " Blocked hard busyout" : " Blocked soft busyout");
    emitChannel(c, ev, true);
  }
  return ev;
}

GatewayEvents Gateway::returnToService(const QList<ChannelRange> &list, QList<int> *touched) {
  GatewayEvents ev;
  for (Channel &c : channels_) {
    const bool listed = std::any_of(list.begin(), list.end(), [&](const ChannelRange &r) {
      return c.number >= r.first && c.number <= r.last;
    });
    if (!listed) continue;
    if (touched) touched->append(c.number);
    // A soft busy-out still waiting for its call to end is withdrawn as well. The channel then
    // keeps the text of that call, and the "in service" text is for idle channels only.
    const bool wasOut = c.busied || c.busyPending;
    c.busied = false;
    c.busyPending = false;
    if (wasOut && c.phase == Phase::Idle) c.text = QByteArray::number(c.number) + " in service";
    emitChannel(c, ev, wasOut && c.phase == Phase::Idle);
  }
  return ev;
}

std::optional<int> Gateway::startTestCall(const QByteArray &number, GatewayEvents *events) {
  // Takes the first available channel in order, not a random one as offer() does.
  for (Channel &c : channels_) {
    if (!available(c)) continue;
    c.phase = Phase::Setup;
    c.plan = CallPlan{};
    c.plan.setupMs = kTestSetupMs;
    c.plan.talkMs = kTestTalkMs;
    c.plan.clearMs = kTestClearMs;
    c.peer = 0;
    c.unknownCaller = false;
    c.testCall = true;
    c.answered = false;
    c.recorded = true;  // not a peer's traffic
    c.red = 0;
    c.blue = 0;
    c.startMs = nowMs_;
    c.phaseEndMs = nowMs_ + kTestSetupMs;
    c.talkedMs = 0;
    c.dialled = number;
    updateText(c);
    GatewayEvents ev;
    emitChannel(c, ev, true);
    if (events) events->append(ev);
    return c.number;
  }
  return std::nullopt;
}

QByteArray Gateway::ping(int ch) {
  const QByteArray four = QByteArray::number(ch).rightJustified(4, '0');
  const int i = index(ch);
  if (i < 0) return "Ping " + four + ": no such channel";
  const Channel &c = channels_[static_cast<size_t>(i)];
  if (c.phase == Phase::Idle) {
    return "Ping " + four + (c.busied ? ": channel busied out" : ": channel idle, no far end");
  }
  // Each figure is built on the one before, which keeps min, avg and max in order; a call with
  // high blue gets longer times.
  const int lo = commandDraws_.integer(2, 12);
  const int avg = lo + commandDraws_.integer(0, 8) + c.blue / 4;
  const int hi = avg + commandDraws_.integer(0, 10) + c.blue / 2;
  // One packet is lost per 15 of red: 45 gives 3 lost and 2 received.
  const int lost = qMin(5, c.red / 15);
  return "Ping " + QByteArray(peerAt(c.peer).address) + " from " + QByteArray::number(ch) +
         ": 5 sent, " + QByteArray::number(5 - lost) + " received, round trip min/avg/max " +
         QByteArray::number(lo) + '/' + QByteArray::number(avg) + '/' + QByteArray::number(hi) +
         " ms";
}

// Sums the codec rates of the calls in talk, the same in both directions, over a fixed background.
// One G.729 call and an interval of 10 s give 14000 + 31200 = 45200 bit/s inbound, or 452000 bits.
// An interval below 1 counts as 1.
QByteArray Gateway::linkLoadPayload(int intervalSecs) const {
  const int secs = qMax(1, intervalSecs);
  qint64 inRate = kBackgroundInBits;
  qint64 outRate = kBackgroundOutBits;
  for (const Channel &c : channels_) {
    if (c.phase != Phase::Talk) continue;
    const int rate = c.plan.fax ? kFax.bitsPerSecond
                                : kCodecs[static_cast<size_t>(peerAt(c.peer).codec)].bitsPerSecond;
    inRate += rate;
    outRate += rate;
  }
  return uptimeText() + ",0," + QByteArray::number(secs) + ',' + QByteArray::number(inRate * secs) +
         ',' + QByteArray::number(inRate) + ',' + QByteArray::number(outRate * secs) + ',' +
         QByteArray::number(outRate) + ',' + QByteArray::number(crcCount_);
}

// Years, weeks, days, hours and minutes, with the simulated time added to the base. At the start,
// 23 days, 4 hours and 17 minutes read "00 03 2 04 17". The warm-up's negative clock counts as 0.
QByteArray Gateway::uptimeText() const {
  const qint64 minutes = kBaseUptimeMinutes + static_cast<qint64>(qMax(0.0, nowMs_) / 60000);
  const qint64 days = minutes / (24 * 60);
  auto two = [](qint64 v) { return QByteArray::number(v).rightJustified(2, '0'); };
  return two(days / 365) + ' ' + two(days % 365 / 7) + ' ' + QByteArray::number(days % 365 % 7) +
         ' ' + two(minutes / 60 % 24) + ' ' + two(minutes % 60);
}

// Rounds up, so DS0s left over after the full groups form a group too.
int Gateway::groupsPerSpan() const { return (ds0PerSpan_ + kDs0PerGroup - 1) / kDs0PerGroup; }

QByteArray Gateway::peerList() const {
  QList<QByteArray> names;
  for (const DialPeer &p : kDialPeers) names.append(p.address);
  for (int s = 1; s <= spans_; ++s) {
    for (int g = 0; g < groupsPerSpan(); ++g) names.append(QByteArray::number(s * 10 + g));
  }
  return names.join(',');
}

QByteArray Gateway::registrationText() const {
  return QByteArray::number(static_cast<int>(kDialPeers.size())) + " dial peers, " +
         QByteArray::number(spans_ * groupsPerSpan()) + " DS0 groups registered";
}

int Gateway::currentRow() const {
  // The remainder of a negative slot is negative, so the row count is added and the remainder
  // taken again: slot -1 becomes the last row.
  return static_cast<int>(((slotOf(nowMs_) % kSummaryRows) + kSummaryRows) % kSummaryRows);
}

void Gateway::fillYesterday() {
  // The time before the start, simulated call by call without channels to
  // report to: each DS0 is free again when its last call ends.
  yesterdayFilled_ = true;
  Draws draws(seed_ ^ kYesterdaySeed);
  std::vector<double> freeAt(channels_.size(), -kNever);
  double total = 0;
  for (double e : peerErlangs_) total += e;
  // Without any load the rate would be zero and the loop below could not move on.
  if (total <= 0) return;
  // From yesterday's midnight: the rows of yesterday and today before the start.
  double t = -static_cast<double>(kDayMs) - model_.options().clockMinutes * 60000.0;
  // Time 0 is where live recording begins. With a clock starting at 09:00, the loop covers the 33
  // hours before it.
  const double end = 0;
  while (true) {
    const double rate = model_.arrivalRate(total, minuteOfDay(t));
    t += draws.exponential(1.0 / rate);
    if (t >= end) break;
    // Arrivals are drawn for all peers together, then one is picked in proportion to its load.
    // With loads 4 and 2, a pick of 4.5 passes the first peer and leaves 0.5 for the second. The
    // bound on p keeps a rounding error from running past the last peer.
    double pick = draws.uniform(0, total);
    size_t p = 0;
    while (p + 1 < peerErlangs_.size() && pick >= peerErlangs_[p]) pick -= peerErlangs_[p++];
    const CallPlan plan = model_.plan(draws);
    std::vector<size_t> free;
    for (size_t i = 0; i < freeAt.size(); ++i) {
      if (freeAt[i] <= t) free.push_back(i);
    }
    const qint64 slot = slotOf(t);
    if (free.empty()) {
      history_.add(kDialPeers[p].address, slot, false, 0, 0);
      continue;
    }
    const size_t i = free[static_cast<size_t>(draws.integer(0, static_cast<int>(free.size()) - 1))];
    freeAt[i] = t + plan.occupancyMs();
    const bool answered = plan.outcome == CallPlan::Outcome::Answered;
    history_.add(kDialPeers[p].address, slot, answered, plan.talkMs, plan.setupMs);
    history_.add(QByteArray::number(group(channels_[i])), slot, answered, plan.talkMs,
                 plan.setupMs);
  }
}

// The name may be a dial peer's address or id, or a DS0 group number. Peers are looked up first,
// so a peer id wins over a group with the same number.
QList<QByteArray> Gateway::summaryRows(QByteArrayView peer, int nowRow) {
  if (!yesterdayFilled_) fillYesterday();
  const QByteArray name = peer.toByteArray().trimmed();
  QByteArray key;
  for (const DialPeer &p : kDialPeers) {
    if (name == p.address || name == QByteArray::number(p.id)) key = p.address;
  }
  for (int s = 1; s <= spans_ && key.isEmpty(); ++s) {
    for (int g = 0; g < groupsPerSpan(); ++g) {
      if (name == QByteArray::number(s * 10 + g)) key = name;
    }
  }
  // Slot of the latest simulated midnight, also when the simulation has run for days.
  const qint64 today = slotOf(nowMs_) - currentRow();
  QList<QByteArray> rows;
  for (int r = 0; r < kSummaryRows; ++r) {
    // Rows after the current one have not come yet today, so they show yesterday under a negative
    // number: with nowRow 20, row 21 is sent as -21. The current row covers its half hour so far.
    const bool yesterday = r > nowRow;
    const qint64 slot = today + r - (yesterday ? kSummaryRows : 0);
    const int number = yesterday ? -r : r;
    // An unknown name still gets the full number of rows, with -1 for each value.
    rows.append(key.isEmpty() ? QByteArray::number(number) + ",-1,-1,-1,-1,-1"
                              : history_.row(key, slot, number));
  }
  return rows;
}

}  // namespace sim
