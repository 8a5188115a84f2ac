#pragma once
// The arithmetic of the likelihood search behind ProcedureState's final,
// BrentMethod and finalThreshold. Internal to the engine.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace orvane::likelihood {

// The Chebyshev fit of the complementary error function published as erfcc
// (fractional error below 1.2e-7): for a = |z| >= 0, erfc(a) = u x Exp(w),
// evaluated coefficient by coefficient.
struct ErfcFit {
  double u;
  double w;
};
inline ErfcFit erfcFit(double a) {
  const double u = 1.0 / (1.0 + 0.5 * a);
  double h = 0.17087277;
  h = -0.82215223 + u * h;
  h = 1.48851587 + u * h;
  h = -1.13520398 + u * h;
  h = 0.27886807 + u * h;
  h = -0.18628806 + u * h;
  h = 0.09678418 + u * h;
  h = 0.37409196 + u * h;
  h = 1.00002368 + u * h;
  return {u, (-a * a - 1.26551223) + u * h};
}

// The trial list as one search sees it: its distinct outputs and, for every
// trial in order, which (output, response) term it adds. The list and the
// spread do not change during a search, so this is built once per search.
class TrialTerms {
 public:
  // `output` and `response` are the trial list's arrays (index 0 unused),
  // `trials` its length, `spread` the spread in percent.
  TrialTerms(const double* output, const double* response, std::size_t trials, double spread);

  // Negative log-likelihood of the candidate t, as the plain loop over the
  // trials computes it: the same operations in the same order, the sum in
  // trial order; only repeated terms are not computed again. Once the
  // running value reaches `stopAt` the sum stops and that partial value is
  // returned (>= stopAt and <= the full value).
  double evaluate(double t, double stopAt = std::numeric_limits<double>::infinity());

 private:
  std::size_t trials_ = 0;
  std::size_t outputs_ = 0;
  double spread_ = 0;
  std::vector<double> output_;      // distinct outputs, by first appearance
  std::vector<uint8_t> responses_;  // per output: bit 0 a failure, bit 1 a success
  std::vector<uint16_t> slot_;      // per trial: 2 x output index + success
  // Scratch for one candidate.
  std::vector<double> p_;  // CummGauss at each output
  std::vector<uint16_t> pendingAt_;  // outputs whose p still needs its Exp
  std::vector<double> pendingU_, pendingW_;
  std::vector<uint8_t> pendingUpper_;  // z >= 0
  std::vector<double> term_;           // per (output, response) slot
};

// The whole-number scan with the plateau rule and, for a single best whole
// number, the grid scan around it.
double finalThreshold(TrialTerms& terms);
// 201 points from ax in steps of 0.01; returns the lowest value, xmin its point.
double gridScan(TrialTerms& terms, double ax, double& xmin);

}  // namespace orvane::likelihood
