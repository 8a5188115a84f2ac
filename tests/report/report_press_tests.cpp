// "Print/Save" in the main window: the report goes into the output window.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "mainwindow/window1.h"
#include "report/window4.h"
#include "report_test_support.h"

namespace {

// The text as a text area holds it: every line end becomes one LF.
QString asTextAreaHoldsIt(QString text) {
  // The order matters: CRLF pairs are folded first, so each pair becomes one LF. If lone CRs were
  // replaced first, every "\r\n" would turn into "\n\n". For example, "a\r\nb\r" becomes "a\nb\n".
  return text.replace("\r\n", "\n").replace('\r', '\n');
}

class ReportPress : public ::testing::Test {
 protected:
  // The window comes from Window1::instance() and is not built for each test, so this clears the
  // step count, stamps and log that earlier tests leave behind. It also turns the third method
  // button on, so reports that need no other setup carry the refinement line.
  void SetUp() override {
    w = Window1::instance();
    // An ASSERT in SetUp ends the test here, so the later calls never run on a null window or
    // control.
    ASSERT_TRUE(w && w->EditField2() && w->RadioButton3());
    w->stepnum = 0;
    w->mydate.clear();
    w->mytime.clear();
    w->EditField2()->setPlainText(QString());
    w->RadioButton3()->setChecked(true);
  }
  void TearDown() override {
    // The output window is closed through its own close handler. Deferred deletes are then
    // flushed, so the next test's Window4::existing() cannot find it. The chooser is cleared so a
    // lambda that captures a test's local path does not outlive that test.
    if (Window4* out = Window4::existing()) out->PushButton3_Action();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Window4::setSavePathChooser(nullptr);
  }
  QString press() {
    QTest::mouseClick(w->PushButton4(), Qt::LeftButton);
    Window4* out = Window4::existing();
    // A placeholder string is returned instead of dereferencing null, so a missing window shows up
    // as a failed comparison rather than a crash.
    return out ? out->EditField1()->toPlainText() : QStringLiteral("<no output window>");
  }

  Window1* w = nullptr;
};

// The rule that opens the report and closes its two-line title.
const char kRule[] = "________________________________________________";

}  // namespace

TEST_F(ReportPress, BeforeAnyStartTheStampsAndHistoryAreEmpty) {
  const QString shown = press();
  // With no stamps set, the date line is a bare CRLF and the time line is a CRLF plus a blank
  // line.
  EXPECT_TRUE(w->myoutput.startsWith(QString(kRule) + "\r\n\r\nTMS Orvane (ORVN)\r\n"));
  EXPECT_TRUE(w->myoutput.contains(QString(kRule) +
                                   "\r\n\r\n"
                                   "\r\n"      // the date
                                   "\r\n\r\n"  // the time
                                   "Maximum-Liklihood Strategy:\r\n"
                                   "Estimation Method: REFINEMENT OF A RAW THRESHOLD ESTIMATE\r\n\r\n"
                                   "HISTORY:\r\n"));
  EXPECT_TRUE(w->myoutput.endsWith("HISTORY:\r\n\r\n\r\n"));
  // The shown text equals myoutput with its line ends folded, so the output window holds exactly
  // the report that was built.
  EXPECT_EQ(shown, asTextAreaHoldsIt(w->myoutput));
  Window4* out = Window4::existing();
  ASSERT_TRUE(out);
  EXPECT_TRUE(out->isVisible());
  EXPECT_FALSE(out->isModal());
  // The screenshot is kept for looking at by eye; nothing checks it.
  out->grab().save(QDir::temp().filePath("orvane-report-empty.png"));
}

TEST_F(ReportPress, AfterThreeStepsTheLogFollowsHistoryNewestFirst) {
  w->mydate = "Friday, 12 December 2025";
  w->mytime = "13:05:09";
  w->RadioButton1()->setChecked(true);
  // Three steps written into the log as the step handling writes them.
  const struct {
    double output;
    int64_t response;
    double lower, upper;
  } steps[] = {{37.0, 0, 0.0, 100.0}, {18.0, 1, 0.0, 100.0}, {23.5, 0, 0.0, 100.0}};
  for (const auto& s : steps) {
    // stepnum is raised before updatescreen because the log line begins with the step number, so
    // the three passes write 01, 02 and 03.
    ++w->stepnum;
    w->lastsetting = s.output;
    w->updatescreen(w->mysetting, s.response, s.lower, s.upper);
  }
  // The log is read back with LF line ends, and the report appends it unchanged, so the report's
  // tail mixes its CRLFs with these LFs.
  const QString logAsReturned = w->EditField2()->toPlainText();
  const QString shown = press();
  EXPECT_TRUE(w->myoutput.endsWith(
      "Friday, 12 December 2025\r\n13:05:09\r\n\r\n"
      "Maximum-Liklihood Strategy:\r\n"
      "Estimation Method: THRESHOLD ESTIMATION WITHOUT A PRIORI INFORMATION\r\n\r\n"
      "HISTORY:\r\n\r\n" +
      logAsReturned + "\r\n"));
  // After HISTORY: come a blank line, the three steps newest first, and then two empty strings.
  // One comes from the log's last line end and one from the report's closing CRLF.
  const QStringList lines = shown.split('\n');
  const int history = lines.indexOf("HISTORY:");
  ASSERT_GE(history, 0);
  EXPECT_EQ(lines.mid(history + 1),
            (QStringList{"", "03  023.50  0.0   000.00  100.00", "02  018.00  1.0   000.00  100.00",
                         "01  037.00  0.0   000.00  100.00", "", ""}));
  Window4::existing()->grab().save(QDir::temp().filePath("orvane-report-3steps.png"));
}

TEST_F(ReportPress, TheMethodLineIsThatOfTheButtonThatIsOn) {
  const struct {
    QRadioButton* button;
    const char* line;
  } cases[] = {
      {w->RadioButton1(), "Estimation Method: THRESHOLD ESTIMATION WITHOUT A PRIORI INFORMATION"},
      {w->RadioButton2(), "Estimation Method: THRESHOLD ESTIMATION IN THE RANGE FROM 20% TO 80% STIMULATOR OUTPUT"},
      {w->RadioButton3(), "Estimation Method: REFINEMENT OF A RAW THRESHOLD ESTIMATE"},
      {w->RadioButton4(), "Estimation Method: CONFIRMATION OF A GOOD THRESHOLD ESTIMATE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    c.button->setChecked(true);
    press();
    // A count of one checks that only the button just turned on contributes a method line.
    EXPECT_EQ(w->myoutput.count("Estimation Method: "), 1);
    EXPECT_TRUE(w->myoutput.contains(QString("Strategy:\r\n") + c.line + "\r\n\r\nHISTORY:\r\n"));
  }
}

TEST_F(ReportPress, PressingAgainReplacesTheWholeTextEditsIncluded) {
  const QString first = press();
  Window4* out = Window4::existing();
  // The cursor is moved to the end so the typed note lands after the report and not inside it.
  out->EditField1()->moveCursor(QTextCursor::End);
  QTest::keyClicks(out->EditField1(), "operator's note");
  ASSERT_TRUE(out->EditField1()->toPlainText().contains("operator's note"));

  // A second press reuses the same window and overwrites all of its text, so the report is not
  // appended twice and the typed note is gone.
  const QString second = press();
  EXPECT_EQ(Window4::existing(), out);
  EXPECT_EQ(second, first);
  EXPECT_EQ(second.count("HISTORY:"), 1);
  EXPECT_FALSE(second.contains("operator's note"));
}

TEST_F(ReportPress, AfterCloseAFreshOutputWindowIsFilled) {
  press();
  // QPointer goes null if the old window is deleted, so the later comparison never reads a
  // dangling pointer.
  QPointer<Window4> old = Window4::existing();
  old->PushButton3_Action();
  const QString shown = press();
  EXPECT_NE(Window4::existing(), old.data());
  EXPECT_EQ(shown, asTextAreaHoldsIt(w->myoutput));
}

TEST_F(ReportPress, SavingRightAfterwardsWritesTheReportAsShown) {
  QTemporaryDir dir;
  const QString path = dir.filePath("Untitled.rtf");
  // The chooser returns the temporary path, so the save runs without a file dialog.
  Window4::setSavePathChooser([&](QWidget*, const QString&, const QString&) { return path; });
  // The log uses lone CR line ends. The saved bytes are compared with the shown LF text, not with
  // myoutput.
  w->EditField2()->setPlainText("02  045.00  1.0   020.00  080.00\r01  045.00  0.0   020.00  080.00\r");
  const QString shown = press();
  Window4::existing()->PushButton2_Action();
  EXPECT_EQ(reporttest::readAll(path), shown.toUtf8());
  EXPECT_TRUE(shown.endsWith("HISTORY:\n\n02  045.00  1.0   020.00  080.00\n"
                             "01  045.00  0.0   020.00  080.00\n\n"));
}
