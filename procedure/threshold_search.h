#pragma once
// The maximum-likelihood search as the window runs it.

#include "engine/procedure_state.h"

namespace orvane {

// finalThreshold, with the processor's vector registers first put back into
// their clean state: GUI code can leave the upper halves of the AVX registers
// dirty, and every SSE instruction of the search then pays a transition
// penalty (about ten times the search's time). The result is the same.
double searchThreshold(ProcedureState& state, double spread);

}  // namespace orvane
