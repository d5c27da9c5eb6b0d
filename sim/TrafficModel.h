#pragma once
// The traffic offered to the simulated gateway: how many calls arrive, how
// long they hold a DS0, how many are answered, and how the load follows the
// day. Everything random is drawn from one seeded generator (Draws), so one
// seed and one set of options give one stream of calls.
//
// Offered load is counted in Erlangs of DS0 occupancy, set-ups included:
// arrivals per second = Erlangs x profile(time of day) / mean occupancy of
// one attempt. Calls that find no free DS0 are lost (blocked calls cleared),
// so a trunk of N DS0s offered A Erlangs blocks close to Erlang B(A, N).

#include <QByteArray>
#include <QtGlobal>
#include <random>
#include <vector>

namespace sim {

struct TrafficOptions {
  enum class SpanType { E1, T1 };
  enum class Holding { Exponential, LogNormal };

  SpanType spanType = SpanType::E1;
  // Busy-hour load shared by the dial peers that have no load of their own;
  // below 0: 18 Erlangs per E1 span (14 per T1), a trunk dimensioned for
  // well under 1 % blocking.
  double erlangs = -1;
  // Busy-hour loads of single dial peers, by dial peer id.
  std::vector<std::pair<int, double>> peerErlangs;
  Holding holding = Holding::LogNormal;
  double meanHoldingS = 150;
  double holdingSigma = 1.0;  // of the log-normal holding time's logarithm
  double answerRatio = 0.7;   // share of attempts that are answered
  double answerDelayMs = 4500;
  double failureRatio = 0.3;        // share of unanswered attempts that fail with a cause
  bool dayProfile = true;           // false: the busy-hour load all day
  int clockMinutes = 10 * 60 + 40;  // simulated time of day at start
  double speed = 1.0;               // simulated seconds per second
  bool spanEvents = true;  // spans lose their signal, slip and count CRC errors now and then
};

// Share of the busy-hour load offered at a minute of the day (0 to 1440):
// 1 in the busy hour (10:00 to 11:00), a few percent at night.
double dayProfile(double minuteOfDay);

// What happens to one call attempt, drawn when it arrives.
struct CallPlan {
  enum class Outcome { Answered, Busy, NoAnswer, Failed };
  Outcome outcome = Outcome::Answered;
  bool incoming = false;
  bool fax = false;
  int cause = 16;      // release cause
  double setupMs = 0;  // set-up: answer delay, or until busy, no answer or failure
  double talkMs = 0;   // answered calls only
  double clearMs = 0;
  double occupancyMs() const { return setupMs + talkMs + clearMs; }
};

class Draws {
 public:
  explicit Draws(quint64 seed) : rng_(seed) {}
  double uniform(double lo, double hi);
  int integer(int lo, int hi);
  bool chance(double p);
  double exponential(double mean);
  // Log-normal with the given mean and sigma of its logarithm.
  double logNormal(double mean, double sigma);
  // Poisson-distributed count with the given mean.
  int poisson(double mean);

 private:
  std::mt19937_64 rng_;
};

// Release causes of failed calls, and whether the destination was unknown
// (reported apart from the other failures).
struct FailureCause {
  int cause;
  const char *text;
  bool destinationUnknown;
};
const FailureCause &failureCause(int cause);

class TrafficModel {
 public:
  explicit TrafficModel(const TrafficOptions &options) : o_(options) {}
  const TrafficOptions &options() const { return o_; }

  CallPlan plan(Draws &draws) const;
  // Mean DS0 occupancy of one attempt, in ms, over every outcome.
  double meanOccupancyMs() const;
  // Attempts per ms offered `erlangs` at the simulated minute of the day.
  double arrivalRate(double erlangs, double minuteOfDay) const;

 private:
  TrafficOptions o_;
};

}  // namespace sim
