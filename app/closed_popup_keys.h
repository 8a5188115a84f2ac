#pragma once
// While a menu or other pop-up is open it holds the keyboard, so the X server
// reports keys to the pop-up's own window. Qt destroys that window when the
// pop-up closes and drops any key event still queued for it: a key released
// just as a menu closes would be lost. This filter hands such a release to the
// window the pop-up belonged to, where it is handled as any other.

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <QWindow>
#include <deque>

class ClosedPopupKeys : public QObject, public QAbstractNativeEventFilter {
 public:
  explicit ClosedPopupKeys(QObject* parent = nullptr);

  // Watches pop-up windows being destroyed (install on the application).
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Retargets a key release for a closed pop-up's X window (install on the
  // application as a native filter; only xcb events are looked at).
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  struct Closed {
    WId window;
    QPointer<QWindow> owner;
  };
  // The X window that now stands for a closed pop-up's window, or 0.
  WId ownerOf(WId closed) const;

  std::deque<Closed> closed_;  // the latest few closed pop-ups
};
