#pragma once
// The program's one menu bar: File (Quit) and Edit (standard editing), plus
// items without text. It is the application's menu bar and the main window's.

#include <QMenuBar>

class QAction;

class MenuBar1 : public QMenuBar {
  Q_OBJECT

 public:
  // The single menu bar, built on the first call.
  static MenuBar1* instance();

  // An item anywhere in the bar by its name ("FileQuit", "EditCopy", ...):
  // the action of a plain item, or the menu action of a submenu.
  QAction* Child(const QString& name) const;

 private:
  MenuBar1();
  void Untitled0();
  void Untitled1();
  void Untitled2();
  void Untitled3();
};
