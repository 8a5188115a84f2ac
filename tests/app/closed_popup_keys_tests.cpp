#include <gtest/gtest.h>

#include <QMenu>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <memory>
#include <xcb/xcb.h>

#include "app/closed_popup_keys.h"

namespace {

// The filter on its own, installed as the program installs it.
struct Filter {
  Filter() { qApp->installEventFilter(&filter); }
  ~Filter() { qApp->removeEventFilter(&filter); }

  // The X window that a key event reported for `window` is delivered to.
  xcb_window_t deliveredTo(WId window, uint8_t type = XCB_KEY_RELEASE) {
    xcb_key_release_event_t event{};
    event.response_type = type;
    event.detail = 29;
    event.event = static_cast<xcb_window_t>(window);
    EXPECT_FALSE(filter.nativeEventFilter("xcb_generic_event_t", &event, nullptr));
    return event.event;
  }

  ClosedPopupKeys filter;
};

// A key released just as a menu closes is reported for the menu's own window,
// which Qt has destroyed: the release reaches the window the menu belonged to.
TEST(ClosedPopupKeys, AReleaseForAClosedMenuGoesToItsWindowAndAPressDoesNot) {
  Filter f;
  QWidget owner;
  owner.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
  QMenu menu(&owner);
  menu.addAction(QStringLiteral("Undo"));
  menu.popup(owner.mapToGlobal(QPoint(10, 10)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
  const WId menuWindow = menu.winId();
  QTest::keyClick(&menu, Qt::Key_Escape);
  ASSERT_FALSE(menu.isVisible());
  ASSERT_EQ(menu.windowHandle()->handle(), nullptr) << "the menu's window outlived its closing";

  EXPECT_EQ(f.deliveredTo(menuWindow), owner.winId());
  EXPECT_EQ(f.deliveredTo(menuWindow, XCB_KEY_PRESS), menuWindow);
}

TEST(ClosedPopupKeys, OnlyClosedPopupsAreRetargetedUpToAWindowThatIsStillThere) {
  Filter f;
  QWindow main;
  main.create();
  auto window = [&main](Qt::WindowType type, QWindow* parent) {
    auto w = std::make_unique<QWindow>();
    w->setFlags(type);
    w->setTransientParent(parent);
    w->create();
    return w;
  };
  auto menu = window(Qt::Popup, &main);
  auto subMenu = window(Qt::Popup, menu.get());
  auto dialog = window(Qt::Dialog, &main);
  auto openPopup = window(Qt::Popup, &main);
  const WId menuId = menu->winId(), subMenuId = subMenu->winId(), dialogId = dialog->winId();
  // The sub-menu closes first, then the menu it came from.
  subMenu->destroy();
  menu->destroy();
  dialog->destroy();

  struct Case {
    const char* what;
    WId reportedFor;
    WId deliveredTo;
  };
  for (const Case& c : {Case{"a closed menu", menuId, main.winId()},
                        Case{"a sub-menu of a closed menu", subMenuId, main.winId()},
                        Case{"a closed dialog", dialogId, dialogId},
                        Case{"an open pop-up", openPopup->winId(), openPopup->winId()},
                        Case{"the main window", main.winId(), main.winId()}}) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(f.deliveredTo(c.reportedFor), c.deliveredTo);
  }
}

}  // namespace
