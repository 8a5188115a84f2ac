#pragma once
// Where every mark of the step graph goes, computed without painting so the
// layout can be checked number by number. The painter only draws what this
// returns, in its order.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/ci_tables.h"
#include "engine/procedure_state.h"

namespace orvane {

constexpr int kGraphWidth = 378;
constexpr int kGraphHeight = 198;
constexpr double kDotRow = 99;         // centre of every dot
constexpr double kUpperWhiskerTop = 85;  // upper whiskers start above the label
constexpr double kScaleSpan = 90;      // step 4's lower distance in pixels

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};
constexpr Rgb kStageRed{255, 0, 0};
constexpr Rgb kStageAmber{255, 220, 56};
constexpr Rgb kStageGreen{0, 255, 0};

struct Segment {
  double x1, y1, x2, y2;
};

struct GraphColumn {
  int64_t step;
  double x;                      // the column, 12 * (step - 2)
  double dotLeft, dotTop;        // a 6 x 6 filled oval centred on (x, 99)
  double labelX, labelBaseline;  // where the rounded estimate is written
  std::string label;
  // Lower whisker, upper whisker, lower tick, upper tick, in drawing order;
  // a mark whose end is not a finite number is left out.
  std::vector<Segment> whiskers;
};

struct GuideLine {
  Rgb colour;
  double y;  // drawn from x = 0 to x = 378
};

struct StepGraphGeometry {
  double scale = 0;  // pixels per percent of output; may be infinite
  std::vector<GraphColumn> columns;
  std::vector<GuideLine> guides;  // per method on: red low, red high, amber ..., green ...
};

// The graph of steps 4..n (n capped at the step arrays' last step) for the
// methods whose buttons are on, in the order given. Nothing for n < 4.
// Every coordinate returned is finite: with a zero scale difference (an
// estimate of 0 at step 4) the whiskers, ticks and guide lines that would
// need it are left out, and far-off ends are pulled in to a bound well
// outside the picture, which draws the same.
StepGraphGeometry stepGraphGeometry(const ProcedureState& state, int64_t n,
                                    std::span<const EstimationMethod> methodsOn);

}  // namespace orvane
