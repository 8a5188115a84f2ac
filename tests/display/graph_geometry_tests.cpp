/*
 * Tests for stepGraphGeometry, which turns a ProcedureState and a step number into drawing
 * coordinates: one column per step from 4 on (dot, label and whiskers), and horizontal guide lines
 * for each method in the list. Each test builds a state with steadyRun, edits single estimates
 * where needed, and compares the returned geometry with worked numbers. The numbers show the
 * layout rule: the scale is 90 / (estimate(4) − lower bound(4)), and row 99 stands for the latest
 * estimate.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "display/graph_geometry.h"

using orvane::EstimationMethod;
using orvane::ProcedureState;

namespace {

// A state whose steps 1..last all hold estimate e with the method's bounds.
ProcedureState steadyRun(double e, int64_t last, EstimationMethod m = EstimationMethod::Refinement) {
  // The tables are filled before any confidenceInterval call, so the bounds below come from the
  // same coefficients the geometry reads.
  ProcedureState s;
  s.filltables();
  // Index 0 is left as filltables made it; steps count from 1.
  for (int64_t k = 1; k <= last; ++k) {
    // Each step's bounds are worked out from e itself, so every column carries the interval the
    // chosen method gives for that estimate.
    const auto ci = s.confidenceInterval(m, k, e);
    s.estimate[k] = e;
    s.lciarray[k] = ci.lower;
    s.uciarray[k] = ci.upper;
  }
  return s;
}

// A one-method list, so each graph has six guide lines: two for each stage colour.
const EstimationMethod kRefinement[] = {EstimationMethod::Refinement};

}  // namespace

// Worked numbers: scale = 90 / (50 − 44.61525) = 16.7139. Column x = 12·(4 − 2) = 24. The dot
// starts 3 left of x, and the label 5 left of x. The upper whisker ends at 99 − (55.02705 −
// 50)·16.7139 ≈ 14.98.
TEST(StepGraphGeometry, WorkedExampleAtStepFour) {
  const ProcedureState s = steadyRun(50, 4);
  ASSERT_NEAR(s.lciarray[4], 44.61525, 1e-9);
  ASSERT_NEAR(s.uciarray[4], 55.02705, 1e-9);

  const auto g = orvane::stepGraphGeometry(s, 4, kRefinement);
  EXPECT_NEAR(g.scale, 16.7139, 1e-4);
  ASSERT_EQ(g.columns.size(), 1u);
  const auto& c = g.columns[0];
  EXPECT_EQ(c.x, 24);
  EXPECT_EQ(c.dotLeft, 21);
  EXPECT_EQ(c.dotTop, 96);
  EXPECT_EQ(c.labelX, 19);
  EXPECT_EQ(c.labelBaseline, 95);
  EXPECT_EQ(c.label, "50");

  // Whisker order: lower stem from the dot row 99 down to 189, upper stem from 85 up to yu, then
  // 4-pixel-wide ticks at 189 and at yu.
  ASSERT_EQ(c.whiskers.size(), 4u);
  const double yu = 14.98;
  const double expected[4][4] = {{24, 99, 24, 189}, {24, 85, 24, yu}, {22, 189, 26, 189}, {22, yu, 26, yu}};
  for (int k = 0; k < 4; ++k) {
    const auto& w = c.whiskers[k];
    EXPECT_NEAR(w.x1, expected[k][0], 1e-9) << k;
    EXPECT_NEAR(w.y1, expected[k][1], 0.005) << k;
    EXPECT_NEAR(w.x2, expected[k][2], 1e-9) << k;
    EXPECT_NEAR(w.y2, expected[k][3], 0.005) << k;
  }

  struct Guide {
    orvane::Rgb colour;
    double y;
  };
  // Red, amber, green, each first below the dot row, then above it. For example, red is 151.01 =
  // 99 + 52.01, which is 52.01 / 16.7139 ≈ 3.11 estimate units below.
  const Guide guides[6] = {{orvane::kStageRed, 151.01},   {orvane::kStageRed, 48.74},
                           {orvane::kStageAmber, 140.26}, {orvane::kStageAmber, 58.98},
                           {orvane::kStageGreen, 127.66}, {orvane::kStageGreen, 70.99}};
  ASSERT_EQ(g.guides.size(), 6u);
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(g.guides[k].colour, guides[k].colour) << k;
    EXPECT_NEAR(g.guides[k].y, guides[k].y, 0.005) << k;
  }
}

// Because the scale is 90 / (e − lower(4)), the lower whisker always ends 90 below row 99. The
// guide rows are expected to match the e = 50 run for any estimate.
TEST(StepGraphGeometry, StepFourLayoutDoesNotDependOnTheEstimate) {
  const auto ref = orvane::stepGraphGeometry(steadyRun(50, 4), 4, kRefinement);
  for (double e : {30.0, 4.6, 99.5}) {
    const auto g = orvane::stepGraphGeometry(steadyRun(e, 4), 4, kRefinement);
    EXPECT_NEAR(g.columns[0].whiskers[0].y2, 189, 1e-9) << e;
    for (size_t k = 0; k < ref.guides.size(); ++k) EXPECT_NEAR(g.guides[k].y, ref.guides[k].y, 1e-9) << e;
  }
}

TEST(StepGraphGeometry, GuideLinesFollowTheLatestEstimate) {
  // At step n every guide distance is scaled by estimate(n) / estimate(4).
  ProcedureState s = steadyRun(50, 20);
  s.estimate[20] = 40;
  const auto at4 = orvane::stepGraphGeometry(s, 4, kRefinement);
  const auto at20 = orvane::stepGraphGeometry(s, 20, kRefinement);
  for (size_t k = 0; k < at4.guides.size(); ++k) {
    // With estimates 50 at step 4 and 40 at step 20, each guide's distance from row 99 shrinks by
    // 40 / 50 = 0.8.
    EXPECT_NEAR(at20.guides[k].y - 99, (at4.guides[k].y - 99) * 40 / 50, 1e-9) << k;
  }
}

TEST(StepGraphGeometry, ColumnsAndLabels) {
  // Steps 4 to 51 give 48 columns.
  ProcedureState s = steadyRun(50, 51);
  // 4.6 rounds to 5 and shows zero-padded as "05", while 100.5 rounds to "101" with three digits.
  s.estimate[5] = 4.6;
  s.estimate[6] = 100.5;
  const auto g = orvane::stepGraphGeometry(s, 51, kRefinement);
  ASSERT_EQ(g.columns.size(), 48u);
  for (const auto& c : g.columns) EXPECT_EQ(c.x, 12.0 * static_cast<double>(c.step - 2));
  EXPECT_EQ(g.columns.front().step, 4);
  // 12·(33 − 2) = 372 and 12·(34 − 2) = 384. Columns past the picture are still returned, but they
  // lie at or beyond kGraphWidth.
  EXPECT_EQ(g.columns[29].x, 372);   // step 33: the last one inside the picture
  EXPECT_EQ(g.columns[30].x, 384);   // step 34: right of the picture
  EXPECT_GE(g.columns[30].dotLeft, orvane::kGraphWidth);
  EXPECT_GE(g.columns[30].x - 2, orvane::kGraphWidth);  // its ticks too
  EXPECT_EQ(g.columns.back().x, 588);
  EXPECT_EQ(g.columns[1].label, "05");
  EXPECT_EQ(g.columns[2].label, "101");
}

TEST(StepGraphGeometry, NothingBelowStepFourAndNothingPastTheArrays) {
  const ProcedureState s = steadyRun(50, 51);
  // Below step 4 there is no scale step, so nothing is laid out.
  for (int64_t n : {0, 1, 3}) {
    const auto g = orvane::stepGraphGeometry(s, n, kRefinement);
    EXPECT_TRUE(g.columns.empty()) << n;
    EXPECT_TRUE(g.guides.empty()) << n;
  }
  // Step 60 is beyond the arrays, so it gives the same 48 columns as step 51.
  EXPECT_EQ(orvane::stepGraphGeometry(s, 60, kRefinement).columns.size(), 48u);
}

TEST(StepGraphGeometry, GuideLinesOfEachMethodOnInOrder) {
  const ProcedureState s = steadyRun(50, 10);
  // With no method in the list there are no guides, but the columns are still produced.
  EXPECT_TRUE(orvane::stepGraphGeometry(s, 10, {}).guides.empty());
  const EstimationMethod two[] = {EstimationMethod::NoPriorInformation, EstimationMethod::Confirmation};
  const auto g = orvane::stepGraphGeometry(s, 10, two);
  // Guides come in method order: indices 0–5 for NoPriorInformation and 6–11 for Confirmation.
  ASSERT_EQ(g.guides.size(), 12u);
  // Method 1's red line uses its guide step count 11, method 4's uses 9.
  const double s10 = g.scale;
  // Each guide sits at 99 + (e − (1 − coefficient·0.0007)·e)·scale, with the coefficient taken
  // from the method's table at its guide step count.
  EXPECT_NEAR(g.guides[0].y, 99 + (50 - (1 - s.lre1[11] * 0.0007) * 50) * s10, 1e-9);
  EXPECT_NEAR(g.guides[6].y, 99 + (50 - (1 - s.lre4[9] * 0.0007) * 50) * s10, 1e-9);
}

TEST(StepGraphGeometry, DegenerateScaleGivesOnlyFiniteCoordinates) {
  // Estimate 0 at step 4 makes the scale difference zero; a tiny estimate
  // makes the scale huge. Either way the painter gets finite numbers only.
  for (double e4 : {0.0, 0.01}) {
    ProcedureState s = steadyRun(50, 12);
    s.estimate[4] = e4;
    const auto ci = s.confidenceInterval(EstimationMethod::Refinement, 4, e4);
    s.lciarray[4] = ci.lower;
    s.uciarray[4] = ci.upper;
    const auto g = orvane::stepGraphGeometry(s, 12, kRefinement);
    // Steps 4 to 12 give 9 columns, even when the scale is unusable.
    ASSERT_EQ(g.columns.size(), 9u) << e4;  // dots and labels always drawn
    // The bound of 10000 is a sanity range for painter coordinates, far outside the picture.
    auto inRange = [](double v) { return std::isfinite(v) && std::abs(v) <= 10000; };
    for (const auto& c : g.columns) {
      EXPECT_TRUE(inRange(c.x) && inRange(c.dotLeft) && inRange(c.labelX));
      for (const auto& w : c.whiskers) {
        EXPECT_TRUE(inRange(w.x1) && inRange(w.y1) && inRange(w.x2) && inRange(w.y2)) << e4;
      }
    }
    for (const auto& l : g.guides) EXPECT_TRUE(inRange(l.y)) << e4;
    if (e4 == 0.0) {
      // An infinite scale places no whisker, tick or guide line.
      for (const auto& c : g.columns) EXPECT_TRUE(c.whiskers.empty());
      EXPECT_TRUE(g.guides.empty());
    } else {
      EXPECT_EQ(g.columns[0].whiskers.size(), 4u);
      EXPECT_EQ(g.guides.size(), 6u);
    }
  }
}
