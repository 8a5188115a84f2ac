/*
 * Runs inside the one App that the test main builds and checks its version constants, its menu
 * bar, its configuration folder and how its event loop ends on an exception or on Quit. It also
 * checks the FileTypes registry and its dialog filters, then the MenuBar1 items: their order,
 * texts, shortcuts, roles and how the separator is drawn. A typed test drives the Edit items
 * against three Qt text widgets, each focused in an active window by EditCase. All tests share
 * MenuBar1::instance() and the system clipboard, so each case first sets the text or clipboard it
 * later checks.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QImage>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <stdexcept>

#include "app/app.h"
#include "app/file_types.h"
#include "app/menu_bar1.h"

namespace {

// ---------------------------------------------------------------- App

TEST(AppObject, VersionNamesAndMenuBar) {
  App* app = App::instance();
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(QCoreApplication::applicationVersion(), QStringLiteral("1.0.0"));
  EXPECT_EQ(App::MajorVersion, 1);
  EXPECT_EQ(App::MinorVersion, 0);
  EXPECT_EQ(App::BugVersion, 0);
  EXPECT_EQ(App::NonReleaseVersion, 0);
  EXPECT_EQ(App::StageCode, 3);
  // The App's menu bar is the MenuBar1 singleton itself, and instance() hands back the same object
  // on every call.
  EXPECT_EQ(app->MenuBar(), MenuBar1::instance());
  EXPECT_EQ(MenuBar1::instance(), MenuBar1::instance());
}

TEST(AppObject, ConfigurationFolderIsOrvaneUnderTheUsersConfigFolder) {
  const QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
  // The test main points XDG_CONFIG_HOME at a temporary folder, so the app's configuration
  // location must be its lowercase "orvane" subfolder there.
  EXPECT_EQ(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation), QDir(home).filePath("orvane"));
}

TEST(AppObject, AnExceptionEscapingAnEventHandlerEndsTheLoopWithCodeOne) {
  // A zero-delay single shot fires only once exec() has started, so the throw happens inside the
  // event loop; exec() must then return 1 rather than the process ending.
  QTimer::singleShot(0, [] { throw std::runtime_error("boom"); });
  EXPECT_EQ(QCoreApplication::exec(), 1);
}

// ---------------------------------------------------------------- FileTypes

TEST(FileTypesRegistry, TheTwoTypesWithTheirAttributes) {
  const FileType* text = FileTypes::Text();
  const FileType* rtf = FileTypes::ApplicationRtf();
  ASSERT_NE(text, nullptr);
  ASSERT_NE(rtf, nullptr);
  struct Row {
    const FileType* type;
    const char *name, *extensions, *macType, *macCreator;
  };
  // The two types differ only in name, extensions and creator; the plain text type has no
  // extension at all.
  for (const Row& r : {Row{text, "text", "", "TEXT", "R*ch"}, Row{rtf, "application/rtf", ".rtf", "TEXT", "MSWD"}}) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.type->name, QString::fromUtf8(r.name));
    EXPECT_EQ(r.type->extensions, QString::fromUtf8(r.extensions));
    EXPECT_EQ(r.type->macType, QString::fromUtf8(r.macType));
    EXPECT_EQ(r.type->macCreator, QString::fromUtf8(r.macCreator));
    EXPECT_TRUE(r.type->mimeType.isEmpty());
    EXPECT_TRUE(r.type->imported);
    EXPECT_TRUE(r.type->conformsTo.isEmpty());
    EXPECT_TRUE(r.type->uti.isEmpty());
    EXPECT_EQ(FileTypes::byName(r.type->name), r.type);
  }
  // The test main has already called init(), so a second call must keep the same registered
  // objects rather than rebuild them.
  FileTypes::init();  // again: nothing changes
  EXPECT_EQ(FileTypes::Text(), text);
  EXPECT_EQ(FileTypes::ApplicationRtf(), rtf);
}

TEST(FileTypesRegistry, DialogFilters) {
  EXPECT_EQ(FileTypes::dialogFilter("application/rtf"), QStringLiteral("application/rtf (*.rtf)"));
  // With no extension the filter falls back to the wildcard "*"; an unregistered name gives an
  // empty filter and no type.
  EXPECT_EQ(FileTypes::dialogFilter("text"), QStringLiteral("text (*)"));
  EXPECT_TRUE(FileTypes::dialogFilter("image/png").isEmpty());
  EXPECT_EQ(FileTypes::byName("image/png"), nullptr);
}

// ---------------------------------------------------------------- MenuBar1

QStringList names(const QList<QAction*>& actions) {
  QStringList out;
  for (QAction* a : actions) out << a->objectName();
  return out;
}

TEST(MenuBar, ItemsInOrder) {
  MenuBar1* bar = MenuBar1::instance();
  // The top-level order, then each menu's own; objectName identifies items whose text is empty.
  EXPECT_EQ(names(bar->actions()), QStringList({"UntitledMenu1", "FileMenu", "EditMenu", "UntitledMenu2"}));
  QAction* file = bar->Child("FileMenu");
  QAction* edit = bar->Child("EditMenu");
  ASSERT_TRUE(file && file->menu());
  ASSERT_TRUE(edit && edit->menu());
  EXPECT_EQ(names(file->menu()->actions()), QStringList({"FileQuit", "UntitledMenu5"}));
  EXPECT_EQ(names(edit->menu()->actions()),
            QStringList({"EditUndo", "UntitledMenu0", "EditCut", "EditCopy", "EditPaste", "EditClear",
                         "UntitledMenu4", "UntitledMenu3"}));
}

TEST(MenuBar, TextsAccessKeysAndShortcuts) {
  struct Row {
    const char *name, *text, *shortcut;
  };
  // An empty text or shortcut here means the item has none, since QKeySequence of an empty string
  // is the empty sequence.
  const Row rows[] = {
      {"UntitledMenu1", "", ""},   {"FileMenu", "&File", ""},   {"FileQuit", "Quit", "Ctrl+Q"},
      {"UntitledMenu5", "", ""},   {"EditMenu", "&Edit", ""},   {"EditUndo", "&Undo", "Ctrl+Z"},
      {"UntitledMenu0", "-", ""},  {"EditCut", "Cu&t", "Ctrl+X"}, {"EditCopy", "&Copy", "Ctrl+C"},
      {"EditPaste", "&Paste", "Ctrl+V"}, {"EditClear", "Clear", ""}, {"UntitledMenu4", "", ""},
      {"UntitledMenu3", "", ""},   {"UntitledMenu2", "", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    QAction* item = MenuBar1::instance()->Child(r.name);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QString::fromUtf8(r.text));
    EXPECT_EQ(item->shortcut(), QKeySequence(QString::fromUtf8(r.shortcut)));
    EXPECT_TRUE(item->isVisible());
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(item->isSeparator(), std::string(r.name) == "UntitledMenu0");
  }
  EXPECT_EQ(MenuBar1::instance()->Child("FileQuit")->menuRole(), QAction::QuitRole);
  EXPECT_EQ(MenuBar1::instance()->Child("UntitledMenu3")->menuRole(), QAction::ApplicationSpecificRole);
}

// The separator keeps its text "-" but shows as a line: nothing like a
// printed dash stands in its row.
TEST(MenuBar, TheSeparatorIsDrawnAsALineOnly) {
  QMenu* edit = MenuBar1::instance()->Child("EditMenu")->menu();
  // grab() renders the menu into an image without popping it up, and actionGeometry gives each
  // item's row within that picture.
  const QImage shot = edit->grab().toImage();
  const auto darkestIn = [&](const char* item) {
    const QRect row = edit->actionGeometry(MenuBar1::instance()->Child(item));
    EXPECT_FALSE(row.isEmpty()) << item;
    int darkest = 255;
    for (int y = row.top(); y <= row.bottom(); ++y)
      for (int x = row.left(); x <= row.right(); ++x)
        darkest = std::min(darkest, qGray(shot.pixel(QPoint(x, y) * shot.devicePixelRatio())));
    return darkest;
  };
  EXPECT_GT(darkestIn("UntitledMenu0"), 100);
  // A text item's row does hold dark glyphs, so the probe can see text.
  EXPECT_LT(darkestIn("EditCut"), 100);
}

TEST(MenuBar, QuitEndsTheEventLoopWithCodeZero) {
  // The test main turned off quitting when the last window closes, so triggering Quit from inside
  // this loop must end it, with code 0.
  QTimer::singleShot(0, [] { MenuBar1::instance()->Child("FileQuit")->trigger(); });
  EXPECT_EQ(QCoreApplication::exec(), 0);
}

// The Edit items work on whichever text field or text area has the focus.
template <typename Field>
struct EditCase {
  // Each case owns its field, so the window is destroyed when the test ends and the next test
  // starts with fresh focus.
  std::unique_ptr<Field> field;
  explicit EditCase(bool readOnly) : field(std::make_unique<Field>()) {
    field->setReadOnly(readOnly);
    field->show();
    field->activateWindow();
    // The Edit items act on the focused widget, and setFocus only makes a widget the application's
    // focus widget once its window is active, so the test waits for that.
    EXPECT_TRUE(QTest::qWaitForWindowActive(field.get()));
    field->setFocus();
  }
  void setText(const QString& text) {
    // QLineEdit names its text accessors differently from the two text-area classes, so if
    // constexpr picks the call per type.
    if constexpr (std::is_same_v<Field, QLineEdit>) field->setText(text);
    else field->setPlainText(text);
  }
  QString text() const {
    if constexpr (std::is_same_v<Field, QLineEdit>) return field->text();
    else return field->toPlainText();
  }
  // An undoable change made by code, as the program writes its log.
  void appendWorld() {
    if constexpr (std::is_same_v<Field, QLineEdit>) {
      // Unlike setText and setPlainText, which clear the widget's undo history, these inserts are
      // recorded as undoable steps; end(false) moves the cursor without selecting.
      field->end(false);
      field->insert("world");
    } else {
      field->moveCursor(QTextCursor::End);
      field->insertPlainText("world");
    }
  }
  void selectLastWord() {
    if constexpr (std::is_same_v<Field, QLineEdit>) {
      // In "hello world" the last word starts at index 6 and is 5 characters long.
      field->setSelection(6, 5);
    } else {
      QTextCursor c = field->textCursor();
      // Anchor at 6, then the cursor moved to 11 with the anchor kept, selecting the same five
      // characters.
      c.setPosition(6);
      c.setPosition(11, QTextCursor::KeepAnchor);
      field->setTextCursor(c);
    }
  }
  static void choose(const char* item) { MenuBar1::instance()->Child(item)->trigger(); }
};

template <typename Field>
class EditItems : public ::testing::Test {};
using Fields = ::testing::Types<QLineEdit, QPlainTextEdit, QTextEdit>;
TYPED_TEST_SUITE(EditItems, Fields);

TYPED_TEST(EditItems, CutPasteClearUndoOnAnEditableField) {
  EditCase<TypeParam> c(false);
  c.setText("hello world");
  c.selectLastWord();
  c.choose("EditCut");
  EXPECT_EQ(c.text(), QStringLiteral("hello "));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("world"));
  // The cut text is on the clipboard and the cursor sits where it was cut, so Paste puts "world"
  // back in place.
  c.choose("EditPaste");
  EXPECT_EQ(c.text(), QStringLiteral("hello world"));
  // Undo reverts only the last step, the paste, not the cut before it.
  c.choose("EditUndo");
  EXPECT_EQ(c.text(), QStringLiteral("hello "));
  c.setText("hello world");
  c.selectLastWord();
  c.choose("EditClear");
  EXPECT_EQ(c.text(), QStringLiteral("hello "));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("world"));  // Clear does not copy
  c.choose("EditClear");  // nothing selected: nothing deleted
  EXPECT_EQ(c.text(), QStringLiteral("hello "));
}

TYPED_TEST(EditItems, AReadOnlyFieldOnlyCopies) {
  EditCase<TypeParam> c(true);
  c.setText("hello ");
  c.appendWorld();
  ASSERT_EQ(c.text(), QStringLiteral("hello world"));
  // A different clipboard text, so any paste would show in the field.
  QGuiApplication::clipboard()->setText("pasted");
  c.selectLastWord();
  // None of these may change a read-only field; Undo leaves the code's own appended "world" in
  // place.
  for (const char* item : {"EditCut", "EditPaste", "EditClear", "EditUndo"}) {
    c.choose(item);
    EXPECT_EQ(c.text(), QStringLiteral("hello world")) << item;
  }
  c.choose("EditCopy");
  // Copy is the one item that still works, taking the selected "world".
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("world"));
}

}  // namespace
