#include "display/graph_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/basic.h"

namespace orvane {

namespace {

// Ends far beyond the picture are pulled in to this bound: an axis-parallel
// line looks the same, and the rasteriser never sees huge numbers.
constexpr double kFarOff = 10000;

std::optional<double> drawable(double y) {
  if (!std::isfinite(y)) return std::nullopt;
  return std::clamp(y, -kFarOff, kFarOff);
}

Rgb stageColour(int stage) {
  switch (stage) {
    case 0: return kStageRed;
    case 1: return kStageAmber;
    default: return kStageGreen;
  }
}

}  // namespace

StepGraphGeometry stepGraphGeometry(const ProcedureState& state, int64_t n,
                                    std::span<const EstimationMethod> methodsOn) {
  StepGraphGeometry g;
  n = std::min<int64_t>(n, kStepBound);
  if (n <= 3) return g;

  const auto& estimate = state.estimate;
  const auto& lciarray = state.lciarray;
  const auto& uciarray = state.uciarray;
  // An estimate of 0 at step 4 leaves no scale (a zero difference): it is
  // taken as infinite without a division, and nothing that needs it is placed.
  const double difference = estimate[4] - lciarray[4];
  const double s = difference != 0 ? kScaleSpan / difference : std::numeric_limits<double>::infinity();
  g.scale = s;

  g.columns.reserve(static_cast<size_t>(n - 3));
  for (int64_t i = 4; i <= n; ++i) {
    const auto k = static_cast<size_t>(i);
    GraphColumn col;
    col.step = i;
    col.x = 12.0 * static_cast<double>(i - 2);
    const double c = col.x;
    col.dotLeft = c - 3;
    col.dotTop = 96;
    col.labelX = c - 5;
    col.labelBaseline = 95;
    col.label = Format(Round(estimate[k]), "00");

    // The lower distance keeps its sign; the upper one is taken as a size.
    const auto yl = drawable(kDotRow + (estimate[k] - lciarray[k]) * s);
    const auto yu = drawable(kDotRow - std::abs(estimate[k] - uciarray[k]) * s);
    if (yl) col.whiskers.push_back({c, kDotRow, c, *yl});
    if (yu) col.whiskers.push_back({c, kUpperWhiskerTop, c, *yu});
    if (yl) col.whiskers.push_back({c - 2, *yl, c + 2, *yl});
    if (yu) col.whiskers.push_back({c - 2, *yu, c + 2, *yu});
    g.columns.push_back(std::move(col));
  }

  const double en = estimate[static_cast<size_t>(n)];
  for (EstimationMethod m : methodsOn) {
    const CiTable& lre = state.lowerTable(m);
    const CiTable& hre = state.upperTable(m);
    const GuideStepCounts counts = guideStepCounts(m);
    const int64_t steps[3] = {counts.red, counts.amber, counts.green};
    for (int stage = 0; stage < 3; ++stage) {
      const int64_t t = steps[stage];
      const double d = en - (1 - tableAt(lre, t) * 0.0007) * en;
      const double u = std::abs(en - (1 + tableAt(hre, t) * 0.0007) * en);
      if (auto y = drawable(kDotRow + d * s)) g.guides.push_back({stageColour(stage), *y});
      if (auto y = drawable(kDotRow - u * s)) g.guides.push_back({stageColour(stage), *y});
    }
  }
  return g;
}

}  // namespace orvane
