// Cost of one maximum-likelihood search over trial lists as a real run builds
// them: the seed trials, then one trial per step at the previous estimate.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "engine/procedure_state.h"

namespace {

// A simulated subject whose chance of a motor response rises as a cumulative
// normal around its threshold, answered at the engine's own next outputs.
orvane::ProcedureState simulatedRun(int64_t trials, uint64_t seed) {
  constexpr double kThreshold = 47.0;
  constexpr double kWidth = kThreshold * 0.07;
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  orvane::ProcedureState s;
  s.startBestPest(0, 100);
  double output = s.finalThreshold(7);
  while (s.nrstimulus < trials) {
    const double pSuccess = 0.5 * std::erfc((kThreshold - output) / (std::sqrt(2.0) * kWidth));
    s.insertstimulus(output, uniform(rng) < pSuccess ? 1 : 0);
    output = s.finalThreshold(7);
  }
  return s;
}

void BM_finalThreshold(benchmark::State& state) {
  orvane::ProcedureState s = simulatedRun(state.range(0), 20240611);
  for (auto _ : state) benchmark::DoNotOptimize(s.finalThreshold(7));
}
BENCHMARK(BM_finalThreshold)->Arg(2)->Arg(20)->Arg(53)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
