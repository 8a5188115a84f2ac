/*
 * Preferences dialog: it builds its controls from kControls, wires clicks through kActions, and
 * keeps the edited key codes in tempsuccesskey and tempfailkey until OK copies them to the main
 * window and saves PREFS. On first open, Event_Open resets the temporary keys and loads the file;
 * when no file exists, it writes one from the current controls first. Key capture and warnings run
 * nested modal loops, and since the dialog deletes itself on close, a QPointer guard after each
 * loop checks it still exists. openWindow keeps a single instance and is cleared on an accepted
 * close.
 */
#include "prefs/window2.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyleOptionButton>
#include <QStandardPaths>
#include <array>
#include <string>

#include "app/regular_file.h"
#include "mainwindow/control_table.h"
#include "mainwindow/window1.h"
#include "prefs/window3.h"

namespace {

// The one open dialog. The QPointer becomes null when the dialog is deleted, so instance() then
// builds a new one.
QPointer<Window2> openWindow;

constexpr FontSpec kTimes12{"Times", 12};
constexpr FontSpec kTimes12Bold{"Times", 12, true};
constexpr FontSpec kTimes16Bold{"Times", 16, true};
constexpr FontSpec kArial10Bold{"Arial", 10, true};

// name, kind, left, top, width, height, caption, value, font, enabled, ... parent
constexpr std::array<ControlSpec, 22> kControls{{
    {"PushButton1", ControlKind::PushButton, 246, 304, 125, 20, "Reset Defaults", 0, kTimes12, false},
    {"Slider1", ControlKind::Slider, 29, 198, 189, 16, "", 0, {}, false},
    {"StaticText4", ControlKind::Label, 29, 180, 100, 20, "Speech Volume:", 0, kTimes12},
    {"GroupBox3", ControlKind::GroupBox, 278, 13, 255, 131, "SUCCESS KEY", 0, kTimes12Bold},
    {.name = "PushButton2", .kind = ControlKind::PushButton, .left = 289, .top = 43, .width = 228, .height = 22,
     .text = "Click here to select a key", .font = kTimes12, .enabled = false, .parent = "GroupBox3"},
    {.name = "CheckBox1", .kind = ControlKind::CheckBox, .left = 289, .top = 74, .width = 228, .height = 19,
     .text = "OR use all other keys", .value = 0, .font = kTimes12, .enabled = false, .parent = "GroupBox3"},
    {.name = "StaticText5", .kind = ControlKind::Label, .left = 294, .top = 110, .width = 212, .height = 20,
     .text = "KEY =      y", .font = kTimes16Bold, .parent = "GroupBox3"},
    {"GroupBox4", ControlKind::GroupBox, 278, 161, 255, 131, "FAILURE KEY", 0, kTimes12Bold},
    {.name = "PushButton3", .kind = ControlKind::PushButton, .left = 289, .top = 191, .width = 228, .height = 22,
     .text = "Click here to select a key", .font = kTimes12, .enabled = false, .parent = "GroupBox4"},
    {.name = "CheckBox2", .kind = ControlKind::CheckBox, .left = 289, .top = 222, .width = 228, .height = 19,
     .text = "OR use all other keys", .value = 0, .font = kTimes12, .enabled = false, .parent = "GroupBox4"},
    {.name = "StaticText6", .kind = ControlKind::Label, .left = 294, .top = 260, .width = 212, .height = 20,
     .text = "KEY =     n", .font = kTimes16Bold, .parent = "GroupBox4"},
    {"PushButton4", ControlKind::PushButton, 464, 304, 69, 20, "OK", 0, kTimes12, false},
    {"PushButton5", ControlKind::PushButton, 383, 304, 69, 20, "Cancel", 0, kTimes12, true},
    {"Slider2", ControlKind::Slider, 29, 238, 189, 16, "", 100, {}, false},
    {"StaticText7", ControlKind::Label, 29, 220, 100, 20, "Signal Volume:", 0, kTimes12},
    {"Slider3", ControlKind::Slider, 29, 276, 189, 16, "", 100, {}, false},
    {"StaticText8", ControlKind::Label, 29, 258, 100, 20, "Click Volume:", 0, kTimes12},
    {"GroupBox2", ControlKind::GroupBox, 20, 12, 240, 164, "Default PEST Procedure", 0, kTimes12Bold},
    {.name = "RadioButton1", .kind = ControlKind::RadioButton, .left = 29, .top = 29, .width = 226, .height = 34,
     .text = "Threshold estimation without a priori information", .value = 0, .font = kArial10Bold,
     .enabled = false, .parent = "GroupBox2"},
    {.name = "RadioButton2", .kind = ControlKind::RadioButton, .left = 29, .top = 64, .width = 226, .height = 34,
     .text = "Threshold estimation in the range from 20% to 80% stimulator output", .value = 1,
     .font = kArial10Bold, .enabled = false, .parent = "GroupBox2"},
    {.name = "RadioButton3", .kind = ControlKind::RadioButton, .left = 29, .top = 98, .width = 226, .height = 32,
     .text = "Refinement of a raw threshold estimate", .value = 0, .font = kArial10Bold, .enabled = false,
     .parent = "GroupBox2"},
    {.name = "RadioButton4", .kind = ControlKind::RadioButton, .left = 29, .top = 130, .width = 226, .height = 30,
     .text = "Confirmation of a good threshold estimate", .value = 0, .font = kArial10Bold, .enabled = false,
     .parent = "GroupBox2"},
}};

// The seven controls whose Action event has a handler, in table order. Boxes
// answer `clicked`, the user's action: a value set from code runs no handler.
struct ActionBinding {
  // Matched with qstrcmp against each ControlSpec's name.
  const char* control;
  // A member-function pointer, invoked on the dialog by the connected lambda.
  void (Window2::*handler)();
};
// The bind loop does not stop at a match, so a name listed twice would connect its handler twice.
constexpr ActionBinding kActions[] = {
    {"PushButton1", &Window2::PushButton1_Action}, {"PushButton2", &Window2::PushButton2_Action},
    {"CheckBox1", &Window2::CheckBox1_Action},     {"PushButton3", &Window2::PushButton3_Action},
    {"CheckBox2", &Window2::CheckBox2_Action},     {"PushButton4", &Window2::PushButton4_Action},
    {"PushButton5", &Window2::PushButton5_Action},
};

// The same codes as the PrefsValues defaults.
constexpr int64_t kDefaultSuccessKey = 121;  // y
constexpr int64_t kDefaultFailKey = 110;     // n

// The file is a few dozen bytes; anything past this is not ours and is not read.
constexpr qint64 kMaxPrefsBytes = 1 << 20;

// For example, code 121 with the default 5 blanks gives "KEY =" and five blanks before
// keyname(121).
QString labelText(int64_t code, int blanks = 5) {
  return QString::fromStdString(orvane::keyLabel(code, blanks));
}

// Only the WindowText role changes, the one a label draws its text with; the label's other palette
// roles stay as they were.
void setTextColor(QLabel* label, const QColor& color) {
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, color);
  label->setPalette(pal);
}

// Radio captions wrap onto the lines their stored height leaves them; Qt's
// radio buttons draw one line only.
class WrappingRadioStyle : public QProxyStyle {
 public:
  // Only radio-button labels that carry a button option are drawn here; every other element goes
  // to the base style unchanged.
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (element != CE_RadioButtonLabel || !button) {
      QProxyStyle::drawControl(element, option, painter, widget);
      return;
    }
    // The text fills the option's rect with word wrap and vertical centring, so a 34-high button
    // holds two lines. Mnemonics still underline, and a disabled button draws with its palette's
    // disabled colours.
    drawItemText(painter, button->rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap | Qt::TextShowMnemonic,
                 button->palette, button->state & State_Enabled, button->text, QPalette::WindowText);
  }
};

}  // namespace

Window2::Window2(QWidget* parent) : QDialog(parent) {
  // Closing deletes the dialog, which nulls openWindow. That is why code after a nested exec
  // checks a QPointer before touching members.
  setAttribute(Qt::WA_DeleteOnClose);
  Layout();
  CreateControls();
}

Window2* Window2::instance() {
  // Event_Open runs only for a newly built dialog, so asking for an already open one keeps its
  // unsaved edits.
  if (!openWindow) {
    openWindow = new Window2();
    openWindow->Event_Open();
  }
  return openWindow.data();
}

void Window2::Layout() {
  setWindowTitle(QStringLiteral("Preferences"));
  // An ordinary window with a title bar and no close, minimise or maximise button.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  // The fixed size matches the table's coordinates; for instance, the OK button ends at x = 533
  // inside the 550 width.
  setFixedSize(550, 343);
}

void Window2::CreateControls() {
  ControlSteps steps;
  // createControls calls this for each control, and only names listed in kActions get a
  // connection. The cast holds because every listed name is a push button or a check box.
  steps.bindEvents = [this](QObject* control, const ControlSpec& spec) {
    for (const ActionBinding& a : kActions) {
      if (qstrcmp(a.control, spec.name) != 0) continue;
      const auto handler = a.handler;
      connect(static_cast<QAbstractButton*>(control), &QAbstractButton::clicked, this,
              [this, handler] { (this->*handler)(); });
    }
  };
  createControls(this, kControls, steps);
  // Made after the controls, so it outlives them when the window goes.
  auto* style = new WrappingRadioStyle;
  // setStyle does not take ownership of the style, so the dialog's ownership is what deletes it.
  style->setParent(this);
  // Only radio buttons inside GroupBox2 get the wrapping style.
  for (QRadioButton* b : GroupBox2()->findChildren<QRadioButton*>()) b->setStyle(style);
}

#define ORVANE_ACCESSOR(Type, Name) \
  Type* Window2::Name() const { return findChild<Type*>(QStringLiteral(#Name)); }
// Each accessor searches the children by object name on every call and gives nullptr when no child
// has that name and type.
ORVANE_ACCESSOR(QPushButton, PushButton1)
ORVANE_ACCESSOR(QSlider, Slider1)
ORVANE_ACCESSOR(QLabel, StaticText4)
ORVANE_ACCESSOR(QGroupBox, GroupBox3)
ORVANE_ACCESSOR(QPushButton, PushButton2)
ORVANE_ACCESSOR(QCheckBox, CheckBox1)
ORVANE_ACCESSOR(QLabel, StaticText5)
ORVANE_ACCESSOR(QGroupBox, GroupBox4)
ORVANE_ACCESSOR(QPushButton, PushButton3)
ORVANE_ACCESSOR(QCheckBox, CheckBox2)
ORVANE_ACCESSOR(QLabel, StaticText6)
ORVANE_ACCESSOR(QPushButton, PushButton4)
ORVANE_ACCESSOR(QPushButton, PushButton5)
ORVANE_ACCESSOR(QSlider, Slider2)
ORVANE_ACCESSOR(QLabel, StaticText7)
ORVANE_ACCESSOR(QSlider, Slider3)
ORVANE_ACCESSOR(QLabel, StaticText8)
ORVANE_ACCESSOR(QGroupBox, GroupBox2)
ORVANE_ACCESSOR(QRadioButton, RadioButton1)
ORVANE_ACCESSOR(QRadioButton, RadioButton2)
ORVANE_ACCESSOR(QRadioButton, RadioButton3)
ORVANE_ACCESSOR(QRadioButton, RadioButton4)
#undef ORVANE_ACCESSOR

void Window2::PushButton1_Action() {
  // Puts the default values back on the controls only; nothing is saved until OK. These labels are
  // built with 6 blanks, where showPrefs uses 5.
  Slider1()->setValue(0);
  Slider2()->setValue(100);
  Slider3()->setValue(100);
  StaticText5()->setText(labelText(kDefaultSuccessKey, 6));
  StaticText6()->setText(labelText(kDefaultFailKey, 6));
  tempsuccesskey = kDefaultSuccessKey;
  tempfailkey = kDefaultFailKey;
  // RadioButton2 is turned on first. The later calls turn off buttons that are already unchecked,
  // so RadioButton2 stays the only one checked.
  setMethodButton(RadioButton2(), true);
  setMethodButton(RadioButton1(), false);
  setMethodButton(RadioButton4(), false);
  setMethodButton(RadioButton3(), false);
  // setChecked from code emits no clicked, so the check-box handlers do not run and the key labels
  // keep their current colour.
  CheckBox1()->setChecked(false);
  CheckBox2()->setChecked(false);
}

void Window2::captureKey(int64_t& code, QLabel* label) {
  // exec runs a nested event loop during which this dialog can be closed and deleted.
  QPointer<Window2> self(this);
  Window3::instance()->exec();
  if (!self) return;
  // The code in selectedkey becomes the temporary key and its label. The main window's keys change
  // only on OK.
  code = selectedkey;
  label->setText(labelText(selectedkey));
}

void Window2::PushButton2_Action() { captureKey(tempsuccesskey, StaticText5()); }
void Window2::PushButton3_Action() { captureKey(tempfailkey, StaticText6()); }

void Window2::allKeysBoxChanged(QCheckBox* box, QCheckBox* other, QLabel* label) {
  // Both boxes checked is refused: the box just clicked is unchecked again, and the other one
  // stays checked.
  if (box->isChecked() && other->isChecked()) {
    QPointer<Window2> self(this);
    QMessageBox message(QMessageBox::NoIcon, QString(),
                        QStringLiteral("You cannot have both successes AND failures represented by all keys."),
                        QMessageBox::Ok, this);
    message.exec();
    if (!self) return;
    // This setChecked emits no clicked, so the handler does not run again.
    box->setChecked(false);
  }
  // The key label turns grey while its box says all other keys are used, and black otherwise.
  setTextColor(label, box->isChecked() ? QColor(200, 200, 200) : QColor(0, 0, 0));
}

void Window2::CheckBox1_Action() { allKeysBoxChanged(CheckBox1(), CheckBox2(), StaticText5()); }
void Window2::CheckBox2_Action() { allKeysBoxChanged(CheckBox2(), CheckBox1(), StaticText6()); }

void Window2::PushButton4_Action() {
  // instance() builds and shows the main window when none is open.
  Window1* main = Window1::instance();
  // A checked box sets the main window's flag; an unchecked box leaves that flag as it was.
  if (CheckBox1()->isChecked()) main->successall = true;
  if (CheckBox2()->isChecked()) main->failall = true;
  main->failkey = tempfailkey;
  main->successkey = tempsuccesskey;
  // A failed save shows its message from here; the window may go meanwhile.
  QPointer<Window2> self(this);
  saveprefs();
  // The dialog closes only if it was not deleted while saveprefs' message was showing.
  if (self) close();
}

// The implicit instance is this window while it is open.
void Window2::PushButton5_Action() { close(); }

void Window2::Event_Open() {
  tempsuccesskey = kDefaultSuccessKey;
  tempfailkey = kDefaultFailKey;
  loadprefsfromfile();
}

// The path is empty when Qt reports no writable config location; callers then skip saving and
// loading.
QString Window2::prefsPath() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  if (folder.isEmpty()) return {};
  return folder + QStringLiteral("/PREFS");
}

void Window2::saveprefs() {
  const QString path = prefsPath();
  // With no location, nothing is saved and no message is shown.
  if (path.isEmpty()) return;
  // A folder that cannot be made shows up as the writer's reason.
  QDir().mkpath(QFileInfo(path).absolutePath());
  // The text comes from the controls and temporary keys, not from the main window's fields.
  const std::string text = orvane::writePrefs(currentPrefs());
  saveOrWarn(this, QStringLiteral("Preferences"), QStringLiteral("The preferences"), path,
             QByteArray::fromStdString(text));
}

void Window2::loadprefsfromfile() {
  QString path = prefsPath();
  // With no file, the current controls are written: the table's initial values plus keys 121 and
  // 110, as Event_Open has just set them. The file is then read back.
  if (path.isEmpty() || !QFileInfo::exists(path)) {
    QPointer<Window2> self(this);
    saveprefs();
    if (!self) return;
    // Read once more; a file that could not be written leaves the window as it is.
    path = prefsPath();
    if (path.isEmpty() || !QFileInfo::exists(path)) return;
  }
  // Reading is capped at kMaxPrefsBytes; when no bytes come back, the controls stay as they are.
  const std::optional<QByteArray> bytes = readRegularFile(path, kMaxPrefsBytes);
  if (!bytes) return;
  // Text whose first field is not the magic word leaves every control unchanged.
  if (auto values = orvane::readPrefs(std::string_view(bytes->constData(), static_cast<size_t>(bytes->size())))) {
    showPrefs(*values);
  }
}

orvane::PrefsValues Window2::currentPrefs() const {
  orvane::PrefsValues v;
  v.speechVolume = Slider1()->value();
  v.signalVolume = Slider2()->value();
  v.clickVolume = Slider3()->value();
  v.successKey = tempsuccesskey;
  v.failKey = tempfailkey;
  v.successAll = CheckBox1()->isChecked();
  v.failAll = CheckBox2()->isChecked();
  // The order is RadioButton1 to RadioButton4, the same as method[0] to method[3] in the file.
  v.method = {RadioButton1()->isChecked(), RadioButton2()->isChecked(), RadioButton3()->isChecked(),
              RadioButton4()->isChecked()};
  return v;
}

void Window2::showPrefs(const orvane::PrefsValues& v) {
  // readPrefs has already clamped the volumes to 0..100, so the int casts cannot overflow.
  Slider1()->setValue(static_cast<int>(v.speechVolume));
  Slider2()->setValue(static_cast<int>(v.signalVolume));
  Slider3()->setValue(static_cast<int>(v.clickVolume));
  tempsuccesskey = v.successKey;
  StaticText5()->setText(labelText(tempsuccesskey));
  tempfailkey = v.failKey;
  StaticText6()->setText(labelText(tempfailkey));
  // Loading emits no clicked, so the key labels' colours do not follow these boxes.
  CheckBox1()->setChecked(v.successAll);
  CheckBox2()->setChecked(v.failAll);
  setMethodButton(RadioButton1(), v.method[0]);
  setMethodButton(RadioButton2(), v.method[1]);
  setMethodButton(RadioButton3(), v.method[2]);
  setMethodButton(RadioButton4(), v.method[3]);
}

// One group: turning a button on turns the others off; turning the checked
// button off is allowed too, so the group can show no method at all. Qt's
// auto-exclusive buttons refuse that, hence exclusivity is lifted meanwhile.
void Window2::setMethodButton(QRadioButton* button, bool on) {
  // findChildren searches recursively, so this collects every radio button anywhere under
  // GroupBox2.
  const auto buttons = GroupBox2()->findChildren<QRadioButton*>();
  for (QRadioButton* b : buttons) b->setAutoExclusive(false);
  if (on) {
    for (QRadioButton* b : buttons) b->setChecked(b == button);
  } else {
    button->setChecked(false);
  }
  // Exclusivity comes back afterwards, so the user's own clicks still select exactly one button.
  for (QRadioButton* b : buttons) b->setAutoExclusive(true);
}

// No key closes this window: it has no cancel button, and Escape is not one.
void Window2::keyPressEvent(QKeyEvent* event) { QWidget::keyPressEvent(event); }

void Window2::closeEvent(QCloseEvent* event) {
  // The base handler decides acceptance, and only an accepted close of this very instance clears
  // openWindow.
  QDialog::closeEvent(event);
  // A closed window is no longer the open one, even before it is deleted.
  if (event->isAccepted() && openWindow == this) openWindow = nullptr;
}
