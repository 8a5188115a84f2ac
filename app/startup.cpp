#include "app/startup.h"

#include <QDebug>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "app/app.h"
#include "app/file_types.h"
#include "app/sound_player.h"
#include "mainwindow/window1.h"

namespace {
constexpr int kSoundStopMs = 500;
}  // namespace

int runApplication(int& argc, char** argv) {
  try {
    FileTypes::init();
    App app(argc, argv);
    Window1::instance();  // the default view: built, opened and shown
    const int code = app.exec();
    // Windows go before the application object does.
    delete Window1::existing();
    // A sound stuck in a hung audio server must not keep the program from
    // ending: past the bound the process leaves at once, with its exit code
    // and without tearing down what the stuck thread still uses.
    if (!stopSounds(kSoundStopMs)) {
      std::fflush(nullptr);
      std::_Exit(code);
    }
    return code;
  } catch (const std::exception& e) {
    qCritical("Unhandled exception: %s", e.what());
  } catch (...) {
    qCritical("Unhandled exception");
  }
  return 1;
}
