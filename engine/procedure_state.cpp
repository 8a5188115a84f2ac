#include "engine/procedure_state.h"

#include <algorithm>
#include <cmath>

#include "engine/basic.h"

namespace orvane {

bool ProcedureState::insertstimulus(double stimulus, int64_t response) {
  if (nrstimulus < 0 || nrstimulus >= kTrialBound) return false;
  nrstimulus = nrstimulus + 1;
  thevariable2[static_cast<std::size_t>(nrstimulus)] = Round(stimulus);
  thevariable1[static_cast<std::size_t>(nrstimulus)] = static_cast<double>(response);
  return true;
}

void ProcedureState::startBestPest(double lo, double hi) {
  insertstimulus(lo, 0);
  insertstimulus(hi, 1);
}

double ProcedureState::fixlog(double x) {
  if (x < 1e-100) return -12000.0;
  return std::log(x);
}

double ProcedureState::CummGauss(double x, double mu, double sigma) {
  if (sigma < 1e-10) return mu > x ? 0.0 : 1.0;
  const double z = (x - mu) / (std::sqrt(2.0) * sigma);
  const double a = std::fabs(z);
  if (a > 50) return z > 0 ? 1.0 : 0.0;
  // Chebyshev fit of the complementary error function (fractional error
  // below 1.2e-7), evaluated coefficient by coefficient.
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
  const double e = u * std::exp((-a * a - 1.26551223) + u * h);
  const double erfc = z >= 0 ? e : 2 - e;
  return 0.5 * (2 - erfc);
}

double ProcedureState::final(double t) const {
  const double sigma = (t * relsigmafinal) / 100;
  // Outputs are whole numbers and repeat within a run, so each distinct
  // (output, response) pair's term is computed once, in a tight loop of
  // independent evaluations; the terms are then added in trial order, so the
  // sum is bit for bit that of the plain loop over the trials.
  const auto n = static_cast<std::size_t>(std::clamp<int64_t>(nrstimulus, 0, kTrialBound));
  std::array<double, kTrialBound> pairOutput;
  std::array<bool, kTrialBound> pairSuccess;
  std::array<double, kTrialBound> pairTerm;
  std::array<uint16_t, kTrialBound + 1> pairOf;
  std::size_t pairs = 0;
  for (std::size_t k = 1; k <= n; ++k) {
    const double s = thevariable2[k];
    const bool success = thevariable1[k] == 1.0;
    std::size_t j = 0;
    while (j < pairs && !(pairOutput[j] == s && pairSuccess[j] == success)) ++j;
    if (j == pairs) {
      pairOutput[j] = s;
      pairSuccess[j] = success;
      ++pairs;
    }
    pairOf[k] = static_cast<uint16_t>(j);
  }
  for (std::size_t j = 0; j < pairs; ++j) {
    const double p = CummGauss(t, pairOutput[j], sigma);
    pairTerm[j] = pairSuccess[j] ? fixlog(1 - p) : fixlog(p);
  }
  double sum = 0;
  for (std::size_t k = 1; k <= n; ++k) sum += pairTerm[pairOf[k]];
  return -sum;
}

double ProcedureState::BrentMethod(double ax, double /*bx*/, double /*cx*/, double /*tol*/,
                                   double& xmin) {
  double best = final(ax);
  double x = ax;
  for (int i = 1; i <= 200; ++i) {
    const double u = 0.01 * static_cast<double>(i) + ax;
    const double f = final(u);
    if (best > f) {
      best = f;
      x = u;
    }
  }
  xmin = x;
  return best;
}

double ProcedureState::finalThreshold(double spread) {
  relsigmafinal = spread;
  double min = 1e38;
  int64_t first = 0;
  int64_t last = 0;
  for (int64_t t = 1; t <= 100; ++t) {
    const double f = final(static_cast<double>(t));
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
  const auto fd = static_cast<double>(first);
  BrentMethod(fd - 1, fd, fd + 1, 1e-7, xmin);
  return xmin;
}

const CiTable& ProcedureState::lowerTable(EstimationMethod m) const {
  switch (m) {
    case EstimationMethod::NoPriorInformation: return lre1;
    case EstimationMethod::Range20To80: return lre2;
    case EstimationMethod::Refinement: return lre3;
    case EstimationMethod::Confirmation: return lre4;
  }
  return lre1;
}

const CiTable& ProcedureState::upperTable(EstimationMethod m) const {
  switch (m) {
    case EstimationMethod::NoPriorInformation: return hre1;
    case EstimationMethod::Range20To80: return hre2;
    case EstimationMethod::Refinement: return hre3;
    case EstimationMethod::Confirmation: return hre4;
  }
  return hre1;
}

CiBounds ProcedureState::confidenceInterval(EstimationMethod m, int64_t k, double e) const {
  return ciRule(tableAt(lowerTable(m), k), tableAt(upperTable(m), k), e);
}

void ProcedureState::filltables() { fillCiTables(lre1, hre1, lre2, hre2, lre3, hre3, lre4, hre4); }

}  // namespace orvane
