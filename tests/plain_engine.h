/*
 * Scores candidate thresholds by a negative log-likelihood over the recorded trials and picks the
 * best. finalThreshold stores the spread and scans whole values 1 to 100 through final. It returns
 * the middle of a flat minimum, or hands a single best value to BrentMethod for a finer scan
 * around it. final sums fixlog of one CummGauss probability per trial.
 */
#pragma once
// A plain implementation of the likelihood search, written for clarity only:
// one loop over the trials per candidate, nothing shared or skipped. Tests
// hold the program's optimised search to it, bit for bit.

#include <cmath>
#include <cstdint>
#include <vector>

namespace plain {

struct PlainEngine {
  std::vector<double> response;  // 1.0 success, 0.0 failure
  std::vector<double> output;
  double relsigmafinal = 0;

  static double fixlog(double x) {
    // Zero and negative arguments land here too, so a certain outcome adds a large finite penalty
    // instead of negative infinity.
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
    // The spread is a percentage of the candidate: t = 50 with spread 10 gives sigma 5.
    double sigma = (t * relsigmafinal) / 100;
    double sum = 0;
    for (std::size_t i = 0; i < output.size(); ++i) {
      double p = CummGauss(t, output[i], sigma);
      // Any value other than exactly 1.0 counts as a failure.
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
      // Steps of 0.01 from ax to ax + 2.00; the strict comparison keeps the earliest of equal
      // minima.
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
      // A value within 1e-7 of the minimum extends the plateau; a strictly lower one restarts it
      // at t.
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
    // For first = 40 the fine scan covers 39.00 to 41.00.
    BrentMethod(static_cast<double>(first - 1), xmin);
    return xmin;
  }
};

}  // namespace plain
