// The engine against a plain implementation of the same algorithm. Every
// result must agree to the last bit.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/basic.h"
#include "engine/procedure_state.h"
#include "tests/plain_engine.h"

namespace {

using plain::PlainEngine;

::testing::AssertionResult sameBits(double engine, double plain) {
  // Comparing bit patterns makes +0 and −0 count as different. A NaN matches only a NaN with the
  // same bits.
  if (std::bit_cast<uint64_t>(engine) == std::bit_cast<uint64_t>(plain)) {
    return ::testing::AssertionSuccess();
  }
  // Hexfloat prints both values exactly, so a last-bit difference shows.
  return ::testing::AssertionFailure() << std::hexfloat << "engine " << engine << ", plain "
                                       << plain;
}

class Agreement : public testing::Test {
 protected:
  // The fixed seed makes every run draw the same cases, so a failure can be replayed.
  std::mt19937_64 rng{0x5eed2024};

  double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }
  int64_t integer(int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng); }

  // Spread 7 is drawn twice as often as each other case. Case 4 can give a negative or near-zero
  // spread.
  double randomSpread() {
    switch (integer(0, 5)) {
      case 0: return 0;
      case 1:
      case 2: return 7;
      case 3: return uniform(0.5, 40);
      case 4: return uniform(-5, 5);
      default: return std::round(uniform(1, 20));
    }
  }

  // Outputs near a threshold, as a run produces them, or anywhere, negative
  // and above 100 included; responses from a subject or at random.
  double randomOutput(double centre) {
    // Seven draws in ten land within ±12 of the centre. The rest are far outliers or exactly 0 or
    // 100.
    switch (integer(0, 9)) {
      case 0: return uniform(-150, 250);
      case 1: return uniform(-1e4, 1e4);
      case 2: return integer(0, 1) ? 0.0 : 100.0;
      default: return centre + uniform(-12, 12);
    }
  }

  // The plain engine is given outputs already passed through orvane::Round, and responses as
  // doubles. The same trials go to both, in the same order.
  void fill(orvane::ProcedureState& s, PlainEngine& plain, int64_t n) {
    const double centre = uniform(-20, 120);
    // One mode per list: all successes, all failures, codes mostly 0/1 with one in twenty from −1
    // to 2, or success exactly when the output reaches the centre.
    const int mode = static_cast<int>(integer(0, 3));
    for (int64_t i = 0; i < n; ++i) {
      const double out = randomOutput(centre);
      int64_t r;
      switch (mode) {
        case 0: r = 1; break;
        case 1: r = 0; break;
        // Only 1.0 counts as a success; any other code is a failure.
        case 2: r = integer(0, 19) ? integer(0, 1) : integer(-1, 2); break;
        default: r = out >= centre ? 1 : 0; break;
      }
      // A fatal assertion here only leaves fill. The callers stop their loops through
      // HasFatalFailure.
      ASSERT_TRUE(s.insertstimulus(out, r));
      plain.output.push_back(orvane::Round(out));
      plain.response.push_back(static_cast<double>(r));
    }
  }

  void check(int64_t n) {
    orvane::ProcedureState s;
    PlainEngine plain;
    fill(s, plain, n);
    const double spread = randomSpread();
    SCOPED_TRACE(testing::Message() << n << " trials, spread " << spread);
    ASSERT_TRUE(sameBits(s.finalThreshold(spread), plain.finalThreshold(spread)));
    // final and the grid scan on their own, at whole and fractional points.
    for (double t : {std::round(uniform(-5, 105)), uniform(-5, 105), 0.0}) {
      // Whole, fractional and zero points are all checked.
      ASSERT_TRUE(sameBits(s.final(t), plain.final(t))) << "t " << t;
    }
    // The two start values differ, so a minimum that one side never writes shows up as a mismatch.
    double xEngine = -1, xPlain = -2;
    // The bracket is ax, ax + 1, ax + 2. Half the time ax is whole, and tolerance 1e-7 is given to
    // the engine only.
    const double ax = integer(0, 1) ? std::round(uniform(-2, 101)) : uniform(-2, 101);
    ASSERT_TRUE(sameBits(s.BrentMethod(ax, ax + 1, ax + 2, 1e-7, xEngine),
                         plain.BrentMethod(ax, xPlain)));
    ASSERT_TRUE(sameBits(xEngine, xPlain));
  }
};

TEST_F(Agreement, ShortListsUpToOneRun) {
  for (int i = 0; i < 3000; ++i) {
    SCOPED_TRACE(i);
    check(integer(0, 60));
    // Stop at the first case with a fatal failure, so its trace is the last one reported.
    if (HasFatalFailure()) return;
  }
}

TEST_F(Agreement, LongListsUpToTheBound) {
  for (int i = 0; i < 24; ++i) {
    SCOPED_TRACE(i);
    // The first list is exactly kTrialBound trials long, the largest allowed.
    check(i == 0 ? orvane::kTrialBound : integer(61, orvane::kTrialBound));
    if (HasFatalFailure()) return;
  }
}

// Runs as the program makes them: each step's output is the previous
// estimate, the response from a subject with a cumulative-normal threshold.
TEST_F(Agreement, SimulatedRuns) {
  for (int run = 0; run < 60; ++run) {
    orvane::ProcedureState s;
    PlainEngine plain;
    const double threshold = uniform(20, 80);
    const double width = threshold * uniform(0.02, 0.15);
    const double lo = integer(0, 1) ? 0 : uniform(0, 40);
    const double hi = integer(0, 1) ? 100 : uniform(50, 100);
    // The run is seeded with a failure at lo and a success at hi, mirrored in the plain lists as
    // outputs lo, hi with responses 0, 1.
    s.startBestPest(lo, hi);
    plain.output = {orvane::Round(lo), orvane::Round(hi)};
    plain.response = {0, 1};
    const double spread = integer(0, 3) ? 7 : uniform(3, 15);
    double next = s.finalThreshold(spread);
    ASSERT_TRUE(sameBits(next, plain.finalThreshold(spread)));
    for (int step = 1; step <= 51; ++step) {
      // This is the cumulative normal P(success) = Φ((next − threshold) / width). At next ==
      // threshold it gives 0.5.
      const double pSuccess = 0.5 * std::erfc((threshold - next) / (std::sqrt(2.0) * width));
      const int64_t r = uniform(0, 1) < pSuccess ? 1 : 0;
      ASSERT_TRUE(s.insertstimulus(next, r));
      plain.output.push_back(orvane::Round(next));
      plain.response.push_back(static_cast<double>(r));
      next = s.finalThreshold(spread);
      ASSERT_TRUE(sameBits(next, plain.finalThreshold(spread))) << "run " << run << " step " << step;
    }
  }
}

TEST_F(Agreement, CumulativeNormalAndGuardedLog) {
  for (int i = 0; i < 20000; ++i) {
    const double x = uniform(-200, 200);
    const double mu = integer(0, 3) ? x + uniform(-40, 40) : std::round(uniform(-200, 200));
    // One draw in ten uses a sigma within ±1e-9, zero and negative included, to reach the
    // degenerate branch.
    const double sigma = integer(0, 9) ? uniform(0, 15) : uniform(-1e-9, 1e-9);
    const double p = orvane::ProcedureState::CummGauss(x, mu, sigma);
    ASSERT_TRUE(sameBits(p, PlainEngine::CummGauss(x, mu, sigma))) << x << " " << mu << " " << sigma;
    // The guarded log is checked on p and 1 − p, so values at 0 and 1 are covered.
    ASSERT_TRUE(sameBits(orvane::ProcedureState::fixlog(p), PlainEngine::fixlog(p)));
    ASSERT_TRUE(sameBits(orvane::ProcedureState::fixlog(1 - p), PlainEngine::fixlog(1 - p)));
  }
}

}  // namespace
