#include "mainwindow/window1.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include "mainwindow/canvas.h"
#include "mainwindow/window_timer.h"

namespace {
QPointer<Window1> openWindow;
}

Window1::Window1(QWidget* parent) : QMainWindow(parent) {
  setAttribute(Qt::WA_DeleteOnClose);
  Layout();
  CreateControls();
}

Window1* Window1::existing() { return openWindow.data(); }

Window1* Window1::instance() {
  if (!openWindow) {
    openWindow = new Window1();
    openWindow->Event_Open();
    openWindow->show();
  }
  return openWindow.data();
}

void Window1::Layout() {}
void Window1::CreateControls() {}
void Window1::Event_Open() {}

#define ORVANE_ACCESSOR(Type, Name) \
  Type* Window1::Name() const { return findChild<Type*>(QStringLiteral(#Name)); }
ORVANE_ACCESSOR(QPushButton, PushButton1)
ORVANE_ACCESSOR(Canvas, Canvas1)
ORVANE_ACCESSOR(QPlainTextEdit, EditField2)
ORVANE_ACCESSOR(QLabel, StaticText4)
ORVANE_ACCESSOR(QLabel, StaticText5)
ORVANE_ACCESSOR(QLabel, StaticText6)
ORVANE_ACCESSOR(QPushButton, PushButton2)
ORVANE_ACCESSOR(QLineEdit, EditField5)
ORVANE_ACCESSOR(QComboBox, PopupMenu1)
ORVANE_ACCESSOR(QComboBox, PopupMenu2)
ORVANE_ACCESSOR(QComboBox, PopupMenu3)
ORVANE_ACCESSOR(QLabel, StaticText7)
ORVANE_ACCESSOR(QLabel, StaticText8)
ORVANE_ACCESSOR(QLabel, StaticText9)
ORVANE_ACCESSOR(QLineEdit, EditField8)
ORVANE_ACCESSOR(QLineEdit, EditField9)
ORVANE_ACCESSOR(QLineEdit, EditField10)
ORVANE_ACCESSOR(QLabel, StaticText1)
ORVANE_ACCESSOR(QLabel, StaticText2)
ORVANE_ACCESSOR(WindowTimer, Timer5)
ORVANE_ACCESSOR(QLabel, StaticText3)
ORVANE_ACCESSOR(QLabel, StaticText23)
ORVANE_ACCESSOR(QLabel, StaticText24)
ORVANE_ACCESSOR(QPushButton, PushButton6)
ORVANE_ACCESSOR(QPushButton, PushButton3)
ORVANE_ACCESSOR(QPushButton, PushButton4)
ORVANE_ACCESSOR(QSlider, Slider3)
ORVANE_ACCESSOR(QLabel, StaticText12)
ORVANE_ACCESSOR(QSlider, Slider2)
ORVANE_ACCESSOR(QLabel, StaticText11)
ORVANE_ACCESSOR(QRadioButton, RadioButton4)
ORVANE_ACCESSOR(QRadioButton, RadioButton3)
ORVANE_ACCESSOR(QRadioButton, RadioButton2)
ORVANE_ACCESSOR(QRadioButton, RadioButton1)
ORVANE_ACCESSOR(QLabel, StaticText20)
#undef ORVANE_ACCESSOR
