#pragma once
// The simulated gateway: 1 to 16 spans of E1 (31 DS0s) or T1 (24 DS0s)
// (channel number = span * 100 + DS0), the calls on them, the dial peers that
// offer the calls, DS0 groups of eight DS0s, link load counters and the call
// history behind the 24-hour summaries.
//
// State codes reported in channel statuses (the low three bits tell idle from
// in use, bit value 8 marks a call coming in on the DS0):
//   0 idle                    1 idle, busied out
//   3 / 11 set-up out / in    14 set-up in from an unknown caller
//   2 / 10 talking out / in   22 / 30 fax out / in     21 test call
//   5 / 13 clearing out / in
//
// Calls arrive per dial peer as the traffic model offers them (TrafficModel.h)
// and take a free DS0 anywhere on the gateway; with none free they are
// blocked. Time is simulated: each tick() stands for tickMs x speed ms.
// Everything random in the traffic comes from one generator seeded at
// construction, so a given seed and the same sequence of calls give the same
// traffic; commands (ping) and the history of the day before draw from
// generators of their own and leave the traffic as it is.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <limits>
#include <optional>
#include <vector>

#include "CallHistory.h"
#include "TrafficModel.h"

namespace sim {

struct ChannelRange {
  int first = 0;
  int last = 0;
};

// A channel list as the monitor writes it: "101-103,105,210," gives 101..103,
// 105 and 210. Items that are neither a number nor two numbers joined by "-"
// are skipped; a reversed range is taken in order.
QList<ChannelRange> parseChannelList(QByteArrayView list);

struct GatewayEvent {
  // SpanState: a span went down or came back; the relay reports its status.
  enum class Kind { Status, CallText, Alarm, FailedCall, SpanState };
  Kind kind = Kind::Status;
  int channel = 0;                  // Status, CallText
  QByteArray text;                  // CallText payload, alarm text, failed-call detail
  bool destinationUnknown = false;  // FailedCall
};
using GatewayEvents = QList<GatewayEvent>;

class Gateway {
 public:
  static constexpr int kDs0PerSpan = 31;  // E1
  static constexpr int kDs0PerT1 = 24;
  static constexpr int kMaxSpans = 16;
  static constexpr int kSummaryRows = 48;
  static constexpr int kDs0PerGroup = 8;

  // `tickMs` is the real time one tick() stands for.
  Gateway(int spans, quint64 seed, int tickMs, const TrafficOptions &traffic = {});

  int spans() const { return spans_; }
  int ds0PerSpan() const { return ds0PerSpan_; }
  QList<int> channelNumbers() const;
  bool hasChannel(int ch) const { return index(ch) >= 0; }
  bool inUse(int ch) const;
  int stateCode(int ch) const;
  // "ch,peer,state,RedWeight,BlueWeight"; the peer field holds the DS0 group
  // in group mode, otherwise the dial peer id of the call (0 when idle).
  QByteArray statusPayload(int ch, bool groupMode) const;
  // The channel's last call text, empty when it never had one; for a call in
  // talk, with its talk time so far.
  QByteArray callText(int ch) const;
  // Three characters for span 1..16: "up ", "LOS" or "---" (no such span).
  QByteArray spanStatus(int span) const;
  int clockSpan() const { return 1; }
  qint64 bandwidth() const { return spans_ > 4 ? 40000000 : 10000000; }

  // Maintenance. `touched` receives every existing channel of the list.
  GatewayEvents busyOut(const QList<ChannelRange> &list, bool hard, QList<int> *touched);
  GatewayEvents returnToService(const QList<ChannelRange> &list, QList<int> *touched);
  // A test call on the lowest free channel; nothing when none is free.
  std::optional<int> startTestCall(const QByteArray &number, GatewayEvents *events);
  QByteArray ping(int ch);
  // A span loses its signal until it is brought up again (its calls are
  // cleared), or comes back; nothing for a span that does not exist or is
  // already in that state.
  GatewayEvents setSpanDown(int span, bool down);

  // One step of simulated time: calls move through set-up, talk and clearing.
  // With `traffic`, new calls arrive, quality figures move, calls fail and
  // spans lose and regain their signal.
  GatewayEvents tick(bool traffic);
  // Brings the gateway to the traffic of its time of day, as if it had been
  // running: the model runs for a while without reporting anything.
  void startInitialTraffic();

  // "G" payload: uptime,0,interval,in count,in rate,out count,out rate,CRC counter.
  // The rates are the bandwidth of the calls talking now, by their codecs.
  QByteArray linkLoadPayload(int intervalSecs) const;
  QByteArray uptimeText() const;  // "yy ww d hh mm"

  // Dial peer addresses, then DS0 group numbers, separated by ",".
  QByteArray peerList() const;
  QByteArray registrationText() const;
  // The half hour of the simulated clock, 0..47.
  int currentRow() const;
  // The 48 "g" payloads of a peer (address or id) or DS0 group from the call
  // history: rows up to `nowRow` are today's, later rows carry a negative row
  // number and yesterday's figures. Half hours without calls and unknown
  // peers give -1 for every value. The day before the start is filled in on
  // the first request, by the same traffic model.
  QList<QByteArray> summaryRows(QByteArrayView peer, int nowRow);

  // Attempts offered since the start, and those blocked for want of a DS0.
  qint64 attempts() const { return attempts_; }
  qint64 blocked() const { return blocked_; }
  // Busy-hour load offered by dial peer `index` (0..7), in Erlangs.
  double peerErlangs(int index) const { return peerErlangs_[static_cast<size_t>(index)]; }

 private:
  enum class Phase { Idle, Setup, Talk, Clearing };
  static constexpr double kNever = std::numeric_limits<double>::infinity();
  struct Channel {
    int number = 0;
    Phase phase = Phase::Idle;
    CallPlan plan;
    bool unknownCaller = false;
    bool testCall = false;
    bool answered = false;
    bool recorded = true;  // false while a call that goes into the history is on
    int peer = 0;          // index into the dial peer table
    int red = 0;
    int blue = 0;
    double startMs = 0;     // when the attempt arrived
    double phaseEndMs = 0;  // simulated time at which the phase ends
    double talkedMs = 0;    // talk time, set at the end of talk
    bool busied = false;
    bool busyPending = false;  // soft busyout waiting for the call to end
    QByteArray dialled;
    QByteArray text;
  };

  int index(int ch) const;
  int group(const Channel &c) const;
  int span(const Channel &c) const { return c.number / 100; }
  bool spanDown(int s) const { return losUntilMs_[static_cast<size_t>(s - 1)] > nowMs_; }
  bool available(const Channel &c) const;
  double minuteOfDay(double ms) const;
  qint64 slotOf(double ms) const;

  int groupsPerSpan() const;

  // Moves simulated time on by `stepMs`: calls move on, spans come back and,
  // with `traffic`, new calls arrive.
  void run(double stepMs, bool traffic, GatewayEvents &ev);
  void scheduleArrivals();
  double nextArrival(int peer, double fromMs);
  void offer(int peer, double atMs, GatewayEvents &ev);
  void advance(Channel &c, GatewayEvents &ev);
  // Ends a call before its time: it clears now with `cause`.
  void cut(Channel &c, int cause);
  void record(Channel &c);
  void setQuality(Channel &c);
  void updateText(Channel &c);
  QByteArray textOf(const Channel &c, double talkMs) const;
  void emitChannel(const Channel &c, GatewayEvents &ev, bool withText) const;
  void spanEvents(GatewayEvents &ev, double stepMs);
  void goDown(int span, double untilMs, GatewayEvents &ev);
  void fillYesterday();

  int spans_;
  int ds0PerSpan_;
  int tickMs_;
  TrafficModel model_;
  Draws draws_;
  Draws commandDraws_;
  quint64 seed_;
  std::vector<Channel> channels_;
  std::vector<double> peerErlangs_;
  std::vector<double> nextArrivalMs_;
  std::vector<double> losUntilMs_;  // per span (index span - 1)
  std::vector<bool> spanDown_;      // reported down, until its return is reported
  bool warmingUp_ = false;
  double nowMs_ = 0;
  quint64 crcCount_ = 0;
  qint64 attempts_ = 0;
  qint64 blocked_ = 0;
  CallHistory history_;
  bool yesterdayFilled_ = false;
};

}  // namespace sim
