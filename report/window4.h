#pragma once
// The output window: the report in an editable text area, with "Print",
// "Save" and "Close". It is opened without waiting; the main window stays
// usable meanwhile.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QPlainTextEdit;
class QPrinter;
class QPushButton;

class Window4 : public QWidget {
  Q_OBJECT

 public:
  // The open output window, or a new one built and shown.
  static Window4* instance();
  // The open output window, or nullptr; never builds one.
  static Window4* existing();
  // Brings the window up where the operator sees it: restored when it was
  // minimised (keeping a maximised state), raised and made active.
  void bringToFront();

  void Layout();
  void CreateControls();

  // Control accessors: looked up by name each time, never cached.
  QPlainTextEdit* EditField1() const;
  QPushButton* PushButton1() const;
  QPushButton* PushButton2() const;
  QPushButton* PushButton3() const;

  void PushButton1_Action();  // Print
  void PushButton2_Action();  // Save
  void PushButton3_Action();  // Close

  // How the printer and the file are chosen. The defaults show the printer
  // dialog and the save dialog; tests put their own choice in their place.
  // A printer chooser returns false when the operator cancels; a save-path
  // chooser returns the empty text when cancelled.
  using PrinterChooser = std::function<bool(QPrinter& printer)>;
  using SavePathChooser =
      std::function<QString(QWidget* parent, const QString& filter, const QString& defaultName)>;
  static void setPrinterChooser(PrinterChooser chooser);    // empty: the dialog
  static void setSavePathChooser(SavePathChooser chooser);  // empty: the dialog

 protected:
  explicit Window4(QWidget* parent = nullptr);
};
