// Text going into the output window's report, as the window builds its text
// area: how long until the window is back in its event loop (the insertion,
// the layout and the repaint), and how long a key typed into the pasted text
// then takes. What Qt can lay out and add in time sets the text area's limits.
//
// Arguments: the characters inserted, the longest run without a space (the
// text is runs of 'x' between single spaces), and the length of a line (a
// line break after every that many characters; the length itself: one line).
// BM_LayOut inserts the text directly, BM_Paste pastes it from the clipboard
// through the text area's own checks, BM_Check times only those checks.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTest>

#include "mainwindow/plain_text_area.h"
#include "report/window4.h"

namespace {

const QString kReport = QStringLiteral("REPORT\n\nHISTORY:\n\n01  050.00  1.0   025.00  075.00\n");

QString text(qsizetype length, qsizetype run, qsizetype line) {
  QString t(length, QLatin1Char('x'));
  for (qsizetype i = run; i < length; i += run + 1) t[i] = QLatin1Char(' ');
  if (line < length) {
    for (qsizetype i = line; i < length; i += line + 1) t[i] = QLatin1Char('\n');
  }
  return t;
}

QPlainTextEdit* freshArea() {
  QPlainTextEdit* area = Window4::instance()->EditField1();
  area->setPlainText(kReport);
  area->moveCursor(QTextCursor::End);
  area->setFocus();
  QApplication::processEvents();
  return area;
}

void label(benchmark::State& state) {
  state.SetLabel(QStringLiteral("%1 chars, runs of %2, lines of %3")
                     .arg(state.range(0))
                     .arg(state.range(1))
                     .arg(state.range(2))
                     .toStdString());
}

void BM_LayOut(benchmark::State& state) {
  label(state);
  const QString t = text(state.range(0), state.range(1), state.range(2));
  for (auto _ : state) {
    state.PauseTiming();
    QPlainTextEdit* area = freshArea();
    state.ResumeTiming();
    area->insertPlainText(t);
    area->ensureCursorVisible();
    QApplication::processEvents();
  }
}

void BM_Paste(benchmark::State& state) {
  label(state);
  const QString t = text(state.range(0), state.range(1), state.range(2));
  QGuiApplication::clipboard()->setText(t);
  for (auto _ : state) {
    state.PauseTiming();
    QPlainTextEdit* area = freshArea();
    state.ResumeTiming();
    area->paste();
    QApplication::processEvents();
    state.PauseTiming();
    // A refusal's message, opened once the paste returned.
    if (QWidget* message = QApplication::activeModalWidget()) delete message;
    state.ResumeTiming();
  }
}

// A key typed in the middle of the last line pasted: the whole line is laid
// out again.
void BM_KeyInto(benchmark::State& state) {
  label(state);
  QPlainTextEdit* area = freshArea();
  area->insertPlainText(text(state.range(0), state.range(1), state.range(2)));
  QTextCursor c = area->textCursor();
  c.movePosition(QTextCursor::StartOfBlock);
  c.setPosition(c.position() + c.block().length() / 2);
  area->setTextCursor(c);
  QApplication::processEvents();
  for (auto _ : state) {
    QTest::keyClick(area, Qt::Key_A);
    QApplication::processEvents();
  }
}

// The first key that makes the widest line narrower after a paste of many
// lines: Qt's plain-text layout then measures every line of the document
// again, and the first time it makes a layout object for each.
void BM_WidestLineShrinks(benchmark::State& state) {
  label(state);
  QGuiApplication::clipboard()->setText(text(state.range(0), state.range(1), state.range(2)));
  for (auto _ : state) {
    state.PauseTiming();
    QPlainTextEdit* area = freshArea();
    area->paste();
    // The last whole line pasted, lengthened: the widest line.
    area->moveCursor(QTextCursor::PreviousBlock);
    area->moveCursor(QTextCursor::EndOfBlock);
    for (int i = 0; i < 6; ++i) QTest::keyClick(area, Qt::Key_A);
    QApplication::processEvents();
    state.ResumeTiming();
    QTest::keyClick(area, Qt::Key_Backspace);
    QApplication::processEvents();
  }
}

void BM_Check(benchmark::State& state) {
  label(state);
  PlainTextArea* area = qobject_cast<PlainTextArea*>(freshArea());
  const QString t = text(state.range(0), state.range(1), state.range(2));
  for (auto _ : state) benchmark::DoNotOptimize(area->refusal(t));
}

constexpr int64_t kMB = 1000000;
constexpr int64_t kRun = PlainTextArea::kMaxRun;
constexpr int64_t kLine = PlainTextArea::kMaxLineLength;
constexpr int64_t kLines = PlainTextArea::kMaxLines;

// Runs without a break in one line, up to the run limit and past it.
void unbroken(benchmark::internal::Benchmark* b) {
  for (int64_t n : {kRun / 4, kRun / 2, kRun, 2 * kRun, 4 * kRun, 10 * kRun}) b->Args({n, n, n});
}

// Long lines of words, and of runs at the run limit: up to the line limit
// and past it.
void longLines(benchmark::internal::Benchmark* b) {
  for (int64_t n : {kLine, 5 * kLine / 2, 5 * kLine, 10 * kLine, 20 * kLine}) {
    b->Args({n, 5, n});
    b->Args({n, kRun, n});
  }
}

// 20 MB in lines at both length limits; ordinary lines of 70 characters,
// 5 MB and 20 MB; as many lines of 5 characters as one insertion may hold.
void manyLines(benchmark::internal::Benchmark* b) {
  b->Args({20 * kMB, kRun, kLine});
  for (int64_t n : {5 * kMB, 20 * kMB}) b->Args({n, 5, 70});
  b->Args({kLines * 6 - 1, 5, 5});
}

// What the operator pasted: 1 MB and 20 MB without a break, 20 MB of
// words in one line; and 20 MB of lines of 20 characters.
void outsized(benchmark::internal::Benchmark* b) {
  b->Args({kMB, kMB, kMB})->Args({20 * kMB, 20 * kMB, 20 * kMB})->Args({20 * kMB, 5, 20 * kMB});
  b->Args({20 * kMB, 5, 20});
}

BENCHMARK(BM_LayOut)->Apply(unbroken)->Apply(longLines)->Apply(manyLines)->Args({20 * kMB, 5, 20})
    ->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyInto)->Apply(unbroken)->Apply(longLines)->Apply(manyLines)
    ->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Paste)->Apply(outsized)->Apply(manyLines)
    ->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WidestLineShrinks)->Args({5 * kMB, 5, 60})->Args({kLines * 61 - 1, 5, 60})
    ->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Check)->Apply(outsized)->Apply(manyLines)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
