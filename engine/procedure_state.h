#pragma once
// The procedure state of one assessment and the maximum-likelihood engine
// that works on it. The main window owns one of these (it derives from it), so
// every field keeps the name the rest of the program uses.

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/ci_tables.h"

namespace orvane {

constexpr int kTrialBound = 1000;  // trial list indices 0..1000, index 0 unused
constexpr int kStepBound = 51;     // step arrays indices 0..51, index 0 unused
using TrialArray = std::array<double, kTrialBound + 1>;
using StepArray = std::array<double, kStepBound + 1>;

struct ProcedureState {
  // Fields in the order the program declares them. The picture, the date and
  // time texts and the report text are GUI values and live in the window.
  int64_t stepnum = 0;
  double mysetting = 0.0;
  double lastsetting = 0.0;
  int64_t successkey = 0;
  int64_t failkey = 0;
  bool successall = false;
  bool failall = false;
  double myspread = 0.0;
  int64_t nrstimulus = 0;
  TrialArray thevariable1{};  // response of trial i: 1.0 success, 0.0 failure
  TrialArray thevariable2{};  // output of trial i, a whole number
  double relsigmafinal = 0.0;
  double presentstim = 0.0;
  double teststim = 0.0;
  CiTable lre1{};
  CiTable hre1{};
  StepArray estimate{};
  StepArray uciarray{};
  StepArray lciarray{};
  CiTable lre2{};
  CiTable hre2{};
  double pass1 = 0.0;
  double pass2 = 0.0;
  CiTable lre3{};
  CiTable lre4{};
  CiTable hre3{};
  CiTable hre4{};
  bool mybeep1 = false;
  bool mybeep2 = false;
  bool mybeep3 = false;

  // Appends a trial (output rounded to a whole number). A trial past the
  // list's bound is refused: returns false and changes nothing.
  bool insertstimulus(double stimulus, int64_t response);
  // Appends the two seed trials: a failure at lo, then a success at hi.
  void startBestPest(double lo, double hi);
  // The maximum-likelihood threshold over the trial list for a spread in
  // percent: whole numbers 1..100 with the plateau rule, then a 0.01 grid.
  double finalThreshold(double spread);
  // A 201-point grid scan from ax in steps of 0.01 (bx, cx and tol are kept
  // for the callers' sake and do not affect the result).
  double BrentMethod(double ax, double bx, double cx, double tol, double& xmin);
  // Negative log-likelihood of threshold t over the trial list.
  double final(double t) const;
  static double CummGauss(double x, double mu, double sigma);
  static double fixlog(double x);

  // The lower and upper coefficient tables of a method.
  const CiTable& lowerTable(EstimationMethod m) const;
  const CiTable& upperTable(EstimationMethod m) const;
  // The CI rule for estimate e with method m's tables at step k.
  CiBounds confidenceInterval(EstimationMethod m, int64_t k, double e) const;
  // Fills the eight coefficient tables (done once, when the window opens).
  void filltables();
};

}  // namespace orvane
