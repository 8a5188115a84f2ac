// The report text on its own, from the inputs the main window hands over.
#include <gtest/gtest.h>

#include "report/report_builder.h"

using orvane::buildReport;
using orvane::ReportInputs;

namespace {

// Every report opens with this: a rule, the program name, a subtitle and a rule again, each ending
// in CRLF, with a blank line after each rule.
const QString kHeader = QStringLiteral(
    "________________________________________________\r\n\r\n"
    "TMS Orvane (ORVN)\r\n"
    "Adaptive maximum-likelihood threshold estimation for TMS\r\n"
    "________________________________________________\r\n\r\n");

// Button numbers 1 to 4 map to methodOn indexes 0 to 3; for example, withMethod(3) sets
// methodOn[2]. The other fields keep their defaults, which the first test expects to come out
// empty.
ReportInputs withMethod(int button) {
  ReportInputs in;
  in.methodOn[button - 1] = true;
  return in;
}

}  // namespace

TEST(ReportText, BeforeAnyStartHasEmptyStampsAndEmptyHistory) {
  const QString text = buildReport(withMethod(3));
  // "HISTORY:\r\n\r\n\r\n" breaks down as the heading's CRLF, then the empty history field with
  // its CRLF, then the empty log with the closing CRLF.
  EXPECT_EQ(text, kHeader +
                      "\r\n"    // no date yet
                      "\r\n\r\n"  // no time yet
                      "Maximum-Liklihood Strategy:\r\n"
                      "Estimation Method: REFINEMENT OF A RAW THRESHOLD ESTIMATE\r\n\r\n"
                      "HISTORY:\r\n\r\n\r\n");
  EXPECT_TRUE(text.endsWith("HISTORY:\r\n\r\n\r\n"));
}

TEST(ReportText, AfterThreeStepsHoldsTheLogNewestFirstThenCrLf) {
  ReportInputs in = withMethod(1);
  in.date = QStringLiteral("Friday, 12 December 2025");
  in.time = QStringLiteral("13:05:09");
  // The log as its text area hands it back: one line per step, newest first.
  in.responseLog = QStringLiteral(
      "03  023.50  0.0   000.00  100.00\n"
      "02  018.00  1.0   000.00  100.00\n"
      "01  037.00  0.0   000.00  100.00\n");
  const QString text = buildReport(in);
  EXPECT_EQ(text, kHeader +
                      "Friday, 12 December 2025\r\n"
                      "13:05:09\r\n\r\n"
                      "Maximum-Liklihood Strategy:\r\n"
                      "Estimation Method: THRESHOLD ESTIMATION WITHOUT A PRIORI INFORMATION\r\n\r\n"
                      "HISTORY:\r\n"
                      "\r\n" +
                      in.responseLog + "\r\n");
}

TEST(ReportText, EachMethodButtonGivesItsLineAfterTheStrategyLine) {
  const struct {
    int button;
    const char* line;
  } cases[] = {
      {1, "Estimation Method: THRESHOLD ESTIMATION WITHOUT A PRIORI INFORMATION"},
      {2, "Estimation Method: THRESHOLD ESTIMATION IN THE RANGE FROM 20% TO 80% STIMULATOR OUTPUT"},
      {3, "Estimation Method: REFINEMENT OF A RAW THRESHOLD ESTIMATE"},
      {4, "Estimation Method: CONFIRMATION OF A GOOD THRESHOLD ESTIMATE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    const QString text = buildReport(withMethod(c.button));
    EXPECT_TRUE(text.contains(QStringLiteral("Maximum-Liklihood Strategy:\r\n") + c.line +
                              "\r\n\r\nHISTORY:\r\n"));
  }
}

TEST(ReportText, EveryButtonThatIsOnAddsItsLineInButtonOrder) {
  ReportInputs none;
  // With no button on, no method line is written and HISTORY: follows the strategy line directly.
  EXPECT_TRUE(buildReport(none).contains("Maximum-Liklihood Strategy:\r\nHISTORY:\r\n"));

  // With buttons 2 and 4 on, each method line is followed by a blank line, in button order.
  ReportInputs two;
  two.methodOn = {false, true, false, true};
  EXPECT_TRUE(buildReport(two).contains(
      "Maximum-Liklihood Strategy:\r\n"
      "Estimation Method: THRESHOLD ESTIMATION IN THE RANGE FROM 20% TO 80% STIMULATOR OUTPUT"
      "\r\n\r\n"
      "Estimation Method: CONFIRMATION OF A GOOD THRESHOLD ESTIMATE\r\n\r\n"
      "HISTORY:\r\n"));
}

TEST(ReportText, HistoryFieldAndLogAreCopiedAsTheyStand) {
  ReportInputs in = withMethod(2);
  in.history = QStringLiteral("subject 7");
  in.responseLog = QStringLiteral("02  045.00  1.0   020.00  080.00\r01  045.00  0.0   020.00  080.00\r");
  // The history text sits on the line right after HISTORY:, and the log's lone CRs are kept as
  // they stand.
  EXPECT_TRUE(buildReport(in).endsWith("HISTORY:\r\nsubject 7\r\n" + in.responseLog + "\r\n"));
}
