// The main of the shell's and the main window's tests: one App, as the program has.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/app.h"
#include "app/file_types.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Nothing may touch the real user's configuration.
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
  FileTypes::init();
  App app(argc, argv);
  // Tests close and rebuild the main window; that must not end anything.
  app.setQuitOnLastWindowClosed(false);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
