#include <QApplication>

#include "mainwindow/window1.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Window1::instance();
  return app.exec();
}
