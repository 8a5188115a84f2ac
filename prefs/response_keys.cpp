#include "mainwindow/window1.h"
#include "prefs/window2.h"

// Shows the preferences window modally; whatever its "OK" stored in the keys,
// the defaults are back as soon as it has closed.
void Window1::PushButton6_Action() {
  Window2::instance()->exec();
  loadprefs();
}

void Window1::loadprefs() {
  successkey = 121;  // y
  failkey = 110;     // n
  successall = false;
  failall = false;
}

void Window1::Timer5_Action() { loadprefs(); }
