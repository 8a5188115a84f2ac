// The engine against a plain implementation of the same algorithm, written
// for clarity only: one loop over the trials per candidate, nothing shared
// or skipped. Every result must agree to the last bit.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/basic.h"
#include "engine/procedure_state.h"

namespace {

struct PlainEngine {
  std::vector<double> response;  // 1.0 success, 0.0 failure
  std::vector<double> output;
  double relsigmafinal = 0;

  static double fixlog(double x) {
    if (x < 1e-100) return -12000.0;
    return std::log(x);
  }

  static double CummGauss(double x, double mu, double sigma) {
    if (sigma < 1e-10) {
      if (mu > x) return 0.0;
      return 1.0;
    }
    double z = (x - mu) / (std::sqrt(2.0) * sigma);
    double a = std::fabs(z);
    if (a > 50) {
      if (z > 0) return 1.0;
      return 0.0;
    }
    double u = 1 / (1 + 0.5 * a);
    double h = 0.17087277;
    const double c[] = {-0.82215223, 1.48851587, -1.13520398, 0.27886807,
                        -0.18628806, 0.09678418, 0.37409196,  1.00002368};
    for (double ci : c) h = ci + u * h;
    double e = u * std::exp((-a * a - 1.26551223) + u * h);
    double erfc;
    if (z >= 0) {
      erfc = e;
    } else {
      erfc = 2 - e;
    }
    return 0.5 * (2 - erfc);
  }

  double final(double t) const {
    double sigma = (t * relsigmafinal) / 100;
    double sum = 0;
    for (std::size_t i = 0; i < output.size(); ++i) {
      double p = CummGauss(t, output[i], sigma);
      if (response[i] == 1.0) {
        sum = sum + fixlog(1 - p);
      } else {
        sum = sum + fixlog(p);
      }
    }
    return -sum;
  }

  double BrentMethod(double ax, double& xmin) const {
    double best = final(ax);
    double x = ax;
    for (int i = 1; i <= 200; ++i) {
      double u = 0.01 * i + ax;
      double f = final(u);
      if (best > f) {
        best = f;
        x = u;
      }
    }
    xmin = x;
    return best;
  }

  double finalThreshold(double spread) {
    relsigmafinal = spread;
    double min = 1e38;
    int64_t first = 0;
    int64_t last = 0;
    for (int64_t t = 1; t <= 100; ++t) {
      double f = final(static_cast<double>(t));
      if (std::fabs(f - min) < 1e-7) {
        last = t;
      } else if (f < min) {
        min = f;
        first = t;
        last = t;
      }
    }
    if (first != last) return 0.5 * static_cast<double>(first + last);
    double xmin = 0;
    BrentMethod(static_cast<double>(first - 1), xmin);
    return xmin;
  }
};

::testing::AssertionResult sameBits(double engine, double plain) {
  if (std::bit_cast<uint64_t>(engine) == std::bit_cast<uint64_t>(plain)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << std::hexfloat << "engine " << engine << ", plain "
                                       << plain;
}

class Agreement : public testing::Test {
 protected:
  std::mt19937_64 rng{0x5eed2024};

  double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }
  int64_t integer(int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng); }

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
    switch (integer(0, 9)) {
      case 0: return uniform(-150, 250);
      case 1: return uniform(-1e4, 1e4);
      case 2: return integer(0, 1) ? 0.0 : 100.0;
      default: return centre + uniform(-12, 12);
    }
  }

  void fill(orvane::ProcedureState& s, PlainEngine& plain, int64_t n) {
    const double centre = uniform(-20, 120);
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
      ASSERT_TRUE(sameBits(s.final(t), plain.final(t))) << "t " << t;
    }
    double xEngine = -1, xPlain = -2;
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
    if (HasFatalFailure()) return;
  }
}

TEST_F(Agreement, LongListsUpToTheBound) {
  for (int i = 0; i < 24; ++i) {
    SCOPED_TRACE(i);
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
    s.startBestPest(lo, hi);
    plain.output = {orvane::Round(lo), orvane::Round(hi)};
    plain.response = {0, 1};
    const double spread = integer(0, 3) ? 7 : uniform(3, 15);
    double next = s.finalThreshold(spread);
    ASSERT_TRUE(sameBits(next, plain.finalThreshold(spread)));
    for (int step = 1; step <= 51; ++step) {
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
    const double sigma = integer(0, 9) ? uniform(0, 15) : uniform(-1e-9, 1e-9);
    const double p = orvane::ProcedureState::CummGauss(x, mu, sigma);
    ASSERT_TRUE(sameBits(p, PlainEngine::CummGauss(x, mu, sigma))) << x << " " << mu << " " << sigma;
    ASSERT_TRUE(sameBits(orvane::ProcedureState::fixlog(p), PlainEngine::fixlog(p)));
    ASSERT_TRUE(sameBits(orvane::ProcedureState::fixlog(1 - p), PlainEngine::fixlog(1 - p)));
  }
}

}  // namespace
