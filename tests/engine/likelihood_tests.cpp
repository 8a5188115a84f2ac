#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "engine/basic.h"
#include "engine/procedure_state.h"

namespace {

using orvane::ProcedureState;

struct Trial {
  double output;
  int64_t response;
};

double estimateFor(const std::vector<Trial>& trials, double spread) {
  ProcedureState s;
  for (const Trial& t : trials) EXPECT_TRUE(s.insertstimulus(t.output, t.response));
  return s.finalThreshold(spread);
}

struct ListCase {
  const char* name;
  std::vector<Trial> trials;
  double spread;
  double expected;
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class WorkedEstimates : public testing::TestWithParam<ListCase> {};

// Plateau results are exact halves; grid results are 0.01 x i + ax, so they are
// compared to the printed value within far less than its last digit.
TEST_P(WorkedEstimates, MatchTheWorkedValue) {
  const ListCase& c = GetParam();
  EXPECT_NEAR(estimateFor(c.trials, c.spread), c.expected, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, WorkedEstimates,
    testing::Values(
        // Seed pairs: a failure at the first output, a success at the second.
        ListCase{"Seeds0And100Plateau1To73", {{0, 0}, {100, 1}}, 7, 37.0},
        ListCase{"Seeds20And80MinimumAt32LastAt58", {{20, 0}, {80, 1}}, 7, 45.0},
        ListCase{"Seeds30And70Plateau49To51", {{30, 0}, {70, 1}}, 7, 50.0},
        ListCase{"Seeds10And90Plateau16To66", {{10, 0}, {90, 1}}, 7, 41.0},
        ListCase{"Seeds35And65Grid", {{35, 0}, {65, 1}}, 7, 49.75},
        ListCase{"Seeds40And60Grid", {{40, 0}, {60, 1}}, 7, 49.75},
        ListCase{"SeedsInWrongOrderGrid", {{100, 0}, {0, 1}}, 7, 101.0},
        // Spread 0: every probability is 0 or 1.
        ListCase{"Spread0Seeds0And100", {{0, 0}, {100, 1}}, 0, 50.0},
        ListCase{"Spread0Seeds20And80", {{20, 0}, {80, 1}}, 0, 49.5},
        ListCase{"Spread0SuccessBeforeStart", {{0, 1}}, 0, 50.5},
        ListCase{"Spread0FailureBeforeStart", {{0, 0}}, 0, 50.5},
        // Equal values on the grid: the lowest of the tied outputs wins.
        ListCase{"Spread0GridTieTakesLowest", {{50, 0}, {51, 1}}, 0, 50.0},
        // One-sided lists.
        ListCase{"SingleSuccessAt100", {{100, 1}}, 7, 37.0},
        ListCase{"SingleSuccessAt50", {{50, 1}}, 7, 18.5},
        ListCase{"SingleFailureAt0", {{0, 0}}, 7, 50.5},
        ListCase{"SingleFailureAt50", {{50, 0}}, 7, 90.0},
        // An empty list: every value is -0.0, whatever the spread.
        ListCase{"EmptySpread7", {}, 7, 50.5},
        ListCase{"EmptySpread0", {}, 0, 50.5},
        ListCase{"EmptySpread25", {}, 25, 50.5}),
    [](const testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

TEST(WorkedEstimates, PlateauEndsAreTheWholeNumbersWithin1e7OfTheMinimum) {
  ProcedureState s;
  s.startBestPest(0, 100);
  s.relsigmafinal = 7;
  EXPECT_EQ(s.final(1), 0.0);
  EXPECT_LT(s.final(73), 1e-7);
  EXPECT_GE(s.final(74), 1e-7);

  // 20 and 80: the minimum stays at 32 although 33..58 are lower still,
  // because they are within 1e-7 of it; 59 is not.
  ProcedureState r;
  r.startBestPest(20, 80);
  r.relsigmafinal = 7;
  const double atMinimum = r.final(32);
  EXPECT_NEAR(atMinimum, 4.23e-8, 0.01e-8);
  EXPECT_LT(r.final(45), atMinimum);
  EXPECT_LT(std::fabs(r.final(58) - atMinimum), 1e-7);
  EXPECT_GE(std::fabs(r.final(59) - atMinimum), 1e-7);
}

TEST(WorkedEstimates, RunWhereEveryOutputOf45OrMoreSucceeds) {
  const std::vector<double> expected = {37.0, 67.0, 51.74, 44.28, 47.81, 45.68, 44.28, 45.3};
  ProcedureState s;
  s.startBestPest(0, 100);
  double next = s.finalThreshold(7);
  EXPECT_EQ(next, expected[0]);
  for (std::size_t step = 1; step < expected.size(); ++step) {
    ASSERT_TRUE(s.insertstimulus(next, orvane::Round(next) >= 45 ? 1 : 0));
    next = s.finalThreshold(7);
    EXPECT_NEAR(next, expected[step], 1e-9) << "step " << step;
  }
}

TEST(TrialList, InsertRoundsTheOutputAndStoresTheResponse) {
  ProcedureState s;
  s.startBestPest(44.28, 45.5);
  ASSERT_EQ(s.nrstimulus, 2);
  EXPECT_EQ(s.thevariable2[1], 44.0);
  EXPECT_EQ(s.thevariable1[1], 0.0);
  EXPECT_EQ(s.thevariable2[2], 46.0);  // halves away from zero
  EXPECT_EQ(s.thevariable1[2], 1.0);
  EXPECT_EQ(s.thevariable2[0], 0.0);  // index 0 is never used
}

TEST(TrialList, A1001stTrialIsRefusedAndChangesNothing) {
  ProcedureState s;
  for (int i = 1; i <= orvane::kTrialBound; ++i) ASSERT_TRUE(s.insertstimulus(i % 100, i % 2));
  const ProcedureState before = s;
  EXPECT_FALSE(s.insertstimulus(55, 1));
  EXPECT_EQ(s.nrstimulus, orvane::kTrialBound);
  EXPECT_EQ(s.thevariable1, before.thevariable1);
  EXPECT_EQ(s.thevariable2, before.thevariable2);
  // The full list still gives an estimate.
  const double e = s.finalThreshold(7);
  EXPECT_GE(e, 0.0);
  EXPECT_LE(e, 101.0);
}

TEST(TrialList, SearchKeepsItsSpreadForTheLikelihood) {
  ProcedureState s;
  s.startBestPest(35, 65);
  s.finalThreshold(12.5);
  EXPECT_EQ(s.relsigmafinal, 12.5);
}

TEST(Likelihood, GuardedLogAndCumulativeNormalEdges) {
  EXPECT_EQ(ProcedureState::fixlog(0.0), -12000.0);
  EXPECT_EQ(ProcedureState::fixlog(9.9e-101), -12000.0);
  EXPECT_EQ(ProcedureState::fixlog(1.0), 0.0);
  EXPECT_DOUBLE_EQ(ProcedureState::fixlog(1e-100), -230.25850929940458);
  // Width below 1e-10: a step, with x == mu giving 1.
  EXPECT_EQ(ProcedureState::CummGauss(5, 5, 0), 1.0);
  EXPECT_EQ(ProcedureState::CummGauss(4, 5, 1e-11), 0.0);
  EXPECT_EQ(ProcedureState::CummGauss(6, 5, 0), 1.0);
  // Far tails are exact.
  EXPECT_EQ(ProcedureState::CummGauss(200, 0, 1), 1.0);
  EXPECT_EQ(ProcedureState::CummGauss(-200, 0, 1), 0.0);
  EXPECT_NEAR(ProcedureState::CummGauss(0, 0, 1), 0.5, 1e-7);
  EXPECT_NEAR(ProcedureState::CummGauss(1, 0, 1), 0.8413447, 2e-7);
}

TEST(ProcedureStateFields, ANewStateIsEmpty) {
  const ProcedureState s;
  EXPECT_EQ(s.stepnum, 0);
  EXPECT_EQ(s.nrstimulus, 0);
  EXPECT_EQ(s.myspread, 0.0);
  EXPECT_EQ(s.successkey, 0);
  EXPECT_EQ(s.failkey, 0);
  EXPECT_FALSE(s.successall);
  EXPECT_FALSE(s.failall);
  EXPECT_EQ(s.estimate.size(), 52u);
  EXPECT_EQ(s.thevariable1.size(), 1001u);
  EXPECT_EQ(s.lre1.size(), 501u);
}

}  // namespace
