#include <QApplication>
#include <gtest/gtest.h>

#include "app/file_types.h"

int main(int argc, char** argv) {
  // Windows are built headless unless the caller chose a platform.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // As at start-up: the save dialog names a registered file type.
  FileTypes::init();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
