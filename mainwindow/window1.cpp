/*
 * Builds the one main window: a fixed-size white content area under the shared menu bar, with the
 * controls of kControls created in table order and each control's events bound from kEvents as it
 * is made. instance() creates the window on first use, runs Event_Open and shows it; existing()
 * only returns it. openWindow is a guarded pointer, so both see null once the window, which is
 * deleted on close, is gone. Controls are later found by object name through the generated
 * accessors, so each name in kControls has to match its accessor.
 */
#include "mainwindow/window1.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <cstring>

#include "app/external_files.h"
#include "app/menu_bar1.h"
#include "mainwindow/canvas.h"
#include "mainwindow/control_table.h"
#include "mainwindow/window_timer.h"

namespace {

// The guarded pointer turns null by itself when the window is destroyed, and instance() then makes
// a fresh window.
QPointer<Window1> openWindow;

// The content area's fixed size; the window adds the menu bar's height to it.
constexpr int kContentWidth = 833;
constexpr int kContentHeight = 612;
const char* const kTitle = "Adaptive PEST Procedure ";

// Labels draw their text from the top of their box, as the design places them.
constexpr Qt::Alignment kLabel = Qt::AlignLeft | Qt::AlignTop;
constexpr Qt::Alignment kLabelCentred = Qt::AlignHCenter | Qt::AlignTop;

// These specs keep the desktop family unless they name one; kSystem80 is the desktop family at 80
// pixels.
constexpr FontSpec kSystem{};
constexpr FontSpec kSystemBold{.bold = true};
constexpr FontSpec kSystem80{.size = 80};
constexpr FontSpec kSystemUnderlined{.underline = true};
constexpr FontSpec kTimes12{.family = "Times", .size = 12};
constexpr FontSpec kTimes14{.family = "Times", .size = 14};
constexpr FontSpec kTimes16Bold{.family = "Times", .size = 16, .bold = true};
constexpr FontSpec kArial10Bold{.family = "Arial", .size = 10, .bold = true};
constexpr FontSpec kArial10Italic{.family = "Arial", .size = 10, .italic = true};

using K = ControlKind;

// The main window's controls in creation order (which is also the tab order).
// clang-format off
const ControlSpec kControls[] = {
  {.name = "PushButton1",  .kind = K::PushButton,  .left = 445, .top = 198, .width = 118, .height = 48,  .text = "START", .font = kTimes16Bold, .isDefault = true},
  {.name = "Canvas1",      .kind = K::Canvas,      .left = 15,  .top = 13,  .width = 378, .height = 198},
  {.name = "EditField2",   .kind = K::TextArea,    .left = 15,  .top = 243, .width = 378, .height = 260, .font = kSystem, .readOnly = true, .multiline = true},
  {.name = "StaticText4",  .kind = K::Label,       .left = 549, .top = 465, .width = 178, .height = 117, .text = "XX", .font = kSystem80, .alignment = kLabelCentred},
  {.name = "StaticText5",  .kind = K::Label,       .left = 424, .top = 430, .width = 337, .height = 23,  .text = "--", .font = kSystemBold, .alignment = kLabel},
  {.name = "StaticText6",  .kind = K::Label,       .left = 405, .top = 396, .width = 375, .height = 22,  .text = "--", .font = kSystem, .alignment = kLabel},
  {.name = "PushButton2",  .kind = K::PushButton,  .left = 662, .top = 239, .width = 82,  .height = 20,  .text = "Quit", .font = kTimes12},
  {.name = "EditField5",   .kind = K::TextField,   .left = 15,  .top = 223, .width = 378, .height = 23,  .font = kSystem, .readOnly = true},
  {.name = "PopupMenu1",   .kind = K::PopupMenu,   .left = 420, .top = 294, .width = 90,  .height = 20,  .font = kTimes14},
  {.name = "PopupMenu2",   .kind = K::PopupMenu,   .left = 420, .top = 326, .width = 90,  .height = 20,  .font = kTimes14},
  {.name = "PopupMenu3",   .kind = K::PopupMenu,   .left = 420, .top = 358, .width = 90,  .height = 20,  .font = kTimes14},
  {.name = "StaticText7",  .kind = K::Label,       .left = 549, .top = 293, .width = 50,  .height = 21,  .text = "XX", .font = kSystemBold, .alignment = kLabel},
  {.name = "StaticText8",  .kind = K::Label,       .left = 549, .top = 325, .width = 50,  .height = 21,  .text = "XX", .font = kSystemBold, .alignment = kLabel},
  {.name = "StaticText9",  .kind = K::Label,       .left = 549, .top = 357, .width = 50,  .height = 21,  .text = "XX", .font = kSystemBold, .alignment = kLabel},
  {.name = "EditField8",   .kind = K::TextField,   .left = 790, .top = 32,  .width = 34,  .height = 20,  .font = kSystem, .enabled = false, .visible = false},
  {.name = "EditField9",   .kind = K::TextField,   .left = 790, .top = 87,  .width = 34,  .height = 20,  .font = kSystem, .enabled = false, .visible = false},
  {.name = "EditField10",  .kind = K::TextField,   .left = 790, .top = 55,  .width = 34,  .height = 20,  .font = kSystem, .enabled = false, .visible = false},
  {.name = "StaticText1",  .kind = K::Label,       .left = 15,  .top = 509, .width = 373, .height = 38,  .text = "MT Estimate", .font = kSystemBold, .alignment = kLabel},
  {.name = "StaticText2",  .kind = K::Label,       .left = 14,  .top = 544, .width = 373, .height = 38,  .text = "Confidence Interval", .font = kSystemBold, .alignment = kLabel},
  {.name = "Timer5",       .kind = K::Timer,       .value = 1000},
  {.name = "StaticText3",  .kind = K::Label,       .left = 611, .top = 295, .width = 120, .height = 20,  .text = "CI", .font = kSystem, .alignment = kLabel},
  {.name = "StaticText23", .kind = K::Label,       .left = 611, .top = 327, .width = 120, .height = 20,  .text = "CI", .font = kSystem, .alignment = kLabel},
  {.name = "StaticText24", .kind = K::Label,       .left = 611, .top = 359, .width = 120, .height = 20,  .text = "CI", .font = kSystem, .alignment = kLabel},
  {.name = "PushButton6",  .kind = K::PushButton,  .left = 570, .top = 236, .width = 80,  .height = 20,  .text = "Prefs", .font = kTimes12, .visible = false},
  {.name = "PushButton3",  .kind = K::PushButton,  .left = 572, .top = 207, .width = 80,  .height = 20,  .text = "Reset", .font = kTimes12},
  {.name = "PushButton4",  .kind = K::PushButton,  .left = 664, .top = 207, .width = 80,  .height = 20,  .text = "Print/Save", .font = kTimes12},
  {.name = "Slider3",      .kind = K::Slider,      .left = 560, .top = 178, .width = 173, .height = 16,  .value = 85},
  {.name = "StaticText12", .kind = K::Label,       .left = 455, .top = 168, .width = 100, .height = 20,  .text = "Click Volume", .font = kSystem, .alignment = kLabel},
  {.name = "Slider2",      .kind = K::Slider,      .left = 560, .top = 157, .width = 173, .height = 16,  .value = 85},
  {.name = "StaticText11", .kind = K::Label,       .left = 455, .top = 148, .width = 100, .height = 20,  .text = "Bell Volume", .font = kSystem, .alignment = kLabel},
  {.name = "RadioButton4", .kind = K::RadioButton, .left = 417, .top = 61,  .width = 327, .height = 23,  .text = "Confirmation of a good threshold estimate", .value = 0, .font = kArial10Bold},
  {.name = "RadioButton3", .kind = K::RadioButton, .left = 417, .top = 42,  .width = 327, .height = 20,  .text = "Refinement of a raw threshold estimate", .value = 1, .font = kArial10Bold},
  {.name = "RadioButton2", .kind = K::RadioButton, .left = 417, .top = 105, .width = 368, .height = 20,  .text = "Threshold estimation 20% to 80% stimulator output (DEPRECIATED)", .value = 0, .font = kArial10Italic},
  {.name = "RadioButton1", .kind = K::RadioButton, .left = 417, .top = 84,  .width = 262, .height = 20,  .text = "Threshold estimation without a priori information", .value = 0, .font = kArial10Bold},
  {.name = "StaticText20", .kind = K::Label,       .left = 420, .top = 20,  .width = 178, .height = 20,  .text = "Method", .font = kSystemUnderlined, .alignment = kLabel},
};
// clang-format on

// Binds one control's events to the window's handlers, in the design's order.
using Binder = void (*)(Window1* w, QObject* control);

// Each instance is a plain function, so kEvents can hold it as a Binder, with the member to call
// fixed at compile time. Because the connection's context is w, it ends when the window is
// destroyed.
template <void (Window1::*Action)()>
void bindClicked(Window1* w, QObject* control) {
  QObject::connect(static_cast<QAbstractButton*>(control), &QAbstractButton::clicked, w, [w] { (w->*Action)(); });
}

// A pop-up is filled by its Open handler once, before its Change handler listens.
template <void (Window1::*Open)(QComboBox*), void (Window1::*Change)()>
void bindPopup(Window1* w, QObject* control) {
  // The cast holds only because kEvents pairs each name with a binder of that control's kind.
  auto* menu = static_cast<QComboBox*>(control);
  (w->*Open)(menu);
  // The signal is connected after Open fills the menu, so the current index that adding the first
  // item sets does not run Change.
  QObject::connect(menu, &QComboBox::currentIndexChanged, w, [w] { (w->*Change)(); });
}

void bindPaint(Window1* w, QObject* control) {
  // Paint is emitted inside paintEvent after the backdrop is drawn, and the painter is valid only
  // during this call.
  QObject::connect(static_cast<Canvas*>(control), &Canvas::Paint, w, [w](QPainter& g) { w->Canvas1_Paint(g); });
}

void bindTimer(Window1* w, QObject* control) {
  // Connecting to &QTimer::timeout requires WindowTimer to derive from QTimer.
  QObject::connect(static_cast<WindowTimer*>(control), &QTimer::timeout, w, [w] { w->Timer5_Action(); });
}

// Matched to a kControls row by comparing C strings.
struct EventBinding {
  const char* control;
  Binder bind;
};

// Controls not named here get no handlers. A name listed twice would bind twice, and its handler
// would then run twice per event.
const EventBinding kEvents[] = {
    {"PushButton1", bindClicked<&Window1::PushButton1_Action>},
    {"Canvas1", bindPaint},
    {"PushButton2", bindClicked<&Window1::PushButton2_Action>},
    {"PopupMenu1", bindPopup<&Window1::PopupMenu1_Open, &Window1::PopupMenu1_Change>},
    {"PopupMenu2", bindPopup<&Window1::PopupMenu2_Open, &Window1::PopupMenu2_Change>},
    {"PopupMenu3", bindPopup<&Window1::PopupMenu3_Open, &Window1::PopupMenu3_Change>},
    {"Timer5", bindTimer},
    {"PushButton6", bindClicked<&Window1::PushButton6_Action>},
    {"PushButton3", bindClicked<&Window1::PushButton3_Action>},
    {"PushButton4", bindClicked<&Window1::PushButton4_Action>},
    {"RadioButton2", bindClicked<&Window1::RadioButton2_Action>},
};

}  // namespace

// Layout must run first, because the controls go on the central widget it makes; the key filter is
// installed once the controls exist.
Window1::Window1(QWidget* parent) : QMainWindow(parent) {
  // An accepted close destroys the window, which clears openWindow.
  setAttribute(Qt::WA_DeleteOnClose);
  Layout();
  CreateControls();
  installResponseKeyFilter();
}

Window1::~Window1() {
  // The menu bar is shared for the whole run: take it out of this window's
  // children so that it is not deleted with them.
  if (auto* bar = qobject_cast<MenuBar1*>(menuWidget())) bar->setParent(nullptr);
}

// Null while no window is open; this never creates one.
Window1* Window1::existing() { return openWindow.data(); }

// Event_Open runs before show(), so the tables are filled and the timer started before the window
// first appears.
Window1* Window1::instance() {
  if (!openWindow) {
    auto* window = new Window1();
    openWindow = window;
    window->Event_Open();
    window->show();
  }
  return openWindow.data();
}

void Window1::Layout() {
  // setMenuBar reparents the shared bar into this window, and the destructor undoes that.
  setMenuBar(MenuBar1::instance());

  // Plain title bar only: no close, minimise or maximise button where the
  // window manager honours the hint.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setWindowTitle(QString::fromUtf8(kTitle));

  // The controls stand on a white content area of the design's size; the
  // window is fixed to that area plus the menu bar.
  auto* content = new QWidget(this);
  content->setObjectName(QStringLiteral("Window1Content"));
  content->setFixedSize(kContentWidth, kContentHeight);
  QPalette palette = content->palette();
  palette.setColor(QPalette::Window, Qt::white);
  content->setPalette(palette);
  content->setAutoFillBackground(true);
  setCentralWidget(content);
  // SetFixedSize pins the window to its layout's size hint (the content area plus the menu bar),
  // so it cannot be resized.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  // Activating now computes the final geometry, so the width() and height() used below are the
  // real size.
  layout()->activate();

  // Centres the window on the primary screen's available area; with no screen it keeps the default
  // position. Example: with an area of 1920 x 1040 at (0, 0), the centre is (959, 519), and a
  // window of 833 x 632 moves to (543, 203).
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
}

void Window1::CreateControls() {
  ControlSteps steps;
  // Canvas1 gets the splash picture as its backdrop before its geometry is set; with no splash,
  // its backdrop stays null and paintEvent draws only what Paint adds.
  steps.beforeProperties = [](QObject* control, const ControlSpec& spec) {
    if (spec.kind != ControlKind::Canvas) return;
    if (const QImage* splash = NewNewSplash()) static_cast<Canvas*>(control)->setBackdrop(*splash);
  };
  // Every kEvents row is checked for each control, so all rows that name it bind, in kEvents
  // order.
  steps.bindEvents = [this](QObject* control, const ControlSpec& spec) {
    for (const EventBinding& b : kEvents)
      if (std::strcmp(b.control, spec.name) == 0) b.bind(this, control);
  };
  // Controls stand on the central widget, so row coordinates and group-box offsets are relative to
  // it.
  createControls(centralWidget(), kControls, steps);
}

// Return, or keypad Enter, clicks the first visible, enabled default button found (only
// PushButton1 is marked default). Any other key, or a default button that is hidden or disabled,
// goes on to QMainWindow.
void Window1::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // Keypad Enter carries KeypadModifier, so it counts as plain when that is its only modifier;
  // Return with any modifier does not.
  const bool plain = !event->modifiers() || (event->modifiers() == Qt::KeypadModifier && event->key() == Qt::Key_Enter);
  if (enter && plain) {
    for (QPushButton* button : findChildren<QPushButton*>()) {
      if (button->isDefault() && button->isVisible() && button->isEnabled()) {
        button->click();
        return;
      }
    }
  }
  QMainWindow::keyPressEvent(event);
}

void Window1::closeEvent(QCloseEvent* event) {
  // Requests from the window system arrive as spontaneous events. The
  // program's own closes, among them the one quitting sends to every window,
  // are not, and must go through or the quit is cancelled.
  if (event->spontaneous()) {
    event->ignore();
    return;
  }
  // An accepted close destroys the window through WA_DeleteOnClose.
  QMainWindow::closeEvent(event);
}

// Runs once, from instance(), after the controls exist, because Timer5 is looked up by name.
// Making the timer single-shot turns its 1000 ms period from kControls into a single timeout, one
// second after the window opens.
void Window1::Event_Open() {
  p = splashPicture();
  successkey = 49;
  failkey = 48;
  filltables();
  Timer5()->setSingleShot(true);
  Timer5()->start();
}

// Each call searches the window's descendants by object name and returns null when no control of
// that name has Type. The accessor's own name is the name it searches for.
#define ORVANE_ACCESSOR(Type, Name) \
  Type* Window1::Name() const { return findChild<Type*>(QStringLiteral(#Name)); }
ORVANE_ACCESSOR(QPushButton, PushButton1)
ORVANE_ACCESSOR(Canvas, Canvas1)
ORVANE_ACCESSOR(QPlainTextEdit, EditField2)
ORVANE_ACCESSOR(QLabel, StaticText4)
ORVANE_ACCESSOR(QLabel, StaticText5)
ORVANE_ACCESSOR(QLabel, StaticText6)
ORVANE_ACCESSOR(QPushButton, PushButton2)
ORVANE_ACCESSOR(QLineEdit, EditField5)
ORVANE_ACCESSOR(QComboBox, PopupMenu1)
ORVANE_ACCESSOR(QComboBox, PopupMenu2)
ORVANE_ACCESSOR(QComboBox, PopupMenu3)
ORVANE_ACCESSOR(QLabel, StaticText7)
ORVANE_ACCESSOR(QLabel, StaticText8)
ORVANE_ACCESSOR(QLabel, StaticText9)
ORVANE_ACCESSOR(QLineEdit, EditField8)
ORVANE_ACCESSOR(QLineEdit, EditField9)
ORVANE_ACCESSOR(QLineEdit, EditField10)
ORVANE_ACCESSOR(QLabel, StaticText1)
ORVANE_ACCESSOR(QLabel, StaticText2)
ORVANE_ACCESSOR(WindowTimer, Timer5)
ORVANE_ACCESSOR(QLabel, StaticText3)
ORVANE_ACCESSOR(QLabel, StaticText23)
ORVANE_ACCESSOR(QLabel, StaticText24)
ORVANE_ACCESSOR(QPushButton, PushButton6)
ORVANE_ACCESSOR(QPushButton, PushButton3)
ORVANE_ACCESSOR(QPushButton, PushButton4)
ORVANE_ACCESSOR(QSlider, Slider3)
ORVANE_ACCESSOR(QLabel, StaticText12)
ORVANE_ACCESSOR(QSlider, Slider2)
ORVANE_ACCESSOR(QLabel, StaticText11)
ORVANE_ACCESSOR(QRadioButton, RadioButton4)
ORVANE_ACCESSOR(QRadioButton, RadioButton3)
ORVANE_ACCESSOR(QRadioButton, RadioButton2)
ORVANE_ACCESSOR(QRadioButton, RadioButton1)
ORVANE_ACCESSOR(QLabel, StaticText20)
#undef ORVANE_ACCESSOR
