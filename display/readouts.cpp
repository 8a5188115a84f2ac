#include <QComboBox>

#include "mainwindow/window1.h"

void Window1::updatescreen(double, int64_t, double, double) {}
void Window1::updateguides() {}
void Window1::PopupMenu1_Open(QComboBox*) {}
void Window1::PopupMenu2_Open(QComboBox*) {}
void Window1::PopupMenu3_Open(QComboBox*) {}
void Window1::PopupMenu1_Change() {}
void Window1::PopupMenu2_Change() {}
void Window1::PopupMenu3_Change() {}
