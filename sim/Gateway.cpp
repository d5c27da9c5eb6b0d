/*
 * Simulates a voice gateway whose calls, span outages and counters move on with each tick(). A
 * channel goes from Idle through Setup, Talk and Clearing back to Idle: startCall() enters that
 * path and advance() takes the next step when ticksLeft runs out. Methods that change channels
 * return or append events for the caller to publish, while the text methods build their answers
 * from the present state. Random choices draw on one generator, rng_, except in summaryRows(), so
 * a run depends on the seed and on the order of calls.
 */
#include "Gateway.h"

#include <QtMath>

#include <algorithm>
#include <array>

namespace sim {

namespace {

struct DialPeer {
  int id;
  const char *address;
};

// Several distinct dial peers; ids above 31 give the monitor's second colour
// phase for incoming calls.
constexpr std::array<DialPeer, 8> kDialPeers{{
    {1, "10.1.2.3"},
    {7, "10.1.2.7"},
    {12, "10.1.3.12"},
    {45, "10.2.0.45"},
    {101, "10.2.1.101"},
    {2001, "172.16.20.1"},
    {30170, "192.168.30.170"},
    {65000, "192.168.65.10"},
}};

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
// Fax is kept out of kCodecs because startCall() picks a codec by random index there, while fax is
// a flag of the call that overrides the codec.
constexpr Codec kFax{"T.38", 40000};

constexpr int kBackgroundBits = 12000;   // signalling and management
// The chances are per tick: a free channel gets a call about every 133 ticks, a failed call comes
// about every 25, and a signal loss is drawn about every 600.
constexpr double kArrivalPerFreeChannel = 0.0075;
constexpr double kFailedCallChance = 0.04;
constexpr double kSignalLossChance = 1.0 / 600.0;
// 23 days, 4 hours and 17 minutes, which is 33377 minutes.
constexpr qint64 kBaseUptimeMinutes = ((23 * 24) + 4) * 60 + 17;

// Formats as HH:MM:SS with the milliseconds cut off: 3725000 ms gives 01:02:05. From 100 hours on,
// the first field grows wider.
QByteArray duration(qint64 ms) {
  const qint64 s = ms / 1000;
  return QByteArray::number(s / 3600).rightJustified(2, '0') + ':' +
         QByteArray::number(s / 60 % 60).rightJustified(2, '0') + ':' +
         QByteArray::number(s % 60).rightJustified(2, '0');
}

QByteArray oneDecimal(double v) { return QByteArray::number(v, 'f', 1); }

// FNV-1a, so that a peer's summary does not depend on the process.
quint64 textHash(QByteArrayView text) {
  quint64 h = 1469598103934665603ULL;
  for (char c : text) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ULL;
  }
  return h;
}

}  // namespace

// Items that are not numbers are skipped and the others still count: "101, 205-203, x" gives 101
// to 101 and 203 to 205.
QList<ChannelRange> parseChannelList(QByteArrayView list) {
  QList<ChannelRange> ranges;
  const QList<QByteArray> items = list.toByteArray().split(',');
  for (const QByteArray &raw : items) {
    const QByteArray item = raw.trimmed();
    if (item.isEmpty()) continue;
    // The search starts at the second character so that a leading minus stays part of the number.
    // "-5" becomes the range -5 to -5, which matches no channel.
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

Gateway::Gateway(int spans, quint64 seed, int tickMs)
    : spans_(qBound(1, spans, kMaxSpans)),
      tickMs_(qMax(1, tickMs)),
      rng_(seed),
      losTicks_(static_cast<size_t>(kMaxSpans), 0),
      seed_(seed) {
  // Channels are stored in rising order without gaps, and index() relies on that. The number is
  // the span times 100 plus the DS0, so DS0 5 of span 2 is 205.
  for (int s = 1; s <= spans_; ++s) {
    for (int d = 1; d <= kDs0PerSpan; ++d) {
      Channel c;
      c.number = s * 100 + d;
      channels_.push_back(c);
    }
  }
}

int Gateway::uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

bool Gateway::chance(double p) { return std::bernoulli_distribution(p)(rng_); }

// Reverses the numbering of the constructor: 205 gives (2 - 1) * kDs0PerSpan + 4. Any number that
// is not a channel gives -1, which callers have to check before they index channels_.
int Gateway::index(int ch) const {
  const int s = ch / 100;
  const int d = ch % 100;
  if (ch < 0 || s < 1 || s > spans_ || d < 1 || d > kDs0PerSpan) return -1;
  return (s - 1) * kDs0PerSpan + (d - 1);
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

int Gateway::stateCode(int ch) const {
  const int i = index(ch);
  if (i < 0) return 0;
  const Channel &c = channels_[static_cast<size_t>(i)];
  // Incoming calls have the outgoing code plus 8: setup is 3 or 11, talk 2 or 10, fax 22 or 30,
  // clearing 5 or 13. Test calls and unknown callers have single codes of their own.
  const int in = c.incoming ? 8 : 0;
  switch (c.phase) {
    case Phase::Idle:
      return c.busied ? 1 : 0;
    case Phase::Setup:
      return c.unknownCaller ? 14 : 3 + in;
    case Phase::Talk:
      if (c.testCall) return 21;
      return (c.fax ? 22 : 2) + in;
    case Phase::Clearing:
      return 5 + in;
  }
  return 0;
}

int Gateway::group(const Channel &c) const {
  // Eight DS0s form a group, counted from 0 within the span: channel 217 gives 2 * 10 + 16 / 8 =
  // 22.
  return span(c) * 10 + (c.number % 100 - 1) / 8;
}

QByteArray Gateway::statusPayload(int ch, bool groupMode) const {
  const int i = index(ch);
  if (i < 0) return {};
  const Channel &c = channels_[static_cast<size_t>(i)];
  int peer = 0;
  // The group follows from the channel number, so it is filled in for idle channels too, while the
  // dial peer is 0 without a call. Idle channel 101 in group mode gives "101,10,0,0,0".
  if (groupMode) {
    peer = group(c);
  } else if (c.phase != Phase::Idle) {
    peer = kDialPeers[static_cast<size_t>(c.peer)].id;
  }
  const bool talking = c.phase == Phase::Talk;
  return QByteArray::number(ch) + ',' + QByteArray::number(peer) + ',' +
         QByteArray::number(stateCode(ch)) + ',' + QByteArray::number(talking ? c.red : 0) +
         ',' + QByteArray::number(talking ? c.blue : 0);
}

QByteArray Gateway::callText(int ch) const {
  const int i = index(ch);
  return i < 0 ? QByteArray() : channels_[static_cast<size_t>(i)].text;
}

QByteArray Gateway::spanStatus(int span) const {
  // All the answers are three characters wide, hence the blank after "up".
  if (span < 1 || span > spans_) return "---";
  return losTicks_[static_cast<size_t>(span - 1)] > 0 ? "LOS" : "up ";
}

void Gateway::setQuality(Channel &c) {
  if (chance(0.15)) {
    // A poor call: loss (red) or jitter (blue) well above the rest.
    c.red = chance(0.5) ? uniform(20, 60) : uniform(0, 5);
    // Red above 5 can only come from the 20 to 60 draw, so it tells which fault was chosen. One of
    // the two values ends up high and the other low.
    c.blue = c.red > 5 ? uniform(0, 10) : uniform(20, 60);
  } else {
    c.red = uniform(0, 8);
    c.blue = uniform(0, 8);
  }
}

// Stores the line in c.text, which callText() and emitChannel() hand out as it stands. It has to
// be called again after a change to the phase, peer, codec, cause or flags, or monitors get the
// old wording.
void Gateway::updateText(Channel &c) {
  const QByteArray head = QByteArray::number(c.number) + " -> " +
                          kDialPeers[static_cast<size_t>(c.peer)].address + ' ' +
                          (c.fax ? kFax.name : kCodecs[static_cast<size_t>(c.codec)].name) +
                          ' ' + duration(c.talkTicks * tickMs_) + ' ';
  QByteArray what;
  switch (c.phase) {
    case Phase::Setup:
      what = c.unknownCaller ? "setup in unknown caller" : (c.incoming ? "setup in" : "setup out");
      break;
    case Phase::Talk:
      what = c.fax ? "fax " : "";
      what += c.incoming ? "connected in" : "connected out";
      break;
    case Phase::Clearing:
      what = "cleared cause " + QByteArray::number(c.cause);
      break;
    case Phase::Idle:
      break;
  }
  if (c.testCall) what += " test call to " + c.dialled;
  c.text = head + what;
}

void Gateway::emitChannel(const Channel &c, GatewayEvents &ev, bool withText) const {
  // The status event carries only the channel number, as its payload differs by monitor; the call
  // text is taken as it is now.
  ev.append({GatewayEvent::Kind::Status, c.number, {}, false});
  if (withText) ev.append({GatewayEvent::Kind::CallText, c.number, c.text, false});
}

// Expects an idle channel that may take calls; the callers check this. Everything left from the
// previous call is reset except dialled, which updateText() uses for test calls only.
void Gateway::startCall(Channel &c, bool incoming, GatewayEvents &ev) {
  c.phase = Phase::Setup;
  c.incoming = incoming;
  c.unknownCaller = incoming && chance(0.1);
  c.testCall = false;
  c.fax = chance(0.05);
  c.peer = uniform(0, static_cast<int>(kDialPeers.size()) - 1);
  c.codec = uniform(0, static_cast<int>(kCodecs.size()) - 1);
  c.red = 0;
  c.blue = 0;
  c.talkTicks = 0;
  c.ticksLeft = uniform(2, 6);
  // Stays for a call that ends by itself; a signal loss replaces it with 38.
  c.cause = 16;
  updateText(c);
  emitChannel(c, ev, true);
}

void Gateway::advance(Channel &c, GatewayEvents &ev) {
  switch (c.phase) {
    case Phase::Setup:
      c.phase = Phase::Talk;
      c.unknownCaller = false;
      // A test call talks for a fixed 50 ticks, other calls for 20 to 300.
      c.ticksLeft = c.testCall ? 50 : uniform(20, 300);
      setQuality(c);
      updateText(c);
      emitChannel(c, ev, true);
      break;
    case Phase::Talk:
      c.phase = Phase::Clearing;
      c.ticksLeft = uniform(1, 3);
      updateText(c);
      emitChannel(c, ev, true);
      break;
    case Phase::Clearing:
      c.phase = Phase::Idle;
      c.testCall = false;
      // A soft busy-out made during the call takes effect here. Only then does a text go out with
      // the status; a channel that simply becomes free sends its status alone.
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

GatewayEvents Gateway::tick(bool traffic) {
  GatewayEvents ev;
  ++ticks_;
  for (Channel &c : channels_) {
    if (c.phase == Phase::Idle) continue;
    // Counted before advance(), so the text of a cleared call includes its last tick of talk.
    if (c.phase == Phase::Talk) ++c.talkTicks;
    if (--c.ticksLeft <= 0) advance(c, ev);
  }
  for (int s = 1; s <= spans_; ++s) {
    int &los = losTicks_[static_cast<size_t>(s - 1)];
    // The alarm comes once, on the tick that brings the counter from 1 to 0; spans that are up
    // stay at 0.
    if (los > 0 && --los == 0) {
      ev.append({GatewayEvent::Kind::Alarm, 0,
                 "#13 Span " + QByteArray::number(s) + " signal restored", false});
    }
  }
  // Without traffic, running calls still progress and outages still end, but no call, failure,
  // quality change or outage begins.
  if (!traffic) return ev;

  crcCount_ += chance(0.1) ? 1 : 0;
  for (Channel &c : channels_) {
    if (c.phase == Phase::Talk && !c.testCall && chance(0.03)) {
      setQuality(c);
      emitChannel(c, ev, false);
    } else if (c.phase == Phase::Idle && !c.busied &&
               losTicks_[static_cast<size_t>(span(c) - 1)] == 0 &&
               chance(kArrivalPerFreeChannel)) {
      startCall(c, chance(0.5), ev);
    }
  }
  if (chance(kFailedCallChance)) {
    const auto &peer = kDialPeers[static_cast<size_t>(uniform(0, kDialPeers.size() - 1))];
    const bool unknown = chance(0.5);
    const QByteArray number = "555" + QByteArray::number(uniform(0, 9999)).rightJustified(4, '0');
    ev.append({GatewayEvent::Kind::FailedCall, 0,
               QByteArray("Failed call from ") + peer.address + " to " + number +
                   (unknown ? ": cause 1 unallocated number" : ": cause 34 no circuit available"),
               unknown});
  }
  if (chance(kSignalLossChance)) {
    const int s = uniform(1, spans_);
    int &los = losTicks_[static_cast<size_t>(s - 1)];
    // A span that is already down keeps its running outage, without a second alarm or a longer
    // wait.
    if (los == 0) {
      los = uniform(25, 150);
      crcCount_ += static_cast<quint64>(uniform(500, 2000));
      ev.append({GatewayEvent::Kind::Alarm, 0,
                 "#12 Span " + QByteArray::number(s) + " loss of signal", false});
      for (Channel &c : channels_) {
        // Calls in setup or talk are cut off and become idle on the next tick. Those already
        // clearing keep their own cause and time.
        if (span(c) != s || c.phase == Phase::Idle || c.phase == Phase::Clearing) continue;
        c.phase = Phase::Clearing;
        c.cause = 38;
        c.ticksLeft = 1;
        updateText(c);
        emitChannel(c, ev, true);
      }
    }
  }
  return ev;
}

void Gateway::startInitialTraffic() {
  for (Channel &c : channels_) {
    if (c.phase != Phase::Idle || c.busied || !chance(0.45)) continue;
    // The events from startCall() describe a call in setup and are dropped, because the call is
    // moved straight to talk below.
    GatewayEvents unused;
    startCall(c, chance(0.5), unused);
    c.phase = Phase::Talk;
    c.unknownCaller = false;
    c.talkTicks = uniform(0, 1500);
    c.ticksLeft = uniform(5, 300);
    setQuality(c);
    // Needed again, since the text made by startCall() still says setup and shows no talk time.
    updateText(c);
  }
}

GatewayEvents Gateway::busyOut(const QList<ChannelRange> &list, bool hard, QList<int> *touched) {
  GatewayEvents ev;
  for (Channel &c : channels_) {
    const bool listed = std::any_of(list.begin(), list.end(), [&](const ChannelRange &r) {
      return c.number >= r.first && c.number <= r.last;
    });
    if (!listed) continue;
    // Channels that were already out are reported too, so the caller can tell a list that matched
    // nothing from one that changed nothing.
    if (touched) touched->append(c.number);
    if (c.phase != Phase::Idle && !hard) {
      c.busyPending = true;  // taken out of service when its call ends
      emitChannel(c, ev, false);
      continue;
    }
    // A hard busy-out ends the call at once, without the clearing phase. Soft reaches this point
    // only for an idle channel.
    c.phase = Phase::Idle;
    c.testCall = false;
    c.busied = true;
    c.busyPending = false;
    c.text = QByteArray::number(c.number) + (hard ? " Blocked hard busyout" : " Blocked soft busyout");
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
    // Read before the flags are cleared. A channel whose busy-out was still pending keeps its call
    // and call text and sends only a status.
    const bool wasOut = c.busied || c.busyPending;
    c.busied = false;
    c.busyPending = false;
    if (wasOut && c.phase == Phase::Idle) c.text = QByteArray::number(c.number) + " in service";
    emitChannel(c, ev, wasOut && c.phase == Phase::Idle);
  }
  return ev;
}

std::optional<int> Gateway::startTestCall(const QByteArray &number, GatewayEvents *events) {
  for (Channel &c : channels_) {
    if (c.phase != Phase::Idle || c.busied || losTicks_[static_cast<size_t>(span(c) - 1)] > 0) {
      continue;
    }
    GatewayEvents ev;
    c.dialled = number;
    // startCall() draws peer, codec and flags at random, so they are overwritten afterwards with
    // the first peer and the first codec.
    startCall(c, false, ev);
    c.unknownCaller = false;
    c.fax = false;
    c.testCall = true;
    c.peer = 0;
    c.codec = 0;
    updateText(c);
    // The events from startCall() hold the text from before these changes; they are replaced so
    // that monitors see only the test call.
    ev.clear();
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
  // Each value adds to the one before, which keeps min <= avg <= max. High blue lengthens the
  // times and high red loses packets: red 60 loses 60 / 15 = 4 of 5. The draws come from rng_, so
  // a ping also alters the later course of the simulation.
  const int lo = uniform(2, 12);
  const int avg = lo + uniform(0, 8) + c.blue / 4;
  const int hi = avg + uniform(0, 10) + c.blue / 2;
  const int lost = qMin(5, c.red / 15);
  return "Ping " + QByteArray(kDialPeers[static_cast<size_t>(c.peer)].address) + " from " +
         QByteArray::number(ch) + ": 5 sent, " + QByteArray::number(5 - lost) +
         " received, round trip min/avg/max " + QByteArray::number(lo) + '/' +
         QByteArray::number(avg) + '/' + QByteArray::number(hi) + " ms";
}

QByteArray Gateway::linkLoadPayload(int intervalSecs) {
  const int secs = qMax(1, intervalSecs);
  double in = kBackgroundBits;
  double out = kBackgroundBits;
  for (const Channel &c : channels_) {
    if (c.phase != Phase::Talk) continue;
    const int rate = c.fax ? kFax.bitsPerSecond : kCodecs[static_cast<size_t>(c.codec)].bitsPerSecond;
    in += rate * (0.97 + uniform(0, 60) / 1000.0);
    // The factor lies between 0.97 and 1.03 and is drawn separately for each direction, so the two
    // differ slightly.
    out += rate * (0.97 + uniform(0, 60) / 1000.0);
  }
  const auto inRate = static_cast<qint64>(in);
  const auto outRate = static_cast<qint64>(out);
  // The volumes are the present rate times the interval, not a running sum. Without calls, 10
  // seconds give 120000 at a rate of 12000 each way.
  return uptimeText() + ",0," + QByteArray::number(secs) + ',' +
         QByteArray::number(inRate * secs) + ',' + QByteArray::number(inRate) + ',' +
         QByteArray::number(outRate * secs) + ',' + QByteArray::number(outRate) + ',' +
         QByteArray::number(crcCount_);
}

QByteArray Gateway::uptimeText() const {
  const qint64 minutes = kBaseUptimeMinutes + ticks_ * tickMs_ / 60000;
  const qint64 days = minutes / (24 * 60);
  auto two = [](qint64 v) { return QByteArray::number(v).rightJustified(2, '0'); };
  // The fields are years of 365 days, weeks, days, hours and minutes. The starting value of 33377
  // minutes reads "00 03 2 04 17".
  return two(days / 365) + ' ' + two(days % 365 / 7) + ' ' + QByteArray::number(days % 365 % 7) +
         ' ' + two(minutes / 60 % 24) + ' ' + two(minutes % 60);
}

QByteArray Gateway::peerList() const {
  QList<QByteArray> names;
  for (const DialPeer &p : kDialPeers) names.append(p.address);
  for (int s = 1; s <= spans_; ++s) {
    // Four groups per span, named as group() computes them: span 1 has 10 to 13.
    for (int g = 0; g < 4; ++g) names.append(QByteArray::number(s * 10 + g));
  }
  return names.join(',');
}

QByteArray Gateway::registrationText() const {
  return QByteArray::number(static_cast<int>(kDialPeers.size())) + " dial peers, " +
         QByteArray::number(spans_ * 4) + " DS0 groups registered";
}

QList<QByteArray> Gateway::summaryRows(QByteArrayView peer, int nowRow) const {
  const QByteArray name = peer.toByteArray().trimmed();
  bool known = false;
  for (const DialPeer &p : kDialPeers) {
    // A peer can be named by address, by id or by group number. An unknown one still gets all its
    // rows, filled with -1.
    known = known || name == p.address || name == QByteArray::number(p.id);
  }
  for (int s = 1; s <= spans_ && !known; ++s) {
    for (int g = 0; g < 4; ++g) known = known || name == QByteArray::number(s * 10 + g);
  }
  // A generator of its own, seeded from the name, gives a peer the same figures on each request
  // and leaves rng_ untouched.
  std::mt19937_64 gen(seed_ ^ textHash(name));
  auto real = [&gen](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(gen); };
  const double busyHour = real(60, 400);
  QList<QByteArray> rows;
  for (int r = 0; r < kSummaryRows; ++r) {
    // Calls follow the working day: quiet at night, busiest early afternoon.
    const double hour = r / 2.0;
    // The sine is above zero between 6:00 and 22:00 and reaches 1 at 14:00; the negative part at
    // night is cut to 0.
    const double day = qMax(0.0, qSin(M_PI * (hour - 6.0) / 16.0));
    // The 0.02 keeps some calls at night. The smallest case, 60 * 0.02 * 0.8 = 0.96, rounds to 1,
    // so a known peer has calls in each row.
    const double count = known ? std::round(busyHour * (0.02 + day) * real(0.8, 1.2)) : 0;
    // Rows later than the present half hour get a negative number: with nowRow 29, row 30 is sent
    // as -30.
    const QByteArray number = QByteArray::number(r > nowRow ? -r : r);
    if (count < 1) {
      rows.append(number + ",-1,-1,-1,-1,-1");
      continue;
    }
    const double completion = real(55, 98);
    const double avgDuration = real(45, 240);
    const double delay = real(300, 2500);
    // Only completed calls add minutes: 100 calls at 60 percent and 120 seconds give 120 minutes.
    const double minutes = count * completion / 100.0 * avgDuration / 60.0;
    rows.append(number + ',' + oneDecimal(completion) + ',' + oneDecimal(avgDuration) + ',' +
                oneDecimal(delay) + ',' + oneDecimal(minutes) + ',' + oneDecimal(count));
  }
  return rows;
}

}  // namespace sim
