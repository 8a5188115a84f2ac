#pragma once
// The texts of the main window's readouts: one response-log line and the
// value and interval of a guide row. Plain C++, so they are checked without
// a window.

#include <cstdint>
#include <string>

namespace orvane {

// One response-log line: step, output applied, response, lower and upper
// bound, ending in a carriage return.
std::string logLine(int64_t stepnum, double lastsetting, int64_t response, double lower,
                    double upper);

struct GuideRowText {
  std::string value;     // the chosen share of the estimate
  std::string interval;  // "CI: lo - hi" for that value
};

// A guide row for a share of the estimate (1.0 is 100 %), with the lower
// and upper coefficients of the step.
GuideRowText guideRowText(double fraction, double estimate, double lowerCoefficient,
                          double upperCoefficient);

// Text of guide pop-up row i (its percentage).
std::string guidePopupRow(int64_t i);

}  // namespace orvane
