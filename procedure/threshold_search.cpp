/*
 * Clears the upper halves of the AVX registers before running the state's finalThreshold. This
 * happens only in x86-64 GCC or Clang builds, and only on a processor with AVX.
 */
#include "procedure/threshold_search.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define ORVANE_CLEAR_UPPER_VECTOR_STATE 1
#endif

namespace orvane {

namespace {

#ifdef ORVANE_CLEAR_UPPER_VECTOR_STATE
__attribute__((target("avx"))) void zeroUpper() { _mm256_zeroupper(); }
#endif

void clearUpperVectorState() {
#ifdef ORVANE_CLEAR_UPPER_VECTOR_STATE
  // vzeroupper exists only where AVX does.
  static const bool avx = __builtin_cpu_supports("avx");
  if (avx) zeroUpper();
#endif
}

}  // namespace

double searchThreshold(ProcedureState& state, double spread) {
  clearUpperVectorState();
  return state.finalThreshold(spread);
}

}  // namespace orvane
