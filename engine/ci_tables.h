#pragma once
// The four estimation methods, their confidence-interval coefficient tables,
// the stage thresholds of the step handling and the guide step counts of the
// step graph.

#include <array>
#include <cstddef>
#include <cstdint>

namespace orvane {

// Numbered like the main window's method buttons RadioButton1..RadioButton4.
enum class EstimationMethod : int {
  NoPriorInformation = 1,
  Range20To80 = 2,
  Refinement = 3,
  Confirmation = 4,
};

constexpr int kTableBound = 500;  // tables have indices 0..500, filled at 1..50
constexpr int kTableFilled = 50;
using CiTable = std::array<double, kTableBound + 1>;

// Coefficients for steps 1..50, columns lre1, hre1, lre2, hre2, lre3, hre3,
// lre4, hre4.
extern const std::array<std::array<double, 8>, kTableFilled> kCiCoefficients;

// Fills elements 1..50 of the eight tables, in the order lre1, hre1, lre2,
// hre2, lre3, hre3, lre4, hre4; every other element is left as it is (0.0).
void fillCiTables(CiTable& lre1, CiTable& hre1, CiTable& lre2, CiTable& hre2,
                  CiTable& lre3, CiTable& hre3, CiTable& lre4, CiTable& hre4);

// Reads a table at a step number; any index outside 0..500 reads 0.0, like
// the unfilled elements.
inline double tableAt(const CiTable& t, int64_t k) {
  return (k >= 0 && k <= kTableBound) ? t[static_cast<std::size_t>(k)] : 0.0;
}

struct CiBounds {
  double lower = 0.0;
  double upper = 0.0;
};

// The CI rule, in exactly this grouping: the coefficient times 0.0007 first,
// then subtracted from or added to 1, then times the estimate.
inline CiBounds ciRule(double lowerCoefficient, double upperCoefficient, double estimate) {
  return {(1 - lowerCoefficient * 0.0007) * estimate, (1 + upperCoefficient * 0.0007) * estimate};
}

// A stage holds while the step number is greater than its threshold.
struct StageThresholds {
  int64_t red, amber, green;
};
StageThresholds stageThresholds(EstimationMethod m);

// Step numbers at which the step graph draws its red, amber and green guide
// lines; these differ from the stage thresholds on purpose.
struct GuideStepCounts {
  int64_t red, amber, green;
};
GuideStepCounts guideStepCounts(EstimationMethod m);

}  // namespace orvane
