#include "app/menu_bar1.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyleOptionMenuItem>
#include <QTextEdit>
#include <type_traits>

namespace {

// One menu bar for the whole run. It outlives any window that shows it (the
// main window hands it back when destroyed) and goes with the application.
QPointer<MenuBar1> theMenuBar;

void deleteMenuBar() { delete theMenuBar.data(); }

enum class Edit { Undo, Cut, Copy, Paste, Clear };

// The standard editing of the focused text field or text area. Read-only
// fields only copy: nothing may change the text the program shows.
void editFocused(Edit op) {
  auto edit = [op](auto* field) {
    if (op == Edit::Copy) return field->copy();
    if (field->isReadOnly()) return;
    switch (op) {
      case Edit::Undo: return field->undo();
      case Edit::Cut: return field->cut();
      case Edit::Paste: return field->paste();
      case Edit::Clear:
        if constexpr (std::is_same_v<decltype(field), QLineEdit*>) {
          if (field->hasSelectedText()) field->del();
        } else {
          field->textCursor().removeSelectedText();
        }
        return;
      case Edit::Copy: return;
    }
  };
  QWidget* focus = QApplication::focusWidget();
  if (auto* line = qobject_cast<QLineEdit*>(focus)) edit(line);
  else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) edit(plain);
  else if (auto* rich = qobject_cast<QTextEdit*>(focus)) edit(rich);
}

// Every item is made the same way: its name, its text, visible, its command key.
QAction* makeItem(QObject* parent, const char* name, const char* text, const char* key) {
  auto* item = new QAction(QString::fromUtf8(text), parent);
  item->setObjectName(QString::fromUtf8(name));
  item->setVisible(true);
  if (key) item->setShortcut(QKeySequence(QString::fromUtf8(key)));
  return item;
}

// A separator's text "-" is the item's name for what it is; Qt's styles would
// print it beside the line as a section title, so it is drawn as a line only.
class Menu : public QMenu {
 public:
  using QMenu::QMenu;

 protected:
  void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override {
    QMenu::initStyleOption(option, action);
    if (action->isSeparator()) option->text.clear();
  }
};

QMenu* makeMenu(QMenuBar* bar, const char* name, const char* text) {
  auto* menu = new Menu(QString::fromUtf8(text), bar);
  menu->setObjectName(QString::fromUtf8(name));
  menu->menuAction()->setObjectName(QString::fromUtf8(name));
  bar->addMenu(menu);
  return menu;
}

void addEditItem(QMenu* menu, const char* name, const char* text, const char* key, Edit op) {
  QAction* item = makeItem(menu, name, text, key);
  QObject::connect(item, &QAction::triggered, item, [op] { editFocused(op); });
  menu->addAction(item);
}

}  // namespace

MenuBar1* MenuBar1::instance() {
  if (!theMenuBar) {
    theMenuBar = new MenuBar1();
    qAddPostRoutine(deleteMenuBar);
  }
  return theMenuBar.data();
}

MenuBar1::MenuBar1() : QMenuBar(nullptr) {
  setObjectName(QStringLiteral("MenuBar1"));
  Untitled0();
  Untitled1();
  Untitled2();
  Untitled3();
}

QAction* MenuBar1::Child(const QString& name) const { return findChild<QAction*>(name); }

void MenuBar1::Untitled0() { addAction(makeItem(this, "UntitledMenu1", "", "")); }

void MenuBar1::Untitled1() {
  QMenu* file = makeMenu(this, "FileMenu", "&File");
  QAction* quit = makeItem(file, "FileQuit", "Quit", "Ctrl+Q");
  quit->setMenuRole(QAction::QuitRole);
  connect(quit, &QAction::triggered, qApp, &QCoreApplication::quit);
  file->addAction(quit);
  file->addAction(makeItem(file, "UntitledMenu5", "", ""));
}

void MenuBar1::Untitled2() {
  QMenu* edit = makeMenu(this, "EditMenu", "&Edit");
  addEditItem(edit, "EditUndo", "&Undo", "Ctrl+Z", Edit::Undo);
  QAction* separator = makeItem(edit, "UntitledMenu0", "-", nullptr);
  separator->setSeparator(true);
  edit->addAction(separator);
  addEditItem(edit, "EditCut", "Cu&t", "Ctrl+X", Edit::Cut);
  addEditItem(edit, "EditCopy", "&Copy", "Ctrl+C", Edit::Copy);
  addEditItem(edit, "EditPaste", "&Paste", "Ctrl+V", Edit::Paste);
  addEditItem(edit, "EditClear", "Clear", "", Edit::Clear);
  edit->addAction(makeItem(edit, "UntitledMenu4", "", ""));
  QAction* appItem = makeItem(edit, "UntitledMenu3", "", "");
  appItem->setMenuRole(QAction::ApplicationSpecificRole);
  edit->addAction(appItem);
}

void MenuBar1::Untitled3() { addAction(makeItem(this, "UntitledMenu2", "", "")); }
