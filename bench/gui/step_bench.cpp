// One step of a procedure run at step 50 (the slowest: 48 graph columns and
// the longest log), from the key release to the readouts, the log and the
// graph updated. The key-up hold that follows is not part of it.
//
// Arguments: the run that leads to step 50 (0: a subject whose threshold is
// 47 answers every output, so the outputs settle as in a real run; 1: the
// fixed answers y, y, n, ..., which keep the estimate drifting and give the
// search up to 50 distinct outputs), and whether the window's pending
// repaints are part of the step (1) or not (0).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "mainwindow/window1.h"
#include "mainwindow/window_timer.h"
#include "procedure/key_up_hold.h"

namespace {

struct StepFixture {
  Window1* w = nullptr;
  KeyUpHold* hold = nullptr;
  orvane::ProcedureState before;  // the state after step 49
  QString logBefore;

  explicit StepFixture(bool drifting) {
    w = Window1::instance();
    w->Timer5()->stop();
    w->successkey = 'y';
    w->failkey = 'n';
    hold = w->findChild<KeyUpHold*>(QStringLiteral("keyUpHold"));
    w->RadioButton1()->setChecked(true);
    w->PushButton1()->click();
    for (int i = 0; i < 49; ++i) {
      const bool success = drifting ? i % 3 != 0 : w->presentstim >= 47;
      release(success ? 'y' : 'n');
      hold->finishHoldForTesting();
    }
    before = *w;
    logBefore = w->EditField2()->toPlainText();
  }
  ~StepFixture() { delete w; }

  void release(char key) {
    QKeyEvent e(QEvent::KeyRelease, Qt::Key_A + (key - 'a'), Qt::NoModifier, QString(QChar(key)));
    QApplication::sendEvent(w, &e);
  }
  void rewind() {
    static_cast<orvane::ProcedureState&>(*w) = before;
    w->EditField2()->setPlainText(logBefore);
    hold->finishHoldForTesting();
  }
};

void BM_StepFifty(benchmark::State& state) {
  StepFixture f(state.range(0) != 0);
  const bool paint = state.range(1) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    f.rewind();
    if (paint) QApplication::processEvents();
    state.ResumeTiming();
    f.release('y');
    if (paint) QApplication::processEvents();
  }
  if (f.w->stepnum != 50) state.SkipWithError("the step did not run");
}
BENCHMARK(BM_StepFifty)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"drifting", "paint"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
