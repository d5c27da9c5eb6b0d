#pragma once
// The simulated gateway: spans of 31 DS0 channels (channel number = span * 100
// + DS0), the calls on them, the dial peers and DS0 groups they belong to,
// link load counters and 24-hour activity summaries.
//
// State codes reported in channel statuses (the low three bits tell idle from
// in use, bit value 8 marks a call coming in on the DS0):
//   0 idle                    1 idle, busied out
//   3 / 11 set-up out / in    14 set-up in from an unknown caller
//   2 / 10 talking out / in   22 / 30 fax out / in     21 test call
//   5 / 13 clearing out / in
//
// Everything random comes from one generator seeded at construction, so a
// given seed and the same sequence of calls give the same traffic.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>
#include <random>
#include <vector>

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
  enum class Kind { Status, CallText, Alarm, FailedCall };
  Kind kind = Kind::Status;
  int channel = 0;   // Status, CallText
  QByteArray text;   // CallText payload, alarm text, failed-call detail
  bool destinationUnknown = false;  // FailedCall
};
using GatewayEvents = QList<GatewayEvent>;

class Gateway {
 public:
  static constexpr int kDs0PerSpan = 31;
  static constexpr int kMaxSpans = 16;
  static constexpr int kSummaryRows = 48;

  // `tickMs` is the simulated time one tick() stands for.
  Gateway(int spans, quint64 seed, int tickMs);

  int spans() const { return spans_; }
  QList<int> channelNumbers() const;
  bool hasChannel(int ch) const { return index(ch) >= 0; }
  bool inUse(int ch) const;
  int stateCode(int ch) const;
  // "ch,peer,state,RedWeight,BlueWeight"; the peer field holds the DS0 group
  // in group mode, otherwise the dial peer id of the call (0 when idle).
  QByteArray statusPayload(int ch, bool groupMode) const;
  // The channel's last call text, empty when it never had one.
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

  // One step of simulated time: calls move through set-up, talk and clearing.
  // With `traffic`, new calls arrive, quality figures move, calls fail and
  // spans lose and regain their signal.
  GatewayEvents tick(bool traffic);
  // Puts calls on about half of the channels, already talking.
  void startInitialTraffic();

  // "G" payload: uptime,0,interval,in count,in rate,out count,out rate,CRC counter.
  QByteArray linkLoadPayload(int intervalSecs);
  QByteArray uptimeText() const;  // "yy ww d hh mm"

  // Dial peer addresses, then DS0 group numbers, separated by ",".
  QByteArray peerList() const;
  QByteArray registrationText() const;
  // The 48 "g" payloads of a peer (address or id) or DS0 group; rows after
  // `nowRow` carry a negative row number (they belong to the day before);
  // half hours without calls and unknown peers give -1 for every value.
  QList<QByteArray> summaryRows(QByteArrayView peer, int nowRow) const;

 private:
  enum class Phase { Idle, Setup, Talk, Clearing };
  struct Channel {
    int number = 0;
    Phase phase = Phase::Idle;
    bool incoming = false;
    bool unknownCaller = false;
    bool testCall = false;
    bool fax = false;
    int peer = 0;   // index into the dial peer table
    int codec = 0;  // index into the codec table
    int red = 0;
    int blue = 0;
    int ticksLeft = 0;
    qint64 talkTicks = 0;
    bool busied = false;
    bool busyPending = false;  // soft busyout waiting for the call to end
    int cause = 16;
    QByteArray dialled;
    QByteArray text;
  };

  int index(int ch) const;
  int group(const Channel &c) const;
  void startCall(Channel &c, bool incoming, GatewayEvents &ev);
  void advance(Channel &c, GatewayEvents &ev);
  void setQuality(Channel &c);
  void updateText(Channel &c);
  void emitChannel(const Channel &c, GatewayEvents &ev, bool withText) const;
  int span(const Channel &c) const { return c.number / 100; }

  int uniform(int lo, int hi);
  bool chance(double p);

  int spans_;
  int tickMs_;
  std::mt19937_64 rng_;
  std::vector<Channel> channels_;
  std::vector<int> losTicks_;  // per span (index span - 1): ticks left without signal
  qint64 ticks_ = 0;
  quint64 crcCount_ = 0;
  quint64 seed_;
};

}  // namespace sim
