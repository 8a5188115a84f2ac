#pragma once
// The application object: version data, the shared menu bar, and the default
// handling of an exception that escapes an event handler.

#include <QApplication>
#include <QPointer>

#include "app/menu_bar1.h"

class App : public QApplication {
  Q_OBJECT

 public:
  static constexpr int MajorVersion = 1;
  static constexpr int MinorVersion = 0;
  static constexpr int BugVersion = 0;
  static constexpr int NonReleaseVersion = 0;
  static constexpr int StageCode = 3;  // final release

  // Sets the version and names (the configuration folder is ~/.config/orvane)
  // and takes MenuBar1 as the application's menu bar.
  App(int& argc, char** argv);
  ~App() override;

  static App* instance() { return qobject_cast<App*>(QCoreApplication::instance()); }
  MenuBar1* MenuBar() const { return menuBar_.data(); }

  // An exception escaping an event handler is logged to stderr and ends the
  // event loop with exit code 1.
  bool notify(QObject* receiver, QEvent* event) override;

 private:
  QPointer<MenuBar1> menuBar_;
};
