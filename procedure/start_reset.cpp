#include "mainwindow/window1.h"

void Window1::PushButton1_Action() {}
void Window1::PushButton2_Action() {}
void Window1::PushButton3_Action() {}
void Window1::RadioButton2_Action() {}
void Window1::resetvariables() {}
