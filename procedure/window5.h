#pragma once
// The best-guess window: asks for the operator's best guess of the motor
// threshold and leaves the two seed outputs in the main window's pass1 and
// pass2. Shown modally by START for the last two estimation methods.

#include <QDialog>
#include <QPointer>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

class Window5 : public QDialog {
  Q_OBJECT

 public:
  // The open best-guess window, or a new one built with an empty field.
  static Window5* instance();

  void Layout();
  void CreateControls();

  QLineEdit* EditField1() const;
  QPushButton* PushButton1() const;
  QPushButton* PushButton2() const;
  QLabel* StaticText1() const;

  void PushButton1_Action();  // Enter
  void PushButton2_Action();  // Cancel

  // The typed best guess: a finite number, with '.' or ',' as the decimal
  // mark and blanks around it allowed; nothing otherwise.
  static std::optional<double> readBestGuess(const QString& text);

 public slots:
  // Only "Enter" and "Cancel" close the window: Escape and the window
  // manager's close leave it open, so the seed outputs are always set.
  void reject() override {}

 protected:
  explicit Window5(QWidget* parent = nullptr);
  void closeEvent(QCloseEvent* event) override;
};
