#pragma once
// The report text of a procedure run, built from what the main window shows
// at the moment "Print/Save" is pressed. Kept apart from the windows so the
// text can be checked on its own.

#include <QString>
#include <array>

namespace orvane {

struct ReportInputs {
  QString date;  // stamped by START (empty before the first START)
  QString time;
  // Value of RadioButton1..RadioButton4, in that order.
  std::array<bool, 4> methodOn = {false, false, false, false};
  QString history;     // the single-line field under "HISTORY:"
  QString responseLog;  // the response log as its text area hands it back
};

// The method line of each method button, RadioButton1..RadioButton4.
extern const std::array<const char*, 4> kReportMethodLines;

// The whole report: every piece it adds ends in CR LF; the response log is
// copied as one block and followed by CR LF.
QString buildReport(const ReportInputs& in);

}  // namespace orvane
