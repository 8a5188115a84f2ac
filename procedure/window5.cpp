/*
 * The best-guess dialog that START opens for the two best-guess methods. Enter parses the typed
 * guess, derives a seed range from whichever of the main window's method buttons is on, and writes
 * it into pass1 and pass2. Cancel writes the fixed range 20 to 80. Both buttons end the modal run
 * with done(), and a close request from outside is refused.
 */
#include "procedure/window5.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <array>
#include <cmath>

#include "engine/basic.h"
#include "mainwindow/control_table.h"
#include "mainwindow/window1.h"

namespace {

// Tracks the open dialog. QPointer turns null once the dialog is deleted, so instance() then
// builds a new one.
QPointer<Window5> openWindow;

constexpr std::array<ControlSpec, 4> kControls = {{
    {.name = "EditField1", .kind = ControlKind::TextField, .left = 20, .top = 60, .width = 49,
     .height = 22, .font = {"Arial", 10}},
    {.name = "PushButton1", .kind = ControlKind::PushButton, .left = 83, .top = 60, .width = 69,
     .height = 20, .text = "Enter", .font = {"Arial", 10}, .isDefault = true},
    {.name = "PushButton2", .kind = ControlKind::PushButton, .left = 162, .top = 60, .width = 69,
     .height = 20, .text = "Cancel", .font = {"Arial", 10}},
    {.name = "StaticText1", .kind = ControlKind::Label, .left = 20, .top = 9, .width = 212,
     .height = 43,
     .text = "Please enter your best guess of the subject's true motor threshold:",
     .font = {"Arial", 12, true}, .alignment = Qt::AlignLeft | Qt::AlignTop, .multiline = true},
}};

}  // namespace

Window5::Window5(QWidget* parent) : QDialog(parent) {
  setAttribute(Qt::WA_DeleteOnClose);
  Layout();
  CreateControls();
}

Window5* Window5::instance() {
  // Window1::existing() may be null, as the actions below check; the dialog is then built without
  // a parent.
  if (!openWindow) openWindow = new Window5(Window1::existing());
  return openWindow.data();
}

void Window5::Layout() {
  setWindowTitle(QStringLiteral("Motor Threshold"));
  // A movable modal dialog without close, minimise or maximise buttons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  // Application-modal, so no other window takes input while it is open. KeyUpHold also treats this
  // state as blocked and queues response keys.
  setWindowModality(Qt::ApplicationModal);
  setFixedSize(249, 97);
}

void Window5::CreateControls() {
  createControls(this, kControls);
  connect(PushButton1(), &QPushButton::clicked, this, &Window5::PushButton1_Action);
  connect(PushButton2(), &QPushButton::clicked, this, &Window5::PushButton2_Action);
  // The focus starts in the text field, so the guess can be typed at once and Enter, the default
  // button, submits it.
  EditField1()->setFocus();
}

QLineEdit* Window5::EditField1() const { return findChild<QLineEdit*>(QStringLiteral("EditField1")); }
QPushButton* Window5::PushButton1() const { return findChild<QPushButton*>(QStringLiteral("PushButton1")); }
QPushButton* Window5::PushButton2() const { return findChild<QPushButton*>(QStringLiteral("PushButton2")); }
QLabel* Window5::StaticText1() const { return findChild<QLabel*>(QStringLiteral("StaticText1")); }

std::optional<double> Window5::readBestGuess(const QString& text) {
  QString t = text.trimmed();
  // Accepts either decimal mark. With no point and exactly one comma, the comma becomes a point: "
  // 47,5 " reads as 47.5 and "1,000" reads as 1.0. "1,000.5" is refused, because group separators
  // are rejected.
  if (!t.contains(QLatin1Char('.')) && t.count(QLatin1Char(',')) == 1) t.replace(QLatin1Char(','), QLatin1Char('.'));
  QLocale c = QLocale::c();
  c.setNumberOptions(QLocale::RejectGroupSeparator);
  bool ok = false;
  const double g = c.toDouble(t, &ok);
  // Text that reads as infinity or NaN is refused along with unparsable text, so only a finite
  // number comes back.
  if (!ok || !std::isfinite(g)) return std::nullopt;
  return g;
}

void Window5::PushButton1_Action() {
  const std::optional<double> guess = readBestGuess(EditField1()->text());
  Window1* w = Window1::existing();
  // Starts from the current pass values, so any method other than the two best-guess ones leaves
  // them unchanged.
  double lower = w ? w->pass1 : 0;
  double upper = w ? w->pass2 : 0;
  if (guess && w) {
    const double g = *guess;
    if (w->RadioButton3()->isChecked()) {
      // The guess plus and minus 15: 50 gives 35 and 65.
      lower = g - 15;
      upper = g + 15;
    }
    if (w->RadioButton4()->isChecked()) {
      // 80 % and 120 % of the guess, each passed through Round: 50 gives 40 and 60, and 47 gives
      // Round(37.6) and Round(56.4).
      lower = orvane::Round(g * 0.8);
      upper = orvane::Round(g * 1.2);
    }
  }
  // A typo must never become a seed output: the window stays open with the
  // text selected for retyping. So does a guess so huge that a seed output
  // overflows (its text would read back as 0).
  if (!guess || !std::isfinite(lower) || !std::isfinite(upper)) {
    EditField1()->selectAll();
    EditField1()->setFocus();
    return;
  }
  // With no main window the guess is still checked, but it is stored nowhere; the dialog closes
  // all the same.
  if (w) {
    w->pass1 = lower;
    w->pass2 = upper;
  }
  done(QDialog::Accepted);
}

void Window5::PushButton2_Action() {
  if (Window1* w = Window1::existing()) {
    // The same 20 to 80 bounds that START uses for RadioButton2.
    w->pass1 = 20;
    w->pass2 = 80;
  }
  // Cancel also reports Accepted, so START, which ignores the exec() result, carries on with
  // whatever is in pass1 and pass2.
  done(QDialog::Accepted);
}

void Window5::closeEvent(QCloseEvent* event) {
  // Closing from outside (window manager, system key) is refused; "Enter" and
  // "Cancel" close the window through done().
  event->ignore();
}
