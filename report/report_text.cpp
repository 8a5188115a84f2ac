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

  Window4* output = Window4::instance();
  output->show();
  output->raise();
  output->activateWindow();
  // The whole text is replaced: a report edited earlier is gone.
  Window4::instance()->EditField1()->setPlainText(myoutput);
}
