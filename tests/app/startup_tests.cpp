// Runs the program's start-up once, observing it from inside, then checks
// what was seen.

#include <gtest/gtest.h>

#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/app.h"
#include "app/file_types.h"
#include "app/menu_bar1.h"
#include "app/startup.h"
#include "mainwindow/window1.h"
#include "mainwindow/window_timer.h"

namespace {

struct Seen {
  bool noTypesBeforeStartup = false;
  bool typesWhenAppIsMade = false;
  bool noWindowWhenAppIsMade = false;
  bool appAtFirstEvent = false;
  bool windowShownAtFirstEvent = false;
  bool openRanBeforeFirstEvent = false;
  bool oneMenuBar = false;
  int exitCode = -1;
  bool windowGoneAfterwards = false;
} seen;

// Runs inside the application object's constructor.
void whenAppIsMade() {
  seen.typesWhenAppIsMade = FileTypes::Text() && FileTypes::ApplicationRtf();
  seen.noWindowWhenAppIsMade = Window1::existing() == nullptr;
  // The first event the loop handles: look at the window, then quit by Ctrl+Q.
  QTimer::singleShot(0, [] {
    Window1* w = Window1::existing();
    seen.appAtFirstEvent = App::instance() != nullptr;
    seen.windowShownAtFirstEvent = w && w->isVisible();
    seen.openRanBeforeFirstEvent = w && w->successkey == 49 && w->Timer5()->isActive();
    seen.oneMenuBar = w && App::instance() && w->menuWidget() == App::instance()->MenuBar() &&
                      App::instance()->MenuBar() == MenuBar1::instance();
    // A safety net only: should the shortcut not quit, end with a code the test rejects.
    QTimer::singleShot(10000, [] { QCoreApplication::exit(99); });
    if (w && QTest::qWaitForWindowActive(w)) QTest::keyClick(w, Qt::Key_Q, Qt::ControlModifier);
  });
}
Q_COREAPP_STARTUP_FUNCTION(whenAppIsMade)

TEST(StartUp, FileTypesComeFirstThenAppThenTheWindow) {
  EXPECT_TRUE(seen.noTypesBeforeStartup);
  EXPECT_TRUE(seen.typesWhenAppIsMade);
  EXPECT_TRUE(seen.noWindowWhenAppIsMade);
}

TEST(StartUp, TheWindowIsOpenAndShownBeforeTheFirstEvent) {
  EXPECT_TRUE(seen.appAtFirstEvent);
  EXPECT_TRUE(seen.windowShownAtFirstEvent);
  EXPECT_TRUE(seen.openRanBeforeFirstEvent);
}

TEST(StartUp, TheApplicationAndTheWindowShareOneMenuBar) { EXPECT_TRUE(seen.oneMenuBar); }

TEST(StartUp, CtrlQQuitsWithExitCodeZeroAndTheWindowGoes) {
  EXPECT_EQ(seen.exitCode, 0);
  EXPECT_TRUE(seen.windowGoneAfterwards);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
  seen.noTypesBeforeStartup = FileTypes::Text() == nullptr && FileTypes::ApplicationRtf() == nullptr;
  seen.exitCode = runApplication(argc, argv);
  seen.windowGoneAfterwards = Window1::existing() == nullptr;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
