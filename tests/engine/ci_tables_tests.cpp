/*
 * Tests the coefficient tables that ProcedureState::filltables fills, the interval bounds
 * confidenceInterval derives from them for each EstimationMethod and step, and the per-method
 * stage thresholds and guide step counts. A new state's tables are all zero, so every bound check
 * goes through opened(), which fills them first. Each table holds 501 entries, but only steps 1 to
 * 50 carry coefficients; at any other step both bounds equal the estimate.
 */
#include <gtest/gtest.h>

#include "engine/ci_tables.h"
#include "engine/procedure_state.h"

namespace {

using orvane::EstimationMethod;
using orvane::ProcedureState;

// The four methods, which the loops below run through in turn.
constexpr EstimationMethod kMethods[] = {
    EstimationMethod::NoPriorInformation, EstimationMethod::Range20To80,
    EstimationMethod::Refinement, EstimationMethod::Confirmation};

// confidenceInterval reads the tables, so filltables must run before any bound is asked for.
ProcedureState opened() {
  ProcedureState s;
  s.filltables();
  return s;
}

struct CiCase {
  EstimationMethod method;
  int64_t step;
  double estimate;
  double lower;
  double upper;
};

class CiRule : public testing::TestWithParam<CiCase> {};

TEST_P(CiRule, GivesTheWorkedBounds) {
  const CiCase& c = GetParam();
  const orvane::CiBounds b = opened().confidenceInterval(c.method, c.step, c.estimate);
  EXPECT_DOUBLE_EQ(b.lower, c.lower);
  EXPECT_DOUBLE_EQ(b.upper, c.upper);
}

// The worked values fit lower = estimate × (1 − lower coefficient × 0.0007) and upper = estimate ×
// (1 + upper coefficient × 0.0007). For example, lre1[1] is −407.94 and hre1[1] is 486.35, so at
// estimate 50 the bounds are 50 × 1.285558 = 64.2779 and 50 × 1.340445 = 67.02225.
INSTANTIATE_TEST_SUITE_P(
    Examples, CiRule,
    testing::Values(
        // The negative coefficient puts the lower bound above the estimate.
        CiCase{EstimationMethod::NoPriorInformation, 1, 50, 64.2779, 67.02225},
        CiCase{EstimationMethod::Range20To80, 1, 20, 14.141, 24.57464},
        CiCase{EstimationMethod::Refinement, 4, 45, 40.153725, 49.524345},
        CiCase{EstimationMethod::Confirmation, 50, 40, 38.9878, 40.99764}));

// The steps checked are 0, negative steps, steps just past 50, and 501, which is one past the last
// table index. The exact comparison means no arithmetic touches the estimate at these steps.
TEST(CiRule, OutsideSteps1To50BothBoundsAreTheEstimate) {
  const ProcedureState s = opened();
  for (EstimationMethod m : kMethods) {
    for (int64_t k : {0, 51, 52, 500, 501, -1}) {
      const orvane::CiBounds b = s.confidenceInterval(m, k, 47.25);
      EXPECT_EQ(b.lower, 47.25) << static_cast<int>(m) << " step " << k;
      EXPECT_EQ(b.upper, 47.25) << static_cast<int>(m) << " step " << k;
    }
  }
}

// Before filltables every entry in every table is zero. After it, each table has 501 entries, and
// exactly indexes 1 to 50 are nonzero.
TEST(CoefficientTables, AreFilledAt1To50Only) {
  ProcedureState s;
  for (EstimationMethod m : kMethods) {
    for (double v : s.lowerTable(m)) ASSERT_EQ(v, 0.0);
    for (double v : s.upperTable(m)) ASSERT_EQ(v, 0.0);
  }
  s.filltables();
  for (EstimationMethod m : kMethods) {
    for (const orvane::CiTable* t : {&s.lowerTable(m), &s.upperTable(m)}) {
      ASSERT_EQ(t->size(), 501u);
      for (std::size_t k = 0; k < t->size(); ++k) {
        if (k >= 1 && k <= 50) {
          EXPECT_NE((*t)[k], 0.0) << "index " << k;
        } else {
          EXPECT_EQ((*t)[k], 0.0) << "index " << k;
        }
      }
    }
  }
}

// Spot values from each table, including a negative lower coefficient at step 1 and step 50 at the
// end of the filled range.
TEST(CoefficientTables, EachMethodReadsItsOwnColumns) {
  const ProcedureState s = opened();
  struct Probe {
    const orvane::CiTable& table;
    std::size_t k;
    double value;
  };
  const Probe probes[] = {
      {s.lre1, 1, -407.94}, {s.lre1, 2, -21.97}, {s.hre1, 1, 486.35}, {s.lre1, 50, 37.34},
      {s.lre2, 1, 418.5},   {s.hre2, 21, 58.76}, {s.lre3, 30, 48},     {s.hre3, 50, 36.01},
      {s.lre4, 21, 57},     {s.hre4, 50, 35.63}, {s.hre4, 1, 129.39},  {s.lre4, 44, 38.77}};
  for (const Probe& p : probes) EXPECT_EQ(p.table[p.k], p.value) << "index " << p.k;
  // Comparing addresses proves that lowerTable and upperTable return references to the named
  // members rather than copies.
  EXPECT_EQ(&s.lowerTable(EstimationMethod::NoPriorInformation), &s.lre1);
  EXPECT_EQ(&s.upperTable(EstimationMethod::Range20To80), &s.hre2);
  EXPECT_EQ(&s.lowerTable(EstimationMethod::Refinement), &s.lre3);
  EXPECT_EQ(&s.upperTable(EstimationMethod::Confirmation), &s.hre4);
}

struct StageCase {
  EstimationMethod method;
  orvane::StageThresholds stages;
  orvane::GuideStepCounts guides;
};

// For each method a guide count is one more than its stage threshold, except NoPriorInformation,
// whose red and amber guides equal the thresholds and whose green guide is one more.
TEST(StagesAndGuides, PerMethod) {
  const StageCase cases[] = {
      {EstimationMethod::NoPriorInformation, {11, 16, 30}, {11, 16, 31}},
      {EstimationMethod::Range20To80, {11, 15, 29}, {12, 16, 30}},
      {EstimationMethod::Refinement, {9, 14, 28}, {10, 15, 29}},
      {EstimationMethod::Confirmation, {8, 13, 27}, {9, 14, 28}}};
  for (const StageCase& c : cases) {
    const auto st = orvane::stageThresholds(c.method);
    const auto g = orvane::guideStepCounts(c.method);
    SCOPED_TRACE(static_cast<int>(c.method));
    EXPECT_EQ(st.red, c.stages.red);
    EXPECT_EQ(st.amber, c.stages.amber);
    EXPECT_EQ(st.green, c.stages.green);
    EXPECT_EQ(g.red, c.guides.red);
    EXPECT_EQ(g.amber, c.guides.amber);
    EXPECT_EQ(g.green, c.guides.green);
  }
}

}  // namespace
