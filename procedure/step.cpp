#include <QKeyEvent>

#include "mainwindow/window1.h"

void Window1::Event_KeyUp(const QString& /*key*/) {}
bool Window1::eventFilter(QObject* watched, QEvent* event) { return QMainWindow::eventFilter(watched, event); }
void Window1::keyReleaseEvent(QKeyEvent* event) { QMainWindow::keyReleaseEvent(event); }
void Window1::installResponseKeyFilter() {}
