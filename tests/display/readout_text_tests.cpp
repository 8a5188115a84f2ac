/*
 * Checks the text helpers behind the readout: logLine's fixed-width log row, guideRowText's value
 * and interval for one guide row, and guidePopupRow's percent entry. Each test runs a table of
 * cases through one helper.
 */
#include <gtest/gtest.h>

#include "display/readout_text.h"
#include "engine/ci_tables.h"
#include "engine/procedure_state.h"

TEST(LogLine, FieldsMasksAndSeparators) {
  struct Case {
    int64_t step;
    double output;
    int64_t response;
    double lower, upper;
    const char* line;
  };
  // Fields are a two-digit step, output, response with one decimal, and lower and upper bounds,
  // all in 000.00 form and ending in a carriage return. 7.456 rounds to 007.46 in all three
  // places.
  const Case cases[] = {
      {5, 49.75, 1, 45.5, 54.25, "05  049.75  1.0   045.50  054.25\r"},
      {5, 49.75, 0, 45.5, 54.25, "05  049.75  0.0   045.50  054.25\r"},
      {1, 50, 1, 0, 101, "01  050.00  1.0   000.00  101.00\r"},
      {51, 7.456, 0, 7.456, 7.456, "51  007.46  0.0   007.46  007.46\r"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(orvane::logLine(c.step, c.output, c.response, c.lower, c.upper), c.line);
  }
}

TEST(GuideRowText, ValuesAndIntervals) {
  orvane::ProcedureState s;
  s.filltables();
  struct Case {
    double fraction, estimate;
    int64_t step;
    const char* value;
    const char* interval;
  };
  // The value is fraction × estimate, so 1.2 × 100 gives 120.00, wider than the mask. Only rows
  // with a non-null interval have it checked.
  const Case cases[] = {
      {1.0, 50, 10, "50.00", "CI: 46.60 - 53.26"},  // Range20To80's 97.17 and 93.06
      {0.0, 50, 10, "00.00", "CI: 00.00 - 00.00"},
      {1.2, 100, 10, "120.00", nullptr},
      {0.8, 50, 51, "40.00", "CI: 40.00 - 40.00"},  // step 51: no coefficients
  };
  for (const auto& c : cases) {
    // Both bounds use the Range20To80 coefficient tables for the row's step.
    const auto t = orvane::guideRowText(c.fraction, c.estimate, orvane::tableAt(s.lre2, c.step),
                                        orvane::tableAt(s.hre2, c.step));
    EXPECT_EQ(t.value, c.value);
    if (c.interval) {
      EXPECT_EQ(t.interval, c.interval);
    }
  }
}

TEST(GuidePopupRow, PercentTexts) {
  EXPECT_EQ(orvane::guidePopupRow(0), "0%");
  EXPECT_EQ(orvane::guidePopupRow(80), "80%");
  EXPECT_EQ(orvane::guidePopupRow(200), "200%");
}
