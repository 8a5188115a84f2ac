/*
 * Holds the main window's START, Quit, Reset and method-warning actions, plus the reset of the
 * step readouts that START and Reset share. START stamps the date and time and locks the method
 * buttons and seed fields. It then fills the seed fields from the chosen method, asking for a best
 * guess for two of the methods, reads the fields back, starts the search and shows its first
 * output. Reset undoes the locks and readouts so that a new run can start.
 */
#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/external_files.h"
#include "engine/basic.h"
#include "mainwindow/canvas.h"
#include "mainwindow/window1.h"
#include "procedure/key_rule.h"
#include "procedure/readout_colour.h"
#include "procedure/window5.h"

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

QString toText(double x) { return qs(orvane::Str(x)); }

// The search is seeded from the field's text as CDbl parses it, so the value shown is the value
// used.
double fromText(const QLineEdit* field) { return orvane::CDbl(field->text().toStdString()); }

void setSeedFields(Window1& w, const QString& lower, const QString& upper, const QString& spread) {
  w.EditField8()->setText(lower);
  w.EditField10()->setText(upper);
  w.EditField9()->setText(spread);
}

// Shows the best-guess window and, once it has closed, makes the main window
// active again; the seed outputs are then in pass1 and pass2.
void askBestGuess(Window1& w) {
  Window5::instance()->exec();
  // exec() runs a nested event loop and returns only once the dialog has called done(). Activating
  // the main window afterwards gives it back the focus the dialog took.
  w.activateWindow();
}

}  // namespace

void Window1::PushButton1_Action() {
  const QDateTime now = QDateTime::currentDateTime();
  const QLocale locale = QLocale::system();
  mydate = locale.toString(now.date(), QLocale::LongFormat);
  mytime = locale.toString(now.time(), QLocale::LongFormat);

  // Clears the step count, the readouts and their colours before any new seed is written.
  resetvariables();
  for (QRadioButton* b : {RadioButton1(), RadioButton2(), RadioButton3(), RadioButton4()})
    b->setEnabled(false);
  StaticText5()->setText(QStringLiteral("Next Output to Try:"));
  for (QLineEdit* f : {EditField8(), EditField10(), EditField9()}) f->setReadOnly(true);
  StaticText6()->setText(orvane::keyAssignmentText(successkey, failkey, successall, failall));
  PushButton1()->setEnabled(false);

  // Each button is tested on its own; the radio group has exactly one on.
  const QString spread = QStringLiteral("7");
  if (RadioButton1()->isChecked()) setSeedFields(*this, QStringLiteral("0"), QStringLiteral("100"), spread);
  if (RadioButton2()->isChecked()) setSeedFields(*this, QStringLiteral("20"), QStringLiteral("80"), spread);
  // Both best-guess methods take this path. Window5 reads the same radio buttons to derive pass1
  // and pass2; for example, a guess of 50 gives 35 and 65 when RadioButton3 is on.
  if (RadioButton3()->isChecked()) {
    askBestGuess(*this);
    setSeedFields(*this, toText(pass1), toText(pass2), spread);
  }
  if (RadioButton4()->isChecked()) {
    askBestGuess(*this);
    setSeedFields(*this, toText(pass1), toText(pass2), spread);
  }

  const double lo = fromText(EditField8());
  const double hi = fromText(EditField10());
  const double s = fromText(EditField9());
  // The stimulus count restarts at zero before startBestPest(lo, hi). finalThreshold(s) then gives
  // the first output, which becomes both teststim and presentstim, the level at which the next
  // response is recorded.
  nrstimulus = 0;
  startBestPest(lo, hi);
  const double t = finalThreshold(s);
  teststim = t;
  myspread = s;
  presentstim = t;
  // Shown rounded with the format ##0, so 47.6 shows as 48.
  StaticText4()->setText(qs(orvane::Format(orvane::Round(teststim), "##0")));
}

void Window1::PushButton2_Action() { QApplication::exit(0); }

// Reset reopens the seed fields and START and blanks every readout. It also clears all three stage
// bells so each can ring again in the next run.
void Window1::PushButton3_Action() {
  resetvariables();
  for (QLineEdit* f : {EditField8(), EditField10(), EditField9()}) f->setReadOnly(false);
  PushButton1()->setEnabled(true);
  StaticText4()->setText(QString());
  StaticText1()->setText(QStringLiteral("MT Estimate:"));
  StaticText2()->setText(QStringLiteral("CI:"));
  for (QLabel* l : {StaticText7(), StaticText8(), StaticText9()}) l->setText(QStringLiteral("00"));
  for (QLabel* l : {StaticText3(), StaticText23(), StaticText24()})
    l->setText(QStringLiteral("CI: 00-00"));
  mybeep1 = false;
  mybeep2 = false;
  mybeep3 = false;
  for (QRadioButton* b : {RadioButton1(), RadioButton2(), RadioButton3(), RadioButton4()})
    b->setEnabled(true);
}

void Window1::RadioButton2_Action() {
  QMessageBox box(QMessageBox::NoIcon, QString(),
                  QStringLiteral("This method is not recommended for routine use. A recent study "
                                 "showed bias with this method that may, in some circumstances, "
                                 "result in under- or over-estimation of rMT. "),
                  QMessageBox::Ok, this);
  // The warning only informs: the method stays chosen after OK.
  box.exec();
}

// Sets the step count back to zero, redraws the canvas from the splash picture, clears the log and
// turns the readouts black again, so no stage colour from the last run carries over.
void Window1::resetvariables() {
  stepnum = 0;
  p = splashPicture();
  Canvas1()->update();
  EditField2()->setPlainText(QString());
  for (QLabel* l : {StaticText4(), StaticText2(), StaticText1()}) orvane::setTextColour(l, Qt::black);
  StaticText5()->setText(QStringLiteral("Next Output to Try:"));
  for (QLabel* l : {StaticText7(), StaticText8(), StaticText9()}) l->setText(QStringLiteral("00"));
}
