// A whole run per method, driven through real key releases on the real main
// window, compared after every step with a model of the procedure written
// here from scratch: its own trial list, likelihood search, interval rule,
// number texts, stage colours and bells. Only the coefficient numbers are
// shared with the program.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <array>
#include <cmath>
#include <clocale>
#include <cstdio>
#include <locale.h>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/external_files.h"
#include "engine/ci_tables.h"
#include "mainwindow/canvas.h"
#include "mainwindow/window1.h"
#include "mainwindow/window_timer.h"
#include "procedure/key_up_hold.h"
#include "procedure/readout_colour.h"
#include "procedure/window5.h"
#include "tests/plain_engine.h"
#include "tests/procedure/modal_answers.h"

void PrintTo(const QColor& c, std::ostream* os) { *os << "RGB(" << c.red() << ", " << c.green() << ", " << c.blue() << ")"; }

namespace {

// ------------------------------------------------------------------ texts

// Formats as the C locale does: the program's number texts take a point
// whatever the locale, and the application object takes the user's locale.
std::string printf2(const char* fmt, double x) {
  static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", nullptr);
  const locale_t previous = uselocale(c);
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, x);
  uselocale(previous);
  return buf;
}

// The masks the main window uses, each by the meaning of its characters.
std::string mask00(double x) { return printf2("%02.0f", x); }        // "00"
std::string maskHash0(double x) { return printf2("%.0f", x); }       // "##0"
std::string mask0_0(double x) { return printf2("%.1f", x); }         // "0.0"
std::string mask00_00(double x) { return printf2("%05.2f", x); }     // "00.00", "#00.00"
std::string mask000_00(double x) { return printf2("%06.2f", x); }    // "000.00"

// Seven significant digits at most, no exponent, no trailing zeros.
std::string str(double x) {
  if (x == std::trunc(x)) return printf2("%.0f", x);
  std::string s = printf2("%.7g", x);
  return s;
}

std::string logLine(int step, double output, int response, double lower, double upper) {
  return mask00(step) + "  " + mask000_00(output) + "  " + mask0_0(response) + "   " +
         mask000_00(lower) + "  " + mask000_00(upper);
}

TEST(RunModelTexts, MatchTheWorkedExamples) {
  EXPECT_EQ(mask00(7), "07");
  EXPECT_EQ(mask00(123), "123");
  EXPECT_EQ(mask00_00(5.2), "05.20");
  EXPECT_EQ(mask000_00(37.456), "037.46");
  EXPECT_EQ(mask00_00(137.5), "137.50");
  EXPECT_EQ(maskHash0(std::round(49.75)), "50");
  EXPECT_EQ(str(49.75), "49.75");
  EXPECT_EQ(str(45), "45");
  EXPECT_EQ(logLine(5, 49.75, 1, 45.5, 54.25), "05  049.75  1.0   045.50  054.25");
}

// ------------------------------------------------------------------ the model

// Coefficient of a table column (lre1, hre1, lre2, ... hre4) at step k.
double coefficient(int column, int k) {
  if (k < 1 || k > 50) return 0.0;
  return orvane::kCiCoefficients[static_cast<size_t>(k - 1)][static_cast<size_t>(column)];
}
double lowerOf(int method, int k, double e) { return (1 - coefficient(2 * (method - 1), k) * 0.0007) * e; }
double upperOf(int method, int k, double e) { return (1 + coefficient(2 * (method - 1) + 1, k) * 0.0007) * e; }

const QColor kBlack(0, 0, 0);
const std::array<QColor, 3> kStageColours = {QColor(255, 0, 0), QColor(255, 220, 56), QColor(0, 255, 0)};
// Stage thresholds and guide step counts per method (1..4), red, amber, green.
const int kThresholds[4][3] = {{11, 16, 30}, {11, 15, 29}, {9, 14, 28}, {8, 13, 27}};
const int kGuideSteps[4][3] = {{11, 16, 31}, {12, 16, 30}, {10, 15, 29}, {9, 14, 28}};
const int kGuideRowsPercent[3] = {80, 100, 120};

struct Model {
  int method = 0;
  plain::PlainEngine trials;  // its own trial list and plain search
  int stepnum = 0;
  double presentstim = 0;
  double spread = 0;
  std::array<double, 52> estimate{}, lower{}, upper{};
  bool rung[3] = {false, false, false};

  // What the window should show.
  std::string next, estimateText = "MT Estimate", ciText = "Confidence Interval";
  std::string prompt = "Next Output to Try:";
  std::vector<std::string> log;  // newest first
  std::array<std::string, 3> guideValue = {"00", "00", "00"};
  std::array<std::string, 3> guideCi = {"CI", "CI", "CI"};
  QColor colour = kBlack;
  int bells = 0;
  int clicks = 0;

  void start(double lo, double hi) {
    trials.output = {std::round(lo), std::round(hi)};
    trials.response = {0.0, 1.0};
    spread = 7;
    presentstim = trials.finalThreshold(spread);
    next = maskHash0(std::round(presentstim));
  }

  // False when the response is refused (past step 51).
  bool step(int r) {
    if (stepnum >= 51) return false;
    ++clicks;
    ++stepnum;
    trials.output.push_back(std::round(presentstim));
    trials.response.push_back(static_cast<double>(r));
    const double applied = presentstim;
    const double e = trials.finalThreshold(spread);
    presentstim = e;
    const double lo = lowerOf(method, stepnum, e);
    const double hi = upperOf(method, stepnum, e);
    estimate[stepnum] = e;
    lower[stepnum] = lo;
    upper[stepnum] = hi;
    prompt = "Next Output to Try: ";
    if (stepnum > 3) {
      estimateText = "MT Estimate: " + str(e);
      ciText = "CI: " + mask00_00(lo) + " - " + mask00_00(hi);
    }
    for (int s = 0; s < 3; ++s) {
      if (stepnum <= kThresholds[method - 1][s]) continue;
      if (!rung[s]) {
        rung[s] = true;
        ++bells;
      }
      colour = kStageColours[s];
    }
    next = maskHash0(std::round(e));
    log.insert(log.begin(), logLine(stepnum, applied, r, lo, hi));
    if (stepnum > 3) {
      for (int row = 0; row < 3; ++row) {
        const double fraction = kGuideRowsPercent[row] / 100.0;
        const double g = e * fraction;
        guideValue[row] = mask00_00(g);
        guideCi[row] = "CI: " + mask00_00((1 - coefficient(2, stepnum) * 0.0007) * g) + " - " +
                       mask00_00((1 + coefficient(3, stepnum) * 0.0007) * g);
      }
    }
    return true;
  }

  // The guide lines of the step graph: colour and height, in drawing order.
  std::vector<std::pair<QColor, double>> guideLines() const {
    const double s = 90 / (estimate[4] - lower[4]);
    const double en = estimate[static_cast<size_t>(stepnum)];
    std::vector<std::pair<QColor, double>> lines;
    for (int stage = 0; stage < 3; ++stage) {
      const int t = kGuideSteps[method - 1][stage];
      const double d = en - (1 - coefficient(2 * (method - 1), t) * 0.0007) * en;
      const double u = std::fabs(en - (1 + coefficient(2 * (method - 1) + 1, t) * 0.0007) * en);
      lines.push_back({kStageColours[stage], 99 + d * s});
      lines.push_back({kStageColours[stage], 99 - u * s});
    }
    return lines;
  }
};

// ------------------------------------------------------------------ the window

struct WindowView {
  std::string next, estimateText, ciText, prompt;
  std::vector<std::string> log;  // newest first
  std::array<std::string, 3> guideValue, guideCi;
  std::array<QColor, 3> colours;
  int bells = 0;
  int clicks = 0;
  int64_t stepnum = 0;
  int64_t trials = 0;
};

WindowView viewOf(Window1* w) {
  WindowView v;
  v.next = w->StaticText4()->text().toStdString();
  v.estimateText = w->StaticText1()->text().toStdString();
  v.ciText = w->StaticText2()->text().toStdString();
  v.prompt = w->StaticText5()->text().toStdString();
  const QStringList lines = w->EditField2()->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  for (const QString& line : lines) v.log.push_back(line.toStdString());
  const QLabel* values[3] = {w->StaticText7(), w->StaticText8(), w->StaticText9()};
  const QLabel* intervals[3] = {w->StaticText3(), w->StaticText23(), w->StaticText24()};
  for (int row = 0; row < 3; ++row) {
    v.guideValue[row] = values[row]->text().toStdString();
    v.guideCi[row] = intervals[row]->text().toStdString();
  }
  v.colours = {orvane::textColour(w->StaticText4()), orvane::textColour(w->StaticText1()),
               orvane::textColour(w->StaticText2())};
  v.bells = ding2() ? ding2()->playCount() : 0;
  v.clicks = click() ? click()->playCount() : 0;
  v.stepnum = w->stepnum;
  v.trials = w->nrstimulus;
  return v;
}

// The graph at x = 6 (left of every column, right of the border) crosses
// only the guide lines: each shows in its colour where no later line covers
// it, and the rest of that pixel column is white.
void expectGuideLines(const QImage& picture, const std::vector<std::pair<QColor, double>>& lines) {
  const int x = 6;
  for (int y = 2; y <= 195; ++y) {
    bool nearLine = false;
    for (const auto& line : lines) nearLine = nearLine || std::fabs(line.second - y) <= 1.5;
    if (!nearLine) {
      EXPECT_EQ(QColor(picture.pixel(x, y)), QColor(Qt::white)) << "row " << y;
    }
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    const double y = lines[i].second;
    if (y < 2 || y > 195) continue;
    bool covered = false;
    for (size_t j = i + 1; j < lines.size(); ++j) covered = covered || std::fabs(lines[j].second - y) <= 2.5;
    if (covered) continue;
    bool shown = false;
    for (int row = static_cast<int>(std::floor(y)) - 1; row <= static_cast<int>(std::ceil(y)) + 1; ++row)
      shown = shown || QColor(picture.pixel(x, row)) == lines[i].first;
    EXPECT_TRUE(shown) << "guide line " << i << " at y " << y;
  }
}

struct RunCase {
  const char* name;
  int method;               // 1..4: RadioButton1..RadioButton4
  const char* guess;        // typed into the best-guess window; nullptr: "Cancel"
  const char* seedLower;    // the seed fields after START
  const char* seedUpper;
  const char* firstOutput;  // nullptr: the model's alone
  double subject;           // the simulated subject's threshold
  uint32_t seed;            // of the response pattern
};

class RunAgreement : public ::testing::Test {
 protected:
  void TearDown() override { delete Window1::existing(); }
};

TEST_F(RunAgreement, EveryStepOfAWholeRunAgreesWithTheModel) {
  const RunCase cases[] = {
      {"no prior information", 1, nullptr, "0", "100", "37", 52, 11},
      {"20% to 80%", 2, nullptr, "20", "80", "45", 38, 23},
      {"refinement, guess 50", 3, "50", "35", "65", "50", 57, 37},
      {"confirmation, guess 47", 4, "47", "38", "56", nullptr, 44, 41},
      {"refinement, cancel", 3, nullptr, "20", "80", "45", 63, 59},
  };
  const bool sounds = click() && ding2();
  if (!sounds) std::fprintf(stderr, "sounds did not load: clicks and bells are not compared\n");

  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    delete Window1::existing();
    Window1* w = Window1::instance();
    w->Timer5()->stop();
    w->Timer5_Action();  // the keys y and n, as one second after opening
    auto* hold = w->findChild<KeyUpHold*>(QStringLiteral("keyUpHold"));
    ASSERT_NE(hold, nullptr);
    const int bellVolume = 20 + 10 * c.method;
    w->Slider2()->setValue(bellVolume);
    w->Slider3()->setValue(70);

    // Choose the method (the deprecated one by a click, answering its
    // warning) and START, answering the best-guess window.
    QRadioButton* buttons[4] = {w->RadioButton1(), w->RadioButton2(), w->RadioButton3(), w->RadioButton4()};
    if (c.method == 2) {
      whenModal([](QWidget* modal) { qobject_cast<QMessageBox*>(modal)->accept(); });
      QTest::mouseClick(buttons[1], Qt::LeftButton);
    } else {
      buttons[c.method - 1]->setChecked(true);
    }
    ASSERT_TRUE(buttons[c.method - 1]->isChecked());
    if (c.method >= 3) {
      answerBestGuess(c.guess ? std::optional<QString>(QString::fromUtf8(c.guess)) : std::nullopt);
    }
    QTest::mouseClick(w->PushButton1(), Qt::LeftButton);
    ASSERT_EQ(QApplication::activeModalWidget(), nullptr);

    Model m;
    m.method = c.method;
    EXPECT_EQ(w->EditField8()->text().toStdString(), c.seedLower);
    EXPECT_EQ(w->EditField10()->text().toStdString(), c.seedUpper);
    EXPECT_EQ(w->EditField9()->text(), QStringLiteral("7"));
    m.start(std::stod(c.seedLower), std::stod(c.seedUpper));
    if (c.firstOutput) {
      EXPECT_EQ(m.next, c.firstOutput);
    }
    EXPECT_EQ(w->StaticText6()->text(), QStringLiteral("Success = y     Failure = n"));
    EXPECT_EQ(w->StaticText5()->text(), QStringLiteral("Next Output to Try:"));
    EXPECT_EQ(w->StaticText4()->text().toStdString(), m.next);
    EXPECT_EQ(w->nrstimulus, 2);

    // Where each response is released: the window, or a focused control of it.
    QWidget* targets[4] = {w, w->EditField2(), w->PopupMenu1(), w->PushButton4()};
    uint32_t random = c.seed;
    const int baseBells = sounds ? ding2()->playCount() : 0;
    const int baseClicks = sounds ? click()->playCount() : 0;

    for (int step = 1; step <= 52; ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      random = random * 1664525u + 1013904223u;
      const int noise = static_cast<int>((random >> 16) % 9) - 4;
      const bool flip = (random >> 8) % 10 == 0;
      int r = std::round(m.presentstim) + noise >= c.subject ? 1 : 0;
      if (flip) r = 1 - r;

      const bool taken = m.step(r);
      ASSERT_EQ(taken, step <= 51);
      ASSERT_EQ(hold->waiting(), 0u);
      const QImage previous = w->p;
      QWidget* target = targets[step % 4];
      const char key = r ? 'y' : 'n';
      // Some releases come while the previous step's hold still runs: they
      // wait, and are handled when it ends.
      const bool duringHold = hold->holding();
      const int64_t stepsBefore = w->stepnum;
      if (target == w) {
        QTest::keyRelease(w, key);
      } else {
        QTest::keyClick(target, key);
      }
      if (duringHold) {
        EXPECT_EQ(hold->waiting(), 1u);
        EXPECT_EQ(w->stepnum, stepsBefore);
        hold->finishHoldForTesting();
        EXPECT_EQ(hold->waiting(), 0u);
      }
      EXPECT_TRUE(hold->holding());

      const WindowView v = viewOf(w);
      ASSERT_EQ(v.stepnum, m.stepnum);
      EXPECT_EQ(v.trials, static_cast<int64_t>(m.trials.output.size()));
      EXPECT_EQ(w->presentstim, m.presentstim);
      EXPECT_EQ(v.next, m.next);
      EXPECT_EQ(v.estimateText, m.estimateText);
      EXPECT_EQ(v.ciText, m.ciText);
      EXPECT_EQ(v.prompt, m.prompt);
      ASSERT_FALSE(v.log.empty());
      EXPECT_EQ(v.log.front(), m.log.front());  // the newest line
      EXPECT_EQ(v.log, m.log);
      EXPECT_EQ(v.guideValue, m.guideValue);
      EXPECT_EQ(v.guideCi, m.guideCi);
      EXPECT_EQ(v.colours, (std::array<QColor, 3>{m.colour, m.colour, m.colour}));
      if (sounds) {
        EXPECT_EQ(v.bells - baseBells, m.bells);
        EXPECT_EQ(v.clicks - baseClicks, m.clicks);
        if (m.bells > 0) {
          EXPECT_EQ(ding2()->volume(), bellVolume);
        }
        EXPECT_EQ(click()->volume(), 70);
      }
      EXPECT_EQ(w->PopupMenu1()->currentIndex(), 80);

      // The graph: splash before step 4, then the step graph on the canvas too.
      if (!taken) {
        EXPECT_EQ(w->p, previous);
      } else if (m.stepnum < 4) {
        EXPECT_EQ(w->p.size(), QSize(550, 387));
      } else {
        ASSERT_EQ(w->p.size(), QSize(378, 198));
        EXPECT_EQ(w->Canvas1()->backdrop(), w->p);
        expectGuideLines(w->p, m.guideLines());
      }
      if (step % 7 != 3) hold->finishHoldForTesting();
    }
    hold->finishHoldForTesting();
    EXPECT_EQ(m.lower[51], m.estimate[51]);
    EXPECT_EQ(m.upper[51], m.estimate[51]);
    EXPECT_EQ(m.bells, 3);
  }
}

}  // namespace
