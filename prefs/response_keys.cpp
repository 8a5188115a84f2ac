#include "mainwindow/window1.h"

void Window1::PushButton6_Action() {}
void Window1::loadprefs() {}
void Window1::Timer5_Action() {}
