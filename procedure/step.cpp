#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <array>

#include "app/external_files.h"
#include "engine/basic.h"
#include "mainwindow/window1.h"
#include "procedure/key_rule.h"
#include "procedure/key_up_hold.h"
#include "procedure/readout_colour.h"

namespace {

using orvane::EstimationMethod;
using orvane::KeyResponse;

QString qs(const std::string& s) { return QString::fromStdString(s); }

// The method buttons in the order the step tests them, each on its own.
struct MethodButton {
  QRadioButton* (Window1::*button)() const;
  EstimationMethod method;
};
constexpr std::array<MethodButton, 4> kMethodButtons = {{
    {&Window1::RadioButton1, EstimationMethod::NoPriorInformation},
    {&Window1::RadioButton2, EstimationMethod::Range20To80},
    {&Window1::RadioButton3, EstimationMethod::Refinement},
    {&Window1::RadioButton4, EstimationMethod::Confirmation},
}};

struct Stage {
  int64_t orvane::StageThresholds::*threshold;
  bool orvane::ProcedureState::*bellRung;
  QRgb colour;
};
constexpr std::array<Stage, 3> kStages = {{
    {&orvane::StageThresholds::red, &orvane::ProcedureState::mybeep1, qRgb(255, 0, 0)},
    {&orvane::StageThresholds::amber, &orvane::ProcedureState::mybeep2, qRgb(255, 220, 56)},
    {&orvane::StageThresholds::green, &orvane::ProcedureState::mybeep3, qRgb(0, 255, 0)},
}};

void play(Sound* sound, const QSlider* volume) {
  if (!sound) return;  // a sound file that failed to load stays silent
  if (volume) sound->setVolume(volume->value());
  sound->Play();
}

// One step for response r. A response past the step arrays' last step, or
// one the full trial list cannot take, is refused before anything changes.
void takeStep(Window1& w, int64_t r) {
  if (w.stepnum < 0 || w.stepnum >= orvane::kStepBound) return;
  if (!w.insertstimulus(w.presentstim, r)) return;
  play(click(), w.Slider3());
  w.stepnum = w.stepnum + 1;
  w.lastsetting = w.presentstim;
  const double e = w.finalThreshold(w.myspread);
  w.presentstim = e;
  w.mysetting = e;

  double lower = 0.0;
  double upper = 0.0;
  for (const MethodButton& m : kMethodButtons) {
    if (!(w.*m.button)()->isChecked()) continue;
    const orvane::CiBounds ci = w.confidenceInterval(m.method, w.stepnum, w.mysetting);
    lower = ci.lower;
    upper = ci.upper;
  }
  const auto k = static_cast<std::size_t>(w.stepnum);
  w.uciarray[k] = upper;
  w.lciarray[k] = lower;
  w.estimate[k] = w.mysetting;

  w.updategraph(w.stepnum);
  w.StaticText5()->setText(QStringLiteral("Next Output to Try: "));
  if (w.stepnum > 3) {
    w.StaticText1()->setText(QStringLiteral("MT Estimate: ") + qs(orvane::Str(w.presentstim)));
    w.StaticText2()->setText(QStringLiteral("CI: ") + qs(orvane::Format(lower, "00.00")) +
                             QStringLiteral(" - ") + qs(orvane::Format(upper, "00.00")));
  }

  // Past each stage's threshold the readouts take its colour; its bell rings
  // once until Reset. Later stages are applied after earlier ones and win.
  for (const MethodButton& m : kMethodButtons) {
    if (!(w.*m.button)()->isChecked()) continue;
    const orvane::StageThresholds thresholds = orvane::stageThresholds(m.method);
    for (const Stage& stage : kStages) {
      if (w.stepnum <= thresholds.*stage.threshold) continue;
      if (!(w.*stage.bellRung)) {
        play(ding2(), w.Slider2());
        w.*stage.bellRung = true;
      }
      for (QLabel* l : {w.StaticText4(), w.StaticText1(), w.StaticText2()})
        orvane::setTextColour(l, QColor(stage.colour));
    }
  }

  w.updatescreen(w.mysetting, r, lower, upper);
  w.updateguides();
}

void handleKeyUp(Window1& w, const QString& key) {
  switch (orvane::classifyKey(key, w.successkey, w.failkey, w.successall, w.failall)) {
    case KeyResponse::Success: takeStep(w, 1); break;
    case KeyResponse::Failure: takeStep(w, 0); break;
    case KeyResponse::None: break;
  }
}

// The window's hold, made when first needed.
KeyUpHold* holdOf(Window1& w) {
  auto* hold = w.findChild<KeyUpHold*>(QStringLiteral("keyUpHold"), Qt::FindDirectChildrenOnly);
  if (!hold) hold = new KeyUpHold(&w, [&w](const QString& key) { handleKeyUp(w, key); });
  return hold;
}

// True for the window itself, its controls, and pop-ups opened from them
// (a pop-up's list, a menu); other windows, such as dialogs, are not inside.
bool insideWindow(const QWidget* widget, const QWidget* window) {
  for (; widget; widget = widget->parentWidget()) {
    if (widget == window) return true;
    if (widget->isWindow() && widget->windowType() != Qt::Popup) return false;
  }
  return false;
}

}  // namespace

void Window1::Event_KeyUp(const QString& key) { holdOf(*this)->release(key); }

bool Window1::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  const bool input = type == QEvent::KeyPress || type == QEvent::KeyRelease ||
                     type == QEvent::ShortcutOverride || type == QEvent::MouseButtonPress ||
                     type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick;
  if (!input || !watched->isWidgetType() || !insideWindow(static_cast<QWidget*>(watched), this))
    return QMainWindow::eventFilter(watched, event);

  const bool key = type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride;
  const bool response =
      key && orvane::classifyKey(orvane::keyTextOf(*static_cast<QKeyEvent*>(event)), successkey,
                                 failkey, successall, failall) != KeyResponse::None;
  // Input is handled in the order it came: responses released before this
  // click or key are taken first, so none lands after a START, a Reset or a
  // report made after it. Key releases count too: a focused button acts on
  // the release of Space. A radio button changes the method before its click
  // signal, so this happens before the event reaches the control.
  if (!response) holdOf(*this)->takeWaiting();

  if (response && (type == QEvent::KeyPress || type == QEvent::KeyRelease)) {
    // A response key belongs to the procedure wherever the focus is: the
    // focused control sees neither its press nor its release, so a pop-up
    // does not jump to a row and a button is not clicked by it. Released
    // keys that are no response reach keyReleaseEvent the usual way.
    const auto* keyEvent = static_cast<QKeyEvent*>(event);
    if (type == QEvent::KeyRelease && !keyEvent->isAutoRepeat()) Event_KeyUp(orvane::keyTextOf(*keyEvent));
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void Window1::keyReleaseEvent(QKeyEvent* event) {
  const QString text = orvane::keyTextOf(*event);
  if (event->isAutoRepeat() || text.isEmpty()) {
    QMainWindow::keyReleaseEvent(event);
    return;
  }
  Event_KeyUp(text);
  event->accept();
}

void Window1::installResponseKeyFilter() {
  // Watching at the application level sees a key before the focused control
  // does, wherever in the window the focus is.
  qApp->installEventFilter(this);
  holdOf(*this);
}
