/*
 * Turns ReportInputs into the report's plain text: a ruled title block, the date and time stamped
 * by START, the line of each method button that is on, then the history field and the response log
 * as given. It reads no window itself, so its output depends only on its argument.
 */
#include "report/report_builder.h"

namespace orvane {

namespace {
const QString kRule = QStringLiteral("________________________________________________");
const QString kCrLf = QStringLiteral("\r\n");
}  // namespace

const std::array<const char*, 4> kReportMethodLines = {
    "Estimation Method: THRESHOLD ESTIMATION WITHOUT A PRIORI INFORMATION",
    "Estimation Method: THRESHOLD ESTIMATION IN THE RANGE FROM 20% TO 80% STIMULATOR OUTPUT",
    "Estimation Method: REFINEMENT OF A RAW THRESHOLD ESTIMATE",
    "Estimation Method: CONFIRMATION OF A GOOD THRESHOLD ESTIMATE",
};

QString buildReport(const ReportInputs& in) {
  QString out;
  out += kRule + kCrLf + kCrLf;
  out += QStringLiteral("TMS Orvane (ORVN)") + kCrLf;
  out += QStringLiteral("Adaptive maximum-likelihood threshold estimation for TMS") + kCrLf;
  out += kRule + kCrLf + kCrLf;
  out += in.date + kCrLf;
  out += in.time + kCrLf + kCrLf;
  out += QStringLiteral("Maximum-Liklihood Strategy:") + kCrLf;
  // Each button is tested on its own; one of the group is on at a time.
  for (size_t i = 0; i < in.methodOn.size(); ++i) {
    // methodOn and kReportMethodLines both hold four entries, so i always indexes both. With no
    // button on, no method line is written; with several on, each of their lines is.
    if (in.methodOn[i]) out += QString::fromUtf8(kReportMethodLines[i]) + kCrLf + kCrLf;
  }
  out += QStringLiteral("HISTORY:") + kCrLf;
  out += in.history + kCrLf;
  out += in.responseLog + kCrLf;
  return out;
}

}  // namespace orvane
