#pragma once
// The preferences window: the three volumes, the success and failure keys
// with their "all other keys" boxes, and the default estimation method, as
// kept in the preferences file.

#include <QDialog>
#include <cstdint>

#include "prefs/prefs_file.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;

class Window2 : public QDialog {
  Q_OBJECT

 public:
  // The open preferences window, or a new one built and opened (its Open
  // event reads the file). It is not shown: the caller shows it modally.
  static Window2* instance();

  int64_t selectedkey = 0;     // the code last captured by the key-capture window
  int64_t tempfailkey = 0;     // failure key code being edited
  int64_t tempsuccesskey = 0;  // success key code being edited

  void Layout();
  void CreateControls();

  // Control accessors, looked up by name each time.
  QPushButton* PushButton1() const;
  QSlider* Slider1() const;
  QLabel* StaticText4() const;
  QGroupBox* GroupBox3() const;
  QPushButton* PushButton2() const;
  QCheckBox* CheckBox1() const;
  QLabel* StaticText5() const;
  QGroupBox* GroupBox4() const;
  QPushButton* PushButton3() const;
  QCheckBox* CheckBox2() const;
  QLabel* StaticText6() const;
  QPushButton* PushButton4() const;
  QPushButton* PushButton5() const;
  QSlider* Slider2() const;
  QLabel* StaticText7() const;
  QSlider* Slider3() const;
  QLabel* StaticText8() const;
  QGroupBox* GroupBox2() const;
  QRadioButton* RadioButton1() const;
  QRadioButton* RadioButton2() const;
  QRadioButton* RadioButton3() const;
  QRadioButton* RadioButton4() const;

  void PushButton1_Action();  // Reset Defaults
  void PushButton2_Action();  // select the success key
  void CheckBox1_Action();    // success: all other keys
  void PushButton3_Action();  // select the failure key
  void CheckBox2_Action();    // failure: all other keys
  void PushButton4_Action();  // OK
  void PushButton5_Action();  // Cancel
  void Event_Open();
  void loadprefsfromfile();
  void saveprefs();

  // The window's state as the file holds it, and the file's values shown in
  // the window (each control set in the file's field order).
  orvane::PrefsValues currentPrefs() const;
  void showPrefs(const orvane::PrefsValues& values);

  // Where "PREFS" lives: the per-user configuration folder.
  static QString prefsPath();

 protected:
  explicit Window2(QWidget* parent = nullptr);
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void setMethodButton(QRadioButton* button, bool on);
  void allKeysBoxChanged(QCheckBox* box, QCheckBox* other, QLabel* label);
  void captureKey(int64_t& code, QLabel* label);
};
