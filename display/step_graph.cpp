#include <QPainter>

#include "mainwindow/window1.h"

void Window1::updategraph(int64_t /*n*/) {}
void Window1::Canvas1_Paint(QPainter& /*g*/) {}
