/*
 * Draws random call attempts and computes how often they must arrive to offer a wanted load.
 * plan() decides the outcome and durations of one attempt, and meanOccupancyMs() works out the
 * average of those same distributions. arrivalRate() divides the load by that average, so a change
 * to the draws in plan() must be matched in the mean or the offered load drifts.
 */
#include "TrafficModel.h"

#include <QtMath>
#include <array>
#include <cmath>

namespace sim {

namespace {

// Busy-hour share by hour of the day, for the middle of each hour: a
// business day with its peak in mid-morning and a second one after lunch.
constexpr std::array<double, 24> kHourly{0.04, 0.03, 0.02, 0.02, 0.02, 0.04, 0.10, 0.25,
                                         0.55, 0.85, 1.00, 0.95, 0.70, 0.78, 0.90, 0.88,
                                         0.75, 0.55, 0.38, 0.28, 0.22, 0.16, 0.10, 0.06};

constexpr double kClearLoMs = 400;
constexpr double kClearHiMs = 1200;
constexpr double kBusyLoMs = 1000;
constexpr double kBusyHiMs = 4000;
constexpr double kNoAnswerLoMs = 15000;
constexpr double kNoAnswerHiMs = 40000;
constexpr double kFailLoMs = 300;
constexpr double kFailHiMs = 3000;
constexpr double kBusyShare = 0.4;  // of the unanswered attempts that do not fail
constexpr double kAnswerDelaySigma = 0.5;
constexpr double kFaxShare = 0.03;

constexpr std::array<FailureCause, 6> kFailures{{
    {1, "unallocated number", true},
    {3, "no route to destination", true},
    {34, "no circuit available", false},
    {38, "network out of order", false},
    {41, "temporary failure", false},
    {127, "interworking unspecified", false},
}};
// Matches kFailures entry by entry and adds up to 1.
constexpr std::array<double, 6> kFailureWeights{0.3, 0.1, 0.2, 0.1, 0.2, 0.1};

double mid(double lo, double hi) { return (lo + hi) / 2; }

}  // namespace

double dayProfile(double minuteOfDay) {
  // The double fmod brings negative minutes into the day: -30 becomes 1410. Half an hour is taken
  // off because the table holds mid-hour values, so 10:30 gives exactly 1.00 and 11:00 gives
  // 0.975, halfway to 0.95.
  const double hour = std::fmod(std::fmod(minuteOfDay, 1440.0) + 1440.0, 1440.0) / 60.0 - 0.5;
  const double lower = std::floor(hour);
  const double f = hour - lower;
  const auto at = [](double h) {
    // Wraps around midnight: at 0:00 the lower hour is -1, which reads entry 23, and the result is
    // 0.05.
    return kHourly[static_cast<size_t>((static_cast<int>(h) % 24 + 24) % 24)];
  };
  return at(lower) * (1 - f) + at(lower + 1) * f;
}

double Draws::uniform(double lo, double hi) {
  return std::uniform_real_distribution<double>(lo, hi)(rng_);
}

int Draws::integer(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

// Clamped because the distribution is defined only for probabilities from 0 to 1.
bool Draws::chance(double p) { return std::bernoulli_distribution(qBound(0.0, p, 1.0))(rng_); }

double Draws::exponential(double mean) {
  return std::exponential_distribution<double>(1.0 / mean)(rng_);
}

double Draws::logNormal(double mean, double sigma) {
  // The mean of a log-normal is exp(mu + sigma² / 2), so mu is lowered to hit the wanted mean. A
  // mean of 150 s with sigma 1 has its median near 91 s. The mean must be above 0.
  const double mu = std::log(mean) - sigma * sigma / 2;
  return std::lognormal_distribution<double>(mu, sigma)(rng_);
}

int Draws::poisson(double mean) {
  // The standard distribution requires a positive mean.
  if (mean <= 0) return 0;
  return std::poisson_distribution<int>(mean)(rng_);
}

const FailureCause &failureCause(int cause) {
  for (const FailureCause &f : kFailures) {
    if (f.cause == cause) return f;
  }
  // A cause not in the table gets the entry for 41.
  return kFailures[4];
}

// The order of the draws is part of the result: adding or moving one changes the later calls of
// the same seed.
CallPlan TrafficModel::plan(Draws &draws) const {
  CallPlan p;
  p.incoming = draws.chance(0.5);
  p.clearMs = draws.uniform(kClearLoMs, kClearHiMs);
  const double u = draws.uniform(0, 1);
  if (u < o_.answerRatio) {
    p.outcome = CallPlan::Outcome::Answered;
    p.fax = draws.chance(kFaxShare);
    p.setupMs = draws.logNormal(o_.answerDelayMs, kAnswerDelaySigma);
    const double holdMs = o_.meanHoldingS * 1000;
    p.talkMs = o_.holding == TrafficOptions::Holding::Exponential
                   ? draws.exponential(holdMs)
                   : draws.logNormal(holdMs, o_.holdingSigma);
    return p;
  }
  // A share of the unanswered attempts: by default 0.3 x 0.3, or 9 % of all.
  if (draws.chance(o_.failureRatio)) {
    p.outcome = CallPlan::Outcome::Failed;
    // Walks the weights, subtracting each one passed: 0.55 leaves 0.25, then 0.15, which is below
    // 0.2 and picks cause 34. The last entry takes whatever remains, so rounding cannot run past
    // the table.
    double pick = draws.uniform(0, 1);
    size_t i = 0;
    while (i + 1 < kFailures.size() && pick >= kFailureWeights[i]) pick -= kFailureWeights[i++];
    p.cause = kFailures[i].cause;
    p.setupMs = draws.uniform(kFailLoMs, kFailHiMs);
  } else if (draws.chance(kBusyShare)) {
    p.outcome = CallPlan::Outcome::Busy;
    p.cause = 17;
    p.setupMs = draws.uniform(kBusyLoMs, kBusyHiMs);
  } else {
    p.outcome = CallPlan::Outcome::NoAnswer;
    p.cause = 19;
    p.setupMs = draws.uniform(kNoAnswerLoMs, kNoAnswerHiMs);
  }
  return p;
}

// Both holding distributions share one mean, so the choice does not matter here. The defaults give
// 155300 ms answered, 2450 failed and 18300 otherwise, about 112.8 s overall.
double TrafficModel::meanOccupancyMs() const {
  const double clear = mid(kClearLoMs, kClearHiMs);
  const double answered = o_.answerDelayMs + o_.meanHoldingS * 1000 + clear;
  const double failed = mid(kFailLoMs, kFailHiMs) + clear;
  const double unanswered = kBusyShare * mid(kBusyLoMs, kBusyHiMs) +
                            (1 - kBusyShare) * mid(kNoAnswerLoMs, kNoAnswerHiMs) + clear;
  return o_.answerRatio * answered +
         (1 - o_.answerRatio) * (o_.failureRatio * failed + (1 - o_.failureRatio) * unanswered);
}

double TrafficModel::arrivalRate(double erlangs, double minuteOfDay) const {
  const double share = o_.dayProfile ? dayProfile(minuteOfDay) : 1.0;
  // Load is rate times mean duration, solved for the rate: 18 Erlangs at the default mean is one
  // attempt about every 6.3 s.
  return erlangs * share / meanOccupancyMs();
}

}  // namespace sim
