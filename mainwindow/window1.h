#pragma once
// The main window: it owns the whole procedure state (it derives from the
// engine's state, so every field keeps its name) and every control of the
// assessment screen. Its handlers are defined beside the subsystem they belong
// to: procedure/, display/, report/ and prefs/.

#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include "engine/procedure_state.h"

class QCloseEvent;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPainter;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class Canvas;
class WindowTimer;

class Window1 : public QMainWindow, public orvane::ProcedureState {
  Q_OBJECT

 public:
  // The one main window: the open one, or a new one built, opened and shown.
  static Window1* instance();
  // The open main window, or nullptr; never builds one.
  static Window1* existing();
  // Hands the shared menu bar back before the window's children go.
  ~Window1() override;

  // Fields that are GUI values (the rest are in orvane::ProcedureState).
  QImage p;  // what Canvas1's paint handler draws at (0, 0)
  QString mydate;
  QString mytime;
  QString myoutput;

  // ---- construction (mainwindow/) ----
  void Layout();
  void CreateControls();
  void Event_Open();

  // Control accessors: looked up by name each time, never cached.
  QPushButton* PushButton1() const;
  Canvas* Canvas1() const;
  QPlainTextEdit* EditField2() const;
  QLabel* StaticText4() const;
  QLabel* StaticText5() const;
  QLabel* StaticText6() const;
  QPushButton* PushButton2() const;
  QLineEdit* EditField5() const;
  QComboBox* PopupMenu1() const;
  QComboBox* PopupMenu2() const;
  QComboBox* PopupMenu3() const;
  QLabel* StaticText7() const;
  QLabel* StaticText8() const;
  QLabel* StaticText9() const;
  QLineEdit* EditField8() const;
  QLineEdit* EditField9() const;
  QLineEdit* EditField10() const;
  QLabel* StaticText1() const;
  QLabel* StaticText2() const;
  WindowTimer* Timer5() const;
  QLabel* StaticText3() const;
  QLabel* StaticText23() const;
  QLabel* StaticText24() const;
  QPushButton* PushButton6() const;
  QPushButton* PushButton3() const;
  QPushButton* PushButton4() const;
  QSlider* Slider3() const;
  QLabel* StaticText12() const;
  QSlider* Slider2() const;
  QLabel* StaticText11() const;
  QRadioButton* RadioButton4() const;
  QRadioButton* RadioButton3() const;
  QRadioButton* RadioButton2() const;
  QRadioButton* RadioButton1() const;
  QLabel* StaticText20() const;

  // ---- procedure control (procedure/) ----
  void PushButton1_Action();   // START
  void PushButton2_Action();   // Quit
  void PushButton3_Action();   // Reset
  void RadioButton2_Action();  // the deprecated-method warning
  void resetvariables();
  void Event_KeyUp(const QString& key);
  // Watches key releases in every child of the window (called once by the constructor).
  void installResponseKeyFilter();

  // ---- graph and readouts (display/) ----
  void updategraph(int64_t n);
  void Canvas1_Paint(QPainter& g);
  void updatescreen(double estimate, int64_t response, double lower, double upper);
  void updateguides();
  void PopupMenu1_Open(QComboBox* menu);
  void PopupMenu2_Open(QComboBox* menu);
  void PopupMenu3_Open(QComboBox* menu);
  void PopupMenu1_Change();
  void PopupMenu2_Change();
  void PopupMenu3_Change();

  // ---- report (report/) ----
  void PushButton4_Action();  // Print/Save

  // ---- response keys and preferences (prefs/) ----
  void PushButton6_Action();  // Prefs (hidden)
  void loadprefs();
  void Timer5_Action();

 protected:
  explicit Window1(QWidget* parent = nullptr);
  // Return or Enter clicks the default button (START) while it is enabled.
  void keyPressEvent(QKeyEvent* event) override;
  // Key releases anywhere in the window are responses (procedure/).
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  // The window system's close request (title bar, Alt+F4) is refused: the
  // window is left through Quit or the menu's quit item, never by accident.
  void closeEvent(QCloseEvent* event) override;

 private:
  // ---- procedure/ private state (owned by procedure/) ----
  // ---- display/ private state (owned by display/) ----
};
