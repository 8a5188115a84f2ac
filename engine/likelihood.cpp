#include "engine/likelihood.h"

#include <bit>
#include <cmath>

namespace orvane::likelihood {

TrialTerms::TrialTerms(const double* output, const double* response, std::size_t trials,
                       double spread)
    : trials_(trials), spread_(spread), slot_(trials) {
  for (std::size_t k = 0; k < trials; ++k) {
    const double out = output[k + 1];
    const bool success = response[k + 1] == 1.0;
    // Same bits, same term: grouping by bit pattern can never merge two
    // outputs whose terms could differ.
    const auto bits = std::bit_cast<uint64_t>(out);
    std::size_t j = 0;
    while (j < outputs_ && std::bit_cast<uint64_t>(output_[j]) != bits) ++j;
    if (j == outputs_) {
      output_.push_back(out);
      responses_.push_back(0);
      ++outputs_;
    }
    responses_[j] |= success ? 2 : 1;
    slot_[k] = static_cast<uint16_t>(2 * j + (success ? 1 : 0));
  }
  p_.resize(outputs_);
  pendingAt_.resize(outputs_);
  pendingU_.resize(outputs_);
  pendingW_.resize(outputs_);
  pendingUpper_.resize(outputs_);
  term_.resize(2 * outputs_);
}

namespace {

inline double guardedLog(double x) {
  if (x < 1e-100) return -12000.0;
  // The logarithm of 1 is exactly +0 (IEEE 754), so it needs no call.
  if (x == 1.0) return 0.0;
  return std::log(x);
}

}  // namespace

// CummGauss is taken in three passes over the outputs (arithmetic, then the
// exponentials, then the logarithms) so that independent library calls
// overlap in the processor; every value is still formed exactly as
// CummGauss forms it.
double TrialTerms::evaluate(double t, double stopAt) {
  const double sigma = (t * spread_) / 100;
  const bool flat = sigma < 1e-10;
  const double width = std::sqrt(2.0) * sigma;
  std::size_t pending = 0;
  for (std::size_t j = 0; j < outputs_; ++j) {
    const double mu = output_[j];
    if (flat) {
      p_[j] = mu > t ? 0.0 : 1.0;
      continue;
    }
    const double z = (t - mu) / width;
    const double a = std::fabs(z);
    if (a > 50) {
      p_[j] = z > 0 ? 1.0 : 0.0;
      continue;
    }
    const auto [u, w] = erfcFit(a);
    if (w < -40) {
      // u <= 1 and Exp(w) < 2^-54, so 2 - e rounds to 2: CummGauss is
      // exactly 1 or 0 here, without the exponential.
      p_[j] = z >= 0 ? 1.0 : 0.0;
      continue;
    }
    pendingAt_[pending] = static_cast<uint16_t>(j);
    pendingU_[pending] = u;
    pendingW_[pending] = w;
    pendingUpper_[pending] = z >= 0;
    ++pending;
  }
  for (std::size_t i = 0; i < pending; ++i) {
    const double e = pendingU_[i] * std::exp(pendingW_[i]);
    const double erfc = pendingUpper_[i] ? e : 2 - e;
    p_[pendingAt_[i]] = 0.5 * (2 - erfc);
  }
  for (std::size_t j = 0; j < outputs_; ++j) {
    if (responses_[j] & 1) term_[2 * j] = guardedLog(p_[j]);
    if (responses_[j] & 2) term_[2 * j + 1] = guardedLog(1 - p_[j]);
  }
  // Every term is the logarithm of a probability, at most 0, so the sum
  // only falls and the value only rises as trials are added.
  const double stopSum = -stopAt;
  double sum = 0;
  for (std::size_t k = 0; k < trials_; ++k) {
    sum += term_[slot_[k]];
    if (sum <= stopSum) break;
  }
  return -sum;
}

// The lowest value wins, the earliest among equals. A point can only win by
// being below the best so far, so its sum may stop when it reaches the best.
double gridScan(TrialTerms& terms, double ax, double& xmin) {
  double best = terms.evaluate(ax);
  double x = ax;
  for (int i = 1; i <= 200; ++i) {
    const double u = 0.01 * static_cast<double>(i) + ax;
    const double f = terms.evaluate(u, best);
    if (best > f) {
      best = f;
      x = u;
    }
  }
  xmin = x;
  return best;
}

double finalThreshold(TrialTerms& terms) {
  double min = 1e38;
  int64_t first = 0;
  int64_t last = 0;
  for (int64_t t = 1; t <= 100; ++t) {
    // A value 1e-3 or more above the minimum can neither come within 1e-7
    // of it nor lower it, so its sum may stop there.
    const double f = terms.evaluate(static_cast<double>(t), min + 1e-3);
    if (std::fabs(f - min) < 1e-7) {
      last = t;
    } else if (f < min) {
      min = f;
      first = t;
      last = t;
    }
  }
  if (first != last) return 0.5 * static_cast<double>(first + last);
  double xmin = 0.0;
  // BrentMethod(first - 1, first, first + 1, 1e-7, xmin): only ax matters.
  gridScan(terms, static_cast<double>(first - 1), xmin);
  return xmin;
}

}  // namespace orvane::likelihood
