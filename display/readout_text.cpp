/*
 * Builds the readout strings from number masks, so every field keeps a fixed digit layout and a
 * '.' decimal mark whatever the locale.
 */
#include "display/readout_text.h"

#include "engine/basic.h"
#include "engine/ci_tables.h"

namespace orvane {

std::string logLine(int64_t stepnum, double lastsetting, int64_t response, double lower,
                    double upper) {
  // The masks pad each field: step 5, output 42.5, response 1, bounds 40 and 45.123 give "05
  // 042.50  1.0   040.00  045.12".
  return Format(static_cast<double>(stepnum), "00") + "  " + Format(lastsetting, "000.00") + "  " +
         Format(static_cast<double>(response), "0.0") + "   " + Format(lower, "000.00") + "  " +
         Format(upper, "000.00") + Chr(13);
}

GuideRowText guideRowText(double fraction, double estimate, double lowerCoefficient,
                          double upperCoefficient) {
  // The interval is taken around the chosen share, not the full estimate: 80 % of 50 shows 40.00.
  const double g = estimate * fraction;
  const CiBounds ci = ciRule(lowerCoefficient, upperCoefficient, g);
  return {Format(g, "#00.00"), "CI: " + Format(ci.lower, "#00.00") + " - " + Format(ci.upper, "#00.00")};
}

std::string guidePopupRow(int64_t i) { return Str(static_cast<double>(i)) + "%"; }

}  // namespace orvane
