// The main window under the requests a window manager makes: a close from
// the title bar is refused, the program's own ways out still end it with 0,
// and "Print/Save" brings back an output window the operator minimised.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/menu_bar1.h"
#include "mainwindow/window1.h"
#include "report/window4.h"
#include "tests/mainwindow/window_system.h"

namespace {

class WindowRequests : public ::testing::Test {
 protected:
  void SetUp() override {
    w = Window1::instance();
    ASSERT_NE(w->windowHandle(), nullptr);
  }
  void TearDown() override {
    if (Window4* out = Window4::existing()) out->PushButton3_Action();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  Window1* w = nullptr;
};

TEST_F(WindowRequests, WindowSystemCloseIsRefusedAndTheRunStays) {
  w->stepnum = 7;
  w->estimate[7] = 51.25;
  w->EditField2()->setPlainText(QStringLiteral("07  051.25  1.0   045.00  058.00"));
  w->PushButton4_Action();  // the output window open beside it
  QPointer<Window1> kept = w;
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(windowsystem::requestClose(w)) << i;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(kept);
  EXPECT_EQ(Window1::existing(), w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->stepnum, 7);
  EXPECT_EQ(w->estimate[7], 51.25);
  EXPECT_EQ(w->EditField2()->toPlainText(), "07  051.25  1.0   045.00  058.00");
  EXPECT_EQ(w->menuWidget(), MenuBar1::instance());
}

// Each way out ends the event loop with 0, also after a refused close request
// and with the output window open (quitting closes every window first, and
// one refusal would cancel it).
TEST_F(WindowRequests, QuitButtonMenuItemAndCommandKeyEndTheProgramWithZero) {
  struct Case {
    const char* what;
    std::function<void(Window1*)> quit;
  };
  const Case cases[] = {
      {"Quit button", [](Window1* w) { QTest::mouseClick(w->PushButton2(), Qt::LeftButton); }},
      {"File menu's Quit", [](Window1*) { MenuBar1::instance()->Child(QStringLiteral("FileQuit"))->trigger(); }},
      {"Ctrl+Q", [](Window1* w) { QTest::keyClick(w->EditField2(), Qt::Key_Q, Qt::ControlModifier); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Window1* main = Window1::instance();
    main->PushButton4_Action();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    EXPECT_FALSE(windowsystem::requestClose(main));

    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    watchdog.start(10000);
    QTimer::singleShot(0, main, [&c, main] { c.quit(main); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    watchdog.stop();

    if (Window4* out = Window4::existing()) out->PushButton3_Action();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// A press shows the report where the operator sees it: restored, raised and
// active, with its text replaced.
TEST_F(WindowRequests, PrintSaveBringsAMinimisedOutputWindowBack) {
  w->PushButton4_Action();
  Window4* out = Window4::existing();
  ASSERT_NE(out, nullptr);
  out->EditField1()->setPlainText(QStringLiteral("edited"));
  out->showMinimized();
  ASSERT_TRUE(out->isMinimized());
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));

  QTest::mouseClick(w->PushButton4(), Qt::LeftButton);
  EXPECT_EQ(Window4::existing(), out);
  EXPECT_FALSE(out->isMinimized());
  EXPECT_TRUE(out->isVisible());
  EXPECT_TRUE(QTest::qWaitForWindowActive(out));
  EXPECT_EQ(out->EditField1()->toPlainText(), QString(w->myoutput).replace("\r\n", "\n").replace('\r', '\n'));
}

}  // namespace
