/*
 * Records trials and runs the likelihood searches of ProcedureState. insertstimulus appends a
 * rounded output and its response at 1-based positions of thevariable2 and thevariable1. Each of
 * final, BrentMethod and finalThreshold builds a fresh TrialTerms from the trials recorded so far
 * and the spread relsigmafinal. finalThreshold stores its spread first, so later final and
 * BrentMethod calls use it. The confidence-interval lookups pick a method's lower and upper tables
 * and apply ciRule.
 */
#include "engine/procedure_state.h"

#include <algorithm>
#include <cmath>

#include "engine/basic.h"
#include "engine/likelihood.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
// Only x86-64 GCC or Clang builds define this, since the code it guards needs
// __builtin_cpu_supports and a per-function target attribute.
#define ORVANE_CLEAR_UPPER_VECTOR_STATE 1
#endif

namespace orvane {

namespace {

#ifdef ORVANE_CLEAR_UPPER_VECTOR_STATE
// The target attribute lets this one function use the AVX instruction without building the whole
// file for AVX.
__attribute__((target("avx"))) void zeroUpper() { _mm256_zeroupper(); }
#endif

// GUI code can leave the upper halves of the AVX registers dirty; every SSE
// instruction of the search then pays a transition penalty (about ten times
// the search's time). vzeroupper puts them back; results are unchanged.
void clearUpperVectorState() {
#ifdef ORVANE_CLEAR_UPPER_VECTOR_STATE
  // Static, so the processor is queried once; zeroUpper runs only where AVX exists.
  static const bool avx = __builtin_cpu_supports("avx");
  if (avx) zeroUpper();
#endif
}

}  // namespace

bool ProcedureState::insertstimulus(double stimulus, int64_t response) {
  // Element 0 is unused, so trials occupy 1..kTrialBound; a full list or a negative count returns
  // false and stores nothing.
  if (nrstimulus < 0 || nrstimulus >= kTrialBound) return false;
  nrstimulus = nrstimulus + 1;
  // Outputs are stored as whole numbers: 42.5 becomes 43.
  thevariable2[static_cast<std::size_t>(nrstimulus)] = Round(stimulus);
  thevariable1[static_cast<std::size_t>(nrstimulus)] = static_cast<double>(response);
  return true;
}

void ProcedureState::startBestPest(double lo, double hi) {
  insertstimulus(lo, 0);
  insertstimulus(hi, 1);
}

// Same -12000 floor as the search's guardedLog, so both agree on near-zero probabilities.
double ProcedureState::fixlog(double x) {
  if (x < 1e-100) return -12000.0;
  return std::log(x);
}

// With x equal to mu, z and a are 0 and the result is about 0.5.
double ProcedureState::CummGauss(double x, double mu, double sigma) {
  if (sigma < 1e-10) return mu > x ? 0.0 : 1.0;
  const double z = (x - mu) / (std::sqrt(2.0) * sigma);
  const double a = std::fabs(z);
  if (a > 50) return z > 0 ? 1.0 : 0.0;
  const auto [u, w] = likelihood::erfcFit(a);
  const double e = u * std::exp(w);
  const double erfc = z >= 0 ? e : 2 - e;
  return 0.5 * (2 - erfc);
}

namespace {

likelihood::TrialTerms termsOf(const ProcedureState& s) {
  // Clamping keeps a count outside 0..kTrialBound from reading past the arrays.
  const auto n = static_cast<std::size_t>(std::clamp<int64_t>(s.nrstimulus, 0, kTrialBound));
  return likelihood::TrialTerms(s.thevariable2.data(), s.thevariable1.data(), n, s.relsigmafinal);
}

}  // namespace

double ProcedureState::final(double t) const { return termsOf(*this).evaluate(t); }

double ProcedureState::BrentMethod(double ax, double /*bx*/, double /*cx*/, double /*tol*/,
                                   double& xmin) {
  likelihood::TrialTerms terms = termsOf(*this);
  return likelihood::gridScan(terms, ax, xmin);
}

double ProcedureState::finalThreshold(double spread) {
  clearUpperVectorState();
  relsigmafinal = spread;
  likelihood::TrialTerms terms = termsOf(*this);
  return likelihood::finalThreshold(terms);
}

const CiTable& ProcedureState::lowerTable(EstimationMethod m) const {
  switch (m) {
    case EstimationMethod::NoPriorInformation: return lre1;
    case EstimationMethod::Range20To80: return lre2;
    case EstimationMethod::Refinement: return lre3;
    case EstimationMethod::Confirmation: return lre4;
  }
  // Reached only for a value outside the four enumerators; it falls back to method 1.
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
  // A step outside 0..500 reads coefficient 0, so both bounds equal e.
  return ciRule(tableAt(lowerTable(m), k), tableAt(upperTable(m), k), e);
}

void ProcedureState::filltables() { fillCiTables(lre1, hre1, lre2, hre2, lre3, hre3, lre4, hre4); }

}  // namespace orvane
