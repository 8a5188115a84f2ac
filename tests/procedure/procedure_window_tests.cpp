#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <optional>

#include "app/external_files.h"
#include "mainwindow/window1.h"
#include "mainwindow/window_timer.h"
#include "procedure/key_up_hold.h"
#include "procedure/readout_colour.h"
#include "procedure/window5.h"
#include "report/window4.h"
#include "tests/procedure/modal_answers.h"

namespace {

const QColor kBlack(0, 0, 0);
const QColor kRed(255, 0, 0);
const QColor kAmber(255, 220, 56);
const QColor kGreen(0, 255, 0);
constexpr int kHoldOutlastingAnyTest = 10 * 60 * 1000;

class ProcedureWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    w = Window1::instance();
    w->Timer5()->stop();  // the keys stay as the test sets them
    w->successkey = 'y';
    w->failkey = 'n';
    w->successall = false;
    w->failall = false;
    hold = w->findChild<KeyUpHold*>(QStringLiteral("keyUpHold"));
    ASSERT_NE(hold, nullptr);
    // A hold ends only when a test ends it: a stalled machine cannot end one
    // early and so stand in for the path a test means to take.
    hold->setHoldMsForTesting(kHoldOutlastingAnyTest);
    ASSERT_NE(click(), nullptr);
    ASSERT_NE(ding2(), nullptr);
  }
  void TearDown() override { delete Window1::existing(); }

  QRadioButton* methodButton(int method) const {
    QRadioButton* buttons[] = {w->RadioButton1(), w->RadioButton2(), w->RadioButton3(), w->RadioButton4()};
    return buttons[method - 1];
  }

  // START with a method (1..4); the best guess answers the best-guess window.
  void start(int method, std::optional<QString> guess = std::nullopt) {
    methodButton(method)->setChecked(true);
    if (method >= 3) answerBestGuess(guess);
    w->PushButton1()->click();
  }

  // Releases each key in the main window, each followed by the end of its hold.
  void press(const char* keys) {
    for (const char* k = keys; *k; ++k) {
      QTest::keyRelease(w, *k);
      hold->finishHoldForTesting();
    }
  }
  void respond(int count, char key = 'y') {
    for (int i = 0; i < count; ++i) press(std::string(1, key).c_str());
  }

  std::vector<QColor> readoutColours() const {
    return {orvane::textColour(w->StaticText4()), orvane::textColour(w->StaticText1()),
            orvane::textColour(w->StaticText2())};
  }

  Window1* w = nullptr;
  KeyUpHold* hold = nullptr;
};

// ------------------------------------------------------------------ START

struct StartCase {
  const char* name;
  int method;
  const char* guess;  // nullptr: "Cancel"
  const char* lower;
  const char* upper;
  const char* firstOutput;  // nullptr: not checked here
};

TEST_F(ProcedureWindow, StartWritesSeedsAndFirstOutputPerMethod) {
  const StartCase cases[] = {
      {"no prior information", 1, nullptr, "0", "100", "37"},
      {"20% to 80%", 2, nullptr, "20", "80", "45"},
      {"refinement, guess 50", 3, "50", "35", "65", "50"},
      {"confirmation, guess 50", 4, "50", "40", "60", "50"},
      {"refinement, cancel", 3, nullptr, "20", "80", "45"},
      {"confirmation, cancel", 4, nullptr, "20", "80", "45"},
      {"refinement, guess 42.5", 3, "42.5", "27.5", "57.5", nullptr},
      {"refinement, guess 42,5", 3, "42,5", "27.5", "57.5", nullptr},
      {"confirmation, guess 47", 4, "47", "38", "56", nullptr},
  };
  const std::map<std::string, double> firstEstimate = {{"37", 37.0}, {"45", 45.0}, {"50", 49.75}};
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.name);
    w->PushButton3()->click();  // Reset: START is enabled again
    start(c.method, c.guess ? std::optional<QString>(QString::fromUtf8(c.guess)) : std::nullopt);
    EXPECT_EQ(w->EditField8()->text().toStdString(), c.lower);
    EXPECT_EQ(w->EditField10()->text().toStdString(), c.upper);
    EXPECT_EQ(w->EditField9()->text(), QStringLiteral("7"));
    EXPECT_EQ(w->nrstimulus, 2);
    EXPECT_EQ(w->myspread, 7.0);
    if (c.firstOutput) {
      EXPECT_EQ(w->StaticText4()->text().toStdString(), c.firstOutput);
      EXPECT_DOUBLE_EQ(w->presentstim, firstEstimate.at(c.firstOutput));
      EXPECT_EQ(w->teststim, w->presentstim);
    }
  }
}

TEST_F(ProcedureWindow, StartLocksTheMethodAndShowsTheKeys) {
  press("yn");  // responses before START are steps too
  start(1);
  EXPECT_FALSE(w->PushButton1()->isEnabled());
  for (int m = 1; m <= 4; ++m) EXPECT_FALSE(methodButton(m)->isEnabled());
  for (QLineEdit* f : {w->EditField8(), w->EditField9(), w->EditField10()}) EXPECT_TRUE(f->isReadOnly());
  EXPECT_EQ(w->StaticText6()->text(), QStringLiteral("Success = y     Failure = n"));
  EXPECT_EQ(w->StaticText5()->text(), QStringLiteral("Next Output to Try:"));
  EXPECT_EQ(w->EditField2()->toPlainText(), QString());
  EXPECT_EQ(w->stepnum, 0);
  EXPECT_EQ(w->mydate, QLocale::system().toString(QDate::currentDate(), QLocale::LongFormat));
  EXPECT_FALSE(w->mytime.isEmpty());
  EXPECT_EQ(w->p.size(), QSize(550, 387));
}

TEST_F(ProcedureWindow, BestGuessWindowKeepsATypoAndIsClosedOnlyByItsButtons) {
  bool checked = false;
  whenModal([&checked](QWidget* modal) {
    auto* bestGuess = qobject_cast<Window5*>(modal);
    ASSERT_NE(bestGuess, nullptr);
    EXPECT_EQ(bestGuess->windowTitle(), QStringLiteral("Motor Threshold"));
    EXPECT_EQ(bestGuess->size(), QSize(249, 97));
    EXPECT_EQ(bestGuess->minimumSize(), bestGuess->maximumSize());
    EXPECT_FALSE(bestGuess->windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint));
    EXPECT_EQ(bestGuess->EditField1()->text(), QString());
    EXPECT_TRUE(bestGuess->PushButton1()->isDefault());
    EXPECT_EQ(bestGuess->StaticText1()->text(),
              QStringLiteral("Please enter your best guess of the subject's true motor threshold:"));

    QTest::keyClick(bestGuess, Qt::Key_Escape);  // no key stands for "Cancel"
    bestGuess->close();                          // nor does the window manager
    EXPECT_TRUE(bestGuess->isVisible());

    QTest::keyClicks(bestGuess->EditField1(), QStringLiteral("4o"));
    bestGuess->PushButton1()->click();
    EXPECT_TRUE(bestGuess->isVisible());
    EXPECT_EQ(bestGuess->EditField1()->selectedText(), QStringLiteral("4o"));

    bestGuess->EditField1()->setText(QStringLiteral("40"));
    bestGuess->PushButton1()->click();
    checked = true;
  });
  w->PushButton1()->click();  // Refinement is on at opening
  EXPECT_TRUE(checked);
  EXPECT_EQ(w->pass1, 25.0);
  EXPECT_EQ(w->pass2, 55.0);
  EXPECT_EQ(Window5::instance()->EditField1()->text(), QString());  // a fresh window next time
  delete Window5::instance();
}

TEST_F(ProcedureWindow, BestGuessThatGivesNoFiniteSeedKeepsTheWindowOpen) {
  struct Refused {
    int method;
    const char* text;
  };
  // Not numbers, and (for Confirmation) a guess whose upper seed overflows.
  const Refused cases[] = {{3, ""}, {3, "abc"}, {3, "1e999"}, {4, "nan"}, {4, "1.6e308"}};
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.text);
    w->PushButton3()->click();  // Reset: START is enabled again
    methodButton(c.method)->setChecked(true);
    w->pass1 = 1;
    w->pass2 = 2;
    bool stayedOpen = false;
    whenModal([&](QWidget* modal) {
      auto* bestGuess = qobject_cast<Window5*>(modal);
      ASSERT_NE(bestGuess, nullptr);
      QTest::keyClicks(bestGuess->EditField1(), QString::fromUtf8(c.text));
      bestGuess->PushButton1()->click();
      stayedOpen = bestGuess->isVisible() && bestGuess->EditField1()->selectedText() == bestGuess->EditField1()->text();
      EXPECT_EQ(w->pass1, 1.0);
      EXPECT_EQ(w->pass2, 2.0);
      bestGuess->PushButton2()->click();
    });
    w->PushButton1()->click();
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(w->EditField10()->text(), QStringLiteral("80"));  // "Cancel" answered it
  }
}

TEST_F(ProcedureWindow, DeprecatedMethodWarnsAtEveryChoice) {
  const QString warning = QStringLiteral(
      "This method is not recommended for routine use. A recent study showed bias with this "
      "method that may, in some circumstances, result in under- or over-estimation of rMT. ");
  ASSERT_EQ(warning.size(), 169);
  for (int i = 0; i < 2; ++i) {
    QString shown;
    whenModal([&shown](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      shown = box->text();
      box->accept();
    });
    QTest::mouseClick(w->RadioButton2(), Qt::LeftButton);
    EXPECT_EQ(shown, warning);
    EXPECT_TRUE(w->RadioButton2()->isChecked());
  }
}

TEST_F(ProcedureWindow, ResetRestoresTheDisplayAndKeepsTheData) {
  start(1);
  respond(12);
  const int64_t trials = w->nrstimulus;
  const double next = w->presentstim;
  for (int i = 0; i < 2; ++i) {
    w->PushButton3()->click();
    EXPECT_TRUE(w->PushButton1()->isEnabled());
    for (int m = 1; m <= 4; ++m) EXPECT_TRUE(methodButton(m)->isEnabled());
    for (QLineEdit* f : {w->EditField8(), w->EditField9(), w->EditField10()}) EXPECT_FALSE(f->isReadOnly());
    const std::pair<QLabel*, const char*> texts[] = {
        {w->StaticText4(), ""},           {w->StaticText1(), "MT Estimate:"},
        {w->StaticText2(), "CI:"},        {w->StaticText5(), "Next Output to Try:"},
        {w->StaticText7(), "00"},         {w->StaticText8(), "00"},
        {w->StaticText9(), "00"},         {w->StaticText3(), "CI: 00-00"},
        {w->StaticText23(), "CI: 00-00"}, {w->StaticText24(), "CI: 00-00"},
        {w->StaticText6(), "Success = y     Failure = n"},
    };
    for (const auto& [label, text] : texts) EXPECT_EQ(label->text().toStdString(), text) << label->objectName().toStdString();
    EXPECT_EQ(readoutColours(), std::vector<QColor>(3, kBlack));
    EXPECT_EQ(w->EditField2()->toPlainText(), QString());
    EXPECT_EQ(w->stepnum, 0);
    EXPECT_FALSE(w->mybeep1 || w->mybeep2 || w->mybeep3);
    EXPECT_EQ(w->nrstimulus, trials);
    EXPECT_EQ(w->presentstim, next);
  }
  press("y");  // a step after Reset extends the previous trial list
  EXPECT_EQ(w->stepnum, 1);
  EXPECT_EQ(w->nrstimulus, trials + 1);
}

TEST_F(ProcedureWindow, QuitEndsTheProgramWithExitCodeZero) {
  // In a child process: quitting leaves the event loop for good.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        start(1);
        QTimer::singleShot(0, w->PushButton2(), &QPushButton::click);
        QTimer::singleShot(5000, [] { QCoreApplication::exit(7); });  // only if Quit failed
        // _Exit: the held sounds must not be torn down after the event loop's end.
        std::_Exit(QApplication::exec());
      },
      ::testing::ExitedWithCode(0), "");
}

// ------------------------------------------------------------------ steps

TEST_F(ProcedureWindow, StepsOneToThreeKeepTheEstimateReadouts) {
  start(1);
  press("yny");
  EXPECT_EQ(w->stepnum, 3);
  EXPECT_EQ(w->StaticText1()->text(), QStringLiteral("MT Estimate"));
  EXPECT_EQ(w->StaticText2()->text(), QStringLiteral("Confidence Interval"));
  EXPECT_EQ(w->StaticText5()->text(), QStringLiteral("Next Output to Try: "));
  for (int k = 1; k <= 3; ++k) EXPECT_NE(w->estimate[k], 0.0);
  EXPECT_EQ(w->EditField2()->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 3);
  EXPECT_EQ(w->p.size(), QSize(550, 387));  // no graph before step 4
  EXPECT_EQ(w->thevariable1[3], 1.0);
  EXPECT_EQ(w->thevariable1[4], 0.0);
}

TEST_F(ProcedureWindow, StepFourUnderRefinementShowsEstimateAndInterval) {
  start(3, QStringLiteral("50"));
  // A trial list that the fourth step completes to a failure at 35 and a
  // success at 65, whose estimate is 49.75.
  w->nrstimulus = 1;
  w->presentstim = 65;
  w->stepnum = 3;
  press("y");
  EXPECT_EQ(w->mysetting, 49.75);
  EXPECT_EQ(w->StaticText1()->text(), QStringLiteral("MT Estimate: 49.75"));
  EXPECT_EQ(w->StaticText2()->text(), QStringLiteral("CI: 44.39 - 54.75"));
  EXPECT_EQ(w->estimate[4], 49.75);
  EXPECT_EQ(w->lciarray[4], (1 - 153.85 * 0.0007) * 49.75);
  EXPECT_EQ(w->uciarray[4], (1 + 143.63 * 0.0007) * 49.75);
}

TEST_F(ProcedureWindow, StageColoursAndSingleBellsUnderRefinement) {
  start(3);
  w->Slider2()->setValue(30);
  w->Slider3()->setValue(60);
  struct Expect {
    int fromStep;
    QColor colour;
  };
  // The stage that shows from each step on; a bell at each stage's first step.
  const Expect stages[] = {{1, kBlack}, {10, kRed}, {15, kAmber}, {29, kGreen}};
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "after START" : "after Reset");
    for (int step = 1; step <= 30; ++step) {
      const int bells = ding2()->playCount();
      const int clicks = click()->playCount();
      press("y");
      ASSERT_EQ(w->stepnum, step);
      QColor colour;
      bool firstOfStage = false;
      for (const Expect& e : stages) {
        if (step >= e.fromStep) colour = e.colour;
        firstOfStage = firstOfStage || (step == e.fromStep && e.fromStep > 1);
      }
      EXPECT_EQ(readoutColours(), std::vector<QColor>(3, colour)) << "step " << step;
      EXPECT_EQ(ding2()->playCount() - bells, firstOfStage ? 1 : 0) << "step " << step;
      EXPECT_EQ(click()->playCount() - clicks, 1);
    }
    EXPECT_EQ(ding2()->volume(), 30);
    EXPECT_EQ(click()->volume(), 60);
    w->PushButton3()->click();
  }
}

TEST_F(ProcedureWindow, BellRungBeforeStartStaysSilentInTheRun) {
  respond(10);  // before START: step 10 rings the red bell
  EXPECT_TRUE(w->mybeep1);
  start(3);
  const int bells = ding2()->playCount();
  respond(14);
  EXPECT_EQ(ding2()->playCount(), bells);
  EXPECT_EQ(readoutColours(), std::vector<QColor>(3, kRed));
}

TEST_F(ProcedureWindow, StepFiftyOneHasAZeroWidthIntervalAndFiftyTwoIsRefused) {
  start(1);
  for (int i = 0; i < 51; ++i) press(i % 2 ? "n" : "y");
  ASSERT_EQ(w->stepnum, 51);
  EXPECT_EQ(w->lciarray[51], w->estimate[51]);
  EXPECT_EQ(w->uciarray[51], w->estimate[51]);
  const QString ci = w->StaticText2()->text();
  const QStringList bounds = ci.mid(4).split(QStringLiteral(" - "));
  ASSERT_EQ(bounds.size(), 2) << ci.toStdString();
  EXPECT_EQ(bounds[0], bounds[1]);

  const int64_t trials = w->nrstimulus;
  const double next = w->presentstim;
  const QString log = w->EditField2()->toPlainText();
  const QString estimate = w->StaticText1()->text();
  const int clicks = click()->playCount();
  press("yn");
  EXPECT_EQ(w->stepnum, 51);
  EXPECT_EQ(w->nrstimulus, trials);
  EXPECT_EQ(w->presentstim, next);
  EXPECT_EQ(w->EditField2()->toPlainText(), log);
  EXPECT_EQ(w->StaticText1()->text(), estimate);
  EXPECT_EQ(w->StaticText2()->text(), ci);
  EXPECT_EQ(click()->playCount(), clicks);
}

TEST_F(ProcedureWindow, FullTrialListRefusesTheResponse) {
  w->nrstimulus = orvane::kTrialBound;
  const int clicks = click()->playCount();
  press("y");
  EXPECT_EQ(w->stepnum, 0);
  EXPECT_EQ(w->nrstimulus, orvane::kTrialBound);
  EXPECT_EQ(w->EditField2()->toPlainText(), QString());
  EXPECT_EQ(click()->playCount(), clicks);
}

// ------------------------------------------------------------------ the hold

TEST_F(ProcedureWindow, ReleasesDuringTheHoldAreHandledAfterItInOrder) {
  start(1);
  for (char k : {'y', 'n', 'n', 'y'}) QTest::keyRelease(w, k);
  EXPECT_EQ(w->stepnum, 1);  // the first; the rest wait for its hold
  EXPECT_EQ(hold->waiting(), 3u);
  for (int steps : {2, 3, 4}) {
    hold->finishHoldForTesting();
    EXPECT_EQ(w->stepnum, steps);
  }
  EXPECT_EQ(hold->waiting(), 0u);
  EXPECT_TRUE(hold->holding());
  const double responses[] = {1, 0, 0, 1};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(w->thevariable1[3 + k], responses[k]) << k;
}

TEST_F(ProcedureWindow, TheHoldIsATimerThatDrainsTheQueue) {
  start(1);
  hold->setHoldMsForTesting(1);
  for (char k : {'y', 'n', 'y'}) QTest::keyRelease(w, k);
  EXPECT_EQ(w->stepnum, 1);
  EXPECT_TRUE(QTest::qWaitFor([this] { return w->stepnum == 3 && !hold->holding(); }, 5000));
  EXPECT_EQ(w->thevariable1[4], 0.0);
  EXPECT_EQ(w->thevariable1[5], 1.0);
}

// A click or a key that comes after releases still waiting in the hold is
// handled after them: each waiting release is taken first, as a whole step.
TEST_F(ProcedureWindow, ReleasesWaitingInTheHoldAreTakenBeforeALaterClickOrKey) {
  struct Case {
    const char* name;
    std::function<void(Window1*)> act;
    std::function<void(Window1*, int64_t trialsAfterBoth)> check;
    // Input begun before "n" is released and ended by `act`, as a focused
    // button's Space: pressed before, released after.
    std::function<void(Window1*)> begin = [](Window1*) {};
  };
  auto click = [](QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); };
  // A button found anew in each case's fresh window.
  using ButtonOf = QAbstractButton* (*)(Window1*);
  auto spacePressedOn = [](ButtonOf button) {
    return [button](Window1* w) {
      button(w)->setFocus();
      QTest::keyPress(button(w), Qt::Key_Space);
    };
  };
  auto spaceReleasedOn = [](ButtonOf button) {
    return [button](Window1* w) { QTest::keyRelease(button(w), Qt::Key_Space); };
  };
  const ButtonOf startButton = [](Window1* w) -> QAbstractButton* { return w->PushButton1(); };
  const ButtonOf resetButton = [](Window1* w) -> QAbstractButton* { return w->PushButton3(); };
  const ButtonOf reportButton = [](Window1* w) -> QAbstractButton* { return w->PushButton4(); };
  const ButtonOf methodOne = [](Window1* w) -> QAbstractButton* { return w->RadioButton1(); };
  // START begins a run whose trial list holds the seeds alone: the waiting
  // "n" is a step of the old run, not the new run's first trial.
  auto startedAfterBoth = [](Window1* w, int64_t) {
    EXPECT_EQ(w->nrstimulus, 2);
    EXPECT_EQ(w->stepnum, 0);
    EXPECT_EQ(w->EditField2()->toPlainText(), QString());
  };
  auto resetAfterBoth = [](Window1* w, int64_t trials) {
    EXPECT_EQ(w->stepnum, 0);
    EXPECT_EQ(w->nrstimulus, trials);
    EXPECT_EQ(w->EditField2()->toPlainText(), QString());
  };
  auto reportAfterBoth = [](Window1* w, int64_t) {
    ASSERT_NE(Window4::existing(), nullptr);
    const QString report = Window4::existing()->EditField1()->toPlainText();
    EXPECT_EQ(w->stepnum, 2);
    EXPECT_TRUE(report.contains(w->EditField2()->toPlainText())) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("\n02  "))) << report.toStdString();
    delete Window4::existing();
  };
  auto methodOneAfterBoth = [](Window1* w, int64_t) {
    // "n" was released while Refinement was on: its interval is Refinement's.
    EXPECT_TRUE(w->RadioButton1()->isChecked());
    EXPECT_EQ(w->stepnum, 2);
    EXPECT_EQ(w->lciarray[2],
              w->confidenceInterval(orvane::EstimationMethod::Refinement, 2, w->estimate[2]).lower);
  };
  const Case cases[] = {
      {"Reset", [&](Window1* w) { click(w->PushButton3()); }, resetAfterBoth},
      {"Space on a focused Reset", spaceReleasedOn(resetButton), resetAfterBoth,
       spacePressedOn(resetButton)},
      {"Space on a focused START",
       [&](Window1* w) {
         answerBestGuess(std::nullopt);
         spaceReleasedOn(startButton)(w);
       },
       startedAfterBoth, spacePressedOn(startButton)},
      {"Space on a focused Print/Save", spaceReleasedOn(reportButton), reportAfterBoth,
       spacePressedOn(reportButton)},
      {"Space on a focused method button", spaceReleasedOn(methodOne), methodOneAfterBoth,
       spacePressedOn(methodOne)},
      {"START",
       [&](Window1* w) {
         answerBestGuess(std::nullopt);
         click(w->PushButton1());
       },
       startedAfterBoth},
      {"Return, which clicks START when pressed",
       [](Window1* w) {
         answerBestGuess(std::nullopt);
         QTest::keyPress(w, Qt::Key_Return);
       },
       startedAfterBoth},
      {"Print/Save", [&](Window1* w) { click(w->PushButton4()); }, reportAfterBoth},
      {"a method button", [&](Window1* w) { click(w->RadioButton1()); }, methodOneAfterBoth},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    delete Window1::existing();
    SetUp();
    QTest::keyRelease(w, 'y');
    const int64_t trials = w->nrstimulus + 1;
    c.begin(w);
    QTest::keyRelease(w, 'n');  // waits for the hold of the first
    ASSERT_EQ(hold->waiting(), 1u);
    c.act(w);
    EXPECT_EQ(hold->waiting(), 0u);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    c.check(w, trials);
  }
}

// A release still waiting when a modal window opens stays queued while the
// window is open, with no timer running, and goes on once it has closed.
TEST_F(ProcedureWindow, NoStepRunsWhileAModalWindowIsOpenAndNoTimerWaitsForIt) {
  QTest::keyRelease(w, 'y');
  QTest::keyRelease(w, 'n');
  ASSERT_EQ(hold->waiting(), 1u);
  int64_t stepsWhileOpen = -1;
  bool timerWhileOpen = true;
  bool watchingWhileOpen = false;
  whenModal([&](QWidget* modal) {
    hold->finishHoldForTesting();  // the hold ends while the window is open
    stepsWhileOpen = w->stepnum;
    timerWhileOpen = hold->holding();
    watchingWhileOpen = hold->waitingForUnblock();
    static_cast<QMessageBox*>(modal)->accept();
  });
  QMessageBox box(QMessageBox::NoIcon, QString(), QStringLiteral("modal"), QMessageBox::Ok, w);
  box.exec();
  EXPECT_EQ(stepsWhileOpen, 1);
  EXPECT_FALSE(timerWhileOpen);
  EXPECT_TRUE(watchingWhileOpen);
  EXPECT_EQ(w->stepnum, 1);  // not yet: the window's event loop is still ending
  EXPECT_TRUE(QTest::qWaitFor([this] { return w->stepnum == 2; }, 5000));
  EXPECT_FALSE(hold->waitingForUnblock());
  EXPECT_EQ(w->thevariable1[3], 0.0);
}

// Releases that waited out a modal window and were then taken by later input
// are followed by a full hold: the end of the wait must not cut it short.
TEST_F(ProcedureWindow, AWaitForAModalWindowEndsWhenItsReleasesAreTaken) {
  QTest::keyRelease(w, 'y');
  QTest::keyRelease(w, 'n');
  whenModal([&](QWidget* modal) {
    hold->finishHoldForTesting();  // "n" now waits for the window to close
    static_cast<QMessageBox*>(modal)->accept();
  });
  QMessageBox box(QMessageBox::NoIcon, QString(), QStringLiteral("modal"), QMessageBox::Ok, w);
  box.exec();
  ASSERT_EQ(hold->waiting(), 1u);
  QTest::keyPress(w, Qt::Key_Shift);  // other input takes "n" at once
  EXPECT_EQ(w->stepnum, 2);
  EXPECT_FALSE(hold->waitingForUnblock());
  QTest::qWait(50);  // several turns of the event loop
  EXPECT_TRUE(hold->holding());
  QTest::keyRelease(w, 'y');
  EXPECT_EQ(w->stepnum, 2);  // held back by the hold of "n"
  EXPECT_EQ(hold->waiting(), 1u);
}

// ------------------------------------------------------------------ focus

TEST_F(ProcedureWindow, FocusedControlsNeitherSwallowNorReactToResponseKeys) {
  w->activateWindow();
  QComboBox* popup = w->PopupMenu1();
  popup->setFocus();
  const int row = popup->currentIndex();
  // "1" would make the pop-up jump to a row of its own ("1%", "10%" ...).
  w->successkey = '1';
  QTest::keyClick(popup, '1');
  hold->finishHoldForTesting();
  EXPECT_EQ(popup->currentIndex(), row);
  EXPECT_EQ(w->stepnum, 1);

  // Space as the success key: a focused button or radio button is not clicked.
  w->successkey = ' ';
  QSignalSpy resetClicks(w->PushButton3(), &QPushButton::clicked);
  for (QAbstractButton* button : {static_cast<QAbstractButton*>(w->PushButton3()),
                                  static_cast<QAbstractButton*>(w->RadioButton1())}) {
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    hold->finishHoldForTesting();
  }
  EXPECT_EQ(resetClicks.count(), 0);
  EXPECT_FALSE(w->RadioButton1()->isChecked());
  EXPECT_EQ(w->stepnum, 3);
}

TEST_F(ProcedureWindow, OtherKeysAreNoResponsesButHaveTheirHold) {
  press("x1");
  EXPECT_EQ(w->stepnum, 0);
  QTest::keyRelease(w, 'z');
  EXPECT_TRUE(hold->holding());
}

}  // namespace
