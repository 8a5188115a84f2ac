#include "app/startup.h"

#include <QDebug>
#include <exception>

#include "app/app.h"
#include "app/file_types.h"
#include "mainwindow/window1.h"

int runApplication(int& argc, char** argv) {
  try {
    FileTypes::init();
    App app(argc, argv);
    Window1::instance();  // the default view: built, opened and shown
    const int code = app.exec();
    // Windows go before the application object does.
    delete Window1::existing();
    return code;
  } catch (const std::exception& e) {
    qCritical("Unhandled exception: %s", e.what());
  } catch (...) {
    qCritical("Unhandled exception");
  }
  return 1;
}
