#include "app/closed_popup_keys.h"

#include <QPlatformSurfaceEvent>
#include <xcb/xcb.h>

namespace {
// Only a release still queued when its pop-up closes needs a new window, so a
// few of the latest closed pop-ups are enough; X does not reuse their ids soon.
constexpr std::size_t kRemembered = 8;
}  // namespace

ClosedPopupKeys::ClosedPopupKeys(QObject* parent) : QObject(parent) {}

bool ClosedPopupKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::PlatformSurface && watched->isWindowType() &&
      static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
          QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed) {
    auto* window = static_cast<QWindow*>(watched);
    if (window->type() == Qt::Popup && window->handle() && window->transientParent()) {
      closed_.push_back({window->winId(), window->transientParent()});
      if (closed_.size() > kRemembered) closed_.pop_front();
    }
  }
  return QObject::eventFilter(watched, event);
}

WId ClosedPopupKeys::ownerOf(WId closed) const {
  for (auto it = closed_.rbegin(); it != closed_.rend(); ++it) {
    if (it->window != closed) continue;
    // A sub-menu's owner may be a menu that has closed too: go up to the
    // first window that still has its X window.
    QWindow* owner = it->owner;
    while (owner && !owner->handle()) owner = owner->transientParent();
    return owner ? owner->winId() : 0;
  }
  return 0;
}

bool ClosedPopupKeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (closed_.empty() || eventType != "xcb_generic_event_t") return false;
  auto* event = static_cast<xcb_generic_event_t*>(message);
  if ((event->response_type & ~0x80) != XCB_KEY_RELEASE) return false;
  // Only releases: a press meant for the closed pop-up (Return, Space) must
  // not act on the window underneath, and a response is taken on its release.
  auto* release = static_cast<xcb_key_release_event_t*>(message);
  if (const WId owner = ownerOf(release->event)) release->event = static_cast<xcb_window_t>(owner);
  return false;
}
