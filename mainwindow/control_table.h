#pragma once
// Every window builds its controls from one constant table that reads like
// the window's design: name, kind, place, text, font and state. This is the
// one control-creation step that all windows share.

#include <QString>
#include <functional>
#include <span>

class QFont;
class QObject;
class QWidget;

enum class ControlKind {
  PushButton,   // QPushButton
  Label,        // QLabel
  TextField,    // QLineEdit
  TextArea,     // PlainTextArea: a QPlainTextEdit that takes in only plain text
  PopupMenu,    // QComboBox
  RadioButton,  // QRadioButton
  CheckBox,     // QCheckBox
  Slider,       // QSlider, horizontal, 0..100
  GroupBox,     // QGroupBox
  Canvas,       // Canvas
  Timer,        // WindowTimer (not a widget; geometry and font unused)
};

// A font as the design gives it. Family "System" (or empty) is the desktop's
// interface font; size 0 keeps that font's size. Sizes are in pixels, so a
// 12-point design font covers 12 pixels as drawn.
struct FontSpec {
  const char* family = "System";
  int size = 0;
  bool bold = false;
  bool italic = false;
  bool underline = false;
};

struct ControlSpec {
  const char* name;
  ControlKind kind;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  const char* text = "";  // caption or initial text
  int value = 0;          // slider value, radio/check state (1 on), timer period (ms)
  FontSpec font = {};
  bool enabled = true;
  bool visible = true;
  bool readOnly = false;
  bool isDefault = false;          // the window's default push button
  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
  bool multiline = false;          // labels that wrap
  const char* parent = nullptr;    // name of a group box; geometry stays in window coordinates
};

// Window-specific work inside the shared creation step, so that each control
// is finished (made, registered, prepared, given its properties, bound) before
// the next one begins.
struct ControlSteps {
  // Runs once the control is made and registered, before its stored
  // properties are applied (a canvas gets its backdrop here).
  std::function<void(QObject* control, const ControlSpec& spec)> beforeProperties;
  // Runs once the control is complete: binds its events to the window's handlers.
  std::function<void(QObject* control, const ControlSpec& spec)> bindEvents;
};

// The font a spec names.
QFont fontFor(const FontSpec& spec);

// Creates one control on `window` (or on its named parent group box),
// registers it under its name and applies the row's stored properties.
// Returns the new object (a QWidget, or a WindowTimer for Timer).
// A timer refers back (weakly) to the top-level window of `window`.
QObject* createControl(QWidget* window, const ControlSpec& spec);
QObject* createControl(QWidget* window, const ControlSpec& spec, const ControlSteps& steps);

// Creates every control of a table in order, then sets the tab order in
// creation order within each parent.
void createControls(QWidget* window, std::span<const ControlSpec> table);
void createControls(QWidget* window, std::span<const ControlSpec> table, const ControlSteps& steps);
