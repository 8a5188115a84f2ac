#include "app/app.h"

#include <QDebug>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <exception>

#include "app/closed_popup_keys.h"
#include "app/menu_bar1.h"

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
// The header names a structure member "explicit", a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#endif

namespace {

// A held key makes the X server repeat it as press/release pairs, and Qt
// cannot tell a repeat's release from a real one reliably under load. With
// detectable auto-repeat the server sends repeated presses only and a single
// release when the key goes up, so one press is one response.
void useDetectableAutoRepeat() {
#if QT_CONFIG(xcb)
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c) return;  // not on X (offscreen, tests)
  xcb_xkb_use_extension_reply_t* use = xcb_xkb_use_extension_reply(
      c, xcb_xkb_use_extension(c, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr);
  const bool supported = use && use->supported;
  std::free(use);
  if (!supported) return;
  const uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
  std::free(xcb_xkb_per_client_flags_reply(
      c, xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0), nullptr));
#endif
}

}  // namespace

App::App(int& argc, char** argv) : QApplication(argc, argv) {
  // No organisation name: Qt would insert it as a folder level, and the
  // configuration folder is ~/.config/orvane.
  setApplicationName(QStringLiteral("orvane"));
  setApplicationVersion(QStringLiteral("%1.%2.%3").arg(MajorVersion).arg(MinorVersion).arg(BugVersion));
  // The application only names its menu bar; the main window shows it.
  menuBar_ = MenuBar1::instance();
  useDetectableAutoRepeat();
  if (platformName() == QLatin1String("xcb")) {
    auto* closedPopupKeys = new ClosedPopupKeys(this);
    installEventFilter(closedPopupKeys);
    installNativeEventFilter(closedPopupKeys);
  }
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
