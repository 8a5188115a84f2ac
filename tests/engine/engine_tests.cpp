/*
 * Checks the first estimate finalThreshold gives, at spread 7 unless told otherwise, once
 * startBestPest has seeded a state with a pair of outputs.
 */
#include <gtest/gtest.h>

#include "engine/procedure_state.h"

namespace {

double firstEstimate(double lo, double hi, double spread = 7) {
  orvane::ProcedureState s;
  s.startBestPest(lo, hi);
  return s.finalThreshold(spread);
}

TEST(FinalThreshold, SeedPairs) {
  EXPECT_EQ(firstEstimate(0, 100), 37.0);
  EXPECT_EQ(firstEstimate(20, 80), 45.0);
  EXPECT_EQ(firstEstimate(30, 70), 50.0);
  EXPECT_EQ(firstEstimate(10, 90), 41.0);
}

}  // namespace
