/*
 * Checks the main window against its design, test by test, starting each one from a freshly built
 * window via reopen(). The table kRows lists every control with its class, geometry inside the
 * content area, text, font, enabled state and visibility, and one test walks it row by row. Other
 * tests cover creation and tab order, the named accessors, per-kind stored settings, the exclusive
 * method buttons, and the window's flags, fixed size, menu bar, centring and drawn pixels. The
 * rest cover the Return key, what opening the window sets up (the picture, keys, tables and
 * one-shot key timer), the case with no splash picture, and the single-instance lifecycle. The
 * Window1 and MenuBar1 singletons are shared state across all of these tests.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "app/app.h"
#include "app/external_files.h"
#include "app/menu_bar1.h"
#include "mainwindow/canvas.h"
#include "mainwindow/window1.h"
#include "mainwindow/window_timer.h"
#include "tests/mainwindow/design_checks.h"

namespace {

// A main window built afresh: the open one (if any) is closed and deleted first.
Window1* reopen() {
  // existing() may give null, so with no open window nothing is closed and instance() simply
  // builds one.
  if (Window1* old = Window1::existing()) {
    old->close();
    // Closing only posts the deletion; flushing DeferredDelete here destroys the old window now,
    // so the next call builds a new one instead of finding the closed one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return Window1::instance();
}

// Controls are children of the central widget, so their geometry is relative to it and not to the
// window with its menu bar.
QWidget* content(Window1* w) { return w->centralWidget(); }

// ---------------------------------------------------------------- controls

struct ControlRow {
  const char* name;
  // Compared exactly with metaObject()->className(), so the custom classes appear under their own
  // names, such as Canvas or PlainTextArea.
  const char* kind;  // Qt class
  // Content-area coordinates, matched exactly against QWidget::geometry().
  int left, top, width, height;
  // UTF-8; empty for kinds textOf() has no text for, such as combo boxes, sliders and the canvas.
  const char* text;
  const char* family;  // nullptr: the interface font
  int size;            // pixels; 0: the interface font's size
  bool bold, italic, underline;
  // visible is compared with !isHidden(), so it means "not explicitly hidden" whether or not the
  // window is shown; PushButton6 is enabled yet hidden, while EditField8 to EditField10 are both
  // disabled and hidden.
  bool enabled, visible;
};

// The design's control table, in creation order.
const ControlRow kRows[] = {
    {"PushButton1", "QPushButton", 445, 198, 118, 48, "START", "Times", 16, true, false, false, true, true},
    {"Canvas1", "Canvas", 15, 13, 378, 198, "", nullptr, 0, false, false, false, true, true},
    {"EditField2", "PlainTextArea", 15, 243, 378, 260, "", nullptr, 0, false, false, false, true, true},
    {"StaticText4", "QLabel", 549, 465, 178, 117, "XX", nullptr, 80, false, false, false, true, true},
    {"StaticText5", "QLabel", 424, 430, 337, 23, "--", nullptr, 0, true, false, false, true, true},
    {"StaticText6", "QLabel", 405, 396, 375, 22, "--", nullptr, 0, false, false, false, true, true},
    {"PushButton2", "QPushButton", 662, 239, 82, 20, "Quit", "Times", 12, false, false, false, true, true},
    {"EditField5", "QLineEdit", 15, 223, 378, 23, "", nullptr, 0, false, false, false, true, true},
    {"PopupMenu1", "QComboBox", 420, 294, 90, 20, "", "Times", 14, false, false, false, true, true},
    {"PopupMenu2", "QComboBox", 420, 326, 90, 20, "", "Times", 14, false, false, false, true, true},
    {"PopupMenu3", "QComboBox", 420, 358, 90, 20, "", "Times", 14, false, false, false, true, true},
    {"StaticText7", "QLabel", 549, 293, 50, 21, "XX", nullptr, 0, true, false, false, true, true},
    {"StaticText8", "QLabel", 549, 325, 50, 21, "XX", nullptr, 0, true, false, false, true, true},
    {"StaticText9", "QLabel", 549, 357, 50, 21, "XX", nullptr, 0, true, false, false, true, true},
    {"EditField8", "QLineEdit", 790, 32, 34, 20, "", nullptr, 0, false, false, false, false, false},
    {"EditField9", "QLineEdit", 790, 87, 34, 20, "", nullptr, 0, false, false, false, false, false},
    {"EditField10", "QLineEdit", 790, 55, 34, 20, "", nullptr, 0, false, false, false, false, false},
    {"StaticText1", "QLabel", 15, 509, 373, 38, "MT Estimate", nullptr, 0, true, false, false, true, true},
    {"StaticText2", "QLabel", 14, 544, 373, 38, "Confidence Interval", nullptr, 0, true, false, false, true, true},
    {"StaticText3", "QLabel", 611, 295, 120, 20, "CI", nullptr, 0, false, false, false, true, true},
    {"StaticText23", "QLabel", 611, 327, 120, 20, "CI", nullptr, 0, false, false, false, true, true},
    {"StaticText24", "QLabel", 611, 359, 120, 20, "CI", nullptr, 0, false, false, false, true, true},
    {"PushButton6", "QPushButton", 570, 236, 80, 20, "Prefs", "Times", 12, false, false, false, true, false},
    {"PushButton3", "QPushButton", 572, 207, 80, 20, "Reset", "Times", 12, false, false, false, true, true},
    {"PushButton4", "QPushButton", 664, 207, 80, 20, "Print/Save", "Times", 12, false, false, false, true, true},
    {"Slider3", "QSlider", 560, 178, 173, 16, "", nullptr, 0, false, false, false, true, true},
    {"StaticText12", "QLabel", 455, 168, 100, 20, "Click Volume", nullptr, 0, false, false, false, true, true},
    {"Slider2", "QSlider", 560, 157, 173, 16, "", nullptr, 0, false, false, false, true, true},
    {"StaticText11", "QLabel", 455, 148, 100, 20, "Bell Volume", nullptr, 0, false, false, false, true, true},
    {"RadioButton4", "QRadioButton", 417, 61, 327, 23, "Confirmation of a good threshold estimate", "Arial", 10, true,
     false, false, true, true},
    {"RadioButton3", "QRadioButton", 417, 42, 327, 20, "Refinement of a raw threshold estimate", "Arial", 10, true,
     false, false, true, true},
    {"RadioButton2", "QRadioButton", 417, 105, 368, 20,
     "Threshold estimation 20% to 80% stimulator output (DEPRECIATED)", "Arial", 10, false, true, false, true, true},
    {"RadioButton1", "QRadioButton", 417, 84, 262, 20, "Threshold estimation without a priori information", "Arial",
     10, true, false, false, true, true},
    {"StaticText20", "QLabel", 420, 20, 178, 20, "Method", nullptr, 0, false, false, true, true, true},
};

// The casts are tried in turn, and QAbstractButton covers both push and radio buttons; any other
// kind gives an empty string, which is what the rows with "" expect.
QString textOf(QWidget* w) {
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  if (auto* a = qobject_cast<QPlainTextEdit*>(w)) return a->toPlainText();
  return QString();
}

// ASSERT_NE inside the loop returns from the whole test, so one missing control hides the checks
// of every later row; SCOPED_TRACE tags each failure with the row's name.
TEST(MainWindowControls, EachControlAsTheDesignGivesIt) {
  Window1* w = reopen();
  for (const ControlRow& r : kRows) {
    SCOPED_TRACE(r.name);
    auto* c = w->findChild<QWidget*>(r.name);
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->metaObject()->className(), r.kind);
    EXPECT_EQ(c->parentWidget(), content(w));
    EXPECT_EQ(c->geometry(), QRect(r.left, r.top, r.width, r.height));
    EXPECT_EQ(textOf(c), QString::fromUtf8(r.text));
    // The row's nullptr family and 0 size are passed through unchanged, to mean the interface
    // font.
    designcheck::expectFont(c->font(), r.family, r.size, r.bold, r.italic, r.underline);
    EXPECT_EQ(c->isEnabled(), r.enabled);
    EXPECT_EQ(!c->isHidden(), r.visible);
  }
}

// children() keeps creation order; unnamed children, such as internal helpers, are skipped so that
// only designed controls are compared.
TEST(MainWindowControls, CreatedInTheDesignsOrderWhichIsTheTabOrder) {
  Window1* w = reopen();
  QStringList made;
  for (QObject* child : content(w)->children())
    if (!child->objectName().isEmpty()) made << child->objectName();
  QStringList expected;
  for (const ControlRow& r : kRows) {
    // The timer is created among the controls, right after StaticText2, so its name is spliced in
    // before StaticText3.
    if (QLatin1String(r.name) == QLatin1String("StaticText3")) expected << "Timer5";  // the timer's place
    expected << r.name;
  }
  EXPECT_EQ(made, expected);

  // The timer is not a widget and takes no focus, so the tab chain starting at PushButton1 is
  // compared with the rows alone, hidden and disabled controls included.
  expected.removeAll("Timer5");
  EXPECT_EQ(designcheck::tabOrderFrom(w->PushButton1()), expected);
}

// Each accessor must return the object with its own name and give the same object on a second
// call.
TEST(MainWindowControls, AccessorsFindEachControlByName) {
  Window1* w = reopen();
  const std::pair<const char*, std::function<QObject*()>> accessors[] = {
      {"PushButton1", [w] { return w->PushButton1(); }},   {"Canvas1", [w] { return w->Canvas1(); }},
      {"EditField2", [w] { return w->EditField2(); }},     {"StaticText4", [w] { return w->StaticText4(); }},
      {"StaticText5", [w] { return w->StaticText5(); }},   {"StaticText6", [w] { return w->StaticText6(); }},
      {"PushButton2", [w] { return w->PushButton2(); }},   {"EditField5", [w] { return w->EditField5(); }},
      {"PopupMenu1", [w] { return w->PopupMenu1(); }},     {"PopupMenu2", [w] { return w->PopupMenu2(); }},
      {"PopupMenu3", [w] { return w->PopupMenu3(); }},     {"StaticText7", [w] { return w->StaticText7(); }},
      {"StaticText8", [w] { return w->StaticText8(); }},   {"StaticText9", [w] { return w->StaticText9(); }},
      {"EditField8", [w] { return w->EditField8(); }},     {"EditField9", [w] { return w->EditField9(); }},
      {"EditField10", [w] { return w->EditField10(); }},   {"StaticText1", [w] { return w->StaticText1(); }},
      {"StaticText2", [w] { return w->StaticText2(); }},   {"Timer5", [w] { return w->Timer5(); }},
      {"StaticText3", [w] { return w->StaticText3(); }},   {"StaticText23", [w] { return w->StaticText23(); }},
      {"StaticText24", [w] { return w->StaticText24(); }}, {"PushButton6", [w] { return w->PushButton6(); }},
      {"PushButton3", [w] { return w->PushButton3(); }},   {"PushButton4", [w] { return w->PushButton4(); }},
      {"Slider3", [w] { return w->Slider3(); }},           {"StaticText12", [w] { return w->StaticText12(); }},
      {"Slider2", [w] { return w->Slider2(); }},           {"StaticText11", [w] { return w->StaticText11(); }},
      {"RadioButton4", [w] { return w->RadioButton4(); }}, {"RadioButton3", [w] { return w->RadioButton3(); }},
      {"RadioButton2", [w] { return w->RadioButton2(); }}, {"RadioButton1", [w] { return w->RadioButton1(); }},
      {"StaticText20", [w] { return w->StaticText20(); }},
  };
  // 34 table rows plus Timer5, so a control missing from this list fails here.
  EXPECT_EQ(std::size(accessors), 35u);
  for (const auto& [name, get] : accessors) {
    QObject* c = get();
    ASSERT_NE(c, nullptr) << name;
    EXPECT_EQ(c->objectName(), QString::fromUtf8(name));
    EXPECT_EQ(get(), c) << name;  // looked up again: the same object
  }
}

TEST(MainWindowControls, StoredStatesByKind) {
  Window1* w = reopen();
  // Only START is the default button; the other four are neither default nor autoDefault, so
  // Return never lands on them.
  EXPECT_TRUE(w->PushButton1()->isDefault());
  for (QPushButton* b : {w->PushButton2(), w->PushButton3(), w->PushButton4(), w->PushButton6()}) {
    EXPECT_FALSE(b->isDefault()) << b->objectName().toStdString();
    EXPECT_FALSE(b->autoDefault()) << b->objectName().toStdString();
  }
  EXPECT_TRUE(w->EditField2()->isReadOnly());
  EXPECT_EQ(w->EditField2()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(w->EditField2()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_TRUE(w->EditField5()->isReadOnly());
  for (QLineEdit* e : {w->EditField8(), w->EditField9(), w->EditField10()}) EXPECT_FALSE(e->isReadOnly());
  // Alignment is tested by one flag bit, so the vertical part of the alignment is left free.
  EXPECT_TRUE(w->StaticText4()->alignment() & Qt::AlignHCenter);
  EXPECT_TRUE(w->StaticText5()->alignment() & Qt::AlignLeft);
  for (QSlider* s : {w->Slider2(), w->Slider3()}) {
    EXPECT_EQ(s->orientation(), Qt::Horizontal);
    EXPECT_EQ(s->minimum(), 0);
    EXPECT_EQ(s->maximum(), 100);
    EXPECT_EQ(s->singleStep(), 1);
    EXPECT_EQ(s->pageStep(), 20);
    // Both volume sliders run 0 to 100 and start at 85.
    EXPECT_EQ(s->value(), 85);
    EXPECT_EQ(s->tickPosition(), QSlider::NoTicks);
  }
  EXPECT_EQ(w->Canvas1()->focusPolicy(), Qt::NoFocus);
  // NewNewSplash() gives null when the splash picture is not found (see the test without it), so
  // it is asserted before being dereferenced.
  ASSERT_NE(NewNewSplash(), nullptr);
  EXPECT_EQ(w->Canvas1()->backdrop(), *NewNewSplash());
  WindowTimer* t = w->Timer5();
  EXPECT_EQ(t->interval(), 1000);
  // Window() ties the timer back to the window that owns it.
  EXPECT_EQ(t->Window(), w);
}

// RadioButton3 starts checked; checking each button in turn must uncheck the other three, which
// proves all four share one exclusive group.
TEST(MainWindowControls, MethodButtonsFormOneExclusiveGroup) {
  Window1* w = reopen();
  QRadioButton* buttons[] = {w->RadioButton1(), w->RadioButton2(), w->RadioButton3(), w->RadioButton4()};
  EXPECT_FALSE(buttons[0]->isChecked());
  EXPECT_FALSE(buttons[1]->isChecked());
  EXPECT_TRUE(buttons[2]->isChecked());
  EXPECT_FALSE(buttons[3]->isChecked());
  for (QRadioButton* on : buttons) {
    on->setChecked(true);
    for (QRadioButton* b : buttons) EXPECT_EQ(b->isChecked(), b == on) << b->objectName().toStdString();
  }
}

// ---------------------------------------------------------------- window

TEST(MainWindowLayout, SizeTitleFlagsBackgroundAndMenuBar) {
  Window1* w = reopen();
  // Compared exactly, trailing space included.
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Adaptive PEST Procedure "));
  const Qt::WindowFlags flags = w->windowFlags();
  // With CustomizeWindowHint set, Qt shows only the hints that are listed, so a title bar with no
  // close, minimise, maximise, system-menu or full-screen button is expected.
  EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
  EXPECT_TRUE(flags & Qt::WindowTitleHint);
  for (Qt::WindowType none : {Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint,
                              Qt::WindowSystemMenuHint, Qt::WindowFullscreenButtonHint})
    EXPECT_FALSE(flags & none) << none;

  // The content area is 833 by 612 and the menu bar sits above it inside the window; with a
  // 24-pixel bar the window is 833 by 636 and the content starts at y 24.
  EXPECT_EQ(content(w)->size(), QSize(833, 612));
  QWidget* bar = w->menuWidget();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar, MenuBar1::instance());
  // The window's menu widget is the same object that both MenuBar1::instance() and the App hand
  // out.
  EXPECT_EQ(bar, App::instance()->MenuBar());
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(w->size(), QSize(833, 612 + bar->height()));
  EXPECT_EQ(content(w)->y(), bar->height());
  // Equal minimum and maximum sizes fix the window at its size.
  EXPECT_EQ(w->minimumSize(), w->size());
  EXPECT_EQ(w->maximumSize(), w->size());

  // Without autoFillBackground the palette's white would not be painted behind the controls.
  EXPECT_TRUE(content(w)->autoFillBackground());
  EXPECT_EQ(content(w)->palette().color(QPalette::Window), QColor(Qt::white));

  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // frameGeometry includes the title bar, so the vertical centre may be off by up to a bar height
  // while the horizontal one must be within 2 pixels.
  EXPECT_LE(std::abs(w->frameGeometry().center().x() - screen.center().x()), 2);
  EXPECT_LE(std::abs(w->frameGeometry().center().y() - screen.center().y()), 40);  // within a title bar
}

// Looks at the window as drawn; the picture is left beside the test for a person to see.
TEST(MainWindowLayout, ScreenshotShowsTheSplashOnTheCanvasOverWhite) {
  Window1* w = reopen();
  // Saved into the current directory as window1.png; a failed save fails the test.
  const QImage shot = w->grab().toImage();
  EXPECT_TRUE(shot.save(QDir::current().filePath("window1.png")));
  const QImage area = content(w)->grab().toImage();
  // A high-DPI grab has more pixels, for example 1666 by 1224 at ratio 2, and dividing by the
  // ratio gives back 833 by 612.
  ASSERT_EQ(area.size() / area.devicePixelRatio(), QSize(833, 612));
  const QImage* splash = NewNewSplash();
  ASSERT_NE(splash, nullptr);
  // The canvas shows the splash at its own place; the content area around it is white.
  for (QPoint at : {QPoint(0, 0), QPoint(189, 50), QPoint(377, 197), QPoint(100, 120)})
    EXPECT_EQ(area.pixelColor(QPoint(15, 13) + at), splash->pixelColor(at)) << at.x() << "," << at.y();
  // None of these points lies inside any control in the table, so each should show the plain white
  // background.
  for (QPoint at : {QPoint(5, 5), QPoint(400, 590), QPoint(820, 300), QPoint(10, 600)})
    EXPECT_EQ(area.pixelColor(at), QColor(Qt::white)) << at.x() << "," << at.y();
}

TEST(MainWindowLayout, ReturnClicksTheDefaultButtonOnlyWhileItIsEnabled) {
  Window1* w = reopen();
  QPushButton* start = w->PushButton1();
  // Only the window's own slots are disconnected, so START's action does not run while the spy
  // still counts every clicked signal.
  QObject::disconnect(start, &QAbstractButton::clicked, w, nullptr);  // watch the click, not the run
  QSignalSpy clicks(start, &QAbstractButton::clicked);
  // Return and Enter pressed on another control each reach the default button, giving two clicks.
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) QTest::keyPress(w->RadioButton1(), key);
  EXPECT_EQ(clicks.count(), 2);
  // Return with Ctrl held does not count as the default-button key, so the count stays at 2.
  QTest::keyPress(w->PushButton3(), Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(clicks.count(), 2);
  // A disabled default button gets no click from Return.
  start->setEnabled(false);
  QTest::keyPress(w->RadioButton1(), Qt::Key_Return);
  EXPECT_EQ(clicks.count(), 2);
}

// ---------------------------------------------------------------- Open event and instance

TEST(MainWindowOpen, PictureKeysTablesAndTheKeyTimer) {
  Window1* w = reopen();
  // The picture is 550 by 387, larger than the 378 by 198 canvas.
  EXPECT_EQ(w->p.size(), QSize(550, 387));
  EXPECT_EQ(w->p.format(), QImage::Format_ARGB32_Premultiplied);
  const QImage* splash = NewNewSplash();
  ASSERT_NE(splash, nullptr);
  // The canvas-sized top-left area holds the splash converted to the picture's format; the rest
  // stays white, as at (500, 300).
  EXPECT_EQ(w->p.copy(0, 0, 378, 198), splash->convertToFormat(QImage::Format_ARGB32_Premultiplied));
  EXPECT_EQ(w->p.pixelColor(500, 300), QColor(Qt::white));
  // Values set when the window opens, before the timer has fired.
  EXPECT_EQ(w->successkey, 49);
  EXPECT_EQ(w->failkey, 48);
  EXPECT_FALSE(w->successall);
  EXPECT_FALSE(w->failall);
  // Spot values from the tables filled in on open; lre2[51] must read exactly zero.
  EXPECT_DOUBLE_EQ(w->lre1[1], -407.94);
  EXPECT_DOUBLE_EQ(w->hre4[50], 35.63);
  EXPECT_EQ(w->lre2[51], 0.0);

  WindowTimer* t = w->Timer5();
  // Started on open as a single one-second shot.
  EXPECT_TRUE(t->isSingleShot());
  EXPECT_EQ(t->interval(), 1000);
  EXPECT_TRUE(t->isActive());
  // Its action, once it fires, sets the keys to y and n.
  ASSERT_TRUE(QMetaObject::invokeMethod(t, "timeout"));
  EXPECT_EQ(w->successkey, 121);
  EXPECT_EQ(w->failkey, 110);
  EXPECT_FALSE(w->successall);
  EXPECT_FALSE(w->failall);
}

// An empty temporary folder stands in as the external-files folder, so no splash is found; the
// setting is restored right after the window is built, so later tests find the splash again.
TEST(MainWindowOpen, WithoutTheSplashPictureTheCanvasPictureIsWhite) {
  QTemporaryDir empty;
  setExternalFilesFolderForTesting(empty.path());
  resetExternalFilesForTesting();
  Window1* w = reopen();
  setExternalFilesFolderForTesting(QString());
  resetExternalFilesForTesting();
  // With no splash the canvas backdrop is a null image, and the picture is still 550 by 387 with
  // white corners.
  EXPECT_TRUE(w->Canvas1()->backdrop().isNull());
  EXPECT_EQ(w->p.size(), QSize(550, 387));
  EXPECT_EQ(w->p.pixelColor(0, 0), QColor(Qt::white));
  EXPECT_EQ(w->p.pixelColor(549, 386), QColor(Qt::white));
  // Forces a paint with a null backdrop; the test only needs this to finish.
  w->grab();  // paints without a picture
}

TEST(MainWindowInstance, OneWindowWhileOpenAFreshOneAfterClosing) {
  Window1* w = reopen();
  EXPECT_EQ(Window1::instance(), w);
  EXPECT_EQ(Window1::existing(), w);
  EXPECT_TRUE(w->isVisible());
  MenuBar1* bar = MenuBar1::instance();
  // Set to a non-zero step so the next window can show it starts from 0 rather than carrying state
  // over.
  w->stepnum = 7;

  // A QPointer becomes null once its object is deleted, which shows the close really destroyed the
  // window.
  QPointer<Window1> gone = w;
  w->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(gone.isNull());
  EXPECT_EQ(Window1::existing(), nullptr);
  // The shared menu bar outlives the window that showed it.
  EXPECT_EQ(MenuBar1::instance(), bar);
  // After the window is gone the bar has no parent, so it was not deleted along with the window.
  EXPECT_EQ(bar->parent(), nullptr);

  Window1* next = Window1::instance();
  EXPECT_EQ(next->stepnum, 0);
  EXPECT_EQ(next->successkey, 49);
  // The new window starts with the opening values and reuses the same menu bar.
  EXPECT_EQ(next->menuWidget(), bar);
}

}  // namespace
