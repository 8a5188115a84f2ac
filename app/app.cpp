#include "app/app.h"

#include <QDebug>
#include <exception>

#include "app/menu_bar1.h"

App::App(int& argc, char** argv) : QApplication(argc, argv) {
  // No organisation name: Qt would insert it as a folder level, and the
  // configuration folder is ~/.config/orvane.
  setApplicationName(QStringLiteral("orvane"));
  setApplicationVersion(QStringLiteral("%1.%2.%3").arg(MajorVersion).arg(MinorVersion).arg(BugVersion));
  // The application only names its menu bar; the main window shows it.
  menuBar_ = MenuBar1::instance();
}

App::~App() = default;

bool App::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    qCritical("Unhandled exception: %s", e.what());
  } catch (...) {
    qCritical("Unhandled exception");
  }
  exit(1);
  return false;
}
