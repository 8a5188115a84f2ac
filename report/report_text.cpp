#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

#include "mainwindow/window1.h"
#include "report/report_builder.h"
#include "report/window4.h"

void Window1::PushButton4_Action() {
  orvane::ReportInputs in;
  in.date = mydate;
  in.time = mytime;
  in.methodOn = {RadioButton1()->isChecked(), RadioButton2()->isChecked(),
                 RadioButton3()->isChecked(), RadioButton4()->isChecked()};
  in.history = EditField5()->text();
  in.responseLog = EditField2()->toPlainText();
  myoutput = orvane::buildReport(in);

  // A minimised output window comes back too: otherwise the press would
  // seem to do nothing.
  Window4::instance()->bringToFront();
  // The whole text is replaced: a report edited earlier is gone.
  Window4::instance()->EditField1()->setPlainText(myoutput);
}
