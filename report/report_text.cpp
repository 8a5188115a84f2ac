#include "mainwindow/window1.h"

void Window1::PushButton4_Action() {}
