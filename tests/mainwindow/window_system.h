#pragma once
// What a window manager does to a window, for tests without one.

#include <QApplication>
#include <QCloseEvent>
#include <QWidget>
#include <QWindow>

namespace windowsystem {

// A close request from the window system (title bar, Alt+F4) arrives at the
// native window and reaches the widget as a spontaneous close event, as here.
// Returns whether the window accepted it.
inline bool requestClose(QWidget* w) {
  QCloseEvent request;
  QApplication::sendEvent(w->windowHandle(), &request);
  return request.isAccepted();
}

}  // namespace windowsystem
