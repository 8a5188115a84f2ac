#pragma once
// The key-capture window: waits for one key press and hands the key's
// character code to the preferences window.

#include <QDialog>
#include <QString>

class QKeyEvent;
class QLabel;

class Window3 : public QDialog {
  Q_OBJECT

 public:
  // The open key-capture window, or a new one built. The caller shows it modally.
  static Window3* instance();

  void Layout();
  void CreateControls();
  QLabel* StaticText1() const;

  // `key` is the pressed key as a one-character text. Arrow keys leave the
  // window open; any other key is stored in the preferences window's
  // `selectedkey` and closes this one. Never reports the event as handled.
  bool Event_KeyDown(const QString& key);

 protected:
  explicit Window3(QWidget* parent = nullptr);
  void keyPressEvent(QKeyEvent* event) override;
  // Tab is a key to capture, not a move to the next control.
  bool focusNextPrevChild(bool) override { return false; }
  void closeEvent(QCloseEvent* event) override;
};
